// engine/command_list/command_list.cpp: the run of one command-list entry and the pieces of its
// output file.
#include "engine/command_list/command_list.h"

#include "engine/command_list/command_text.h"
#include "engine/command_list/password_mask.h"
#include "engine/messages.h"

namespace sweep::command_list {
EntryStep entry_step(const CallerRules& rules, bool special, bool positive_wait, bool has_command) {
  if (special && positive_wait) return EntryStep::wait;
  if (!has_command && (special || rules.skip_plain_without_command)) return EntryStep::skip;
  return EntryStep::command;
}

bool runs_interactively(const CallerRules& rules, std::string_view command) {
  return rules.interactive_transfers && is_transfer(command);
}

HowToRun how_to_run(const CallerRules& rules, std::string_view command,
                    const std::function<bool()>& needs_confirm) {
  if (runs_interactively(rules, command)) return HowToRun::transfer;
  return needs_confirm() ? HowToRun::confirmed : HowToRun::send;
}

int read_timeout(const CallerRules& rules, std::string_view command) {
  return is_image_download(command) ? rules.image_download_read_timeout : rules.read_timeout;
}

EntryPlan plan_entry(const CallerRules& rules, const EntryAnswer& answer,
                     const std::function<std::string(const std::string& shown)>& command_line) {
  bool special = answer.special();
  bool positive_wait = special && answer.positive_wait();
  EntryPlan plan;
  plan.step = entry_step(rules, special, positive_wait, answer.has_command());
  switch (plan.step) {
    case EntryStep::wait: {
      std::string seconds = answer.seconds();
      plan.log_line = messages::sleep_waiting(seconds);
      plan.file_piece = wait_block(seconds);
      return plan;
    }
    case EntryStep::skip:
      return plan;
    case EntryStep::command:
      break;
  }
  // The command is sent as it is, but shown masked: the password of an SFTP password command, in
  // whatever spelling the device accepts, never reaches the log or the file, neither in the
  // command nor echoed in its output.
  plan.sent_command = answer.sent_command();
  std::string shown = shown_command(plan.sent_command);
  plan.log_line = command_line(shown);
  plan.file_piece = command_header(shown);
  plan.how = how_to_run(rules, plan.sent_command, answer.needs_confirm);
  if (plan.how == HowToRun::send) plan.read_timeout = read_timeout(rules, plan.sent_command);
  return plan;
}

std::string output_record(const EntryPlan& plan, std::string_view output) {
  return output_piece(shown_output(plan.sent_command, output));
}

std::int64_t progress_percent(std::int64_t handled, std::int64_t total) {
  if (total == 0) return 100;
  // Both counts are far below 2**53, so the doubles hold them exactly and the quotient rounds
  // as the runtime's true division does.
  double share = static_cast<double>(handled) / static_cast<double>(total);
  return static_cast<std::int64_t>(share * 100);
}

std::int64_t Progress::step() { return progress_percent(++handled_, total_); }

std::string run_header(const RunHeader& h) {
  std::string header = "<run timestamp='";
  header.append(h.timestamp).append("' device='").append(h.device).append("' hostname='");
  header.append(h.hostname).append("' model='").append(h.model).append("' version='");
  header.append(h.version).append("'");
  if (h.ip) header.append(" Ip='").append(*h.ip).append("'");
  if (h.serial) header.append(" SN='").append(*h.serial).append("'");
  return header.append(">\n");
}

std::string wait_block(std::string_view seconds) {
  std::string block = "\n<cmd string='sleep_";
  return block.append(seconds).append("'>\n\t[SLEEP] ").append(seconds).append(" seconds delay\n");
}

std::string command_header(std::string_view shown_command) {
  std::string header = "\n<cmd string='";
  return header.append(shown_command).append("'>\n\t").append(shown_command).append("\n");
}

std::string transfer_result_piece(std::string_view result) {
  return std::string("\n[IMAGE DOWNLOAD] Result: ").append(result).append("\n");
}

std::string output_piece(std::string_view output) { return std::string(output).append("\n"); }

}  // namespace sweep::command_list
