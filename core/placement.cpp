#include "core/placement.h"

#include <array>
#include <bit>
#include <vector>

namespace core {
namespace {

// What decides whether a try can change anything, kept beside the schools: a try at a full
// school is void unless the newcomer's score equals the school's base (a tie) or its head's
// score (an eviction). The head's score is cached so that a void try reads no student record.
class Openings {
 public:
  explicit Openings(const Tables& t) : t_(t), refs_(65536) {
    for (int c = 1; c <= MaxSch; ++c) {
      head_[c] = t.Rank[t.Sch[c].Last].Score;
      Enter(static_cast<uint16_t>(c));
    }
  }

  bool Void(uint16_t c, uint16_t score) const {
    const TSchRec& s = t_.Sch[c];
    return s.Count >= s.Seats && score != s.Base && score != head_[c];
  }
  // No school has a free seat, nor a base or head of this score: every try would be void.
  bool Closed(uint16_t score) const { return open_ == 0 && refs_[score] == 0; }

  void Leave(uint16_t c) { Count(c, -1); }
  void Enter(uint16_t c) {
    const TSchRec& s = t_.Sch[c];
    head_[c] = t_.Rank[s.Last].Score;
    full_[c] = s.Count >= s.Seats;
    base_[c] = s.Base;
    Count(c, +1);
    live_[c] = !Void(c, aim_);
  }

  // Void tries of one score, kept as one flag per school for the scan of a choice list; from
  // copies of the deciding fields side by side, so that the loop runs in a vector unit.
  void Aim(uint16_t score) {
    if (score == aim_) return;
    aim_ = score;
    for (int c = 1; c <= MaxSch; ++c)
      live_[c] = !(full_[c] & (score != base_[c]) & (score != head_[c]));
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

 private:
  void Count(uint16_t c, int d) {
    const TSchRec& s = t_.Sch[c];
    if (s.Count < s.Seats) open_ += d;
    refs_[s.Base] = static_cast<uint16_t>(refs_[s.Base] + d);
    if (head_[c] != s.Base) refs_[head_[c]] = static_cast<uint16_t>(refs_[head_[c]] + d);
  }

  const Tables& t_;
  uint16_t aim_ = 0;
  std::array<uint8_t, MaxSch + 1> live_{1};  // "school" 0 is the end marker: it stops a scan
  std::array<uint16_t, MaxSch + 1> head_{};
  std::array<uint16_t, MaxSch + 1> base_{};
  std::array<uint16_t, MaxSch + 1> full_{};
  std::vector<uint16_t> refs_;  // by score: schools whose base or head has it
  int open_ = 0;                // schools with a free seat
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
    if (open.Closed(score)) continue;
    if (pos > reached) {
      reached = pos;
      if (pos + kAhead <= t.TotStud) Prefetch(&t.Stud[t.Rank[pos + kAhead].StudNo].School);
    }
    const int32_t sid = t.Rank[pos].StudNo;
    TStudRec& st = t.Stud[sid];
    if (st.School != 0) {
      admitted.Set(pos);
      continue;
    }
    open.Aim(score);
    bool placed = false;
    for (uint16_t j = open.Next(st.Choice, 1); st.Choice[j] != 0 && !placed;
         j = open.Next(st.Choice, j + 1)) {
      const uint16_t c = st.Choice[j];
      open.Leave(c);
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
        admitted.Clear(e);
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
        admitted.Set(pos);
        st.School = c;
        st.ChoiceNo = j;
        st.Place = sch.Count;
        if (sch.Count == 1) sch.Top = score;
        pos = resume;
      } else {
        --sch.Count;
      }
      open.Enter(c);
      if (placed && (sch.Count >= sch.Seats || c == TraceSch))
        trace.Admitted(c, score, sid, sch.Count, sch.Seats);
    }
  }
}

}  // namespace core
