#include "core/limits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/generator.h"

namespace core {
namespace {

// A gate is the lowest score a bucket still admits; this one no score reaches.
constexpr int32_t kShut = 1 << 16;

size_t Idx(int32_t v) {
  return static_cast<size_t>(v);
}

struct Proposal {
  int32_t student;
  int32_t bucket;
};

// A proposal in a lottery: by bucket, then highest lottery number first.
struct Entrant {
  uint64_t key;  // bucket << 32 | ~lottery
  int32_t student;
};

void Check(const LimitProblem& p) {
  auto fail = [](const std::string& what) {
    throw std::invalid_argument("PlaceByLimits: " + what);
  };
  if (p.schools < 1 || p.schools > MaxSch) fail("schools out of range");
  const auto schools = Idx(p.schools);
  if (p.seats.size() <= schools) fail("seats shorter than the schools");
  if (!p.minScore.empty() && p.minScore.size() <= schools)
    fail("minScore shorter than the schools");
  if (p.categories < 0 || p.categories > MaxCategories) fail("categories out of range");
  if (!p.poolSeats.empty() && p.poolSeats.size() < schools * Idx(p.categories))
    fail("poolSeats shorter than schools times categories");
  if (p.students.size() > Idx(INT32_MAX)) fail("too many students");
}

// Score groups are settled from the highest down: a lower score never displaces a higher one,
// so a group meets the buckets as the groups above left them, and a bucket that turned anyone
// down, or is full, is shut to every later group. Within a group the proposals go in rounds of
// choice number, lowest first; a round's proposals to one bucket are equal in rank (but for
// the lottery) and worse than all it holds, so the tie rule decides them together and nobody
// admitted is ever put out again. Each list entry is read at most once.
class Solver {
 public:
  explicit Solver(const LimitProblem& p)
      : p_(p),
        schools_(p.schools),
        cats_(p.categories),
        buckets_(p.schools * (1 + p.categories)),
        seats_(Idx(buckets_) + 1),
        held_(Idx(buckets_) + 1),
        gate_(Idx(buckets_) + 1, kShut),
        mark_(Idx(buckets_) + 1),
        count_(Idx(buckets_) + 1),
        room_(Idx(buckets_) + 1),
        live_(Idx(cats_ + 1) * (Idx(schools_) + 1), kShut),
        n_(static_cast<int32_t>(p.students.size())) {
    for (int32_t c = 1; c <= schools_; ++c) {
      const int32_t min = p.minScore.empty() ? 0 : p.minScore[Idx(c)];
      Open(c, p.seats[Idx(c)], min);
      if (!p.poolSeats.empty())
        for (int32_t k = 1; k <= cats_; ++k)
          Open(Pool(c, k), p.poolSeats[Idx((c - 1) * cats_ + k - 1)], min);
      Refresh(c);
      if (min > 0) drops_.push_back(static_cast<uint32_t>(min) << 16 | static_cast<uint32_t>(c));
    }
    std::sort(drops_.begin(), drops_.end(), std::greater<>());
  }

  LimitResult Run() {
    const std::span<const LimitStudent> st = p_.students;
    const int32_t n = n_;
    r_.bucket.assign(st.size(), 0);
    r_.choiceNo.assign(st.size(), 0);
    bool sorted = true;
    for (int32_t i = 0; i < n; ++i) {
      const LimitStudent& s = st[Idx(i)];
      if (s.category > cats_ || s.choice == nullptr)
        throw std::invalid_argument("PlaceByLimits: student " + std::to_string(i) +
                                    (s.choice ? ": category out of range" : ": no list"));
      if (i > 0 && s.score > st[Idx(i - 1)].score) sorted = false;
    }
    if (!sorted) {
      order_.resize(st.size());
      for (int32_t i = 0; i < n; ++i) order_[Idx(i)] = i;
      std::stable_sort(order_.begin(), order_.end(),
                       [&](int32_t a, int32_t b) { return st[Idx(a)].score > st[Idx(b)].score; });
    }
    for (int32_t lo = 0; lo < n;) {
      const uint16_t score = st[Idx(At(lo))].score;
      int32_t hi = lo + 1;
      while (hi < n && st[Idx(At(hi))].score == score) ++hi;
      DropBelow(score);
      if (openGeneral_ == 0 && std::ranges::all_of(openPool_, [](int32_t o) { return o == 0; }))
        break;  // gates only close as scores fall: nobody below is admitted anywhere
      Group(score, lo, hi);
      lo = hi;
    }
    Lists();
    return std::move(r_);
  }

