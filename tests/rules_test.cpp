// The rules beyond the score priority (minimum scores, the tie rule, reserved seats) on small
// populations derived by hand, the audit's findings when a placement breaks them, and the
// properties every placement under them keeps.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "audit/audit.h"
#include "fixture.h"
#include "rules_model.h"

namespace {

using core::TieRule;
using testing_fixture::Population;
using testing_fixture::Utf8;
using Lines = std::vector<std::string>;

// A population of a few schools, each with its seats; TotSch is the number given. Placed by
// the model, and by the engine too, which must give every student the same seats.
struct Few : Population {
  explicit Few(std::initializer_list<std::pair<uint16_t, uint16_t>> seats) : Population(seats) {
    t->TotSch = static_cast<int32_t>(seats.size());
    t->Sch.Resize(seats.size() + 1);
    t->SchRank.Resize(seats.size() + 1);
  }
  int32_t Add(uint16_t score, std::initializer_list<uint16_t> choices, uint8_t category = 0) {
    const int32_t i = Population::Add(score, choices);
    t->Stud[i].Category = category;
    return i;
  }
  void Place(const core::Rules& rules) {
    rules_model::Place(*t, rules);
    core::Engine e(1);
    ASSERT_TRUE(e.Adopt(t->Copy()).ok());
    e.SetRules(rules);
    core::Silent quiet;
    e.Sort(quiet);
    e.Place(quiet);
    for (int32_t s = 1; s <= t->TotStud; ++s) {
      const core::TStudRec &a = e.Tables().Stud[s], &b = t->Stud[s];
      EXPECT_EQ(std::tie(a.School, a.ChoiceNo, a.Pool), std::tie(b.School, b.ChoiceNo, b.Pool))
          << "student " << s;
    }
  }
  std::vector<int32_t> Pool(std::size_t p) const {
    std::vector<int32_t> out;
    for (int32_t e = t->Pools[p].Last; e != 0; e = t->Rank[e].Next)
      out.insert(out.begin(), t->Rank[e].StudNo);
    return out;
  }
  Lines Why(int32_t s, const core::Rules& rules) const {
    return Utf8(audit::ExplainLines(audit::Explain(*t, s, rules)));
  }
  int64_t Violations(const core::Rules& rules) const { return audit::Check(*t, rules).total; }
};

// A school with 2 seats, a student above the rest, then two who tie for the seat left; school 2
// takes those the first turns down.
struct TieAtTheLastSeat : Few {
  TieAtTheLastSeat() : Few({{1, 2}, {2, 2}}) {
    Add(1500, {1});
    Add(1400, {1, 2});
    Add(1400, {1, 2});
  }
};

TEST(Rules, MinimumLeavesSeatsFree) {
  Few p({{1, 2}, {2, 1}});
  p.t->Sch[1].MinScore = 1450;
  p.Add(1500, {1});
  p.Add(1450, {1, 2});
  p.Add(1449, {1, 2});
  p.Add(1300, {1});
  p.Place({});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1, 2}));  // the minimum itself is enough
  EXPECT_EQ(p.Admitted(2), (std::vector<int32_t>{3}));
  p.t->Sch[1].Seats = 4;
  p.Place({});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1, 2}));  // two seats stay free
  EXPECT_EQ(p.Stud(4).School, 0);
  EXPECT_EQ(p.Violations({}), 0);
  EXPECT_EQ(p.Why(3, {}), (Lines{"ΜΑΘΗΤΗΣ:  000003 (Β=1449)",
                                 "  1η: Σχολή 001: κάτω από την ελάχιστη βάση, Ελάχιστη=1450",
                                 "  2η: Σχολή 002: εισαγωγή 1ος"}));
}

