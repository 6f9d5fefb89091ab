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

// Runs body(k) for k in 0..n-1, one per thread, the calling thread taking k = 0; returns when
// all are done, so the threads never outlive the step.
template <typename Body>
void RunEach(int32_t n, Body body) {
  std::vector<std::jthread> others;
  others.reserve(n > 1 ? n - 1 : 0);
  for (int32_t k = 1; k < n; ++k) others.emplace_back([&body, k] { body(k); });
  body(0);
}

}  // namespace core
