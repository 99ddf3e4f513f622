// engine/frame/safe_filename.cpp: the safe file-name stem made from an arbitrary name.
#include "engine/frame/safe_filename.h"

namespace sweep {
namespace {

constexpr std::size_t kMaxCodePoints = 120;
constexpr const char* kUnknown = "UNKNOWN";

}  // namespace

std::string safe_filename(std::string_view name, const pyglue::text::UnicodeDb& db) {
  std::string stem;
  stem.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    std::size_t start = pos;
    char32_t c = pyglue::text::next_code_point(name, pos);
    if (c == '-' || c == '.' || pyglue::text::is_word(c, db)) {
      stem.append(name.substr(start, pos - start));
    } else {
      stem += '_';
    }
  }
  // The dots go before the cut, so a cut stem may end with a dot again.
  stem.erase(stem.find_last_not_of('.') + 1);
  std::size_t cut = 0;
  for (std::size_t count = 0; cut < stem.size() && count < kMaxCodePoints; ++count) {
    pyglue::text::next_code_point(stem, cut);
  }
  stem.resize(cut);
  return stem.empty() ? kUnknown : stem;
}

}  // namespace sweep
