#include "core/sort.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

// One call of the scheme, ticking once it and both halves are done.
template <typename Entry, typename Index>
void QSort(Tables& t, Progress& p, Entry* a, Index L, Index R) {
  const auto [i, j] = Partition(a, L, R);
  if (L < j) QSort(t, p, a, L, j);
  if (i < R) QSort(t, p, a, i, R);
  ShowProgress(t, p, 100);
}

// The same calls when nobody counts them.
template <typename Entry, typename Index>
void QSortQuiet(Entry* a, Index L, Index R) {
  const auto [i, j] = Partition(a, L, R);
  if (L < j) QSortQuiet(a, L, j);
  if (i < R) QSortQuiet(a, i, R);
}

// The halves of a partition are disjoint and sorted by the same calls whoever sorts them, so
// halves above the cut-off are queued for the step's threads; smaller ones are sorted by the
// thread that meets them.
class ParallelSort {
 public:
  ParallelSort(TRankRec* a, int32_t cutoff) : a_(a), cutoff_(cutoff) {}

  void Run(const Tables& t, int32_t L, int32_t R, int32_t threads) {
    tasks_.push_back({L, R});
    waiting_ = 1;
    pending_ = 1;
    RunEach(t, threads, [this](int32_t) { Work(); });
  }

 private:
  void Work() {
    for (;;) {
      // A queued range comes soon while others partition.
      SpinFor(std::chrono::microseconds(200), [this] {
        return waiting_.load(std::memory_order_relaxed) != 0 ||
               pending_.load(std::memory_order_relaxed) == 0;
      });
      std::unique_lock lock(m_);
      while (tasks_.empty() && pending_ != 0) {
        ++sleepers_;
        cv_.wait(lock);
        --sleepers_;
      }
      if (tasks_.empty()) return;
      // The largest waiting range has the most work to hand on.
      const auto big = std::max_element(tasks_.begin(), tasks_.end(), [](auto x, auto y) {
        return x.second - x.first < y.second - y.first;
      });
      const auto [L, R] = *big;
      *big = tasks_.back();
      tasks_.pop_back();
      --waiting_;
      lock.unlock();
      Sort(L, R);
      lock.lock();
      if (--pending_ == 0 && sleepers_ > 0) cv_.notify_all();
    }
  }

  // Partitions down to the cut-off, queueing the larger half of each split.
  void Sort(int32_t L, int32_t R) {
    while (R - L >= cutoff_) {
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
    QSortQuiet(a_, L, R);
  }

  void Push(int32_t L, int32_t R) {
    bool wake;
    {
      std::lock_guard lock(m_);
      tasks_.push_back({L, R});
      ++waiting_;
      ++pending_;
      wake = sleepers_ > 0;
    }
    if (wake) cv_.notify_one();
  }

  TRankRec* a_;
  int32_t cutoff_;  // ranges this small are sorted by the thread that meets them
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<int32_t, int32_t>> tasks_;
  int32_t sleepers_ = 0;
  // Changed under m_; read without it only to decide whether to keep waiting.
  std::atomic<int32_t> waiting_{0};  // ranges in tasks_
  std::atomic<int32_t> pending_{0};  // ranges queued or being sorted
};

}  // namespace

void QSortStud(Tables& t, Progress& p, int32_t L, int32_t R) {
  // With progress on, the box shows the count of completed calls as they complete.
  if (p.Refresh() && t.Verbose) return QSort(t, p, t.Rank, L, R);
  const int32_t threads = Workers(t, int64_t{R} - L + 1, 16384);
  if (threads <= 1) return QSortQuiet(t.Rank, L, R);
  ParallelSort(t.Rank, std::max(256, (R - L + 1) / (8 * threads))).Run(t, L, R, threads);
}

void QSortSch(Tables& t, Progress& p, uint16_t L, uint16_t R) {
  // Signed indices: a partition's right scan may step j to L - 1, which must not wrap at L = 0.
  QSort(t, p, t.SchRank, int32_t{L}, int32_t{R});
}

void SortSchoolsByKey(TSchRankRec* a, int32_t L, int32_t R) {
  if (L < R) QSortQuiet(a, L, R);
}

void RelinkSchools(Tables& t) {
  std::vector<int32_t> admitted;
  for (int32_t pos = 1; pos <= t.TotStud; ++pos) {
    t.Rank[pos].Next = 0;
    if (t.Stud[t.Rank[pos].StudNo].School != 0) admitted.push_back(pos);
  }
  auto order = [&t](int32_t pos) {
    const TStudRec& s = t.Stud[t.Rank[pos].StudNo];
    return std::pair{s.School, s.Place};
  };
  std::sort(admitted.begin(), admitted.end(),
            [&](int32_t a, int32_t b) { return order(a) < order(b); });
  for (int c = 1; c <= t.TotSch; ++c) t.Sch[c].Last = 0;
  for (int32_t pos : admitted) {
    TSchRec& sch = t.Sch[t.Stud[t.Rank[pos].StudNo].School];
    t.Rank[pos].Next = sch.Last;
    sch.Last = pos;
  }
}

void RankSchools(Tables& t, Progress& p) {
  if (t.TotSch < 1) return;
  for (uint16_t k = 1; k <= t.TotSch; ++k) t.SchRank[k] = {t.Sch[k].Base, k};
  QSortSch(t, p, 1, static_cast<uint16_t>(t.TotSch));
}

}  // namespace core
