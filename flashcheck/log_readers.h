// flashcheck/log_readers.h: the AP's name, address and model signature in a per-AP log.
//
// Each reader takes the decoded text of one log (pyexact::decode::text_mode_utf8_ignore) and
// answers as the line-by-line reading of the module's public readers does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pyexact/text.h"

namespace flashcheck {

/// The hostname='...' value of the first line that begins with "<run ", contains "hostname="
/// and matches hostname='([^']+)'; empty when no line does.
std::optional<std::string> hostname_from_run_header(std::string_view text);

/// The first [Ii]p='([^']+)' value anywhere in the text (it may span lines), else the first
/// GOT IP\[(.*?)\] value within one line, else "".
std::string ip_from_text(std::string_view text);

/// The lines of `text` with their ends, as the lines of a text-mode file are read: each up to and
/// including a "\n", the last one without it when the text does not end in one.
std::vector<std::string_view> lines_with_ends(std::string_view text);

struct ModelSignature {
  std::optional<std::string> signature;  // the second comma-separated field, stripped
  std::optional<bool> allowed;           // whether it is one of the flash-checked models
};

/// The model signature of the first line that contains "Cisco AP Software"; both members empty
/// when there is no such line or it holds no comma.
ModelSignature model_from_log(std::string_view text, const pyexact::text::UnicodeDb& db);

}  // namespace flashcheck
