// engine/controller/wlc_parse.cpp: the parsers of controller output.
#include "engine/controller/wlc_parse.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "engine/frame/net_checks.h"
#include "engine/messages.h"

namespace sweep::controller {
namespace {

namespace text = pyexact::text;

/// A plain substring test (`needle in line`), prepared once for all the lines of an output: the
/// padded columns of controller tables defeat a search that starts at every blank.
class Substring {
 public:
  explicit Substring(std::string_view needle)
      : needle_(needle), searcher_(needle.data(), needle.data() + needle.size()) {}

  bool in(std::string_view line) const {
    const char* end = line.data() + line.size();
    return needle_.empty() || std::search(line.data(), end, searcher_) != end;
  }

 private:
  std::string_view needle_;
  std::boyer_moore_horspool_searcher<const char*> searcher_;
};

/// The first run of \d characters, as re.search(r"(\d+)", line) finds it.
std::optional<std::string_view> first_digit_run(std::string_view line,
                                                const pyexact::text::UnicodeDb& db) {
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  while (pos < line.size()) {
    std::size_t here = pos;
    bool digit = text::is_decimal(text::next_char(line, pos), db);
    if (digit && start == std::string_view::npos) {
      start = here;
    } else if (!digit && start != std::string_view::npos) {
      return line.substr(start, here - start);
    }
  }
  if (start == std::string_view::npos) return std::nullopt;
  return line.substr(start);
}

/// Below this size the parse is quicker than giving the GIL away and taking it back.
constexpr std::size_t kReleaseGilFrom = 16 * 1024;

}  // namespace

bool worth_releasing_gil(std::size_t bytes) { return bytes >= kReleaseGilFrom; }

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
  const Substring uptime(" uptime is ");
  std::string_view hostname = kDefaultWlcHostname;
  text::for_each_line(output, [&](std::string_view line) {
    if (!uptime.in(line)) return true;
    // The line holds "uptime", so it has a first token, and tokens carry no whitespace to strip.
    text::for_each_token(line, ctx.db, [&](std::string_view token) {
      hostname = token;
      return false;
    });
    return false;
  });
  return hostname;
}

std::vector<ApLine> parse_ap_summary(std::string_view output, const ParseContext& ctx) {
  std::vector<ApLine> rows;
  text::for_each_line(output, [&](std::string_view line) {
    std::string_view first[3];
    std::size_t count = 0;
    std::optional<std::string_view> ip;
    text::for_each_token(line, ctx.db, [&](std::string_view token) {
      if (count < 3) first[count] = token;
      ++count;
      if (!ip && is_dotted_quad(token)) ip = token;
      return !(ip && count >= 4);  // the rest of the line cannot change the row
    });
    // A line of four tokens is neither blank nor a hyphen rule; of the skipped lines only the
    // count line remains to be told apart.
    if (count < 4 || !ip || is_count_line(line, ctx)) return true;
    rows.push_back({*ip, first[2], first[0]});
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

std::vector<std::string_view> site_tag_words(std::string_view site_tag,
                                             const pyexact::text::UnicodeDb& db) {
  return text::split(site_tag, db);
}

std::vector<std::string_view> parse_ap_names_from_tag_summary(std::string_view output,
                                                              std::string_view site_tag,
                                                              const ParseContext& ctx) {
  const std::vector<std::string_view> words = site_tag_words(site_tag, ctx.db);
  // A line can hold the words only if it holds the longest of them as text: most lines of a
  // large summary end at this test, before they are cut into fields.
  std::string_view longest;
  for (std::string_view word : words) {
    if (word.size() > longest.size()) longest = word;
  }
  const Substring prefilter(longest);
  std::vector<std::string_view> names;
  std::unordered_set<std::string_view> seen;
  std::vector<std::string_view> fields;
  text::for_each_line(output, [&](std::string_view line) {
    if (!prefilter.in(line)) return true;
    fields.clear();
    text::for_each_token(line, ctx.db, [&](std::string_view token) {
      fields.push_back(token);
      return true;
    });
    // Blank lines have no field; strip() leaves a text without whitespace exactly when there is
    // one field, so a hyphen rule is a single field of hyphens.
    if (fields.empty() || is_count_line(line, ctx)) return true;
    if (fields.size() == 1 && text::consists_of(fields[0], '-')) return true;
    // The tag's words, in order and next to each other, each a whole field after the AP name:
    // "site-A" is not found in "site-AB", nor in an AP named "site-A-lobby".
    auto after_name = fields.begin() + 1;
    if (!words.empty() &&
        std::search(after_name, fields.end(), words.begin(), words.end()) == fields.end()) {
      return true;
    }
    if (seen.insert(fields[0]).second) names.push_back(fields[0]);
    return true;
  });
  return names;
}

bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = pyexact::text::next_char(text, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

std::optional<std::string> site_tag_refusal(std::string_view site_tag,
                                            const pyexact::text::UnicodeDb& db) {
  if (has_control_character(site_tag)) return messages::site_tag_has_control_character();
  if (site_tag_words(site_tag, db).empty()) return messages::site_tag_is_empty();
  return std::nullopt;
}

ModelIndex distinct_models(const std::vector<ApLine>& lines) {
  ModelIndex index;
  std::unordered_map<std::string_view, std::size_t> seen;
  index.of_line.reserve(lines.size());
  for (const ApLine& line : lines) {
    auto [at, added] = seen.try_emplace(line.model, index.models.size());
    if (added) index.models.push_back(line.model);
    index.of_line.push_back(at->second);
  }
  return index;
}

}  // namespace sweep::controller
