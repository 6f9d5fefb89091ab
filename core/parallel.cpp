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

// Waits until v differs from old: briefly awake, then parked.
template <typename T>
T AwaitChange(const std::atomic<T>& v, T old) {
  if (!SpinFor(std::chrono::microseconds(100),
               [&] { return v.load(std::memory_order_acquire) != old; }))
    v.wait(old, std::memory_order_acquire);
  return v.load(std::memory_order_acquire);
}

}  // namespace

Crew::Crew(int32_t helpers) {
  threads_.reserve(static_cast<size_t>(std::max(helpers, 0)));
  // A thread the system refuses ends the hiring; those started are joined by the destructor.
  try {
    for (int32_t k = 0; k < helpers; ++k) threads_.emplace_back([this] { Loop(); });
  } catch (const std::system_error&) {
  }
}

Crew::~Crew() {
  stop_.store(true, std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  for (std::thread& th : threads_) th.join();
}

void Crew::Start(int32_t n, void (*call)(void*, int32_t), void* body) {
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
  call_(body_, NextOf(c));
  done_.fetch_add(1, std::memory_order_release);
  return true;
}

void Crew::Finish() {
  const uint64_t c = claims_.load(std::memory_order_relaxed);
  while (Claim(RoundOf(c))) {
  }
  const int32_t all = CountOf(c) - 1;
  while (done_.load(std::memory_order_acquire) != all) std::this_thread::yield();
}

void Crew::Loop() {
  for (uint32_t seen = 0;;) {
    seen = AwaitChange(round_, seen);
    if (stop_.load(std::memory_order_relaxed)) return;
    while (Claim(seen)) {
    }
  }
}

}  // namespace core
