// engine/command_list/command_list.h: one entry of a command list as the controller runs and the
// AP polls run it: its plan (a wait, nothing to do, a command; the line logged and the piece
// written before it; how its command is run), the piece written after it, and the pieces of the
// output file (run header, wait block, command header, transfer result, command output). The
// flash analysis reads the per-AP files and the controller file has their shape, so every byte
// counts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sweep::command_list {

/// Where the two callers of an entry run differ.
struct CallerRules {
  /// Whether an entry without a command is skipped even when it is no special one (the AP polls
  /// do; the controller runs only skip the special ones).
  bool skip_plain_without_command;
  /// Whether the command sent must be text (TypeError otherwise) or is taken as its text form.
  bool command_must_be_text;
  /// Whether a file transfer ("sftp://", "scp://") runs interactively.
  bool interactive_transfers;
  /// The read timeouts of a command sent and waited for, in seconds: an image download's
  /// ("archive download-sw") and any other command's.
  int image_download_read_timeout;
  int read_timeout;
};

/// The controller's command runs: transfers are ordinary commands, every command waits 120 s.
inline constexpr CallerRules kControllerRules{false, false, false, 120, 120};
/// The per-AP polls: transfers run interactively, an image download waits an hour, others 180 s.
inline constexpr CallerRules kApPollRules{true, true, true, 3600, 180};

/// What the run of one classified entry does.
enum class EntryStep { wait, skip, command };

/// A wait for a special entry with a positive number of seconds; nothing for an entry without a
/// command (a wait of 0 s or one rejected as too long; any such entry where the caller says so);
/// a command otherwise.
EntryStep entry_step(const CallerRules& rules, bool special, bool positive_wait, bool has_command);

/// Whether the caller runs `command` interactively (a transfer where transfers are interactive).
bool runs_interactively(const CallerRules& rules, std::string_view command);

/// How a command entry is run: interactively where runs_interactively() says so; otherwise
/// typed and answered when `needs_confirm()` is true (asked only then); otherwise sent and
/// waited for.
enum class HowToRun { transfer, confirmed, send };
HowToRun how_to_run(const CallerRules& rules, std::string_view command,
                    const std::function<bool()>& needs_confirm);

/// The read timeout of `command` sent and waited for, in seconds.
int read_timeout(const CallerRules& rules, std::string_view command);

/// What the caller reads of SpecialCmdCheck's answer (is_special, actual_cmd, needs_confirm,
/// sleep_secs) for one entry. Each is asked only when the plan needs it, in the order the runtime
/// would ask: the truth of is_special; sleep_secs > 0 (of a special entry only); whether
/// actual_cmd is not None; the text form of sleep_secs (a wait only); the command as sent (a
/// command only; it may raise the caller's TypeError); the truth of needs_confirm (a command
/// that does not run interactively only).
struct EntryAnswer {
  std::function<bool()> special;
  std::function<bool()> positive_wait;
  std::function<bool()> has_command;
  std::function<std::string()> seconds;
  std::function<std::string()> sent_command;
  std::function<bool()> needs_confirm;
};

/// Everything the run of one entry does, decided before any of it is done. A wait logs
/// `log_line`, writes `file_piece` (its wait block) and sleeps; a skipped entry does nothing; a
/// command logs `log_line`, writes `file_piece` (its header), runs `how` (a command sent waits
/// `read_timeout` seconds) and then writes output_record() of its output.
struct EntryPlan {
  EntryStep step = EntryStep::skip;
  std::string log_line;
  std::string file_piece;
  HowToRun how = HowToRun::send;
  int read_timeout = 0;
  std::string sent_command;  // what output_record() masks in the output
};

/// The plan of one entry. `command_line` gives the caller's log line before a command from the
/// command as logs show it (shown_command: an SFTP password masked).
EntryPlan plan_entry(const CallerRules& rules, const EntryAnswer& answer,
                     const std::function<std::string(const std::string& shown)>& command_line);

/// The piece written after a planned command ran: its output as the file keeps it (a password
/// the device echoed masked, shown_output) and a line feed.
std::string output_record(const EntryPlan& plan, std::string_view output);

/// The line end typed after a command or a login answer on a device's channel, and written after
/// the controller's tag listing in its list file.
inline constexpr std::string_view kLineEnd = "\n";

/// A confirmed command is typed, answered with "y" after a pause and read back after another.
inline constexpr int kConfirmPauseSeconds = 3;
inline constexpr int kAnswerPauseSeconds = 2;
inline constexpr std::string_view kConfirmAnswer = "y\n";

/// int(handled / total * 100): the division first, so 29 of 100 give 28; 100 when total is 0.
std::int64_t progress_percent(std::int64_t handled, std::int64_t total);

/// The progress of a run through `total` items handled one after another; waits, skipped entries
/// and failed polls count as much as the others.
class Progress {
 public:
  explicit Progress(std::int64_t total) : total_(total) {}
  /// Counts one more item as handled; returns the percentage to report (progress_percent).
  std::int64_t step();

 private:
  std::int64_t total_;
  std::int64_t handled_ = 0;
};

/// The fields of a run header, each as its text form. The controller's header carries only the
/// first five; an AP's also its address and serial number.
struct RunHeader {
  std::string_view timestamp;  // datetime.isoformat() of the local time
  std::string_view device;
  std::string_view hostname;
  std::string_view model;
  std::string_view version;
  std::optional<std::string_view> ip = std::nullopt;
  std::optional<std::string_view> serial = std::nullopt;
};

/// "<run timestamp='T' device='D' hostname='H' model='M' version='V'[ Ip='I' SN='S']>\n".
std::string run_header(const RunHeader& header);

/// "\n<cmd string='sleep_N'>\n\t[SLEEP] N seconds delay\n".
std::string wait_block(std::string_view seconds);
/// "\n<cmd string='C'>\n\tC\n", with C the command as logs show it.
std::string command_header(std::string_view shown_command);
/// "\n[IMAGE DOWNLOAD] Result: R\n".
std::string transfer_result_piece(std::string_view result);
/// The command output followed by a line feed.
std::string output_piece(std::string_view output);

}  // namespace sweep::command_list
