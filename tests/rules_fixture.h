#pragma once

#include "fixture.h"
#include "rules_model.h"

namespace testing_fixture {

// Three schools, the first with a minimum and a pool, the third with a minimum that leaves its
// seat free:
//   school 1 (2 seats, min 1450, quota 1): students 1, 2; student 3 (quota) in the pool
//   school 2 (1 seat): student 4, below school 1's minimum; school 3 (1 seat, min 1350): nobody,
//   student 5 is below it.
struct WithRules : Population {
  explicit WithRules(core::TieRule ties = core::TieRule::All)
      : Population({{1, 2}, {2, 1}, {3, 1}}) {
    t->TotSch = 3;
    t->Sch[1].MinScore = 1450;
    t->Sch[3].MinScore = 1350;
    rules_model::SetPools(*t, {"quota"}, {{1, 1, 1}});
    Add(1500, {1});
    Add(1480, {1});
    t->Stud[Add(1470, {1, 2})].Category = 1;
    Add(1400, {1, 2});
    Add(1300, {2, 3});
    rules_model::Place(*t, {ties, 0});
  }
};

}  // namespace testing_fixture