 private:
  int32_t At(int32_t k) const { return order_.empty() ? k : order_[Idx(k)]; }
  int32_t Pool(int32_t c, int32_t k) const { return schools_ + (c - 1) * cats_ + k; }
  const LimitStudent& Stud(int32_t i) const { return p_.students[Idx(i)]; }

  void Open(int32_t b, uint16_t seats, int32_t min) {
    seats_[Idx(b)] = seats;
    if (seats == 0) return;
    gate_[Idx(b)] = min;
    if (b <= schools_)
      ++openGeneral_;
    else
      ++openPool_[Idx((b - schools_ - 1) % cats_)];
  }

  // A category's gate at school c: the lower of the general seats' and its pool's.
  void Refresh(int32_t c) {
    const int32_t general = gate_[Idx(c)];
    live_[Idx(c)] = general;
    for (int32_t k = 1; k <= cats_; ++k)
      live_[Idx(k * (schools_ + 1) + c)] = std::min(general, gate_[Idx(Pool(c, k))]);
  }

  void Shut(int32_t b) {
    int32_t& g = gate_[Idx(b)];
    if (g == kShut) return;
    g = kShut;
    if (b <= schools_) {
      --openGeneral_;
      Refresh(b);
    } else {
      const int32_t q = b - schools_ - 1;
      --openPool_[Idx(q % cats_)];
      Refresh(q / cats_ + 1);
    }
  }

  // Shuts every bucket of the schools whose minimum lies above score.
  void DropBelow(uint16_t score) {
    for (; nextDrop_ < drops_.size() && (drops_[nextDrop_] >> 16) > score; ++nextDrop_) {
      const auto c = static_cast<int32_t>(drops_[nextDrop_] & 0xFFFF);
      Shut(c);
      for (int32_t k = 1; k <= cats_; ++k) Shut(Pool(c, k));
    }
  }

  bool OpenFor(uint8_t category) const {
    return openGeneral_ > 0 || (category > 0 && openPool_[category - 1u] > 0);
  }

  // Queues student i for the round of his first entry after j that some bucket of his may
  // still take; he stays unplaced when there is none.
  void Advance(int32_t i, int32_t j, int32_t score) {
    const LimitStudent& s = Stud(i);
    if (!OpenFor(s.category)) return;
    const int32_t* live = live_.data() + s.category * (schools_ + 1);
    for (int32_t q = j + 1; q <= MaxLimitEntries; ++q) {
      const uint16_t c = s.choice[q];
      if (c == 0) return;
      ++r_.work;
      if (c <= schools_ && live[c] <= score) {
        rounds_[Idx(q)].push_back(i);
        pending_[Idx(q) >> 6] |= uint64_t{1} << (q & 63);
        return;
      }
    }
  }

  int32_t NextRound() {
    for (size_t w = 0; w < pending_.size(); ++w)
      if (pending_[w] != 0) {
        const int bit = std::countr_zero(pending_[w]);
        pending_[w] &= pending_[w] - 1;
        return static_cast<int32_t>(w * 64) + bit;
      }
    return 0;
  }

  void Group(uint16_t score, int32_t lo, int32_t hi) {
    constexpr int32_t kAhead = 16;  // students ahead whose lists are fetched
    for (int32_t k = lo; k < hi; ++k) {
      if (k + kAhead < n_) {  // across the group's end: the next group's first are due soon
        // Two lines: most scans end within the first 24 entries, wherever the lines cut them.
        const LimitStudent& ahead = Stud(At(k + kAhead));
        if (OpenFor(ahead.category)) {
          Prefetch(ahead.choice + 1);
          Prefetch(ahead.choice + 24);
        }
      }
      Advance(At(k), 0, score);
    }
    for (int32_t j; (j = NextRound()) != 0;) Round(score, j);
  }

