// engine/polling/interactive.h: reading the device's side of an interactive command run
// (a file transfer or an image download): the prompts to answer, the signs of completion, the
// progress marks and the result line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pyexact/text.h"

namespace sweep {

/// The pause before each read of the channel, in seconds.
inline constexpr int kReadPauseSeconds = 1;

/// Whether a run that has taken `elapsed_seconds` is past its limit of an hour.
bool run_time_exceeded(double elapsed_seconds);
/// Ends a run past its limit with pyexact::RuntimeError("Command timed out").
void stop_past_time_limit(double elapsed_seconds);

/// The prompt answer of a run, tested in this order on the text received since the last answer.
enum class PromptAnswer { none, username, password, confirm, yes_no };

/// The prompt in `buffer` that the run answers: "username:" only with a user name to give,
/// "password:" only with a password to give, then "[confirm]", then "(yes/no)"; case ignored.
PromptAnswer prompt_to_answer(std::string_view buffer, bool have_user, bool have_password);

/// The fixed text written for a confirm or yes/no prompt (the user name and password come from
/// the caller).
std::string_view fixed_answer(PromptAnswer answer);

/// Whether `buffer` holds one of the words by which a device reports the end of a transfer
/// (done, completed, error, failed, refused, timed out ...); case ignored.
bool has_completion_marker(std::string_view buffer);

/// Whether the device's prompt is back: the trimmed buffer ends with `base_prompt`, or its last
/// line begins with `base_prompt` and ends with "#" or ">" (a session's base prompt leaves out
/// the terminator and may be cut short).
bool prompt_is_back(std::string_view buffer, std::string_view base_prompt,
                    const pyexact::text::UnicodeDb& db);

/// The first run of "!" and "." in `text` (the progress marks of an image download), or an
/// empty view when there is none.
std::string_view first_progress_run(std::string_view text);

/// The run's result message: the last line of the trimmed buffer that, trimmed, is neither
/// empty nor ends with "#" or ">" (a prompt); empty when there is none.
std::string_view result_message(std::string_view buffer, const pyexact::text::UnicodeDb& db);

/// The result that the per-AP log records for a transfer: the last line of the trimmed output
/// that is not empty after trimming (a prompt line counts); empty when there is none.
std::string_view transfer_result(std::string_view output, const pyexact::text::UnicodeDb& db);

/// The device's side of one interactive run as it arrives: the text received since the start or
/// the last answer, and the password typed at a password prompt, masked wherever the device's
/// text is shown after that (a device may echo it).
class Transcript {
 public:
  explicit Transcript(bool image_download) : image_download_(image_download) {}

  /// Keeps a chunk read from the channel; returns what the log shows of it: the whole chunk, or
  /// for an image download only its first run of progress marks (nothing without one).
  std::optional<std::string> receive(std::string_view chunk);

  /// The prompt to answer in what was received (see prompt_to_answer); once there is one, the
  /// text received starts afresh.
  PromptAnswer answer(bool have_user, bool have_password);

  /// Notes the password typed at a password prompt.
  void typed_password(std::string password) { typed_password_ = std::move(password); }

  /// Whether what was received reports the end of the transfer (has_completion_marker).
  bool reports_completion() const;
  /// What was received, trimmed as str.strip() does.
  std::string_view trimmed(const pyexact::text::UnicodeDb& db) const;
  /// Whether the device's prompt is back in what was received (prompt_is_back).
  bool prompt_back(std::string_view base_prompt, const pyexact::text::UnicodeDb& db) const;

  /// What was received, as the run returns it: the typed password masked.
  std::string shown() const;
  /// The line logged at the end of the run: "[IMAGE DOWNLOAD] Result: " and the result message
  /// (result_message) of shown().
  std::string result_line(const pyexact::text::UnicodeDb& db) const;

 private:
  bool image_download_;
  std::string received_;
  std::string typed_password_;
};

}  // namespace sweep
