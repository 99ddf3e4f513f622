// engine/polling/interactive.cpp: the device's side of an interactive command run.
#include "engine/polling/interactive.h"

#include "engine/command_list/password_mask.h"
#include "engine/messages.h"
#include "pyexact/errors.h"

namespace sweep {
namespace {

namespace text = pyexact::text;
using text::contains_lowered;

bool ends_like_prompt(std::string_view line) {
  return !line.empty() && (line.back() == '#' || line.back() == '>');
}

/// The last line of the trimmed `s` for which `wanted(trimmed line)` holds, walking backwards.
template <typename Wanted>
std::string_view last_line_where(std::string_view s, const text::UnicodeDb& db, Wanted wanted) {
  // Each match overwrites the one before, so the last one remains. The result is a view into `s`
  // and is valid only as long as that text.
  std::string_view found;
  text::for_each_line(text::strip(s, db), [&](std::string_view line) {
    std::string_view trimmed = text::strip(line, db);
    if (wanted(trimmed)) found = trimmed;
    return true;
  });
  return found;
}

/// The longest an interactive run may take, in seconds.
constexpr int kRunLimit = 3600;

}  // namespace

// The limit itself is still allowed: 3600 seconds pass, 3600.5 do not.
bool run_time_exceeded(double elapsed_seconds) { return elapsed_seconds > kRunLimit; }

void stop_past_time_limit(double elapsed_seconds) {
  if (run_time_exceeded(elapsed_seconds)) {
    throw pyexact::RuntimeError(messages::command_timed_out());
  }
}

PromptAnswer prompt_to_answer(std::string_view buffer, bool have_user, bool have_password) {
  // Without a user name this prompt is passed over and the later tests still apply, so a buffer
  // holding both "username:" and "[confirm]" then yields confirm.
  if (have_user && contains_lowered(buffer, "username:")) return PromptAnswer::username;
  if (have_password && contains_lowered(buffer, "password:")) return PromptAnswer::password;
  if (contains_lowered(buffer, "[confirm]")) return PromptAnswer::confirm;
  if (contains_lowered(buffer, "(yes/no)")) return PromptAnswer::yes_no;
  return PromptAnswer::none;
}

// For a user name, a password or no prompt the result is empty.
std::string_view fixed_answer(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::confirm:
      return "\n";
    case PromptAnswer::yes_no:
      return "yes\n";
    default:
      return {};
  }
}

// Markers match anywhere in the text, even inside a word: "fail" also matches "failure".
bool has_completion_marker(std::string_view buffer) {
  static constexpr std::string_view kMarkers[] = {
      "archive done",
      "archive download completed",
      "image transfer complete",
      "extracting images",
      "error",
      "failed",
      "fail",
      "no such file",
      "permission denied",
      "connection refused",
      "timed out",
  };
  for (std::string_view marker : kMarkers) {
    if (contains_lowered(buffer, marker)) return true;
  }
  return false;
}

bool prompt_is_back(std::string_view buffer, std::string_view base_prompt,
                    const text::UnicodeDb& db) {
  std::string_view trimmed = text::strip(buffer, db);
  // The size test must come first, as the subtraction would wrap round for a buffer shorter than
  // the prompt.
  if (trimmed.size() >= base_prompt.size() &&
      trimmed.substr(trimmed.size() - base_prompt.size()) == base_prompt) {
    return true;
  }
  std::string_view last_line;
  text::for_each_line(trimmed, [&](std::string_view line) {
    last_line = line;
    return true;
  });
  // Covers a base prompt that was cut short: "ap-lobby-nor" matches a last line "ap-lobby-north#",
  // which the suffix test above misses. An empty buffer leaves last_line empty and gives false.
  return ends_like_prompt(last_line) && last_line.substr(0, base_prompt.size()) == base_prompt;
}

// "at !!.! 5" gives "!!.!". A full stop in ordinary text counts as a run too, so "v1.2" gives ".".
std::string_view first_progress_run(std::string_view text) {
  std::size_t start = text.find_first_of("!.");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_first_not_of("!.", start);
  // When the marks reach the end of the text, npos as the length takes all that is left.
  return text.substr(start, end == std::string_view::npos ? end : end - start);
}

std::string_view result_message(std::string_view buffer, const text::UnicodeDb& db) {
  return last_line_where(
      buffer, db, [](std::string_view line) { return !line.empty() && !ends_like_prompt(line); });
}

// Unlike result_message(), this accepts a prompt line: for "done" followed by "ap#" it gives
// "ap#", where the other gives "done".
std::string_view transfer_result(std::string_view output, const text::UnicodeDb& db) {
  return last_line_where(output, db, [](std::string_view line) { return !line.empty(); });
}

std::optional<std::string> Transcript::receive(std::string_view chunk) {
  received_.append(chunk);
  // Only the returned text is masked here. received_ keeps the raw text, so that shown() can mask
  // it as a whole, across chunk borders.
  std::string shown = masked_password(chunk, typed_password_);
  if (!image_download_) return shown;
  std::string_view run = first_progress_run(shown);
  if (run.empty()) return std::nullopt;
  return std::string(run);
}

PromptAnswer Transcript::answer(bool have_user, bool have_password) {
  PromptAnswer answer = prompt_to_answer(received_, have_user, have_password);
  // Without this the same prompt would be found and answered again on the next call. It also means
  // the completion and prompt tests see only what came after the last answer.
  if (answer != PromptAnswer::none) received_.clear();
  return answer;
}

bool Transcript::reports_completion() const { return has_completion_marker(received_); }

std::string_view Transcript::trimmed(const text::UnicodeDb& db) const {
  return text::strip(received_, db);
}

bool Transcript::prompt_back(std::string_view base_prompt, const text::UnicodeDb& db) const {
  return prompt_is_back(received_, base_prompt, db);
}

std::string Transcript::result_line(const text::UnicodeDb& db) const {
  // The message is a view into the temporary string from shown(), which lives until this full
  // expression ends; keeping the view in a variable would leave it dangling.
  return messages::interactive_result(result_message(shown(), db));
}

std::string Transcript::shown() const { return masked_password(received_, typed_password_); }

}  // namespace sweep
