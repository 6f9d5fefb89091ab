#include "core/placement.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/limits.h"

namespace core {
namespace {

// The eviction process's budget: kBudgetPasses times the work of one pass that visits every
// student and scans every list, but at most kBudgetMost (above 32 passes of the largest
// generated population), so that giving up stays within about a second at the tables' limits;
// and a floor for small populations. See the README for what generated populations take.
constexpr int64_t kBudgetPasses = 32;
constexpr int64_t kBudgetMost = 100000000;
constexpr int64_t kBudgetFloor = int64_t{1} << 18;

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
        const auto live = static_cast<uint8_t>(int{count_[c] < seats_[c]} | int{score == base_[c]} |
                                               int{score == head_[c]});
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

// A school as one of 64 marks, so that a student's live schools fit in one word.
uint64_t Mark(uint16_t c) {
  return uint64_t{1} << (c & 63);
}

// What the walk after a rewind knows of the positions it passes again. Within one score a live
// school that is full only ever lowers its head's choice number (a tie keeps it, an eviction
// brings a better one), so a student it turned down stays turned down until it has a free seat
// again, which only an eviction of several can give it; it then wakes whoever named it. So a
// position whose scan in this score found nothing is passed over, as is one known to hold an
// admitted student; and a student admitted in this score and put out again starts his next
// scan where the last one admitted him. A clear bit only means "not known": the record decides.
class Passed {
 public:
  explicit Passed(int32_t n)
      : admitted_((static_cast<size_t>(n) >> 6) + 1),
        fruitless_(admitted_.size()),
        resumable_(admitted_.size()),
        // Read only where a bit says they were written, so they start as the allocator has them.
        named_(new uint64_t[static_cast<size_t>(n) + 1]),
        from_(new uint16_t[static_cast<size_t>(n) + 1]) {}

  void Admitted(int32_t p) { admitted_[Word(p)] |= Bit(p); }
  // His scan admitted him at slot j, after turning him down at the live schools marked in named.
  void Admitted(int32_t p, uint16_t j, uint64_t named) {
    Admitted(p);
    Note(resumable_, p, named);
    from_[static_cast<size_t>(p)] = j;
  }
  void Evicted(int32_t p) { admitted_[Word(p)] &= ~Bit(p); }
  // His scan found nothing at the live schools marked in named.
  void Fruitless(int32_t p, uint64_t named) { Note(fruitless_, p, named); }
  // The slot his next scan starts at, and the live schools known to turn him down before it.
  uint16_t From(int32_t p, uint64_t& named) const {
    const bool known = (resumable_[Word(p)] & Bit(p)) != 0;
    named = known ? named_[static_cast<size_t>(p)] : 0;
    return known ? from_[static_cast<size_t>(p)] : uint16_t{1};
  }

  // School c has a free seat again. Returns the words and positions looked at.
  int64_t Wake(uint16_t c) {
    const uint64_t mark = Mark(c);
    int64_t looked = Span();
    for (size_t w = lo_; w < hi_; ++w)
      for (uint64_t b = fruitless_[w] | resumable_[w]; b != 0; b &= b - 1) {
        const auto bit = static_cast<size_t>(std::countr_zero(b));
        ++looked;
        if (named_[(w << 6) + bit] & mark) {
          fruitless_[w] &= ~(uint64_t{1} << bit);
          resumable_[w] &= ~(uint64_t{1} << bit);
        }
      }
    return looked;
  }
  // A new score: every scan is to be made again. Returns the words cleared.
  int64_t Forget() {
    const int64_t span = Span();
    for (size_t w = lo_; w < hi_; ++w) fruitless_[w] = resumable_[w] = 0;
    lo_ = SIZE_MAX;
    hi_ = 0;
    return span;
  }
  // The first position from p on, below end, that is not passed over; end when there is none.
  int32_t Skip(int32_t p, int32_t end) const {
    size_t w = Word(p);
    uint64_t open = ~(admitted_[w] | fruitless_[w]) & (~uint64_t{0} << (p & 63));
    while (open == 0) {
      if (static_cast<int32_t>(++w << 6) >= end) return end;
      open = ~(admitted_[w] | fruitless_[w]);
    }
    const auto q = static_cast<int32_t>((w << 6) + static_cast<size_t>(std::countr_zero(open)));
    return q < end ? q : end;
  }

