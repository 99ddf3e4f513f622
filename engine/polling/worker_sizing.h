// engine/polling/worker_sizing.h: how many worker threads the AP poller runs for a number of APs.
#pragma once

#include <cstdint>

namespace sweep {

/// The largest count that worker_count() takes: up to 2**53 the count converts to a double
/// exactly, so the true division matches the runtime's int / int.
inline constexpr std::int64_t kLargestExactCount = std::int64_t{1} << 53;

/// The worker count for `ap_count` APs (at least 1): all of them below 50, half below 100, a
/// quarter below 500, a tenth from 500 on, each rounded up. Precondition: ap_count is at most
/// kLargestExactCount.
std::int64_t worker_count(std::int64_t ap_count);

/// The divisor that worker_count() applies to `ap_count`, or 0 when the count is used as it is
/// (counts below 50, where the result is max(1, ap_count)).
int worker_divisor(std::int64_t ap_count);

}  // namespace sweep
