#pragma once

// The straightforward eviction process of tests/reference, counting its work and stopped once
// that passes a budget.

#include <cstdint>

#include "core/tables.h"

namespace budgeted {

struct Work {
  int64_t visits = 0;     // positions visited, revisits after rewinds included
  int64_t tries = 0;      // choices tried
  int64_t evictions = 0;  // students put out of a school
  bool finished = false;  // false: stopped at the budget, the tables half placed

  int64_t Total() const { return visits + tries + evictions; }
};

// reference::PlaceStudents without its trace.
inline Work Place(core::Tables& t, int64_t budget) {
  Work w;
  int32_t pos = 0;
  while (pos < t.TotStud) {
    ++pos;
    if (++w.visits + w.tries + w.evictions > budget) return w;
    const uint16_t score = t.Rank[pos].Score;
    core::TStudRec& st = t.Stud[t.Rank[pos].StudNo];
    if (st.School != 0) continue;
    const uint16_t* choice = t.Choice(t.Rank[pos].StudNo);
    bool placed = false;
    for (uint16_t j = 1; choice[j] != 0 && !placed; ++j) {
      if (w.visits + ++w.tries + w.evictions > budget) return w;
      const uint16_t c = choice[j];
      core::TSchRec& sch = t.Sch[c];
      int32_t resume = pos;
      ++sch.Count;
      core::TRankRec head;
      for (;;) {
        const int32_t e = sch.Last;
        head = t.Rank[e];
        if (!(score == head.Score && t.Stud[head.StudNo].ChoiceNo > j)) break;
        ++w.evictions;
        sch.Last = head.Next;
        t.Rank[e].Next = 0;
        core::TStudRec& out = t.Stud[head.StudNo];
        out.School = out.ChoiceNo = 0;
        out.Place = 0;
        --sch.Count;
        if (e <= resume) resume = e - 1;
        placed = true;
      }
      if (!placed &&
          ((score == sch.Base && t.Stud[head.StudNo].ChoiceNo == j) || sch.Count <= sch.Seats))
        placed = true;
      if (placed) {
        sch.Base = score;
        t.Rank[pos].Next = sch.Last;
        sch.Last = pos;
        st.School = c;
        st.ChoiceNo = j;
        st.Place = sch.Count;
        if (sch.Count == 1) sch.Top = score;
        pos = resume;
      } else {
        --sch.Count;
      }
    }
  }
  w.finished = true;
  return w;
}

}  // namespace budgeted
