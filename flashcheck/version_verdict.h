// flashcheck/version_verdict.h: whether an AP image version is exposed to the flash problem.
#pragma once

#include <optional>
#include <string_view>

#include "pyexact/text.h"

namespace flashcheck {

/// Which image the version belongs to: the safe patterns differ in their last row.
enum class ImageSlot { primary, backup };

/// The buggy flag of a stripped version text: false when it falls into a safe pattern, true
/// otherwise, empty when it cannot be judged (fewer than four dotted pieces, a third or fourth
/// piece that int() rejects, or a second piece that int() rejects where the primary image's last
/// pattern needs it). `max_digits` is the runtime's int() digit limit.
std::optional<bool> version_is_buggy(std::string_view version, ImageSlot slot,
                                     const pyexact::text::UnicodeDb& db, long max_digits);

}  // namespace flashcheck