  // Round j of a score group: the general seats first, then the pools of those they turned
  // down, both through choice number j.
  void Round(int32_t score, int32_t j) {
    general_.clear();
    pools_.clear();
    later_.clear();
    // Students in index order, so that each bucket admits a tie in that order; the queue
    // holds them so but for those turned down in earlier rounds.
    std::vector<int32_t>& round = rounds_[Idx(j)];
    if (!std::is_sorted(round.begin(), round.end())) std::sort(round.begin(), round.end());
    for (int32_t i : round) {
      const int32_t c = Stud(i).choice[j];
      if (gate_[Idx(c)] <= score)
        general_.push_back({i, c});
      else
        ToPool(i, c, score);
    }
    round.clear();
    Decide(general_, j, [&](Proposal turned) { ToPool(turned.student, turned.bucket, score); });
    auto byStudent = [](const Proposal& a, const Proposal& b) { return a.student < b.student; };
    if (!std::is_sorted(pools_.begin(), pools_.end(), byStudent))
      std::sort(pools_.begin(), pools_.end(), byStudent);
    Decide(pools_, j, [&](Proposal turned) { later_.push_back(turned.student); });
    for (int32_t i : later_) Advance(i, j, score);
  }

  void ToPool(int32_t i, int32_t c, int32_t score) {
    const uint8_t k = Stud(i).category;
    if (k > 0 && gate_[Idx(Pool(c, k))] <= score) {
      ++r_.work;
      pools_.push_back({i, Pool(c, k)});
    } else {
      later_.push_back(i);
    }
  }

  // One round's proposals, each to a bucket that is open for this score: all of them equal in
  // rank but for the lottery, and worse than everyone the bucket holds.
  template <typename TurnDown>
  void Decide(const std::vector<Proposal>& props, int32_t j, TurnDown turnDown) {
    if (props.empty()) return;
    ++stamp_;
    touched_.clear();
    for (const Proposal& pr : props) {
      const auto b = Idx(pr.bucket);
      if (mark_[b] != stamp_) {
        mark_[b] = stamp_;
        count_[b] = 0;
        room_[b] = seats_[b] - held_[b];
        touched_.push_back(pr.bucket);
      }
      ++count_[b];
    }
    contest_.clear();
    // An open bucket has room, so a proposal alone comes in, and under All the whole tie.
    for (const Proposal& pr : props) {
      const auto b = Idx(pr.bucket);
      if (count_[b] == 1 || p_.ties == TieRule::All)
        Admit(pr, j);
      else if (p_.ties == TieRule::Lottery)
        contest_.push_back(
            {uint64_t{Idx(pr.bucket)} << 32 | ~Stud(pr.student).lottery, pr.student});
      else if (count_[b] <= room_[b])
        Admit(pr, j);
      else
        turnDown(pr);
    }
    if (!contest_.empty()) {
      std::sort(contest_.begin(), contest_.end(),
                [](const Entrant& a, const Entrant& b) { return a.key < b.key; });
      for (const Entrant& e : contest_) {
        const Proposal pr{e.student, static_cast<int32_t>(e.key >> 32)};
        if (held_[Idx(pr.bucket)] < seats_[Idx(pr.bucket)])
          Admit(pr, j);
        else
          turnDown(pr);
      }
    }
    for (int32_t b : touched_) {
      const auto u = Idx(b);
      if (held_[u] >= seats_[u] || count_[u] > room_[u]) Shut(b);
    }
  }

  void Admit(const Proposal& pr, int32_t j) {
    r_.bucket[Idx(pr.student)] = pr.bucket;
    r_.choiceNo[Idx(pr.student)] = static_cast<uint16_t>(j);
    ++held_[Idx(pr.bucket)];
    admitted_.push_back(pr.student);
  }

  // Admissions came score group by group, round by round and, within a round's tie at a
  // bucket, in tie order, so distributing them into buckets in that order orders each list.
  void Lists() {
    std::vector<int32_t>& begin = r_.begin;
    begin.assign(Idx(buckets_) + 2, 0);
    for (int32_t b = 1; b <= buckets_; ++b) begin[Idx(b) + 1] = begin[Idx(b)] + held_[Idx(b)];
    std::vector<int32_t>& at = count_;
    std::copy(begin.begin(), begin.end() - 1, at.begin());
    r_.list.resize(admitted_.size());
    for (int32_t i : admitted_) r_.list[Idx(at[Idx(r_.bucket[Idx(i)])]++)] = i;
  }

