#include "core/placement.h"

#include <bit>
#include <limits>
#include <vector>

#include "core/limits.h"

namespace core {
namespace {

// The eviction process's budget, in units of its work per student and list slot, and a floor
// for small populations. Generated populations take at most 1.2 units each; see the README.
constexpr int64_t kBudgetPerUnit = 4;
constexpr int64_t kBudgetFloor = int64_t{1} << 20;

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
  bool ForScore(uint16_t score, int64_t& work) {
    if (score != score_) {
      score_ = score;
      work += t_.TotSch >> 3;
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

// The lines of an attempt, held until it is known to finish: one that gives up leaves none
// behind. Beyond kMost lines it stops holding them, and the attempt is run again to write them.
class Held final : public Trace {
 public:
  explicit Held(Trace& out) : out_(out), traced_(out.TracedSchool()) {}

  int32_t TracedSchool() const override { return traced_; }
  void Evicting(int32_t sid, int32_t evicted) override {
    Keep({Kind::Evicting, 0, 0, 0, sid, evicted});
  }
  void ExtraAdding(int32_t sid, uint16_t school) override {
    Keep({Kind::Extra, school, 0, 0, sid, 0});
  }
  void Admitted(uint16_t school, uint16_t score, int32_t sid, int32_t count,
                uint16_t seats) override {
    Keep({Kind::Admitted, school, score, seats, sid, count});
  }

  bool Whole() const { return whole_; }
  void Replay() const {
    for (const Line& l : lines_) switch (l.kind) {
        case Kind::Evicting:
          out_.Evicting(l.sid, l.n);
          break;
        case Kind::Extra:
          out_.ExtraAdding(l.sid, l.school);
          break;
        case Kind::Admitted:
          out_.Admitted(l.school, l.score, l.sid, l.n, l.seats);
          break;
      }
  }

 private:
  enum class Kind : uint8_t { Evicting, Extra, Admitted };
  struct Line {
    Kind kind;
    uint16_t school, score, seats;
    int32_t sid, n;  // n: the evicted student, or the count after an admission
  };
  static constexpr std::size_t kMost = std::size_t{1} << 18;

  void Keep(const Line& l) {
    if (lines_.size() < kMost)
      lines_.push_back(l);
    else
      whole_ = false;
  }

  Trace& out_;
  const int32_t traced_;
  std::vector<Line> lines_;
  bool whole_ = true;
};

// No school or pool holds anyone: what an initialisation, a load or ClearPlacement leaves.
bool Unplaced(const Tables& t) {
  for (int32_t c = 1; c <= t.TotSch; ++c)
    if (t.Sch[c].Count != 0) return false;
  for (std::size_t p = 1; p < t.Pools.size(); ++p)
    if (t.Pools[p].Count != 0) return false;
  return true;
}

}  // namespace

Attempt PlaceStudents(Tables& t, Trace& trace, int64_t budget) {
  const int32_t traced = trace.TracedSchool();
  Openings open(t);
  Admitted admitted(t.TotStud);
  constexpr int32_t kAhead = 12;  // positions ahead whose student records are fetched
  int64_t work = 0;
  int32_t pos = 0, reached = 0;
  while (pos < t.TotStud) {
    if (work > budget) return {false, work};
    ++pos;
    if (pos <= reached) {
      const int32_t from = pos;
      pos = admitted.Skip(pos, reached + 1);
      work += (pos - from) >> 6;
    }
    if (pos > t.TotStud) break;
    ++work;
    const uint16_t score = t.Rank[pos].Score;
    if (!open.ForScore(score, work)) continue;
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
    uint16_t j = open.Next(choice, 1);
    for (; choice[j] != 0; j = open.Next(choice, j + 1)) {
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
          ++work;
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
    work += j;
  }
  return {true, work};
}

void PlaceByLimits(Tables& t, const Rules& rules, Trace& trace) {
  const RankedProblem problem(t, rules);
  const LimitResult r = PlaceByLimits(problem.Get());
  const int32_t k = t.TotSch;
  // Each list threaded through Rank in its order, first admitted first; Place from it.
  std::vector<int32_t> place(static_cast<std::size_t>(t.TotStud));
  auto thread = [&](int32_t b, int32_t& count, int32_t& last, uint16_t& base, uint16_t& top) {
    const int32_t* from = r.list.data() + r.begin[static_cast<std::size_t>(b)];
    const int32_t* to = r.list.data() + r.begin[static_cast<std::size_t>(b) + 1];
    count = static_cast<int32_t>(to - from);
    last = 0;
    for (const int32_t* e = from; e != to; ++e) {
      const int32_t pos = *e + 1;
      t.Rank[pos].Next = last;
      last = pos;
      place[static_cast<std::size_t>(*e)] = static_cast<int32_t>(e - from) + 1;
    }
    top = count == 0 ? 0 : t.Rank[*from + 1].Score;
    base = count == 0 ? 0 : t.Rank[last].Score;
  };
  for (int32_t c = 1; c <= k; ++c) {
    TSchRec& s = t.Sch[c];
    thread(c, s.Count, s.Last, s.Base, s.Top);
  }
  for (std::size_t p = 1; p < t.Pools.size(); ++p) {
    TPoolRec& s = t.Pools[p];
    thread(problem.Bucket(s.School, s.Category), s.Count, s.Last, s.Base, s.Top);
  }
  const int32_t traced = trace.TracedSchool();
  const auto cats = static_cast<int32_t>(t.Categories.size());
  for (int32_t pos = 1; pos <= t.TotStud; ++pos) {
    const auto q = static_cast<std::size_t>(pos - 1);
    const int32_t b = r.bucket[q];
    const int32_t sid = t.Rank[pos].StudNo;
    TStudRec& st = t.Stud[sid];
    if (b == 0) {
      st.School = st.ChoiceNo = 0;
      st.Pool = 0;
      st.Place = 0;
      t.Rank[pos].Next = 0;
      continue;
    }
    const bool general = b <= k;
    const auto c = static_cast<uint16_t>(general ? b : (b - k - 1) / cats + 1);
    st.School = c;
    st.ChoiceNo = r.choiceNo[q];
    st.Pool = static_cast<uint8_t>(general ? 0 : (b - k - 1) % cats + 1);
    st.Place = place[q];
    if (!general) continue;
    const uint16_t seats = t.Sch[c].Seats;
    if (st.Place > seats) trace.ExtraAdding(sid, c);
    if (st.Place >= seats || c == traced) trace.Admitted(c, st.Score, sid, st.Place, seats);
  }
}

bool ByProcess(const Tables& t, const Rules& rules) {
  if (rules.ties != TieRule::All || t.HasPools()) return false;
  for (int32_t c = 1; c <= t.TotSch; ++c)
    if (t.Sch[c].MinScore != 0) return false;
  return true;
}

int64_t ProcessBudget(const Tables& t) {
  return kBudgetPerUnit * (int64_t{t.TotStud} + static_cast<int64_t>(t.Choices.size())) +
         kBudgetFloor;
}

Method PlaceStudents(Tables& t, const Rules& rules, Trace& trace) {
  if (ByProcess(t, rules)) {
    const bool fresh = Unplaced(t);
    const int64_t budget = ProcessBudget(t);
    Held held(trace);
    if (PlaceStudents(t, held, budget).finished) {
      if (held.Whole()) {
        held.Replay();
        return Method::Process;
      }
      // Too many lines to hold: the same run again, which finishes as it did, writes them.
      if (fresh) {
        ClearPlacement(t);
        PlaceStudents(t, trace, budget);
        return Method::Process;
      }
    }
  }
  PlaceByLimits(t, rules, trace);
  return Method::Limits;
}

void PlaceStudents(Tables& t, Trace& trace) {
  PlaceStudents(t, Rules{}, trace);
}

void ClearPlacement(Tables& t) {
  for (int32_t i = 1; i <= t.TotStud; ++i) {
    TStudRec& s = t.Stud[i];
    s.School = s.ChoiceNo = 0;
    s.Pool = 0;
    s.Place = 0;
    t.Rank[i].Next = 0;
  }
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    TSchRec& s = t.Sch[c];
    s.Count = s.Last = 0;
    s.Top = s.Base = 0;
  }
  for (TPoolRec& pool : t.Pools) {
    pool.Count = pool.Last = 0;
    pool.Top = pool.Base = 0;
  }
  t.TotAdmitted = t.TotSeats = 0;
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
