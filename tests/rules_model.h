#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/generator.h"
#include "core/placement.h"
#include "core/rules.h"
#include "core/tables.h"

// The placement by limits written as plainly as it is told: every student goes to the first of
// his seats (a choice's general seats, then his category's pool there) whose limit his rank
// reaches; a set of seats that holds more than it has raises its limit by the tie rule; until
// none does. Limits only rise, so this ends, and where it ends depends on no order of work. Slow,
// for the small populations of the tests.
namespace rules_model {

struct Pool {
  uint16_t school;
  uint8_t category;
  uint16_t seats;
};

// The categories and the schools' reserved seats, replacing any the tables had.
inline void SetPools(core::Tables& t, const std::vector<std::string>& categories,
                     std::vector<Pool> pools) {
  std::sort(pools.begin(), pools.end(), [](const Pool& a, const Pool& b) {
    return std::tie(a.school, a.category) < std::tie(b.school, b.category);
  });
  t.Categories = categories;
  t.Pools.Resize(pools.size() + 1);
  t.PoolBegin.Resize(static_cast<std::size_t>(t.TotSch) + 2);
  std::size_t p = 1;
  for (int32_t c = 1; c <= t.TotSch + 1; ++c) {
    t.PoolBegin[static_cast<std::size_t>(c)] = static_cast<int32_t>(p);
    for (; p <= pools.size() && pools[p - 1].school == c; ++p)
      t.Pools[p] = {pools[p - 1].school, pools[p - 1].category, pools[p - 1].seats, 0, 0, 0, 0};
  }
}

inline uint32_t Lottery(const core::Rules& r, int32_t student) {
  return core::Advance(r.lotterySeed, static_cast<uint64_t>(student));
}

// A rank at a set of seats: higher score, then lower choice number, then (under the lottery
// only) higher lottery number is better.
inline uint64_t Key(uint16_t score, uint16_t choice, uint32_t lottery) {
  return uint64_t{score} << 48 | uint64_t{0xFFFFu - choice} << 32 | lottery;
}

inline void Place(core::Tables& t, const core::Rules& rules) {
  const int32_t n = t.TotStud;
  const int32_t buckets =
      t.TotSch + static_cast<int32_t>(t.Pools.size() > 0 ? t.Pools.size() - 1 : 0);
  auto seatsOf = [&](int32_t b) -> int32_t {
    return b <= t.TotSch ? t.Sch[b].Seats : t.Pools[b - t.TotSch].Seats;
  };
  auto schoolOf = [&](int32_t b) -> uint16_t {
    return b <= t.TotSch ? static_cast<uint16_t>(b) : t.Pools[b - t.TotSch].School;
  };
  // A limit admits keys above it, or at it when not strict.
  struct Limit {
    uint64_t key = 0;
    bool strict = false;
    bool Admits(uint64_t k) const { return k > key || (!strict && k == key); }
  };
  std::vector<Limit> limit(static_cast<std::size_t>(buckets) + 1);
  struct Held {
    int32_t bucket = 0;
    uint16_t choice = 0;
    uint64_t key = 0;
  };
  std::vector<Held> held(static_cast<std::size_t>(n) + 1);
  auto lottery = [&](int32_t s) {
    return rules.ties == core::TieRule::Lottery ? Lottery(rules, s) : 0u;
  };
  for (bool raised = true; raised;) {
    for (int32_t s = 1; s <= n; ++s) {
      const core::TStudRec& st = t.Stud[s];
      held[s] = {};
      const uint16_t* choice = t.Choice(s);
      for (uint16_t j = 1; choice[j] != 0 && held[s].bucket == 0; ++j) {
        const uint16_t c = choice[j];
        const uint64_t key = Key(st.Score, j, lottery(s));
        const int32_t pool = t.Pool(c, st.Category);
        for (const int32_t b : {int32_t{c}, pool == 0 ? 0 : t.TotSch + pool}) {
          if (b == 0 || seatsOf(b) == 0 || st.Score < t.Sch[c].MinScore || !limit[b].Admits(key))
            continue;
          held[s] = {b, j, key};
          break;
        }
      }
    }
    raised = false;
    for (int32_t b = 1; b <= buckets; ++b) {
      std::vector<uint64_t> keys;
      for (int32_t s = 1; s <= n; ++s)
        if (held[s].bucket == b) keys.push_back(held[s].key);
      const auto seats = static_cast<std::size_t>(seatsOf(b));
      if (keys.size() <= seats) continue;
      std::sort(keys.begin(), keys.end(), std::greater<>());
      Limit to{keys[seats - 1], false};  // under all, a tie at the last seat stays in whole
      if (rules.ties == core::TieRule::None) {
        std::size_t k = seats;  // the most that fit without splitting a tie
        while (k > 0 && keys[k - 1] == keys[k]) --k;
        to = {keys[k], true};
      }
      if (to.key == limit[b].key && to.strict == limit[b].strict) continue;
      limit[b] = to;
      raised = true;
    }
  }

  for (int32_t s = 1; s <= n; ++s) t.Stud[s].School = t.Stud[s].ChoiceNo = t.Stud[s].Pool = 0;
  for (int32_t s = 1; s <= n; ++s) t.Stud[s].Place = 0;
  for (int32_t p = 1; p <= n; ++p) t.Rank[p].Next = 0;
  std::vector<std::vector<int32_t>> lists(static_cast<std::size_t>(buckets) + 1);
  for (int32_t p = 1; p <= n; ++p) {
    const int32_t s = t.Rank[p].StudNo;
    if (held[s].bucket != 0) lists[static_cast<std::size_t>(held[s].bucket)].push_back(p);
  }
  for (int32_t b = 1; b <= buckets; ++b) {
    std::vector<int32_t>& list = lists[static_cast<std::size_t>(b)];
    std::stable_sort(list.begin(), list.end(), [&](int32_t x, int32_t y) {
      return held[t.Rank[x].StudNo].key > held[t.Rank[y].StudNo].key;
    });
    int32_t last = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const int32_t s = t.Rank[list[k]].StudNo;
      core::TStudRec& st = t.Stud[s];
      st.School = schoolOf(b);
      st.ChoiceNo = held[s].choice;
      st.Pool = b <= t.TotSch ? 0 : t.Pools[b - t.TotSch].Category;
      st.Place = static_cast<int32_t>(k) + 1;
      t.Rank[list[k]].Next = last;
      last = list[k];
    }
    const auto count = static_cast<int32_t>(list.size());
    const uint16_t top = list.empty() ? 0 : t.Stud[t.Rank[list.front()].StudNo].Score;
    const uint16_t base = list.empty() ? 0 : t.Stud[t.Rank[list.back()].StudNo].Score;
    if (b <= t.TotSch) {
      core::TSchRec& sc = t.Sch[b];
      sc.Count = count;
      sc.Last = last;
      sc.Top = top;
      sc.Base = base;
    } else {
      core::TPoolRec& pool = t.Pools[b - t.TotSch];
      pool.Count = count;
      pool.Last = last;
      pool.Top = top;
      pool.Base = base;
    }
  }
  core::SumSchools(t);
}

}  // namespace rules_model