TEST(Rules, EachTieRuleAtTheLastSeat) {
  TieAtTheLastSeat p;
  p.Place({TieRule::All, 0});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1, 2, 3}));  // one above the seats
  EXPECT_EQ(p.Violations({TieRule::All, 0}), 0);

  p.Place({TieRule::None, 0});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1}));  // the seat left stays free
  EXPECT_EQ(p.Admitted(2), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(p.Violations({TieRule::None, 0}), 0);
  EXPECT_EQ(p.Why(3, {TieRule::None, 0}),
            (Lines{"ΜΑΘΗΤΗΣ:  000003 (Β=1400)",
                   "  1η: Σχολή 001: ισοβαθμούντες απορρίφθηκαν: 2 με Β=1400 (1η επιλογή) για 1 "
                   "θέσεις",
                   "  2η: Σχολή 002: εισαγωγή 2ος"}));

  // Lottery numbers from seed 0: student 2 draws 134775814, student 3 draws 3698175007; from
  // seed 7: 3603733685 and 1081369482.
  p.Place({TieRule::Lottery, 0});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(p.Admitted(2), (std::vector<int32_t>{2}));
  EXPECT_EQ(p.Violations({TieRule::Lottery, 0}), 0);
  EXPECT_EQ(p.Why(2, {TieRule::Lottery, 0}),
            (Lines{"ΜΑΘΗΤΗΣ:  000002 (Β=1400)",
                   "  1η: Σχολή 001: πλήρης, Βάση=1400, έχασε στην κλήρωση: αριθμός 134775814 < "
                   "3698175007",
                   "  2η: Σχολή 002: εισαγωγή 1ος"}));
  p.Place({TieRule::Lottery, 7});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(p.Violations({TieRule::Lottery, 7}), 0);
}

// A student of the pool's category tries the general seats first, then the pool, through the
// same choice; the pool keeps the school's minimum and its seats go to nobody else.
TEST(Rules, PoolAfterTheGeneralSeats) {
  Few p({{1, 1}, {2, 1}});
  p.t->Sch[1].MinScore = 1200;
  rules_model::SetPools(*p.t, {"q", "r"}, {{1, 1, 2}});
  p.Add(1500, {1}, 1);     // the general seat, though his category has a pool
  p.Add(1450, {1, 2}, 1);  // the pool, once the general seat is taken
  p.Add(1440, {1, 2});     // no category: school 2
  p.Add(1430, {1}, 2);     // no pool of his category at school 1: unplaced
  p.Add(1100, {1}, 1);     // below the minimum, in the pool too
  p.Place({});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1}));
  EXPECT_EQ(p.Pool(1), (std::vector<int32_t>{2}));
  EXPECT_EQ(p.Stud(2).Pool, 1);
  EXPECT_EQ(p.Stud(2).ChoiceNo, 1);
  EXPECT_EQ(p.Admitted(2), (std::vector<int32_t>{3}));
  EXPECT_EQ(p.Stud(4).School, 0);
  EXPECT_EQ(p.Stud(5).School, 0);
  EXPECT_EQ(p.t->Pools[1].Count, 1);  // a reserved seat left free
  EXPECT_EQ(p.Violations({}), 0);
  EXPECT_EQ(p.Why(2, {}), (Lines{"ΜΑΘΗΤΗΣ:  000002 (Β=1450)", "  1η: Σχολή 001: πλήρης, Βάση=1500",
                                 "  1η: Σχολή 001 (q): εισαγωγή 1ος"}));
  EXPECT_EQ(p.Why(4, {}), (Lines{"ΜΑΘΗΤΗΣ:  000004 (Β=1430)", "  1η: Σχολή 001: πλήρης, Βάση=1500",
                                 "  (δεν εισήχθη)"}));
  EXPECT_EQ(p.Why(5, {}), (Lines{"ΜΑΘΗΤΗΣ:  000005 (Β=1100)",
                                 "  1η: Σχολή 001: κάτω από την ελάχιστη βάση, Ελάχιστη=1200",
                                 "  1η: Σχολή 001 (q): κάτω από την ελάχιστη βάση, Ελάχιστη=1200",
                                 "  (δεν εισήχθη)"}));
}

// Under the none rule the general seats can turn a tie down with a seat still free: the pool
// then takes the student of its category before the general seats are full, and they stay so.
TEST(Rules, PoolBeforeTheGeneralSeatsFill) {
  Few p({{1, 2}});
  rules_model::SetPools(*p.t, {"q"}, {{1, 1, 1}});
  p.Add(1500, {1});
  p.Add(1450, {1}, 1);
  p.Add(1450, {1});
  p.Add(1400, {1});
  p.Place({TieRule::None, 0});
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{1}));
  EXPECT_EQ(p.Pool(1), (std::vector<int32_t>{2}));
  EXPECT_EQ(p.Stud(4).School, 0);  // the general seats shut when the tie was turned down
  EXPECT_EQ(p.Violations({TieRule::None, 0}), 0);
  EXPECT_EQ(p.Why(4, {TieRule::None, 0}),
            (Lines{"ΜΑΘΗΤΗΣ:  000004 (Β=1400)",
                   "  1η: Σχολή 001: ισοβαθμούντες απορρίφθηκαν: 2 με Β=1450 (1η επιλογή) για 1 "
                   "θέσεις",
                   "  (δεν εισήχθη)"}));
}

