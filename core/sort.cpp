#include "core/sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "core/context.h"
#include "core/parallel.h"

namespace core {
namespace {

uint16_t Key(const TRankRec& r) {
  return r.Score;
}
uint16_t Key(const TSchRankRec& r) {
  return r.Key;
}

// Hoare partition around the middle entry's key; equal keys stop both scans and are exchanged.
// Returns where the scans stopped: the halves are L..j and i..R.
// Until the scans come close, the k-th stop of the left scan (key <= pivot) is exchanged with the
// k-th stop of the right one (key >= pivot), both found among entries no exchange has touched. So
// the stops are gathered a block at a time without branches and exchanged in pairs while at least
// two unread entries lie between the blocks; the scans then go on from the last exchange.
template <typename Entry, typename Index>
std::pair<Index, Index> Partition(Entry* a, Index L, Index R) {
  constexpr int kBlock = 64;
  const uint16_t pivot = Key(a[(L + R) / 2]);
  Index i = L;
  Index j = R;
  uint8_t left[kBlock], right[kBlock];  // offsets of stops in the current blocks
  int nl = 0, nr = 0, pl = 0, pr = 0;   // stops found and stops used on each side
  Index lo = L, hi = R;                 // entries not yet read
  Index lb = L, rb = R;                 // first entry of each block, counted from its side
  while (hi - lo >= 2 * kBlock + 1) {
    if (pl == nl) {
      lb = lo;
      nl = pl = 0;
      for (int k = 0; k < kBlock; ++k) {
        left[nl] = static_cast<uint8_t>(k);
        nl += !(pivot < Key(a[lo + k]));
      }
      lo += kBlock;
    }
    if (pr == nr) {
      rb = hi;
      nr = pr = 0;
      for (int k = 0; k < kBlock; ++k) {
        right[nr] = static_cast<uint8_t>(k);
        nr += !(pivot > Key(a[hi - k]));
      }
      hi -= kBlock;
    }
    const int pairs = std::min(nl - pl, nr - pr);
    if (pairs == 0) continue;
    for (int k = 0; k < pairs; ++k) std::swap(a[lb + left[pl + k]], a[rb - right[pr + k]]);
    pl += pairs;
    pr += pairs;
    i = lb + left[pl - 1] + 1;
    j = rb - right[pr - 1] - 1;
  }
  do {
    while (pivot < Key(a[i])) ++i;
    while (pivot > Key(a[j])) --j;
    if (i <= j) {
      std::swap(a[i], a[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  return {i, j};
}

// The scheme's work is the sum of the ranges it partitions: about 1.4 n log2 n on random keys and
// n log2 n when all are equal, but a crafted order can make it quadratic. Past this bound the
// sort gives up and orders by key, then by number, which every input reaches in n log n.
class Budget {
 public:
  explicit Budget(int64_t n) : left_(8 * n * (std::bit_width(static_cast<uint64_t>(n)) + 1) + 64) {}
  // Takes the work of one partition; false once the bound is passed, for every thread.
  bool Spend(int64_t work) { return left_.fetch_sub(work, std::memory_order_relaxed) - work >= 0; }
  bool Spent() const { return left_.load(std::memory_order_relaxed) < 0; }

 private:
  std::atomic<int64_t> left_;
};

// Calls of the scheme, each ticking once it and both its halves are done, on a stack of our own:
// a crafted order can make the calls nest as deep as the table is long.
template <typename Entry, typename Index>
bool QSort(Context& run, Progress& p, Entry* a, Index L, Index R, Budget& budget) {
  struct Call {
    Index L, R, i, j;
    int stage;  // 0: to partition; 1: left half done; 2: both done
  };
  std::vector<Call> calls{{L, R, 0, 0, 0}};
  while (!calls.empty()) {
    Call& c = calls.back();
    if (c.stage == 0) {
      if (!budget.Spend(c.R - c.L + 1)) return false;
      const auto [i, j] = Partition(a, c.L, c.R);
      c.i = i;
      c.j = j;
      c.stage = 1;
      if (c.L < j) calls.push_back({c.L, j, 0, 0, 0});
    } else if (c.stage == 1) {
      c.stage = 2;
      if (c.i < c.R) calls.push_back({c.i, c.R, 0, 0, 0});
    } else {
      calls.pop_back();
      ShowProgress(run, p, 100);
    }
  }
  return true;
}

// The same calls when nobody counts them: the halves are disjoint, so their order is free, and
// the smaller half first keeps the stack within log2 of the range. The work is charged to the
// budget in batches, so that threads sorting side by side do not contend for it.
template <typename Entry, typename Index>
bool QSortQuiet(Entry* a, Index L, Index R, Budget& budget) {
  constexpr int64_t kBatch = 1 << 16;
  std::array<std::pair<Index, Index>, 64> ranges;
  int depth = 0;
  ranges[depth++] = {L, R};
  int64_t spent = 0;
  while (depth > 0) {
    const auto [lo, hi] = ranges[--depth];
    if ((spent += hi - lo + 1) >= kBatch && !budget.Spend(std::exchange(spent, 0))) return false;
    const auto [i, j] = Partition(a, lo, hi);
    const bool left = lo < j, right = i < hi;
    if (left && right && j - lo < hi - i) {
      ranges[depth++] = {i, hi};
      ranges[depth++] = {lo, j};
    } else {
      if (left) ranges[depth++] = {lo, j};
      if (right) ranges[depth++] = {i, hi};
    }
  }
  return budget.Spend(spent);
}

// The order a sort that gave up leaves: by key, highest first, then by number.
void ByKeyThenNumber(TRankRec* a, int32_t L, int32_t R) {
  std::sort(a + L, a + R + 1, [](const TRankRec& x, const TRankRec& y) {
    return x.Score != y.Score ? x.Score > y.Score : x.StudNo < y.StudNo;
  });
}
void ByKeyThenNumber(TSchRankRec* a, int32_t L, int32_t R) {
  std::sort(a + L, a + R + 1, [](const TSchRankRec& x, const TSchRankRec& y) {
    return x.Key != y.Key ? x.Key > y.Key : x.SchNo < y.SchNo;
  });
}

template <typename Entry>
void QSortQuietOrSettle(Entry* a, int32_t L, int32_t R) {
  if (L >= R) return;
  Budget budget(int64_t{R} - L + 1);
  if (!QSortQuiet(a, L, R, budget)) ByKeyThenNumber(a, L, R);
}

// The halves of a partition are disjoint and sorted by the same calls whoever sorts them, so
// halves above the cut-off are queued for the step's threads; smaller ones are sorted by the
// thread that meets them.
class ParallelSort {
 public:
  ParallelSort(TRankRec* a, int32_t cutoff, Budget& budget)
      : a_(a), cutoff_(cutoff), budget_(budget) {}

  void Run(const Executor& exec, int32_t L, int32_t R, int32_t threads) {
    tasks_.push_back({L, R});
    pending_ = 1;
    pendingNow_ = 1;
    waiting_ = 1;
    exec.RunEach(threads, [this](int32_t) { Work(); });
  }

 private:
  void Work() {
    for (;;) {
      // Within the sort a range is queued soon while others partition.
      SpinFor(std::chrono::microseconds(200), [this] {
        return waiting_.load(std::memory_order_relaxed) != 0 ||
               pendingNow_.load(std::memory_order_relaxed) == 0;
      });
      std::unique_lock lock(m_);
      while (tasks_.empty() && pending_ != 0) cv_.wait(lock);
      if (tasks_.empty()) return;
      // The largest waiting range has the most work to hand on.
      const auto big = std::max_element(tasks_.begin(), tasks_.end(), [](auto x, auto y) {
        return x.second - x.first < y.second - y.first;
      });
      const auto [L, R] = *big;
      *big = tasks_.back();
      tasks_.pop_back();
      waiting_.fetch_sub(1, std::memory_order_relaxed);
      lock.unlock();
      Sort(L, R);
      lock.lock();
      pendingNow_.store(--pending_, std::memory_order_relaxed);
      if (pending_ == 0) cv_.notify_all();
    }
  }

  // Partitions down to the cut-off, queueing the larger half of each split.
  void Sort(int32_t L, int32_t R) {
    while (R - L >= cutoff_) {
      if (!budget_.Spend(R - L + 1)) return;
      const auto [i, j] = Partition(a_, L, R);
      const bool left = L < j, right = i < R;
      if (left && right) {
        if (j - L > R - i) {
          Push(L, j);
          L = i;
        } else {
          Push(i, R);
          R = j;
        }
      } else if (left) {
        R = j;
      } else if (right) {
        L = i;
      } else {
        return;
      }
    }
    if (L < R) QSortQuiet(a_, L, R, budget_);
  }

  void Push(int32_t L, int32_t R) {
    {
      const std::lock_guard lock(m_);
      tasks_.push_back({L, R});
      pendingNow_.store(++pending_, std::memory_order_relaxed);
      waiting_.fetch_add(1, std::memory_order_relaxed);
    }
    cv_.notify_one();
  }

  TRankRec* a_;
  int32_t cutoff_;  // ranges this small are sorted by the thread that meets them
  Budget& budget_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<int32_t, int32_t>> tasks_;
  int32_t pending_ = 0;  // ranges queued or being sorted
  // Copies changed under m_, read without it only to decide whether to keep waiting.
  std::atomic<int32_t> waiting_{0};  // ranges in tasks_
  std::atomic<int32_t> pendingNow_{0};
};

}  // namespace

void QSortStud(Tables& t, Context& run, Progress& p, int32_t L, int32_t R) {
  if (L > R) return;
  TRankRec* a = t.Rank.data();
  Budget budget(int64_t{R} - L + 1);
  bool sorted;
  if (Counting(run, p)) {
    // With progress on, the box shows the count of completed calls as they complete.
    sorted = QSort(run, p, a, L, R, budget);
  } else if (const int32_t threads = run.Exec.Workers(int64_t{R} - L + 1, 16384); threads <= 1) {
    sorted = QSortQuiet(a, L, R, budget);
  } else {
    ParallelSort(a, std::max(256, (R - L + 1) / (8 * threads)), budget)
        .Run(run.Exec, L, R, threads);
    sorted = !budget.Spent();
  }
  if (!sorted) ByKeyThenNumber(a, L, R);
}

void QSortSch(Tables& t, Context& run, Progress& p, int32_t L, int32_t R) {
  if (L > R) return;
  Budget budget(int64_t{R} - L + 1);
  if (!QSort(run, p, t.SchRank.data(), L, R, budget)) ByKeyThenNumber(t.SchRank.data(), L, R);
}

void SortSchoolsByKey(TSchRankRec* a, int32_t L, int32_t R) {
  QSortQuietOrSettle(a, L, R);
}

void RelinkSchools(Tables& t) {
  std::vector<int32_t> admitted;
  for (int32_t pos = 1; pos <= t.TotStud; ++pos) {
    t.Rank[pos].Next = 0;
    if (t.Stud[t.Rank[pos].StudNo].School != 0) admitted.push_back(pos);
  }
  auto order = [&t](int32_t pos) {
    const TStudRec& s = t.Stud[t.Rank[pos].StudNo];
    return std::tuple{s.School, s.Pool, s.Place};
  };
  std::sort(admitted.begin(), admitted.end(),
            [&](int32_t a, int32_t b) { return order(a) < order(b); });
  for (int c = 1; c <= t.TotSch; ++c) t.Sch[c].Last = 0;
  for (std::size_t p = 1; p < t.Pools.size(); ++p) t.Pools[p].Last = 0;
  for (int32_t pos : admitted) {
    const TStudRec& s = t.Stud[t.Rank[pos].StudNo];
    int32_t& last = s.Pool == 0 ? t.Sch[s.School].Last
                                : t.Pools[static_cast<std::size_t>(t.Pool(s.School, s.Pool))].Last;
    t.Rank[pos].Next = last;
    last = pos;
  }
}

void RankSchools(Tables& t, Context& run, Progress& p) {
  if (t.TotSch < 1) return;
  for (uint16_t k = 1; k <= t.TotSch; ++k) t.SchRank[k] = {t.Sch[k].Base, k};
  QSortSch(t, run, p, 1, t.TotSch);
}

}  // namespace core
