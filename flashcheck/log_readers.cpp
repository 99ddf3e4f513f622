// flashcheck/log_readers.cpp: the identity readers, as hand-written forms of their patterns.
#include "flashcheck/log_readers.h"

#include <cstring>

#include "flashcheck/text_search.h"

namespace flashcheck {
namespace {

/// The models that the flash analysis covers, compared as exact text.
constexpr std::string_view kFlashAllowedModels[] = {"(ap1g6)", "(ap1g6a)", "(ap1g6b)"};

/// re.search("hostname='([^']+)'", line): the first occurrence whose quoted value is not empty.
std::optional<std::string> search_hostname(std::string_view line) {
  static constexpr std::string_view kKey = "hostname='";
  // Stepping by at + 1 lets an empty value pass without ending the search: in hostname=''
  // hostname='AP1' the first close equals value, and the second occurrence gives AP1.
  for (std::size_t at = line.find(kKey); at != kNotFound; at = line.find(kKey, at + 1)) {
    std::size_t value = at + kKey.size();
    std::size_t close = line.find('\'', value);
    if (close == kNotFound) return std::nullopt;  // no later occurrence can close either
    if (close > value) return std::string(line.substr(value, close - value));
  }
  return std::nullopt;
}

/// re.search("[Ii]p='([^']+)'", text); [^'] also matches line ends.
std::optional<std::string> search_ip_attribute(std::string_view text) {
  const char* data = text.data();
  std::size_t quote = text.find('\'');
  while (quote != kNotFound) {
    std::size_t next = text.find('\'', quote + 1);
    // The key is read backwards from the quote, so quote >= 3 must be tested first to keep the
    // reads inside the text.
    bool key = quote >= 3 && data[quote - 1] == '=' && data[quote - 2] == 'p' &&
               (data[quote - 3] == 'I' || data[quote - 3] == 'i');
    if (key) {
      if (next == kNotFound) return std::nullopt;
      if (next > quote + 1) return std::string(text.substr(quote + 1, next - quote - 1));
    }
    quote = next;
  }
  return std::nullopt;
}

/// re.search(r"GOT IP\[(.*?)\]", text): "." stops at a line end.
std::optional<std::string> search_got_ip(std::string_view text) {
  constexpr Finder kGotIp("GOT IP[");
  std::size_t at = kGotIp.find(text);
  while (at != kNotFound) {
    std::size_t value = at + kGotIp.size();
    std::size_t line_end = text.find('\n', value);
    std::size_t close = text.find(']', value);
    if (close != kNotFound && (line_end == kNotFound || close < line_end)) {
      return std::string(text.substr(value, close - value));
    }
    // A later start on the same line sees a subset of the same characters.
    if (line_end == kNotFound) return std::nullopt;
    at = kGotIp.find(text, line_end + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> hostname_from_run_header(std::string_view text) {
  constexpr Finder kRun("<run ");
  for (std::size_t at = kRun.find(text); at != kNotFound; at = kRun.find(text, at + 1)) {
    // The marker counts at a line start alone; at != 0 is tested first because text[at - 1] needs
    // a preceding byte.
    if (at != 0 && text[at - 1] != '\n') continue;
    std::string_view line = line_around(text, at);
    if (!contains(line, "hostname=")) continue;
    // A header whose value is empty or unclosed does not end the search; the next header line is
    // tried.
    if (auto name = search_hostname(line)) return name;
  }
  return std::nullopt;
}

std::string ip_from_text(std::string_view text) {
  // This pass covers the whole text before the second begins, so an attribute wins even when a GOT
  // IP line stands above it.
  if (auto ip = search_ip_attribute(text)) return *ip;
  if (auto ip = search_got_ip(text)) return *ip;
  return std::string();
}

ModelSignature model_from_log(std::string_view text, const pyexact::text::UnicodeDb& db) {
  constexpr Finder kBanner("Cisco AP Software");
  std::size_t at = kBanner.find(text);
  if (at == kNotFound) return {};
  std::string_view line = line_around(text, at);
  // Counted from the start of the line, so a comma standing before the banner text would be the
  // first one.
  std::size_t first = line.find(',');
  if (first == kNotFound) return {};
  std::string_view piece = line.substr(first + 1);
  // Without a second comma, find gives npos and the rest of the line is kept. From "Cisco AP
  // Software, (ap1g6a), x" the piece is " (ap1g6a)", which strips to an allowed model.
  piece = piece.substr(0, piece.find(','));
  std::string signature(pyexact::text::strip(piece, db));
  bool allowed = false;
  for (std::string_view model : kFlashAllowedModels) allowed = allowed || signature == model;
  return {signature, allowed};
}

std::vector<std::string_view> lines_with_ends(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    // The views point into text, which must outlive them. "a\n\nb" gives "a\n", "\n" and "b";
    // empty text gives no lines.
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

}  // namespace flashcheck
