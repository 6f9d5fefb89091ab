#include "core/placement.h"

#include <bit>
#include <vector>

namespace core {
namespace {

// Copies of what decides a try, one array per field so that a new score's look at all schools
// runs in a vector unit. A try at a full school changes nothing unless the newcomer's score
// equals the school's base (a tie) or its head's (an eviction): such a school is dead for that
// score. Within one score the live schools stay live (an admission sets the base to the score,
// a rejection changes nothing) and dead ones are never tried, so the set is worked out once per
// score.
class Openings {
 public:
  explicit Openings(const Tables& t)
      : t_(t),
        live_(static_cast<size_t>(t.TotSch) + 1),
        count_(live_.size()),
        seats_(live_.size()),
        base_(live_.size()),
        head_(live_.size()),
        headCh_(live_.size()) {
    live_[0] = 1;  // "school" 0 is the end marker: it stops a scan
    for (int c = 1; c <= t.TotSch; ++c) Load(static_cast<uint16_t>(c));
  }

  // The school's fields from the tables, after a change the copies did not follow.
  void Load(uint16_t c) {
    const TSchRec& s = t_.Sch[c];
    const TRankRec& head = t_.Rank[s.Last];
    count_[c] = s.Count;
    seats_[c] = s.Seats;
    base_[c] = s.Base;
    head_[c] = head.Score;
    headCh_[c] = t_.Stud[head.StudNo].ChoiceNo;
  }
  void Admit(uint16_t c, uint16_t score, uint16_t j) {
    ++count_[c];
    base_[c] = head_[c] = score;
    headCh_[c] = j;
  }

  // Makes the live flags those of this score; false when no school is live for it.
  bool ForScore(uint16_t score) {
    if (score != score_) {
      score_ = score;
      uint8_t any = 0;
      for (int c = 1; c <= t_.TotSch; ++c) {
        const uint8_t live = (count_[c] < seats_[c]) | (score == base_[c]) | (score == head_[c]);
        live_[c] = live;
        any |= live;
      }
      any_ = any != 0;
    }
    return any_;
  }

  // The first slot from j on that holds a live school or the end marker. Slots past the marker
  // hold the next list or the tables' padding, so reading ahead of it in groups is safe.
  uint16_t Next(const uint16_t* choice, uint16_t j) const {
    for (;; j += 8) {
      if (live_[choice[j]] | live_[choice[j + 1]] | live_[choice[j + 2]] | live_[choice[j + 3]] |
          live_[choice[j + 4]] | live_[choice[j + 5]] | live_[choice[j + 6]] | live_[choice[j + 7]])
        break;
    }
    while (!live_[choice[j]]) ++j;
    return j;
  }

  bool Free(uint16_t c) const { return count_[c] < seats_[c]; }
  bool Evicts(uint16_t c, uint16_t score, uint16_t j) const {
    return score == head_[c] && headCh_[c] > j;
  }
  bool Ties(uint16_t c, uint16_t score, uint16_t j) const {
    return score == base_[c] && headCh_[c] == j;
  }

 private:
  const Tables& t_;
  int32_t score_ = -1;  // the score the live flags are for; none yet
  bool any_ = false;
  std::vector<uint8_t> live_;
  std::vector<int32_t> count_;
  std::vector<int32_t> seats_;
  std::vector<uint16_t> base_;
  std::vector<uint16_t> head_;    // score of the newest admission; 0 = empty
  std::vector<uint16_t> headCh_;  // its choice number
};

void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Positions known to hold an admitted student, so that the walk after a rewind passes over
// them without reading their records. A clear bit only means "not known": the record decides.
class Admitted {
 public:
  explicit Admitted(int32_t n) : bits_((static_cast<size_t>(n) >> 6) + 1) {}
  void Set(int32_t p) { bits_[p >> 6] |= uint64_t{1} << (p & 63); }
  void Clear(int32_t p) { bits_[p >> 6] &= ~(uint64_t{1} << (p & 63)); }
  // The first position from p on, below end, whose bit is clear; end when there is none.
  int32_t Skip(int32_t p, int32_t end) const {
    size_t w = static_cast<size_t>(p) >> 6;
    uint64_t open = ~bits_[w] & (~uint64_t{0} << (p & 63));
    while (open == 0) {
      if (static_cast<int32_t>(++w << 6) >= end) return end;
      open = ~bits_[w];
    }
    const auto q = static_cast<int32_t>((w << 6) + static_cast<size_t>(std::countr_zero(open)));
    return q < end ? q : end;
  }

