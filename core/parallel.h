#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/tables.h"

namespace core {

// Threads for a step over n items, each thread taking at least grain of them; an explicit
// Threads count is used as it is, so that tests reach the parallel paths on small tables.
inline int32_t Workers(const Tables& t, int64_t n, int64_t grain) {
  if (t.Threads > 0) return static_cast<int32_t>(std::clamp<int64_t>(n, 1, t.Threads));
  const auto cores = std::max<int64_t>(1, std::thread::hardware_concurrency());
  return static_cast<int32_t>(std::clamp<int64_t>(n / grain, 1, cores));
}

// Starting a thread costs tens of microseconds, so a range of threads is started as a tree:
// each new thread starts half of the rest before it works.
template <typename Body>
void Fan(int32_t lo, int32_t hi, Body& body) {
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    std::jthread upper([&body, mid, hi] { Fan(mid, hi, body); });
    Fan(lo, mid, body);
    return;
  }
  body(lo);
}

// Runs body(k) for k in 0..n-1, one per thread, the calling thread taking k = 0 at once;
// returns when all are done, so no thread outlives the step.
template <typename Body>
void RunEach(int32_t n, Body body) {
  if (n <= 1) return body(0);
  std::jthread others([&body, n] { Fan(1, n, body); });
  body(0);
}

}  // namespace core