// Each case breaks one rule of a clean placement and nothing else.
TEST(RulesAudit, EachBrokenRuleIsFoundAndNamed) {
  struct Case {
    const char* what;
    std::function<void(Few&)> make;
    core::Rules placed, audited;
    audit::Rule rule;
    int32_t student;
    uint16_t school;
    uint8_t pool;
  };
  auto ties = [](Few& p) {
    p.Add(1500, {1});
    p.Add(1400, {1, 2});
    p.Add(1400, {1, 2});
  };
  auto pooled = [](Few& p) {
    rules_model::SetPools(*p.t, {"q"}, {{1, 1, 1}});
    p.Add(1500, {1});
    p.Add(1500, {1}, 1);
    p.Add(1450, {1, 2}, 1);
    p.Add(1440, {1, 2}, 1);
  };
  const Case cases[] = {
      {"admitted below a minimum raised after",
       [&](Few& p) {
         ties(p);
         p.Place({});
         p.t->Sch[1].MinScore = 1401;
       },
       {},
       {},
       audit::Rule::BelowMinimum,
       2,
       1,
       0},
      {"an extra under none", ties, {}, {TieRule::None, 0}, audit::Rule::BeyondSeats, 3, 1, 0},
      {"a tie split under none",
       ties,
       {TieRule::Lottery, 0},
       {TieRule::None, 0},
       audit::Rule::TieSplit,
       2,
       1,
       0},
      {"the lottery's loser admitted",
       ties,
       {TieRule::Lottery, 0},
       {TieRule::Lottery, 7},
       audit::Rule::LotteryWon,
       2,
       1,
       0},
      {"a tie turned down that would have fitted",
       [&](Few& p) {
         ties(p);
         p.Place({TieRule::None, 0});
         p.t->Sch[1].Seats = 3;
       },
       {TieRule::None, 0},
       {TieRule::None, 0},
       audit::Rule::FreeSeat,
       2,
       1,
       0},
      {"a free reserved seat",
       [&](Few& p) {
         pooled(p);
         p.Place({});
         p.t->Pools[1].Seats = 2;
       },
       {},
       {},
       audit::Rule::FreeSeat,
       4,
       1,
       1},
      {"in a pool of another category",
       [&](Few& p) {
         pooled(p);
         p.Place({});
         p.t->Stud[3].Category = 0;
       },
       {},
       {},
       audit::Rule::PoolCategory,
       3,
       1,
       1},
      {"in the pool's list, recorded in the general seats",
       [&](Few& p) {
         pooled(p);
         p.Place({});
         p.t->Stud[3].Pool = 0;
       },
       {},
       {},
       audit::Rule::ListMember,
       3,
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Few p({{1, 2}, {2, 2}});
    c.make(p);
    if (p.Stud(1).School == 0) p.Place(c.placed);
    const audit::Result r = audit::Check(*p.t, c.audited);
    ASSERT_GE(r.total, 1);
    std::array<int64_t, audit::kRules> only{};
    only[static_cast<int>(c.rule)] = r.total;
    EXPECT_EQ(r.byRule, only);
    EXPECT_EQ(r.shown[0].student, c.student);
    EXPECT_EQ(r.shown[0].school, c.school);
    EXPECT_EQ(r.shown[0].pool, c.pool);
    if (c.rule >= audit::Rule::FreeSeat) {
      bool named = false;
      for (const audit::Step& s : audit::Explain(*p.t, c.student, c.audited).rejected)
        named |= s.school == c.school && s.pool == c.pool && s.why == audit::Why::Violation &&
                 s.rule == c.rule;
      EXPECT_TRUE(named);
    }
  }
}

TEST(RulesAudit, FindingsNameThePool) {
  audit::Result r;
  r.students = 3;
  r.schools = 1;
  r.total = 1;
  r.categories = {"q"};
  r.shown.push_back({3, 1, audit::Rule::FreeSeat, 1, 1});
  EXPECT_EQ(Utf8(audit::AuditLines(r))[2], "  [000003] Σχολή 001 (q): ελεύθερη θέση (1η επιλογή)");
}

// Few schools, seats, scores and categories, some minimums and pools, in random visiting order:
// ties at the last seat, minimums that bite and pools that fill on most runs.
void RandomRules(core::Tables& t, std::mt19937& rng) {
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const auto n = static_cast<int32_t>(3 + below(40));
  const auto schools = static_cast<int32_t>(2 + below(5));
  const auto ch = static_cast<int32_t>(1 + below(5));
  t.Size(n, static_cast<std::size_t>(n) * static_cast<std::size_t>(ch + 1) + 1, schools);
  t.TotStud = n;
  t.TotCh = ch + 1;
  t.TotSch = schools;
  for (int32_t c = 1; c <= schools; ++c) {
    t.Sch[c] = {};
    t.Sch[c].Seats = static_cast<uint16_t>(below(4));
    t.Sch[c].MinScore = below(2) == 0 ? 0 : static_cast<uint16_t>(1500 + below(3));
  }
  const auto categories = static_cast<uint8_t>(below(3));
  std::vector<rules_model::Pool> pools;
  for (int32_t c = 1; c <= schools; ++c)
    for (uint8_t k = 1; k <= categories; ++k)
      if (below(3) == 0)
        pools.push_back({static_cast<uint16_t>(c), k, static_cast<uint16_t>(1 + below(2))});
  const std::vector<std::string> names{"a", "b"};
  rules_model::SetPools(t, {names.begin(), names.begin() + categories}, pools);
  std::vector<int32_t> order(static_cast<std::size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    core::TStudRec& st = t.Stud[i];
    st = {};
    st.Score = static_cast<uint16_t>(1499 + below(4));
    st.Category = static_cast<uint8_t>(below(categories + 1u));
    st.First = static_cast<uint32_t>((i - 1) * (ch + 1));
    uint16_t* choice = t.Choice(i);
    for (int32_t a = 1; a <= ch; ++a) choice[a] = static_cast<uint16_t>(1 + below(schools));
    choice[ch + 1] = 0;
    order[static_cast<std::size_t>(i - 1)] = i;
  }
  std::shuffle(order.begin(), order.end(), rng);
  for (int32_t p = 1; p <= n; ++p) {
    const int32_t s = order[static_cast<std::size_t>(p - 1)];
    t.Rank[p] = {t.Stud[s].Score, s, 0};
  }
}

// The lowest rank each set of seats would still take, as the final tables show it: above the
// best rank it turned down at or above its minimum, and never below the minimum itself.
std::vector<uint32_t> Limits(const core::Tables& t) {
  const std::size_t pools = t.Pools.size() > 0 ? t.Pools.size() - 1 : 0;
  std::vector<uint32_t> limit(static_cast<std::size_t>(t.TotSch) + pools + 1);
  auto minimum = [&](uint16_t c) { return uint32_t{t.Sch[c].MinScore} << 16; };
  for (int32_t c = 1; c <= t.TotSch; ++c) limit[c] = minimum(static_cast<uint16_t>(c));
  for (std::size_t p = 1; p <= pools; ++p)
    limit[static_cast<std::size_t>(t.TotSch) + p] = minimum(t.Pools[p].School);
  auto refused = [&](std::size_t b, uint16_t c, uint16_t score, uint16_t a) {
    const uint32_t rank = uint32_t{score} << 16 | (0xFFFFu - a);
    if (score >= t.Sch[c].MinScore) limit[b] = std::max(limit[b], rank + 1);
  };
  for (int32_t s = 1; s <= t.TotStud; ++s) {
    const core::TStudRec& st = t.Stud[s];
    const uint16_t* choice = t.Choice(s);
    for (uint16_t a = 1; choice[a] != 0; ++a) {
      const uint16_t c = choice[a];
      if (st.School != 0 && a == st.ChoiceNo && st.Pool == 0) break;
      refused(c, c, st.Score, a);
      if (st.School != 0 && a == st.ChoiceNo) break;
      if (const int32_t p = t.Pool(c, st.Category); p != 0)
        refused(static_cast<std::size_t>(t.TotSch + p), c, st.Score, a);
    }
  }
  return limit;
}

void ExpectSame(const audit::Result& a, const audit::Result& b) {
  EXPECT_EQ(a.total, b.total);
  EXPECT_EQ(a.byRule, b.byRule);
  ASSERT_EQ(a.shown.size(), b.shown.size());
  for (std::size_t i = 0; i < a.shown.size(); ++i) {
    EXPECT_EQ(a.shown[i].student, b.shown[i].student);
    EXPECT_EQ(a.shown[i].school, b.shown[i].school);
    EXPECT_EQ(a.shown[i].rule, b.shown[i].rule);
    EXPECT_EQ(a.shown[i].choice, b.shown[i].choice);
    EXPECT_EQ(a.shown[i].pool, b.shown[i].pool);
  }
}

TEST(RulesProperties, OnRandomPopulations) {
  core::Tables t;
  std::mt19937 rng(19);
  const core::Executor one(1, nullptr), three(3, nullptr);
  const int runs = testing_fixture::kSanitized ? 300 : 2000;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    RandomRules(t, rng);
    const auto seed = static_cast<uint32_t>(rng());
    std::vector<uint32_t> all;
    for (const TieRule ties : {TieRule::All, TieRule::None, TieRule::Lottery}) {
      const core::Rules rules{ties, seed};
      rules_model::Place(t, rules);
      const audit::Result r = audit::Check(t, rules, three);
      ASSERT_EQ(r.total, 0) << Utf8(audit::AuditLines(r))[2];
      for (int32_t s = 1; s <= t.TotStud; ++s)
        ASSERT_GE(t.Stud[s].Score, t.Sch[t.Stud[s].School].MinScore);  // Sch[0] has none
      if (ties == TieRule::Lottery) {
        for (int32_t c = 1; c <= t.TotSch; ++c) ASSERT_LE(t.Sch[c].Count, t.Sch[c].Seats);
        for (std::size_t p = 1; p < t.Pools.size(); ++p)
          ASSERT_LE(t.Pools[p].Count, t.Pools[p].Seats);
      }
      const std::vector<uint32_t> limit = Limits(t);
      if (ties == TieRule::All) all = limit;
      if (ties == TieRule::None) {
        for (std::size_t b = 1; b < limit.size(); ++b) ASSERT_GE(limit[b], all[b]) << b;
      }
      // Audited by the wrong rule, a placement mostly breaks it; the findings do not depend on
      // the threads.
      const core::Rules other{ties == TieRule::All ? TieRule::None : TieRule::All, seed};
      ExpectSame(audit::Check(t, other, one), audit::Check(t, other, three));
    }
  }
}

