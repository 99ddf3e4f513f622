// engine/controller/wlc_parse.cpp: the parsers of controller output.
#include "engine/controller/wlc_parse.h"

#include <unordered_set>

#include "engine/controller/ipv4_text.h"

namespace sweep::controller {
namespace {

namespace text = pyglue::text;

/// Empty lines, the count line and hyphen rules carry no AP. `tokens` is split(line).
bool is_filler_line(std::string_view line, const std::vector<std::string_view>& tokens,
                    const ParseContext& ctx) {
  // strip() leaves a text without whitespace exactly when split() gives one token, so a line of
  // hyphens alone is a single token of hyphens.
  if (tokens.empty()) return true;
  if (is_count_line(line, ctx)) return true;
  return tokens.size() == 1 && text::consists_of(tokens.front(), '-');
}

/// The first run of \d characters, as re.search(r"(\d+)", line) finds it.
std::optional<std::string_view> first_digit_run(std::string_view line,
                                                const pyglue::text::UnicodeDb& db) {
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  while (pos < line.size()) {
    std::size_t here = pos;
    bool digit = text::is_decimal(text::next_code_point(line, pos), db);
    if (digit && start == std::string_view::npos) {
      start = here;
    } else if (!digit && start != std::string_view::npos) {
      return line.substr(start, here - start);
    }
  }
  if (start == std::string_view::npos) return std::nullopt;
  return line.substr(start);
}

}  // namespace

bool is_count_line(std::string_view line, const ParseContext& ctx) {
  // ASCII characters lower-case one to one, so the ASCII head of the line decides alone; at the
  // first other character lower() may expand or map to ASCII, and the runtime decides.
  for (std::size_t i = 0; i < kCountLinePrefix.size(); ++i) {
    if (i == line.size()) return false;
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c >= 0x80) return ctx.lower_prefix(line);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(kCountLinePrefix[i])) return false;
  }
  return true;
}

std::string_view wlc_hostname_from_uptime(std::string_view output, const ParseContext& ctx) {
  std::string_view hostname = kDefaultWlcHostname;
  text::for_each_line(output, [&](std::string_view line) {
    if (line.find(" uptime is ") == std::string_view::npos) return true;
    // The line holds "uptime", so split() gives at least one token, and tokens carry no
    // whitespace to strip.
    hostname = text::split(line, ctx.db).front();
    return false;
  });
  return hostname;
}

std::vector<ApLine> parse_ap_summary(std::string_view output, const ParseContext& ctx) {
  std::vector<ApLine> rows;
  text::for_each_line(output, [&](std::string_view line) {
    std::vector<std::string_view> tokens = text::split(line, ctx.db);
    if (tokens.size() < 4 || is_filler_line(line, tokens, ctx)) return true;
    for (std::string_view token : tokens) {
      if (is_dotted_quad(token)) {
        rows.push_back({token, tokens[2], tokens[0]});
        break;
      }
    }
    return true;
  });
  return rows;
}

std::optional<std::string_view> parse_total_ap_cnt_from_tag_summary(std::string_view output,
                                                                    const ParseContext& ctx) {
  std::optional<std::string_view> digits;
  text::for_each_line(output, [&](std::string_view line) {
    if (is_count_line(line, ctx)) digits = first_digit_run(line, ctx.db);
    return !digits;  // a count line without digits lets the search go on
  });
  return digits;
}

std::vector<std::string_view> parse_ap_names_from_tag_summary(std::string_view output,
                                                              std::string_view site_tag,
                                                              const ParseContext& ctx) {
  std::vector<std::string_view> names;
  std::unordered_set<std::string_view> seen;
  text::for_each_line(output, [&](std::string_view line) {
    if (line.find(site_tag) == std::string_view::npos) return true;
    std::vector<std::string_view> tokens = text::split(line, ctx.db);
    if (is_filler_line(line, tokens, ctx)) return true;
    if (seen.insert(tokens.front()).second) names.push_back(tokens.front());
    return true;
  });
  return names;
}

}  // namespace sweep::controller
