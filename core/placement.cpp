#include "core/placement.h"

namespace core {

void PlaceStudents(Tables& t, Trace& trace) {
  int32_t pos = 0;
  while (pos < t.TotStud) {
    ++pos;
    const uint16_t score = t.Rank[pos].Score;
    const int32_t sid = t.Rank[pos].StudNo;
    TStudRec& st = t.Stud[sid];
    if (st.School != 0) continue;
    uint16_t j = 1;
    bool placed = false;
    while (st.Choice[j] != 0 && !placed) {
      const uint16_t c = st.Choice[j];
      TSchRec& sch = t.Sch[c];
      int32_t resume = pos;
      ++sch.Count;  // the seat is taken tentatively
      TRankRec head;
      for (;;) {
        const int32_t e = sch.Last;
        head = t.Rank[e];
        if (!(score == head.Score && t.Stud[head.StudNo].ChoiceNo > j)) break;
        // Same score through a worse choice: the newcomer takes the seat, the head goes back.
        sch.Last = head.Next;
        t.Rank[e].Next = 0;
        TStudRec& out = t.Stud[head.StudNo];
        out.School = out.ChoiceNo = out.Place = 0;
        --sch.Count;
        if (e <= resume) resume = e - 1;
        if (c == TraceSch && score == sch.Base) trace.Evicting(sid, head.StudNo);
        placed = true;
      }
      if (!placed &&
          ((score == sch.Base && t.Stud[head.StudNo].ChoiceNo == j) || sch.Count <= sch.Seats)) {
        if (sch.Count > sch.Seats) trace.ExtraAdding(sid, c);
        placed = true;
      }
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
      if (placed && (sch.Count >= sch.Seats || c == TraceSch))
        trace.Admitted(c, score, sid, sch.Count, sch.Seats);
      ++j;
    }
  }
}

}  // namespace core