// Lists that share an entry or loop are walked again in order, with the same findings on any
// number of threads; a category or pool no table can hold is a finding, not a read astray.
TEST(RulesProperties, CorruptListsFindTheSameOnAnyThreads) {
  core::Tables t;
  std::mt19937 rng(5);
  for (int run = 0; run < 200; ++run) {
    RandomRules(t, rng);
    rules_model::Place(t, {});
    const int32_t p = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(t.TotStud));
    t.Rank[p].Next = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(t.TotStud));
    core::TStudRec& odd = t.Stud[1 + rng() % static_cast<uint32_t>(t.TotStud)];
    (run % 2 == 0 ? odd.Category : odd.Pool) = 255;
    ExpectSame(audit::Check(t, {}, core::Executor(1, nullptr)),
               audit::Check(t, {}, core::Executor(4, nullptr)));
  }
}

// The engine's placement, whichever way it places, is the model's, and its audit is clean.
TEST(RulesProperties, TheEnginePlacesAsTheModel) {
  std::mt19937 rng(23);
  const int runs = testing_fixture::kSanitized ? 200 : 1500;
  core::Engine e(3);
  core::Silent quiet;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    core::Tables made;
    RandomRules(made, rng);
    const auto seed = static_cast<uint32_t>(rng());
    for (const TieRule ties : {TieRule::All, TieRule::None, TieRule::Lottery}) {
      const core::Rules rules{ties, seed};
      ASSERT_TRUE(e.Adopt(made.Copy()).ok());
      e.SetRules(rules);
      e.Sort(quiet);
      e.Place(quiet);
      core::Tables model = e.Tables().Copy();
      rules_model::Place(model, rules);
      const core::Tables& t = e.Tables();
      for (int32_t s = 1; s <= t.TotStud; ++s) {
        const core::TStudRec &a = t.Stud[s], &b = model.Stud[s];
        ASSERT_EQ(std::tie(a.School, a.ChoiceNo, a.Pool, a.Place),
                  std::tie(b.School, b.ChoiceNo, b.Pool, b.Place))
            << "student " << s;
      }
      const audit::Result r = audit::Check(t, e.PlacedRules(), e.Exec());
      ASSERT_EQ(r.total, 0) << Utf8(audit::AuditLines(r))[2];
    }
  }
}

}  // namespace
