// tests/native_unit/engine/config/secrets_test.cpp: which configuration keys hold secrets.
#include "engine/config/secrets.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

TEST(Secrets, KeysHoldingAMarkerInAnyCase) {
  static const struct {
    const char* key;
    bool secret;
  } kCases[] = {
      {"wlc_pasw", true},        {"AP_PASW", true},      {"EnableSecret", true},
      {"host_Password_2", true}, {"\u0130enable", true},  // a non-ASCII letter before the marker
      {"wlc_user", false},       {"pass_word", false},   {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_secret_key(c.key), c.secret) << c.key;
}

}  // namespace
}  // namespace sweep
