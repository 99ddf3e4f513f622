// engine/controller/wlc_parse.h: the parsers of controller output (hostname, AP summary rows, AP
// count and AP names of the tag summary), on UTF-8 text.
//
// Each follows the runtime's str operations on the output: splitlines() without line ends,
// strip() and split() without arguments, lower() for the count-line test. Lines that do not fit
// are skipped; none of the parsers fails on text.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "pyglue/text.h"

namespace sweep::controller {

/// Answers `line.lower().startswith("number of aps")` for a line whose leading characters are not
/// all ASCII: lower() may turn a non-ASCII character into ASCII letters, which only the runtime's
/// case tables settle. Called rarely (never for ASCII lines).
using LowerPrefixOracle = std::function<bool(std::string_view line)>;

/// What the parsers need of the runtime: its Unicode database and the lower() oracle.
struct ParseContext {
  const pyglue::text::UnicodeDb& db;
  LowerPrefixOracle lower_prefix;
};

/// One AP line of "show ap summary": views into the parsed output.
struct ApLine {
  std::string_view ip, model, name;
};

inline constexpr std::string_view kDefaultWlcHostname = "eWLC-9800";
inline constexpr std::string_view kCountLinePrefix = "number of aps";

/// Whether the lower-cased line begins with "number of aps".
bool is_count_line(std::string_view line, const ParseContext& ctx);

/// The first token of the first line holding " uptime is ", else kDefaultWlcHostname.
std::string_view wlc_hostname_from_uptime(std::string_view output, const ParseContext& ctx);

/// One ApLine per AP line of the summary, in output order: name from the first token, model from
/// the third, address from the first token that is an IPv4 address (is_ipv4).
std::vector<ApLine> parse_ap_summary(std::string_view output, const ParseContext& ctx);

/// The first run of decimal digits (the \d of re, Unicode digits included) on the first count
/// line that has one; nullopt when none does. The caller turns the digits into a number.
std::optional<std::string_view> parse_total_ap_cnt_from_tag_summary(std::string_view output,
                                                                    const ParseContext& ctx);

/// The words of a site tag: the tag split at runs of whitespace (str.split()).
std::vector<std::string_view> site_tag_words(std::string_view site_tag,
                                             const pyglue::text::UnicodeDb& db);

/// The first token (the AP name) of each line among whose further tokens the site tag's words
/// stand in order and next to each other, each equal to its word (case-sensitive); repeats
/// dropped, in first-seen order. A tag without words keeps every line. Blank lines, count lines
/// and hyphen rules are skipped.
std::vector<std::string_view> parse_ap_names_from_tag_summary(std::string_view output,
                                                              std::string_view site_tag,
                                                              const ParseContext& ctx);

}  // namespace sweep::controller
