// engine/command_list/command_list.cpp: the run of one command-list entry and the pieces of its
// output file.
#include "engine/command_list/command_list.h"

#include "engine/command_list/command_text.h"

namespace sweep::command_list {
bool login_again(int attempts_made) { return attempts_made < kLoginAttempts; }

bool closed_by_device(const ChannelSigns& signs) {
  return signs.closed.value_or(false) || signs.eof_received.value_or(false) ||
         !signs.transport_active.value_or(true);
}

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

std::string controller_run_header(std::string_view timestamp, std::string_view hostname) {
  // The first attributes of the per-AP run header, with the controller's fixed device, model and
  // version, so that one reader takes both files.
  return run_header({timestamp, "eWLC", hostname, "eWLC-9800", "None"});
}

std::string controller_output_file_name(std::string_view hostname_stem) {
  return std::string(hostname_stem) + "_outputs.txt";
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
