// engine/polling/worker_sizing.cpp: how many worker threads the AP poller runs for a number of APs.
#include "engine/polling/worker_sizing.h"

#include <algorithm>
#include <cmath>

namespace sweep {

int worker_divisor(std::int64_t ap_count) {
  if (ap_count < 50) return 0;
  if (ap_count < 100) return 2;
  if (ap_count < 500) return 4;
  return 10;
}

std::int64_t worker_count(std::int64_t ap_count) {
  int divisor = worker_divisor(ap_count);
  if (divisor == 0) return std::max<std::int64_t>(1, ap_count);
  // A true division then the ceiling, as math.ceil(n / d) computes it.
  double share = static_cast<double>(ap_count) / divisor;
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(share)));
}

}  // namespace sweep
