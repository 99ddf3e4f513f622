// engine/frame/paths.cpp: where the engine keeps its files.
#include "engine/frame/paths.h"

#include <cstdio>

namespace sweep {
namespace {

constexpr std::size_t kBundleDepth = 3;  // MacOS, Contents, the .app bundle
constexpr std::size_t kMaxCodePoints = 120;
constexpr const char* kUnknown = "UNKNOWN";

std::string zero_padded(long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*ld", width, value);
  return text;
}

}  // namespace

const char* const kBaseDirDoc =
    "\n"
    "    Returns base directory where:\n"
    "    - AirtraceGUI.app lives (macOS)\n"
    "    - AirtraceGUI.exe lives (Windows)\n"
    "    - script folder when running source\n"
    "    ";

std::optional<std::size_t> bundle_base_ancestor(std::string_view folder_name,
                                                std::string_view parent_name,
                                                std::size_t ancestors) {
  if (folder_name != "MacOS" || parent_name != "Contents") return std::nullopt;
  // A bundle directly under the root has no folder above it; the root is the closest answer.
  return ancestors > kBundleDepth ? kBundleDepth : ancestors - 1;
}

std::array<std::string, 3> date_folder_names(long year, long month, long day) {
  return {zero_padded(year, 4), zero_padded(month, 2), zero_padded(day, 2)};
}

std::string safe_filename_stem(std::string_view name, const pyexact::text::UnicodeDb& db) {
  std::string stem;
  stem.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    std::size_t start = pos;
    char32_t c = pyexact::text::next_code_point(name, pos);
    if (c == '-' || c == '.' || pyexact::text::is_word(c, db)) {
      stem.append(name.substr(start, pos - start));
    } else {
      stem += '_';
    }
  }
  // The dots go before the cut, so a cut stem may end with a dot again.
  stem.erase(stem.find_last_not_of('.') + 1);
  std::size_t cut = 0;
  for (std::size_t count = 0; cut < stem.size() && count < kMaxCodePoints; ++count) {
    pyexact::text::next_code_point(stem, cut);
  }
  stem.resize(cut);
  return stem.empty() ? kUnknown : stem;
}

}  // namespace sweep
