// flashcheck/report.cpp: layout of the report blocks.
#include "flashcheck/report.h"

#include "pyexact/text.h"

namespace flashcheck {
namespace {

// Shared by the header, the dashed rule and the rows, which keeps the columns lined up.
constexpr std::size_t kColumnWidth = 22;
constexpr std::string_view kReportPrefix = "Status_check_results_";
// The lower-case twin of kReportPrefix, for names that arrive lower-cased. The two must change
// together, or reports would no longer be recognised.
constexpr std::string_view kLoweredReportPrefix = "status_check_results_";
constexpr std::string_view kReportSuffix = kLogSuffix;
const std::string kRule60(60, '=');

// Indexed by the same group number as Groups, so the order of the titles has to follow the order
// of the groups.
constexpr std::array<std::string_view, kGroupCount> kGroupTitles = {
    "Recover with image partition swap", "Recover with devshell",
    "Safe state but buggy backup image", "Image integrity failed",
    "Partition safe but low flash",
};
// The partition-safe-but-low group has no quick line.
constexpr std::array<std::string_view, kGroupCount - 1> kQuickEndings = {
    "]-> IMAGE PARTITION SWAP",
    "] -> DEV SHELL RECOVERY",
    "] -> SIMPLE ARCHIVE DOWNLOAD",
    "] -> IMAGE INTEGRITY FAILED",
};

bool any_entries(const Groups& groups) {
  for (const auto& group : groups) {
    if (!group.empty()) return true;
  }
  return false;
}

std::string entry_text(const GroupEntry& e) { return e.name + " (" + e.model + ") [" + e.ip; }

}  // namespace

std::string report_file_name(std::string_view folder_name) {
  return std::string(kReportPrefix) + std::string(folder_name) + std::string(kReportSuffix);
}

bool is_report_file_name(std::string_view lowered_name) {
  // The length test demands room for prefix and suffix together, 21 + 4 = 25 characters, and keeps
  // the subtraction below from wrapping on short names. A report with an empty folder name has
  // exactly 25 and is accepted.
  return lowered_name.size() >= kLoweredReportPrefix.size() + kReportSuffix.size() &&
         lowered_name.substr(0, kLoweredReportPrefix.size()) == kLoweredReportPrefix &&
         lowered_name.substr(lowered_name.size() - kReportSuffix.size()) == kReportSuffix;
}

std::vector<std::string> first_block(const std::vector<StatusRow>& rows, const Groups& groups,
                                     std::string_view timestamp) {
  // Entries of any group count, low flash included. The flag drives both "no issues" lines below,
  // so they appear together or not at all.
  const bool vulnerable = any_entries(groups);
  std::vector<std::string> pieces = {
      "\n" + kRule60 + "\n",
      "Flash Checker Run: " + std::string(timestamp) + "\n",
      kRule60 + "\n\n",
      "=========== AP FLASH CHECK STATUS SUMMARY ===========\n\n",
  };
  std::string header;
  for (std::string_view h : kStatusHeaders) header += pyexact::text::ljust(h, kColumnWidth);
  pieces.push_back(header + "\n");
  pieces.push_back(std::string(kColumnWidth * kStatusHeaders.size(), '-') + "\n");
  for (const StatusRow& row : rows) {
    std::string line;
    for (const std::string& value : row) line += pyexact::text::ljust(value, kColumnWidth);
    pieces.push_back(line + "\n");
  }
  if (!vulnerable) pieces.push_back("\nNo AP flash issues detected.\n");
  pieces.push_back("\n\n=========== RECOVERY SUMMARY ===========\n\n");
  for (std::size_t g = 0; g < kGroupCount; ++g) {
    // An empty group leaves no title behind.
    if (groups[g].empty()) continue;
    pieces.push_back(std::string(kGroupTitles[g]) + "\n");
    for (const GroupEntry& e : groups[g]) pieces.push_back("  - " + entry_text(e) + "]\n");
    pieces.push_back("\n");
  }
  if (!vulnerable) pieces.push_back("No recovery actions required.\n");
  return pieces;
}

std::vector<std::string> second_block(const Groups& groups) {
  std::size_t total = 0;
  // The total spans all groups, so it exceeds the number of quick lines when the low flash group
  // has entries.
  for (const auto& group : groups) total += group.size();
  // With entries in the low flash group alone, quick stays empty: neither this message nor a line
  // is written.
  std::string quick = any_entries(groups) ? "" : "No recovery actions required.";
  bool first_line = quick.empty();
  // The bound is one less than the group count, which leaves out the last group; the low flash
  // group must therefore stay last.
  for (std::size_t g = 0; g < kQuickEndings.size(); ++g) {
    for (const GroupEntry& e : groups[g]) {
      // The line end goes before each entry except the first, so the block finishes without one.
      if (!first_line) quick += "\n";
      first_line = false;
      quick += entry_text(e) + std::string(kQuickEndings[g]);
    }
  }
  return {
      "\n=========== SUSCEPTIBILITY SUMMARY ===========\n\n",
      "Total Susceptible APs: " + std::to_string(total) + "\n",
      "\n\n=========== QUICK RECOVERY SUMMARY ===========\n\n",
      quick,
  };
}

}  // namespace flashcheck
