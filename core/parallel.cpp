#include "core/parallel.h"

#include <chrono>

namespace core {
namespace {

// Waits until v differs from old: spinning first, since the steps of a run come close after one
// another and a sleeping thread wakes late, then parked.
template <typename T>
T AwaitChange(const std::atomic<T>& v, T old) {
  const auto since = std::chrono::steady_clock::now();
  for (int spins = 0;; ++spins) {
    const T now = v.load(std::memory_order_acquire);
    if (now != old) return now;
    if ((spins & 63) == 63 &&
        std::chrono::steady_clock::now() - since > std::chrono::microseconds(100))
      break;
    std::this_thread::yield();
  }
  v.wait(old, std::memory_order_acquire);
  return v.load(std::memory_order_acquire);
}

}  // namespace

Crew::Crew(int32_t helpers) {
  threads_.reserve(static_cast<size_t>(std::max(helpers, 0)));
  for (int32_t k = 1; k <= helpers; ++k) threads_.emplace_back([this, k] { Loop(k); });
}

Crew::~Crew() {
  stop_ = true;
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  for (std::thread& th : threads_) th.join();
}

void Crew::Start(int32_t n, void (*call)(void*, int32_t), void* body) {
  call_ = call;
  body_ = body;
  n_ = n;
  busy_.store(static_cast<int32_t>(threads_.size()), std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
}

void Crew::Finish() {
  for (int32_t left; (left = busy_.load(std::memory_order_acquire)) != 0;) AwaitChange(busy_, left);
}

void Crew::Loop(int32_t k) {
  for (uint32_t seen = 0;;) {
    seen = AwaitChange(round_, seen);
    if (stop_) return;
    if (k < n_) call_(body_, k);
    // Every helper reports back, taking part or not, so that none still reads this round's work
    // when the next is handed out.
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) busy_.notify_one();
  }
}

}  // namespace core
