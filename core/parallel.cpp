#include "core/parallel.h"

#include <sched.h>

namespace core {

int32_t Cores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}
namespace {

uint64_t Claims(uint32_t round, int32_t n, int32_t next) {
  return uint64_t{round} << 32 | static_cast<uint64_t>(n) << 16 | static_cast<uint64_t>(next);
}
uint32_t RoundOf(uint64_t c) {
  return static_cast<uint32_t>(c >> 32);
}
int32_t CountOf(uint64_t c) {
  return static_cast<int32_t>(c >> 16 & 0xFFFF);
}
int32_t NextOf(uint64_t c) {
  return static_cast<int32_t>(c & 0xFFFF);
}

}  // namespace

Crew::~Crew() {
  stop_.store(true, std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  for (std::thread& th : threads_) th.join();
}

void Crew::Start(int32_t n, void (*call)(void*, int32_t), void* body) {
  // Helpers are hired as rounds first need them. A thread the system refuses ends the hiring
  // for good: the round's indices then go to the threads there are.
  if (static_cast<int32_t>(threads_.size()) < std::min(n - 1, most_)) {
    threads_.reserve(static_cast<size_t>(most_));
    try {
      while (static_cast<int32_t>(threads_.size()) < n - 1)
        threads_.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
      most_ = static_cast<int32_t>(threads_.size());
    }
  }
  call_ = call;
  body_ = body;
  done_.store(0, std::memory_order_relaxed);
  const uint32_t round = RoundOf(claims_.load(std::memory_order_relaxed)) + 1;
  claims_.store(Claims(round, n, 1), std::memory_order_release);
  round_.store(round, std::memory_order_release);
  round_.notify_all();
}

// Runs one unclaimed index of the given round; false when it has none left.
bool Crew::Claim(uint32_t round) {
  uint64_t c = claims_.load(std::memory_order_acquire);
  do {
    if (RoundOf(c) != round || NextOf(c) >= CountOf(c)) return false;
  } while (!claims_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel));
  // Until this index is done the round cannot end, so its work stays valid.
  try {
    call_(body_, NextOf(c));
  } catch (...) {
    failure_.Keep(std::current_exception());
  }
  if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == CountOf(c) - 1) done_.notify_one();
  return true;
}

void Crew::Finish() {
  const uint64_t c = claims_.load(std::memory_order_relaxed);
  while (Claim(RoundOf(c))) {
  }
  const int32_t all = CountOf(c) - 1;
  for (int32_t d; (d = done_.load(std::memory_order_acquire)) != all;) done_.wait(d);
  failure_.Rethrow();
}

void Crew::Loop() {
  for (uint32_t seen = 0;;) {
    round_.wait(seen, std::memory_order_acquire);
    seen = round_.load(std::memory_order_acquire);
    if (stop_.load(std::memory_order_relaxed)) return;
    while (Claim(seen)) {
    }
  }
}

}  // namespace core
