#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace core {

// The cores this process may run on: under taskset fewer than the machine has.
int32_t Cores();

// Waits awake until done() or for at most budget; returns done(). For waits inside a step, where
// the next piece of work comes within microseconds and a sleeping thread would wake late;
// between steps threads sleep.
template <typename Done>
bool SpinFor(std::chrono::microseconds budget, Done done) {
  const auto since = std::chrono::steady_clock::now();
  for (int spins = 0;; ++spins) {
    if (done()) return true;
    if ((spins & 63) == 63 && std::chrono::steady_clock::now() - since > budget) return false;
    std::this_thread::yield();
  }
}

// The first exception thrown by any of several threads, kept to be rethrown on the one that
// waits for them all.
class Failure {
 public:
  void Keep(std::exception_ptr e) {
    const std::lock_guard lock(m_);
    if (!first_) first_ = std::move(e);
  }
  void Rethrow() {
    if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
  }

 private:
  std::mutex m_;
  std::exception_ptr first_;
};

// Threads parked between steps and started only when a step first asks for them. Starting a
// thread costs tens of microseconds on a virtual machine, as much as a whole step at the
// defaults; waking a parked one costs a few. The indices of a round go to whichever thread claims
// them first, the caller included, so a helper the machine runs late holds up nobody; a round
// returns when all its indices are done, and rethrows the first exception any of them threw.
class Crew {
 public:
  // helpers: the most threads it will start beside the caller.
  explicit Crew(int32_t helpers = Cores() - 1) : most_(std::max(helpers, 0)) {}
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // The caller and the helpers that may be started.
  int32_t Size() const { return most_ + 1; }

  // body(k) for k in 0..n-1, n <= Size(), each once: the calling thread takes k = 0 at once.
  // When the system refuses a thread, fewer threads do all the indices.
  template <typename Body>
  void Run(int32_t n, Body& body) {
    Start(
        n, [](void* b, int32_t k) { (*static_cast<Body*>(b))(k); }, &body);
    try {
      body(0);
    } catch (...) {
      failure_.Keep(std::current_exception());
    }
    Finish();
  }

 private:
  void Start(int32_t n, void (*call)(void*, int32_t), void* body);
  void Finish();
  bool Claim(uint32_t round);
  void Loop();

  int32_t most_;
  std::vector<std::thread> threads_;
  std::atomic<uint32_t> round_{0};  // bumped to hand out a round; helpers park on it
  // The current round's number, its count of indices and the next index to claim, in one word
  // so that a claim always belongs to the round it names.
  std::atomic<uint64_t> claims_{0};
  std::atomic<int32_t> done_{0};  // indices after 0 of the current round that are done
  void (*call_)(void*, int32_t) = nullptr;
  void* body_ = nullptr;
  Failure failure_;
  std::atomic<bool> stop_{false};  // read by helpers that may still be leaving a round
};

// Runs away() on a new thread while here() runs on this one. When the system refuses the thread,
// away() runs here afterwards: every index is still done once, by fewer threads. The first
// exception of either is rethrown once both are done.
template <typename Away, typename Here>
void Beside(Away away, Here here) {
  Failure failure;
  std::optional<std::jthread> other;
  try {
    other.emplace([&failure, &away] {
      try {
        away();
      } catch (...) {
        failure.Keep(std::current_exception());
      }
    });
  } catch (const std::system_error&) {
  }
  try {
    here();
  } catch (...) {
    failure.Keep(std::current_exception());
  }
  if (other) {
    other.reset();
  } else {
    try {
      away();
    } catch (...) {
      failure.Keep(std::current_exception());
    }
  }
  failure.Rethrow();
}

// Starting threads in a row costs one start per thread, so without a crew a range of threads
// is started as a tree: each new thread starts half of the rest before it works.
template <typename Body>
void Fan(int32_t lo, int32_t hi, Body& body) {
  if (hi - lo == 1) return body(lo);
  const int32_t mid = lo + (hi - lo + 1) / 2;
  Beside([&body, mid, hi] { Fan(mid, hi, body); }, [&body, lo, mid] { Fan(lo, mid, body); });
}

// The threads a step may use: an explicit count, or (0) one per core where the work is large
// enough. Results never depend on it. A crew, when there is one, runs them.
class Executor {
 public:
  Executor() = default;
  Executor(int32_t threads, Crew* crew) : threads_(threads), crew_(crew) {}

  // Threads for a step over n items, each thread taking at least grain of them; an explicit
  // count is used as it is, so that tests reach the parallel paths on small tables.
  int32_t Workers(int64_t n, int64_t grain) const {
    const int64_t most = threads_ > 0 ? (crew_ ? std::min(threads_, crew_->Size()) : threads_)
                                      : (crew_ ? crew_->Size() : Cores());
    return static_cast<int32_t>(std::clamp<int64_t>(threads_ > 0 ? n : n / grain, 1, most));
  }

  // body(k) once for each k in 0..n-1 on up to n threads, the calling thread taking k = 0;
  // returns when all are done, rethrowing the first exception any of them threw.
  template <typename Body>
  void RunEach(int32_t n, Body body) const {
    if (n <= 1) return body(0);
    if (crew_ && n <= crew_->Size()) return crew_->Run(n, body);
    Beside([&body, n] { Fan(1, n, body); }, [&body] { body(0); });
  }

  // body(lo, hi) over first..last cut into one run of items a thread, of grain items at least.
  template <typename Body>
  void Split(int64_t first, int64_t last, int64_t grain, Body body) const {
    const int64_t n = last - first + 1;
    if (n < 1) return;
    const int32_t threads = Workers(n, grain);
    RunEach(threads,
            [&](int32_t k) { body(first + n * k / threads, first + n * (k + 1) / threads - 1); });
  }

 private:
  int32_t threads_ = 1;
  Crew* crew_ = nullptr;
};

}  // namespace core
