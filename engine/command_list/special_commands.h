// engine/command_list/special_commands.h: the entries of a command list that are not plain device
// commands: waits (sleep_N, pause(N)) and confirmed commands (%cmd%).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pyexact/text.h"

namespace sweep {

/// The longest wait a command list may ask for, in seconds.
inline constexpr int kLongestWait = 3600;

/// The docstring of SpecialCmdCheck.
extern const char* const kSpecialCmdCheckDoc;

/// Whether a wait of `seconds` is rejected as longer than kLongestWait; an empty value stands for
/// a number beyond the 64-bit range.
bool rejects_wait(std::optional<std::int64_t> seconds);

struct ClassifiedEntry {
  enum class Kind { wait, confirmed, plain };
  Kind kind;
  /// wait: the decimal digits of N as written (any Unicode decimal digits, for int());
  /// confirmed: the inner command, trimmed; plain: the trimmed entry. A view into the entry.
  std::string_view text;
};

/// SpecialCmdCheck's answer for an entry, (is_special, actual_cmd, needs_confirm, sleep_secs):
/// which of its parts the entry gives (otherwise None for actual_cmd, 0 for sleep_secs), and
/// whether a wait was rejected as too long, which is logged.
struct SpecialCheck {
  bool special;
  bool gives_command;  // actual_cmd: the entry's text
  bool needs_confirm;
  bool gives_seconds;  // sleep_secs: the wait's number
  bool rejected_wait;
};

/// The answer for an entry of `kind`; `seconds` is the number of a wait (empty beyond the 64-bit
/// range) and is not read for other entries.
SpecialCheck special_check(ClassifiedEntry::Kind kind, std::optional<std::int64_t> seconds);

/// Classifies one command-list entry after trimming it as str.strip() does: a wait matches
/// (?i)^(sleep|pause)[_(](\d+)\)?$, a confirmed command is wrapped in "%" and longer than four
/// characters; everything else is plain.
ClassifiedEntry classify_entry(std::string_view entry, const pyexact::text::UnicodeDb& db);

}  // namespace sweep
