#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/tables.h"

namespace core {

// Waits awake, yielding, until done() or for at most budget; returns done(). The steps of a run
// come close after one another and a sleeping thread wakes late, so waiters spin briefly before
// they sleep.
template <typename Done>
bool SpinFor(std::chrono::microseconds budget, Done done) {
  const auto since = std::chrono::steady_clock::now();
  for (int spins = 0;; ++spins) {
    if (done()) return true;
    if ((spins & 63) == 63 && std::chrono::steady_clock::now() - since > budget) return false;
    std::this_thread::yield();
  }
}

// The cores this process may run on: under taskset fewer than the machine has.
int32_t Cores();

// Threads started once and parked between steps. Starting a thread costs tens of microseconds
// on a virtual machine, as much as a whole step at the defaults; waking a parked one costs a few.
// The indices of a round go to whichever thread claims them first, the caller included, so a
// helper the machine runs late holds up nobody; a round returns when all its indices are done.
class Crew {
 public:
  explicit Crew(int32_t helpers = Cores() - 1);
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // The caller and the helpers that could be started: when the system refuses a thread, the
  // crew is smaller, down to the caller alone.
  int32_t Size() const { return static_cast<int32_t>(threads_.size()) + 1; }

  // body(k) for k in 0..n-1, n <= Size(), each once: the calling thread takes k = 0 at once.
  template <typename Body>
  void Run(int32_t n, Body& body) {
    Start(
        n, [](void* b, int32_t k) { (*static_cast<Body*>(b))(k); }, &body);
    body(0);
    Finish();
  }

 private:
  void Start(int32_t n, void (*call)(void*, int32_t), void* body);
  void Finish();
  bool Claim(uint32_t round);
  void Loop();

  std::vector<std::thread> threads_;
  std::atomic<uint32_t> round_{0};  // bumped to hand out a round; helpers park on it
  // The current round's number, its count of indices and the next index to claim, in one word
  // so that a claim always belongs to the round it names.
  std::atomic<uint64_t> claims_{0};
  std::atomic<int32_t> done_{0};  // indices after 0 of the current round that are done
  void (*call_)(void*, int32_t) = nullptr;
  void* body_ = nullptr;
  std::atomic<bool> stop_{false};  // read by helpers that may still be leaving a round
};

// Threads for a step over n items, each thread taking at least grain of them; an explicit
// Threads count is used as it is, so that tests reach the parallel paths on small tables. A crew
// that could start fewer threads than asked for bounds them.
inline int32_t Workers(const Tables& t, int64_t n, int64_t grain) {
  if (t.Threads > 0) {
    const int64_t most = t.Helpers ? std::min(t.Threads, t.Helpers->Size()) : t.Threads;
    return static_cast<int32_t>(std::clamp<int64_t>(n, 1, most));
  }
  // A crew is made one per core: its size saves asking the system on every step.
  const int64_t most = t.Helpers ? t.Helpers->Size() : Cores();
  return static_cast<int32_t>(std::clamp<int64_t>(n / grain, 1, most));
}

// Runs away() on a new thread while here() runs on this one. When the system refuses the thread,
// away() runs here afterwards: every index is still done once, by fewer threads.
template <typename Away, typename Here>
void Beside(Away away, Here here) {
  std::optional<std::jthread> other;
  try {
    other.emplace(away);
  } catch (const std::system_error&) {
  }
  here();
  if (!other) away();
}

// Starting threads in a row costs one start per thread, so without a crew a range of threads
// is started as a tree: each new thread starts half of the rest before it works.
template <typename Body>
void Fan(int32_t lo, int32_t hi, Body& body) {
  if (hi - lo == 1) return body(lo);
  const int32_t mid = lo + (hi - lo + 1) / 2;
  Beside([&body, mid, hi] { Fan(mid, hi, body); }, [&body, lo, mid] { Fan(lo, mid, body); });
}

// Runs body(k) once for each k in 0..n-1 on up to n threads, the calling thread taking k = 0;
// the tables' crew runs them when it is large enough. Returns when all are done.
template <typename Body>
void RunEach(const Tables& t, int32_t n, Body body) {
  if (n <= 1) return body(0);
  if (t.Helpers && n <= t.Helpers->Size()) return t.Helpers->Run(n, body);
  Beside([&body, n] { Fan(1, n, body); }, [&body] { body(0); });
}

}  // namespace core
