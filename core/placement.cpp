#include "core/placement.h"

#include <array>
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
  explicit Openings(const Tables& t) : t_(t) {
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
  // hold 0 or schools of an earlier list, so reading ahead of it in groups is safe.
  uint16_t Next(const uint16_t* choice, uint16_t j) const {
    for (; j + 8 <= MaxCh + 1; j += 8) {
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
  std::array<uint8_t, MaxSch + 1> live_{1};  // "school" 0 is the end marker: it stops a scan
  std::array<uint16_t, MaxSch + 1> count_{};
  std::array<uint16_t, MaxSch + 1> seats_{};
  std::array<uint16_t, MaxSch + 1> base_{};
  std::array<uint16_t, MaxSch + 1> head_{};    // score of the newest admission; 0 = empty
  std::array<uint16_t, MaxSch + 1> headCh_{};  // its choice number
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
  Openings open(t);
  Admitted admitted(t.TotStud);
  constexpr int32_t kAhead = 8;  // positions ahead whose student records are fetched
  int32_t pos = 0, reached = 0;
  while (pos < t.TotStud) {
    ++pos;
    if (pos <= reached) pos = admitted.Skip(pos, reached + 1);
    if (pos > t.TotStud) break;
    const uint16_t score = t.Rank[pos].Score;
    if (!open.ForScore(score)) continue;
    if (pos > reached) {
      reached = pos;
      if (pos + kAhead <= t.TotStud) {
        const TStudRec& ahead = t.Stud[t.Rank[pos + kAhead].StudNo];
        // Choice[24] lies 54 bytes past School, so the two fetches bring the fields and the
        // first 24 choices, where most scans end, wherever the 64-byte lines cut the record.
        Prefetch(&ahead.School);
        Prefetch(&ahead.Choice[24]);
      }
    }
    const int32_t sid = t.Rank[pos].StudNo;
    TStudRec& st = t.Stud[sid];
    if (st.School != 0) {
      admitted.Set(pos);
      continue;
    }
    for (uint16_t j = open.Next(st.Choice, 1); st.Choice[j] != 0; j = open.Next(st.Choice, j + 1)) {
      const uint16_t c = st.Choice[j];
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
          out.School = out.ChoiceNo = out.Place = 0;
          --sch.Count;
          if (e <= resume) resume = e - 1;
          if (c == TraceSch && score == sch.Base) trace.Evicting(sid, head.StudNo);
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
      if (sch.Count >= sch.Seats || c == TraceSch)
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
}

}  // namespace core
