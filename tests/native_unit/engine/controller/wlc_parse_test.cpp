// tests/native_unit/engine/controller/wlc_parse_test.cpp: the distinct models of a controller's
// AP lines and the site tags it refuses.
#include "engine/controller/wlc_parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/native_unit/test_unicode_db.h"

namespace sweep::controller {
namespace {

TEST(WlcParse, OneModelTextPerDistinctModel) {
  EXPECT_TRUE(distinct_models({}).models.empty());
  // "\xed\xb3\xbf" is a lone surrogate (U+DCFF) as the glue hands it over.
  const std::vector<ApLine> lines = {
      {"", "C9130AXI", ""}, {"", "C9120", ""}, {"", "C9130AXI", ""}, {"", "\xed\xb3\xbf", ""}};
  ModelIndex index = distinct_models(lines);
  EXPECT_EQ(index.models, (std::vector<std::string_view>{"C9130AXI", "C9120", "\xed\xb3\xbf"}));
  EXPECT_EQ(index.of_line, (std::vector<std::size_t>{0, 1, 0, 2}));
}

TEST(WlcParse, SiteTagRefusal) {
  static const struct {
    const char* tag;
    std::optional<std::string> refusal;
  } kCases[] = {
      {"site-A", std::nullopt},
      {"site A", std::nullopt},
      {"", "Site tag is empty"},
      {"   ", "Site tag is empty"},
      {"\u3000", "Site tag is empty"},
      {"a\nb", "Site tag contains a control character"},
      {"a\u0085b", "Site tag contains a control character"},
      {"a\x7f", "Site tag contains a control character"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(site_tag_refusal(c.tag, airtrace_tests::unicode_db()), c.refusal) << c.tag;
}

}  // namespace
}  // namespace sweep::controller