 private:
  static size_t Word(int32_t p) { return static_cast<size_t>(p) >> 6; }
  static uint64_t Bit(int32_t p) { return uint64_t{1} << (p & 63); }
  int64_t Span() const { return hi_ > lo_ ? static_cast<int64_t>(hi_ - lo_) : 0; }
  void Note(std::vector<uint64_t>& bits, int32_t p, uint64_t named) {
    bits[Word(p)] |= Bit(p);
    named_[static_cast<size_t>(p)] = named;
    lo_ = std::min(lo_, Word(p));
    hi_ = std::max(hi_, Word(p) + 1);
  }

  std::vector<uint64_t> admitted_, fruitless_, resumable_;
  std::unique_ptr<uint64_t[]> named_;  // per position: the live schools that turned him down
  std::unique_ptr<uint16_t[]> from_;   // per position: the slot that admitted him
  size_t lo_ = SIZE_MAX, hi_ = 0;      // the words that may hold a fruitless or resumable bit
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
  Passed passed(t.TotStud);
  constexpr int32_t kAhead = 12;  // positions ahead whose student records are fetched
  // Work in eighths of a unit: 8 for a position visited or a student evicted; 1 for a list slot
  // scanned, for each 8 schools looked at when the score changes, and for a word or a position
  // looked at in Passed.
  int64_t work = 0;
  const int64_t most = budget > INT64_MAX / 8 ? INT64_MAX : budget * 8;
  int32_t pos = 0, reached = 0;
  int32_t scanned = -1;  // the score of the scans that found nothing
  while (pos < t.TotStud) {
    if (work > most) return {false, work >> 3};
    ++pos;
    if (pos <= reached) {
      const int32_t from = pos;
      pos = passed.Skip(pos, reached + 1);
      work += (pos - from) >> 6;
    }
    if (pos > t.TotStud) break;
    work += 8;
    const uint16_t score = t.Rank[pos].Score;
    if (score != scanned) {
      scanned = score;
      work += passed.Forget();
    }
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
      passed.Admitted(pos);
      continue;
    }
    const uint16_t* choice = t.Choice(sid);
    uint64_t named;
    const uint16_t from = passed.From(pos, named);
    uint16_t j = open.Next(choice, from);
    for (; choice[j] != 0; j = open.Next(choice, j + 1)) {
      const uint16_t c = choice[j];
      named |= Mark(c);
      TSchRec& sch = t.Sch[c];
      int32_t resume = pos;
      if (open.Evicts(c, score, j)) {
        // Same score through a worse choice: the newcomer takes the seat, the heads go back.
        const bool full = !open.Free(c);
        ++sch.Count;
        for (;;) {
          const int32_t e = sch.Last;
          const TRankRec head = t.Rank[e];
          if (!(score == head.Score && t.Stud[head.StudNo].ChoiceNo > j)) break;
          work += 8;
          sch.Last = head.Next;
          t.Rank[e].Next = 0;
          passed.Evicted(e);
          TStudRec& out = t.Stud[head.StudNo];
          out.School = out.ChoiceNo = 0;
          out.Place = 0;
          --sch.Count;
          if (e <= resume) resume = e - 1;
          if (c == traced && score == sch.Base) trace.Evicting(sid, head.StudNo);
        }
        --sch.Count;
        open.Load(c);
        if (full && sch.Count + 1 < sch.Seats) work += passed.Wake(c);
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
      passed.Admitted(pos, j, named);
      st.School = c;
      st.ChoiceNo = j;
      st.Place = sch.Count;
      if (sch.Count == 1) sch.Top = score;
      if (sch.Count >= sch.Seats || c == traced)
        trace.Admitted(c, score, sid, sch.Count, sch.Seats);
      pos = resume;
      break;
    }
    if (choice[j] == 0) passed.Fruitless(pos, named);
    work += j - from;
  }
  return {true, work >> 3};
}

void PlaceByLimits(Tables& t, const Rules& rules, Trace& trace, const Executor& exec) {
  if (t.TotStud < 1 || t.TotSch < 1) {  // nobody to place, or nowhere to
    ClearPlacement(t);
    return;
  }
  const RankedProblem problem(t, rules, exec);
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
  // Each bucket threads its own students: any number of threads write the same.
  exec.Split(1, k, 16, [&](int64_t lo, int64_t hi) {
    for (auto c = static_cast<int32_t>(lo); c <= hi; ++c) {
      TSchRec& s = t.Sch[c];
      thread(c, s.Count, s.Last, s.Base, s.Top);
    }
  });
  exec.Split(1, static_cast<int64_t>(t.Pools.size()) - 1, 16, [&](int64_t lo, int64_t hi) {
    for (auto p = static_cast<std::size_t>(lo); p <= static_cast<std::size_t>(hi); ++p) {
      TPoolRec& s = t.Pools[p];
      thread(problem.Bucket(s.School, s.Category), s.Count, s.Last, s.Base, s.Top);
    }
  });
  const auto cats = static_cast<int32_t>(t.Categories.size());
  // Records fetched ahead, the ranking scatters them: both lines that Score through Place may
  // fall on.
  constexpr int32_t kAhead = 32;
  exec.Split(1, t.TotStud, 16384, [&](int64_t lo, int64_t hi) {
    for (auto pos = static_cast<int32_t>(lo); pos <= hi; ++pos) {
      if (pos + kAhead <= hi) {
        const TStudRec& ahead = t.Stud[t.Rank[pos + kAhead].StudNo];
        Prefetch(&ahead.Score);
        Prefetch(&ahead.Place);
      }
      const auto q = static_cast<std::size_t>(pos - 1);
      const int32_t b = r.bucket[q];
      TStudRec& st = t.Stud[t.Rank[pos].StudNo];
      if (b == 0) {
        st.School = st.ChoiceNo = 0;
        st.Pool = 0;
        st.Place = 0;
        t.Rank[pos].Next = 0;
        continue;
      }
      const bool general = b <= k;
      st.School = static_cast<uint16_t>(general ? b : (b - k - 1) / cats + 1);
      st.ChoiceNo = r.choiceNo[q];
      st.Pool = static_cast<uint8_t>(general ? 0 : (b - k - 1) % cats + 1);
      st.Place = place[q];
    }
  });
  // The trace in ranking order, from the result and the ranking alone.
  const int32_t traced = trace.TracedSchool();
  for (int32_t pos = 1; pos <= t.TotStud; ++pos) {
    const auto q = static_cast<std::size_t>(pos - 1);
    const int32_t c = r.bucket[q];
    if (c == 0 || c > k) continue;
    const uint16_t seats = t.Sch[c].Seats;
    const int32_t at = place[q];
    if (at < seats && c != traced) continue;
    const TRankRec& rank = t.Rank[pos];
    if (at > seats) trace.ExtraAdding(rank.StudNo, static_cast<uint16_t>(c));
    trace.Admitted(static_cast<uint16_t>(c), rank.Score, rank.StudNo, at, seats);
  }
}

bool ByProcess(const Tables& t, const Rules& rules) {
  return rules.ties == TieRule::All && !t.HasPools() && !t.HasMinimum();
}

int64_t ProcessBudget(const Tables& t) {
  const int64_t pass = int64_t{t.TotStud} + static_cast<int64_t>(t.Choices.size() >> 3);
  return std::min(kBudgetPasses * pass, kBudgetMost) + kBudgetFloor;
}

Method PlaceStudents(Tables& t, const Rules& rules, Trace& trace, const Executor& exec) {
  if (ByProcess(t, rules)) {
    const bool fresh = Unplaced(t);
    const int64_t budget = ProcessBudget(t);
    Held held(trace);
    if (PlaceStudents(t, held, budget).finished) {
      if (held.Whole()) {
        held.Replay();
        return Method::Process;
      }
      // Too many lines to hold: the same run again, which finishes as it did, writes them. A
      // placement that started from another cannot be run again, so the limits place afresh;
      // after one of a ranked population it admits nobody and writes no line.
      if (fresh) {
        ClearPlacement(t);
        PlaceStudents(t, trace, budget);
        return Method::Process;
      }
    }
  }
  PlaceByLimits(t, rules, trace, exec);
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
  ClearSeats(t);
}

void ClearSeats(Tables& t) {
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