 private:
  std::vector<uint64_t> bits_;
};

}  // namespace

void PlaceStudents(Tables& t, Trace& trace) {
  const int32_t traced = trace.TracedSchool();
  Openings open(t);
  Admitted admitted(t.TotStud);
  constexpr int32_t kAhead = 12;  // positions ahead whose student records are fetched
  int32_t pos = 0, reached = 0;
  while (pos < t.TotStud) {
    ++pos;
    if (pos <= reached) pos = admitted.Skip(pos, reached + 1);
    if (pos > t.TotStud) break;
    const uint16_t score = t.Rank[pos].Score;
    if (!open.ForScore(score)) continue;
    if (pos > reached) {
      reached = pos;
      // Two stages: the record of a student further ahead (the line that holds School through
      // First, wherever a 48-byte record falls on the 64-byte lines), and the list of a nearer
      // one, whose record has arrived by now; most scans end within the list's first 32 slots.
      if (pos + 2 * kAhead <= t.TotStud) Prefetch(&t.Stud[t.Rank[pos + 2 * kAhead].StudNo].School);
      if (pos + kAhead <= t.TotStud) {
        const uint16_t* ahead = t.Choice(t.Rank[pos + kAhead].StudNo);
        Prefetch(ahead + 1);
        Prefetch(ahead + 32);
      }
    }
    const int32_t sid = t.Rank[pos].StudNo;
    TStudRec& st = t.Stud[sid];
    if (st.School != 0) {
      admitted.Set(pos);
      continue;
    }
    const uint16_t* choice = t.Choice(sid);
    for (uint16_t j = open.Next(choice, 1); choice[j] != 0; j = open.Next(choice, j + 1)) {
      const uint16_t c = choice[j];
      TSchRec& sch = t.Sch[c];
      int32_t resume = pos;
      if (open.Evicts(c, score, j)) {
        // Same score through a worse choice: the newcomer takes the seat, the heads go back.
        ++sch.Count;
        for (;;) {
          const int32_t e = sch.Last;
          const TRankRec head = t.Rank[e];
          if (!(score == head.Score && t.Stud[head.StudNo].ChoiceNo > j)) break;
          sch.Last = head.Next;
          t.Rank[e].Next = 0;
          admitted.Clear(e);
          TStudRec& out = t.Stud[head.StudNo];
          out.School = out.ChoiceNo = 0;
          out.Place = 0;
          --sch.Count;
          if (e <= resume) resume = e - 1;
          if (c == traced && score == sch.Base) trace.Evicting(sid, head.StudNo);
        }
        --sch.Count;
        open.Load(c);
      } else if (!open.Free(c) && !open.Ties(c, score, j)) {
        continue;  // full, and the newcomer neither ties nor evicts: the seat goes back
      } else if (!open.Free(c)) {
        trace.ExtraAdding(sid, c);
      }
      open.Admit(c, score, j);
      ++sch.Count;
      sch.Base = score;
      t.Rank[pos].Next = sch.Last;
      sch.Last = pos;
      admitted.Set(pos);
      st.School = c;
      st.ChoiceNo = j;
      st.Place = sch.Count;
      if (sch.Count == 1) sch.Top = score;
      if (sch.Count >= sch.Seats || c == traced)
        trace.Admitted(c, score, sid, sch.Count, sch.Seats);
      pos = resume;
      break;
    }
  }
}

void SumSchools(Tables& t) {
  t.TotAdmitted = 0;
  t.TotSeats = 0;
  for (int c = 1; c <= t.TotSch; ++c) {
    t.TotAdmitted += t.Sch[c].Count;
    t.TotSeats += t.Sch[c].Seats;
  }
  for (std::size_t p = 1; p < t.Pools.size(); ++p) {
    t.TotAdmitted += t.Pools[p].Count;
    t.TotSeats += t.Pools[p].Seats;
  }
}

}  // namespace core
