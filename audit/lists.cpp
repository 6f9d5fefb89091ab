#include "audit/lists.h"

#include <algorithm>
#include <atomic>

#include "core/generator.h"

namespace audit::detail {
namespace {

std::size_t Idx(int32_t v) {
  return static_cast<std::size_t>(v);
}

// The seats of every school and pool, and where each school's pools are. Pools whose records
// do not fit the schools are left out: what they hold then shows as students in no list.
void Describe(const core::Tables& t, Lists& l) {
  const int32_t schools = std::max(t.TotSch, 0);
  l.schools = schools;
  const bool pools = t.Pools.size() > 1 && t.PoolBegin.size() == Idx(schools) + 2;
  const int32_t count = pools ? static_cast<int32_t>(t.Pools.size()) - 1 : 0;
  l.seats.resize(Idx(schools + count) + 1);
  for (int32_t c = 1; c <= schools; ++c) {
    const core::TSchRec& s = t.Sch[Idx(c)];
    l.seats[Idx(c)] = {
        static_cast<uint16_t>(c), 0, s.Seats, s.MinScore, s.Count, s.Last, s.Base, s.Top};
  }
  l.poolsFrom.assign(Idx(schools) + 2, schools + 1);
  l.poolOf.assign(Idx(core::MaxCategories + 1) * Idx(schools + 1), 0);
  int32_t next = 1;
  for (int32_t c = 1; c <= schools; ++c) {
    l.poolsFrom[Idx(c)] = schools + next;
    const int32_t end = pools ? std::clamp(t.PoolBegin[Idx(c) + 1], next, count + 1) : next;
    for (; next < end; ++next) {
      const core::TPoolRec& p = t.Pools[Idx(next)];
      const int32_t b = schools + next;
      l.seats[Idx(b)] = {static_cast<uint16_t>(c),
                         p.Category,
                         p.Seats,
                         t.Sch[Idx(c)].MinScore,
                         p.Count,
                         p.Last,
                         p.Base,
                         p.Top};
      if (p.Category >= 1 && p.Category <= core::MaxCategories)
        l.poolOf[p.Category * Idx(schools + 1) + Idx(c)] = b;
    }
  }
  l.poolsFrom[Idx(schools) + 1] = schools + next;
}

// The lists, each walked newest first, as entries first admitted first.
void Join(const std::vector<std::vector<int32_t>>& lists, Lists& l) {
  const int32_t count = l.Count();
  for (int32_t b = 1; b <= count; ++b)
    l.begin[Idx(b) + 1] = l.begin[Idx(b)] + static_cast<int32_t>(lists[Idx(b)].size());
  l.entries.resize(Idx(l.begin[Idx(count) + 1]));
  for (int32_t b = 1; b <= count; ++b)
    std::reverse_copy(lists[Idx(b)].begin(), lists[Idx(b)].end(),
                      l.entries.begin() + l.begin[Idx(b)]);
}

// The list of seats b, newest first, into out; false when it met an entry another list, or
// its own, held before (claimed in listedAt), and so must be walked again in order.
bool Walk(const core::Tables& t, int32_t n, int32_t b, int32_t last, std::vector<int32_t>& out,
          std::vector<int32_t>& listedAt, uint8_t& cut) {
  for (int32_t e = last; e != 0; e = t.Rank[Idx(e)].Next) {
    const int32_t sid = e >= 1 && e <= n ? t.Rank[Idx(e)].StudNo : 0;
    if (sid < 1 || sid > n) {
      cut = 1;
      return true;
    }
    int32_t free = 0;
    if (!std::atomic_ref<int32_t>(listedAt[Idx(sid)]).compare_exchange_strong(free, b))
      return false;
    out.push_back(e);
  }
  return true;
}

// The lists in the order of the seats, stopping each at the first entry met a second time.
// The lists school by school, each school's general seats before its pools, as the checks take
// them, stopping each at the first entry met a second time.
void WalkInOrder(const core::Tables& t, int32_t n, Lists& l) {
  const int32_t count = l.Count();
  std::fill(l.listedAt.begin(), l.listedAt.end(), 0);
  std::fill(l.cut.begin(), l.cut.end(), 0);
  std::vector<std::vector<int32_t>> lists(Idx(count) + 1);
  auto walk = [&](int32_t b) {
    for (int32_t e = l.seats[Idx(b)].last; e != 0; e = t.Rank[Idx(e)].Next) {
      const int32_t sid = e >= 1 && e <= n ? t.Rank[Idx(e)].StudNo : 0;
      if (sid < 1 || sid > n) {
        l.cut[Idx(b)] = 1;
        return;
      }
      if (l.listedAt[Idx(sid)] != 0) {
        l.repeated[Idx(b)] = sid;
        return;
      }
      l.listedAt[Idx(sid)] = b;
      lists[Idx(b)].push_back(e);
    }
  };
  for (int32_t c = 1; c <= l.schools; ++c) {
    walk(c);
    for (int32_t p = l.poolsFrom[Idx(c)]; p < l.poolsFrom[Idx(c) + 1]; ++p) walk(p);
  }
  Join(lists, l);
}

// Each list on whichever thread takes it; entries claim their students as they are met, and a
// claim that fails (corrupt tables only) sends every list to the walk in order, whose findings
// do not depend on who met an entry first.
void WalkAll(const core::Tables& t, int32_t n, const core::Executor& exec, Lists& l) {
  const int32_t count = l.Count();
  std::vector<std::vector<int32_t>> lists(Idx(count) + 1);
  std::atomic<int32_t> next{1};
  std::atomic<bool> clash{false};
  constexpr int32_t kGrain = 16;  // seats a thread takes at a time
  exec.RunEach(exec.Workers(count, 64), [&](int32_t) {
    for (int32_t from; (from = next.fetch_add(kGrain)) <= count && !clash.load();)
      for (int32_t b = from; b < std::min(count + 1, from + kGrain); ++b) {
        std::vector<int32_t>& list = lists[Idx(b)];
        list.reserve(Idx(std::clamp(l.seats[Idx(b)].count, 0, n)));
        if (!Walk(t, n, b, l.seats[Idx(b)].last, list, l.listedAt, l.cut[Idx(b)])) clash = true;
      }
  });
  if (clash) return WalkInOrder(t, n, l);
  Join(lists, l);
}

void Digests(const core::Tables& t, const core::Rules& rules, const core::Executor& exec,
             Lists& l) {
  const int32_t count = l.Count();
  std::atomic<int32_t> next{1};
  exec.RunEach(exec.Workers(count, 64), [&](int32_t) {
    for (int32_t b; (b = next.fetch_add(1)) <= count;) {
      Digest& d = l.digest[Idx(b)];
      const auto from = l.entries.begin() + l.begin[Idx(b)];
      const auto to = l.entries.begin() + l.begin[Idx(b) + 1];
      d.admitted = static_cast<int32_t>(to - from);
      for (auto i = from; i != to; ++i) {
        const core::TStudRec& st = t.Stud[Idx(t.Rank[Idx(*i)].StudNo)];
        if (i == from || st.Score < d.low) {
          d.low = st.Score;
          d.worstAtLow = 0;
        }
        if (st.Score == d.low) d.worstAtLow = std::max(d.worstAtLow, st.ChoiceNo);
      }
      if (rules.ties != core::TieRule::Lottery) continue;
      d.lowLottery = UINT32_MAX;
      for (auto i = from; i != to; ++i) {
        const int32_t sid = t.Rank[Idx(*i)].StudNo;
        const core::TStudRec& st = t.Stud[Idx(sid)];
        if (st.Score == d.low && st.ChoiceNo == d.worstAtLow)
          d.lowLottery = std::min(d.lowLottery, core::Advance(rules.lotterySeed, Idx(sid)));
      }
    }
  });
}

// Under the none rule, at the seats that stayed free: the best rank turned down there at or
// above the minimum, and how many shared it. Each thread keeps its own maxima; merged, they are
// the same however the students were shared out.
void TurnedDown(const core::Tables& t, const core::Executor& exec, Lists& l) {
  const int32_t count = l.Count();
  std::vector<uint8_t> open(Idx(count) + 1);
  uint32_t lowest = UINT32_MAX;  // no student below this claim is turned down at free seats
  for (int32_t b = 1; b <= count; ++b) {
    const Seats& k = l.seats[Idx(b)];
    open[Idx(b)] = k.seats > 0 && l.digest[Idx(b)].admitted < k.seats;
    if (open[Idx(b)]) lowest = std::min(lowest, uint32_t{k.minimum} << 16);
  }
  if (lowest == UINT32_MAX) return;
  const int32_t n = Students(t), ch = Choices(t);
  constexpr int32_t kBlock = 16384;
  const int32_t blocks = (n + kBlock - 1) / kBlock;
  const int32_t threads = exec.Workers(blocks, 1);
  std::vector<std::vector<uint32_t>> best(Idx(threads));
  std::vector<std::vector<int32_t>> tied(Idx(threads));
  std::atomic<int32_t> next{0};
  exec.RunEach(threads, [&](int32_t k) {
    std::vector<uint32_t>& top = best[Idx(k)];
    std::vector<int32_t>& at = tied[Idx(k)];
    top.assign(Idx(count) + 1, 0);
    at.assign(Idx(count) + 1, 0);
    for (int32_t blk; (blk = next.fetch_add(1)) < blocks;)
      for (int32_t s = blk * kBlock + 1; s <= std::min(n, (blk + 1) * kBlock); ++s) {
        const uint16_t score = t.Stud[Idx(s)].Score;
        if (Claim(score, 1) < lowest) continue;
        Refusals(t, l, s, ch, [&](uint16_t a, uint16_t, int32_t b) {
          if (!open[Idx(b)] || score < l.seats[Idx(b)].minimum) return;
          const uint32_t claim = Claim(score, a);
          if (claim > top[Idx(b)]) {
            top[Idx(b)] = claim;
            at[Idx(b)] = 0;
          }
          if (claim == top[Idx(b)]) ++at[Idx(b)];
        });
      }
  });
  for (int32_t b = 1; b <= count; ++b) {
    Digest& d = l.digest[Idx(b)];
    for (int32_t k = 0; k < threads; ++k) {
      const uint32_t claim = best[Idx(k)][Idx(b)];
      if (claim > d.refused) {
        d.refused = claim;
        d.refusedTied = 0;
      }
      if (claim == d.refused && claim != 0) d.refusedTied += tied[Idx(k)][Idx(b)];
    }
  }
}

}  // namespace

int32_t Students(const core::Tables& t) {
  return std::clamp(t.TotStud, 0, core::MaxStud);
}
int32_t Choices(const core::Tables& t) {
  return std::clamp(t.TotCh, 0, core::MaxCh);
}

Lists Gather(const core::Tables& t, const core::Rules& rules, const core::Executor& exec) {
  const int32_t n = Students(t);
  Lists l;
  Describe(t, l);
  const int32_t count = l.Count();
  l.begin.assign(Idx(count) + 2, 0);
  l.cut.assign(Idx(count) + 1, 0);
  l.repeated.assign(Idx(count) + 1, 0);
  l.digest.assign(Idx(count) + 1, {});
  l.listedAt.assign(Idx(n) + 1, 0);
  WalkAll(t, n, exec, l);
  Digests(t, rules, exec, l);
  if (rules.ties == core::TieRule::None) TurnedDown(t, exec, l);
  return l;
}

}  // namespace audit::detail
