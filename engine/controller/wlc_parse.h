// engine/controller/wlc_parse.h: the parsers of controller output (hostname, AP summary rows, AP
// count and AP names of the tag summary), on UTF-8 text, the queries whose output they read, and
// the checks of a site tag before it is typed into the query of the filtered tag summary.
//
// Each follows the runtime's str operations on the output: splitlines() without line ends,
// strip() and split() without arguments, lower() for the count-line test. Lines that do not fit
// are skipped; none of the parsers fails on text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pyexact/text.h"

namespace sweep::controller {

/// Answers `line.lower().startswith("number of aps")` for a line whose leading characters are not
/// all ASCII: lower() may turn a non-ASCII character into ASCII letters, which only the runtime's
/// case tables settle. Called rarely (never for ASCII lines).
using LowerPrefixOracle = std::function<bool(std::string_view line)>;

/// What the parsers need of the runtime: its Unicode database and the lower() oracle.
struct ParseContext {
  const pyexact::text::UnicodeDb& db;
  LowerPrefixOracle lower_prefix;
};

/// One AP line of "show ap summary": views into the parsed output.
struct ApLine {
  std::string_view ip, model, name;
};

/// The distinct models of AP lines in first-seen order, and for each line the index of its model
/// there: a controller has a few models for thousands of APs, so one model text is made per model.
struct ModelIndex {
  std::vector<std::string_view> models;
  std::vector<std::size_t> of_line;
};
ModelIndex distinct_models(const std::vector<ApLine>& lines);

/// A controller command whose output a parser reads, and its longest wait in seconds.
struct Query {
  std::string_view command;
  int read_timeout;
};

inline constexpr Query kUptimeQuery = {"show version | i uptime is", 60};
inline constexpr Query kApSummaryQuery = {"show ap summary", 180};
inline constexpr Query kTagSummaryQuery = {"show ap tag summary", 180};
/// The tag summary filtered by a site tag: the command followed by the tag, unchanged.
inline constexpr Query kTagFilterQuery = {"show ap tag summary | inc ", 120};

inline constexpr std::string_view kDefaultWlcHostname = "eWLC-9800";

/// Whether parsing an output of `bytes` bytes takes long enough to be worth giving the GIL away
/// and taking it back.
bool worth_releasing_gil(std::size_t bytes);
inline constexpr std::string_view kCountLinePrefix = "number of aps";

/// Whether the lower-cased line begins with "number of aps".
bool is_count_line(std::string_view line, const ParseContext& ctx);

/// The first token of the first line holding " uptime is ", else kDefaultWlcHostname.
std::string_view wlc_hostname_from_uptime(std::string_view output, const ParseContext& ctx);

/// One ApLine per AP line of the summary, in output order: name from the first token, model from
/// the third, address from the first token that is an IPv4 address (is_dotted_quad).
std::vector<ApLine> parse_ap_summary(std::string_view output, const ParseContext& ctx);

/// The first run of decimal digits (the \d of re, Unicode digits included) on the first count
/// line that has one; nullopt when none does. The caller turns the digits into a number.
std::optional<std::string_view> parse_total_ap_cnt_from_tag_summary(std::string_view output,
                                                                    const ParseContext& ctx);

/// The words of a site tag: the tag split at runs of whitespace (str.split()).
std::vector<std::string_view> site_tag_words(std::string_view site_tag,
                                             const pyexact::text::UnicodeDb& db);

/// The first token (the AP name) of each line among whose further tokens the site tag's words
/// stand in order and next to each other, each equal to its word (case-sensitive); repeats
/// dropped, in first-seen order. A tag without words keeps every line. Blank lines, count lines
/// and hyphen rules are skipped.
std::vector<std::string_view> parse_ap_names_from_tag_summary(std::string_view output,
                                                              std::string_view site_tag,
                                                              const ParseContext& ctx);

/// Whether the text holds a control character (category Cc: U+0000-U+001F and U+007F-U+009F),
/// which typed into the controller's command line would end the command or start another.
bool has_control_character(std::string_view text);

/// Why a site tag cannot be the filter of the controller's tag summary, as the message of the
/// error that refuses it, or nullopt when it can: a control character, or no word at all (empty
/// or only whitespace), which would select every AP of the controller.
std::optional<std::string> site_tag_refusal(std::string_view site_tag,
                                            const pyexact::text::UnicodeDb& db);

}  // namespace sweep::controller
