#include "core/sort.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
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
template <typename Entry, typename Index>
std::pair<Index, Index> Partition(Entry* a, Index L, Index R) {
  const uint16_t pivot = Key(a[(L + R) / 2]);
  Index i = L;
  Index j = R;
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

// The halves of a partition are disjoint and sorted by the same calls whoever runs them, so
// large halves are handed to other threads; small ones are sorted where they arise.
class ParallelSort {
 public:
  ParallelSort(TRankRec* a, int32_t cutoff) : a_(a), cutoff_(cutoff) {}

  void Run(int32_t L, int32_t R, int32_t threads) {
    tasks_.push_back({L, R});
    pending_ = 1;
    RunEach(threads, [this](int32_t) { Work(); });
  }

 private:
  void Work() {
    std::unique_lock lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return !tasks_.empty() || pending_ == 0; });
      if (tasks_.empty()) return;
      auto [L, R] = tasks_.back();
      tasks_.pop_back();
      lock.unlock();
      Sort(L, R);
      lock.lock();
      if (--pending_ == 0) cv_.notify_all();
    }
  }

  void Sort(int32_t L, int32_t R) {
    while (R - L >= cutoff_) {
      const auto [i, j] = Partition(a_, L, R);
      const bool left = L < j, right = i < R;
      if (left && right) {
        Push(i, R);
        R = j;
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
    {
      std::lock_guard lock(m_);
      tasks_.push_back({L, R});
      ++pending_;
    }
    cv_.notify_one();
  }

  TRankRec* a_;
  int32_t cutoff_;  // ranges this small are sorted by the thread that meets them
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<int32_t, int32_t>> tasks_;
  int32_t pending_ = 0;
};

}  // namespace

void QSortStud(Tables& t, Progress& p, int32_t L, int32_t R) {
  // With progress on, the box shows the count of completed calls as they complete.
  if (p.Refresh() && t.Verbose) return QSort(t, p, t.Rank, L, R);
  const int32_t threads = Workers(t, int64_t{R} - L + 1, 16384);
  if (threads <= 1) return QSortQuiet(t.Rank, L, R);
  ParallelSort(t.Rank, std::max(256, (R - L + 1) / (8 * threads))).Run(L, R, threads);
}

void QSortSch(Tables& t, Progress& p, uint16_t L, uint16_t R) {
  // Signed indices: the scan below may step j to L-1, which must not wrap at L = 0.
  QSort(t, p, t.SchRank, int32_t{L}, int32_t{R});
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
  for (int c = 1; c <= MaxSch; ++c) t.Sch[c].Last = 0;
  for (int32_t pos : admitted) {
    TSchRec& sch = t.Sch[t.Stud[t.Rank[pos].StudNo].School];
    t.Rank[pos].Next = sch.Last;
    sch.Last = pos;
  }
}

}  // namespace core
