// tests/native_unit/engine/config/ini_store_test.cpp: the conversion of a legacy configuration
// file, the defaults a store adds, the renamed address key and the modes of a save.
#include "engine/config/ini_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/native_unit/test_unicode_db.h"

namespace sweep {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Entries>>;

Sections converted(std::string_view text) {
  Sections out;
  for (const LegacySection& s : convert_legacy_config(text, airtrace_tests::unicode_db()))
    out.emplace_back(s.name, s.entries);
  return out;
}

TEST(LegacyConfig, GivesTheElevenKeysInTheirOrder) {
  const char* text =
      "# a comment: not a setting\r\n"
      "scp_port = 2222\n"
      "  WlcIpaddr: 10.0.0.1  \n"
      "ap_user = admin\r"
      "ftp_pasw: a=b:c\n"
      "wlc_user: first\n"
      "wlc_user: second\n"
      "unknown: dropped\n"
      "wlc_pasw=x:y\n"
      "no delimiter\n";
  const Sections expected = {
      {"WLC", {{"WlcIpaddr", "10.0.0.1"}, {"wlc_user", "second"}, {"wlc_pasw", ""}}},
      {"AP", {{"ap_user", "admin"}, {"ap_pasw", ""}, {"ap_enable", ""}}},
      {"FTP",
       {{"ftp_addr", ""},
        {"ftp_path", ""},
        {"ftp_user", ""},
        {"ftp_pasw", "a=b:c"},
        {"scp_port", "2222"}}},
  };
  EXPECT_EQ(converted(text), expected);
}

TEST(LegacyConfig, WithoutKnownKeysGivesEveryKeyEmpty) {
  const Sections empty = {
      {"WLC", {{"WlcIpaddr", ""}, {"wlc_user", ""}, {"wlc_pasw", ""}}},
      {"AP", {{"ap_user", ""}, {"ap_pasw", ""}, {"ap_enable", ""}}},
      {"FTP",
       {{"ftp_addr", ""},
        {"ftp_path", ""},
        {"ftp_user", ""},
        {"ftp_pasw", ""},
        {"scp_port", "22"}}},
  };
  for (const char* text : {"", "\n\n", "# only a comment\n", "WLCIPADDR: 10.0.0.1\n"})
    EXPECT_EQ(converted(text), empty) << text;
}

// What the two rules of an opened store did to a parser, step by step, and whether it saves.
using Step = std::vector<std::string>;
struct Applied {
  std::vector<Step> steps;
  bool added, renamed;
  bool operator==(const Applied& o) const {
    return std::tie(steps, added, renamed) == std::tie(o.steps, o.added, o.renamed);
  }
};

void PrintTo(const Applied& a, std::ostream* os) {
  *os << ::testing::PrintToString(a.steps) << " added=" << a.added << " renamed=" << a.renamed;
}

Applied apply_rules(std::vector<std::string> sections,
                    const std::vector<std::pair<std::string, std::string>>& options) {
  auto has = [](const auto& items, const auto& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
  };
  Applied out{};
  StoreParser parser{
      [&](std::string_view sec) { return has(sections, std::string(sec)); },
      [&](std::string_view sec) {
        sections.emplace_back(sec);
        out.steps.push_back({"add_section", std::string(sec)});
      },
      [&](std::string_view sec, std::string_view key) {
        return has(options, std::pair<std::string, std::string>(sec, key));
      },
      [&](const Setting& s) {
        out.steps.push_back(
            {"set", std::string(s.section), std::string(s.key), std::string(s.value)});
      },
      [&](const KeyRename& r) {
        out.steps.push_back(
            {"rename", std::string(r.section), std::string(r.old_key), std::string(r.new_key)});
      },
  };
  out.added = add_missing_defaults(parser);
  out.renamed = rename_old_key(parser, kControllerAddressRename);
  return out;
}

TEST(StoreDefaults, AddsWhatIsMissingAndRenamesTheOldAddressKey) {
  static const struct {
    std::vector<std::string> sections;
    std::vector<std::pair<std::string, std::string>> options;
    Applied applied;
  } kCases[] = {
      {{},
       {},
       {{{"add_section", "WLC"},
         {"add_section", "AP"},
         {"add_section", "FTP"},
         {"set", "FTP", "scp_port", "22"}},
        true,
        false}},
      {{"WLC", "FTP"}, {{"FTP", "scp_port"}}, {{{"add_section", "AP"}}, true, false}},
      {{"WLC", "AP", "FTP"},
       {{"FTP", "scp_port"}, {"WLC", "wlcipaddr"}},
       {{{"rename", "WLC", "wlcipaddr", "wlc_ip"}}, false, true}},
      {{"WLC", "AP", "FTP"}, {{"FTP", "scp_port"}, {"WLC", "wlc_ip"}}, {{}, false, false}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(apply_rules(c.sections, c.options), c.applied)
        << ::testing::PrintToString(c.sections) << ::testing::PrintToString(c.options);
  }
}

TEST(SaveModes, NeverWidenTheTemporary) {
  static const struct {
    std::optional<unsigned> existing;
    unsigned create, final;
  } kCases[] = {
      {std::nullopt, 0600, 0600}, {0644, 0600, 0644},   {0640, 0600, 0640},
      {0400, 0400, 0400},         {04755, 0600, 04755}, {0000, 0000, 0000},
  };
  for (const auto& c : kCases) {
    SaveModes modes = save_modes(c.existing);
    EXPECT_EQ(modes.create, c.create) << std::oct << c.existing.value_or(07777);
    EXPECT_EQ(modes.final, c.final) << std::oct << c.existing.value_or(07777);
  }
}

}  // namespace
}  // namespace sweep