  const LimitProblem& p_;
  const int32_t schools_, cats_, buckets_;
  std::vector<int32_t> seats_, held_, gate_;
  std::vector<uint32_t> mark_;         // the stamp of the round that last met the bucket
  std::vector<int32_t> count_, room_;  // that round's proposals, and its room before them
  std::vector<int32_t> live_;          // [k * (schools + 1) + c]: category k's gate at c
  const int32_t n_;                    // students
  std::array<int32_t, MaxCategories> openPool_{};
  int32_t openGeneral_ = 0;
  std::vector<uint32_t> drops_;  // minimum << 16 | school, highest minimum first
  size_t nextDrop_ = 0;
  std::vector<int32_t> order_;  // students by score when they do not come so; empty otherwise
  std::array<std::vector<int32_t>, MaxLimitEntries + 1> rounds_;
  std::array<uint64_t, (MaxLimitEntries + 64) / 64> pending_{};
  std::vector<Proposal> general_, pools_;
  std::vector<Entrant> contest_;
  std::vector<int32_t> later_, touched_, admitted_;
  uint32_t stamp_ = 0;
  LimitResult r_;
};

}  // namespace

RankedProblem::RankedProblem(const Tables& t, const Rules& rules, const Executor& exec) {
  const auto n = static_cast<std::size_t>(t.TotStud);
  const auto k = static_cast<std::size_t>(t.TotSch);
  const auto cats = static_cast<int32_t>(t.Categories.size());
  std::vector<uint32_t> lottery;
  if (rules.ties == TieRule::Lottery) {
    // Student i's number is the generator's state i steps after the seed.
    lottery.resize(n + 1);
    exec.Split(1, static_cast<int64_t>(n), 65536, [&](int64_t lo, int64_t hi) {
      uint32_t s = Advance(rules.lotterySeed, static_cast<uint64_t>(lo - 1));
      for (auto i = static_cast<std::size_t>(lo); i <= static_cast<std::size_t>(hi); ++i)
        lottery[i] = s = s * RandMul + RandInc;
    });
  }
  students_.resize(n);
  // Records fetched ahead, the ranking scatters them: both lines that Category through First
  // may fall on.
  constexpr int64_t kAhead = 32;
  exec.Split(0, static_cast<int64_t>(n) - 1, 16384, [&](int64_t lo, int64_t hi) {
    for (int64_t q = lo; q <= hi; ++q) {
      if (q + kAhead <= hi) {
        const TStudRec& ahead = t.Stud[t.Rank[q + 1 + kAhead].StudNo];
        Prefetch(&ahead.Category);
        Prefetch(&ahead.First);
      }
      const TRankRec& r = t.Rank[q + 1];
      const TStudRec& st = t.Stud[r.StudNo];
      students_[static_cast<std::size_t>(q)] = {
          r.Score, st.Category, lottery.empty() ? 0 : lottery[Idx(r.StudNo)], t.Choice(r.StudNo)};
    }
  });
  seats_.resize(k + 1);
  bool minima = false;
  for (std::size_t c = 1; c <= k; ++c) {
    seats_[c] = t.Sch[c].Seats;
    minima |= t.Sch[c].MinScore != 0;
  }
  if (minima) {
    minScore_.resize(k + 1);
    for (std::size_t c = 1; c <= k; ++c) minScore_[c] = t.Sch[c].MinScore;
  }
  if (t.HasPools()) {
    poolSeats_.resize(k * Idx(cats));
    for (std::size_t q = 1; q < t.Pools.size(); ++q) {
      const TPoolRec& r = t.Pools[q];
      poolSeats_[Idx((r.School - 1) * cats + r.Category - 1)] = r.Seats;
    }
  }
  p_ = {students_, t.TotSch, seats_, minScore_, cats, poolSeats_, rules.ties};
}

LimitResult PlaceByLimits(const LimitProblem& p) {
  Check(p);
  return Solver(p).Run();
}

}  // namespace core
