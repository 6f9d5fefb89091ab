/*
 * Keeps one population and runs the placement over it. Init, Adopt and Resample fill the tables
 * and Append adds a student; Sort, Place and RankSchools then work on them in place, and the
 * remaining methods read the results. A call that changes the tables raises version_, while
 * placed_ and placedRules_ record whether a placement stands and under which rules. Adopt, Append
 * and Resample end in Reset, which drops any placement and puts the rankings back in number order.
 */
#include "core/engine.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"

namespace core {
namespace {

Status Refused(const std::string& english, const std::string& greek) {
  return Status::Fail("population: " + english, "πληθυσμός: " + greek);
}

// The first student, from lo on, whose record or list the tables cannot hold; 0 when none.
int32_t FirstUnsound(const core::Tables& p, int32_t lo, int32_t hi) {
  const std::size_t slots = p.Choices.size();
  for (int32_t s = lo; s <= hi; ++s) {
    const TStudRec& st = p.Stud[s];
    if (st.Score == 0 || st.Category > p.Categories.size() || st.First >= slots) return s;
    const uint16_t* ch = p.Choices.data() + st.First;
    // A list starts at First + 1, so j runs from 1, and room keeps it inside the table and at most
    // MaxCh.
    const std::size_t room = std::min<std::size_t>(slots - st.First, MaxCh + 1);
    std::size_t j = 1;
    while (j < room && ch[j] != 0 && ch[j] <= p.TotSch) ++j;
    // j ends on the closing zero, one past the last choice: for 5, 9, 0 it stops at 3, so TotCh
    // must be at least 3. TotCh is thus the longest list allowed plus one.
    if (j >= room || ch[j] != 0 || static_cast<int32_t>(j) > p.TotCh) return s;
  }
  return 0;
}

}  // namespace

Status Sound(const core::Tables& p, const Executor& exec) {
  if (p.TotStud < 1 || p.TotStud > MaxStud)
    return Refused("students out of range 1.." + std::to_string(MaxStud),
                   "μαθητές εκτός ορίων 1.." + std::to_string(MaxStud));
  if (p.TotSch < 1 || p.TotSch > MaxSch)
    return Refused("schools out of range 1.." + std::to_string(MaxSch),
                   "σχολές εκτός ορίων 1.." + std::to_string(MaxSch));
  if (p.TotCh < 1 || p.TotCh > MaxCh)
    return Refused("choices out of range 0.." + std::to_string(MaxCh - 1),
                   "επιλογές εκτός ορίων 0.." + std::to_string(MaxCh - 1));
  if (p.Categories.size() > MaxCategories)
    return Refused("more than " + std::to_string(MaxCategories) + " categories",
                   "περισσότερες από " + std::to_string(MaxCategories) + " κατηγορίες");
  // Students and schools are numbered from 1, so their tables have one extra slot at 0. Choices
  // needs a slot before its padding because Append takes one from the size without the padding.
  const auto n = static_cast<std::size_t>(p.TotStud) + 1;
  const auto k = static_cast<std::size_t>(p.TotSch) + 1;
  if (p.Stud.size() != n || p.Rank.size() != n || p.Sch.size() != k || p.SchRank.size() != k ||
      p.Choices.size() < static_cast<std::size_t>(Tables::kListPad) + 1)
    return Refused("tables of the wrong size", "πίνακες λάθος μεγέθους");
  if (p.HasPools()) {
    // School c owns Pools from PoolBegin[c] up to, but not including, PoolBegin[c + 1]. With 2
    // schools PoolBegin has 4 entries, the first pool is at index 1, and PoolBegin[3] equals the
    // size of Pools.
    bool sound = p.PoolBegin.size() == k + 1 && p.PoolBegin[1] == 1 &&
                 p.PoolBegin[k] == static_cast<int32_t>(p.Pools.size());
    for (std::size_t c = 1; sound && c < k; ++c) {
      sound = p.PoolBegin[c] <= p.PoolBegin[c + 1];
      for (int32_t q = p.PoolBegin[c]; sound && q < p.PoolBegin[c + 1]; ++q) {
        const TPoolRec& pool = p.Pools[static_cast<std::size_t>(q)];
        // Categories must rise strictly within a school, which also rules out two pools for the
        // same category.
        sound = pool.School == c && pool.Category >= 1 && pool.Category <= p.Categories.size() &&
                (q == p.PoolBegin[c] ||
                 pool.Category > p.Pools[static_cast<std::size_t>(q) - 1].Category);
      }
    }
    if (!sound) return Refused("pools not in school order", "δεσμευμένες θέσεις εκτός σειράς");
  }
  // The lists are most of a large population: blocks of students are read on several threads,
  // and the first unsound student is the one reported whatever the threads.
  constexpr int32_t kBlock = 16384;
  // Rounds up: 20000 students make 2 blocks, 1..16384 and 16385..20000.
  const int32_t blocks = (p.TotStud + kBlock - 1) / kBlock;
  std::vector<int32_t> firstBad(static_cast<std::size_t>(blocks));
  std::atomic<int32_t> next{0};
  // Each worker takes the next block number from the shared counter and writes only that block's
  // slot in firstBad, so no lock is needed.
  exec.RunEach(exec.Workers(p.TotStud, kBlock), [&](int32_t) {
    for (int32_t b; (b = next.fetch_add(1)) < blocks;)
      firstBad[static_cast<std::size_t>(b)] =
          FirstUnsound(p, 1 + b * kBlock, std::min(p.TotStud, (b + 1) * kBlock));
  });
  const auto bad = std::find_if(firstBad.begin(), firstBad.end(), [](int32_t s) { return s != 0; });
  if (bad != firstBad.end())
    return Refused("student " + std::to_string(*bad) + ": a record or list the tables cannot hold",
                   "μαθητής " + std::to_string(*bad) + ": εγγραφή ή λίστα εκτός ορίων");
  return {};
}

// A count of 0 or less means Cores(). The crew is made one smaller than the count: 4 threads give
// a crew of 3. The engine owns it and the executor gets a plain pointer.
Engine::Engine(int32_t threads)
    : crew_(std::make_unique<Crew>((threads > 0 ? threads : Cores()) - 1)) {
  run_.Exec = Executor(threads, crew_.get());
}

void Engine::Init(int32_t students, int32_t choices, Progress& p) {
  if (students < 1 || students > GenMaxStud || choices < 1 || choices > GenMaxCh)
    throw std::invalid_argument("core::Engine::Init: size out of range");
  // Raised only after the size check, so a refused call leaves the population and its version as
  // they were.
  ++version_;
  placed_ = false;
  t_.Size(students, static_cast<std::size_t>(students) * static_cast<std::size_t>(choices) + 1,
          GenSch);
  // Generated populations have no pools or categories; those of an earlier population must not
  // stay behind.
  t_.Pools.Resize(0);
  t_.PoolBegin.Resize(0);
  t_.Categories.clear();
  t_.TotStud = students;
  t_.TotCh = choices;
  InitStudents(t_, run_, p);
  InitSchools(t_, run_);
}

Status Engine::Adopt(core::Tables&& population) {
  // Checked before the move, so a refusal leaves both the engine's tables and the caller's
  // untouched.
  if (Status s = Sound(population, run_.Exec); !s.ok()) return s;
  t_ = std::move(population);
  Reset();
  return {};
}

// Everything is checked before the first resize, so a refusal changes nothing. The new student
// gets the next number, and Reset then fills his ranking entry and drops the placement.
Status Engine::Append(const Applicant& a) {
  if (t_.TotStud < 1) return Refused("there is none", "δεν υπάρχει");
  if (t_.TotStud >= MaxStud)
    return Refused("no room for another student", "δεν χωρά άλλος μαθητής");
  if (a.score == 0) return Refused("a score of 0", "βαθμολογία 0");
  if (a.category > t_.Categories.size())
    return Refused("no category " + std::to_string(a.category),
                   "δεν υπάρχει κατηγορία " + std::to_string(a.category));
  if (a.choices.size() >= static_cast<std::size_t>(MaxCh))
    return Refused("more than " + std::to_string(MaxCh - 1) + " choices",
                   "περισσότερες από " + std::to_string(MaxCh - 1) + " επιλογές");
  for (const uint16_t c : a.choices)
    if (c < 1 || c > t_.TotSch)
      return Refused("no school " + std::to_string(c), "δεν υπάρχει σχολή " + std::to_string(c));
  const int32_t i = t_.TotStud + 1;
  const std::size_t used = t_.Choices.size() - Tables::kListPad;
  t_.Stud.Resize(static_cast<std::size_t>(i) + 1);
  t_.Rank.Resize(static_cast<std::size_t>(i) + 1);
  // The padding's zeros end his list, and what the resize adds reads as zero.
  t_.Choices.Resize(used + a.choices.size() + 1 + Tables::kListPad);
  std::copy(a.choices.begin(), a.choices.end(), t_.Choices.begin() + used);
  TStudRec& s = t_.Stud[i];
  s.Name.assign(a.name);
  s.Category = a.category;
  s.Score = a.score;
  // One below his first choice, since lists are read from First + 1. With used = 10 and three
  // choices, they go to slots 10 to 12, the zero is at 13 and First is 9; the next student then
  // gets used = 14 and First = 13.
  s.First = static_cast<uint32_t>(used - 1);
  t_.TotStud = i;
  // The extra one counts the closing zero, as in Sound: three choices need a TotCh of at least 4.
  t_.TotCh = std::max(t_.TotCh, static_cast<int32_t>(a.choices.size()) + 1);
  Reset();
  return {};
}

void Engine::Resample(const Engine& from, uint32_t seed) {
  if (from.Students() < 1) throw std::invalid_argument("core::Engine::Resample: no population");
  core::Resample(from.t_, seed, t_);
  Reset();
}

core::Tables Engine::Release() {
  ++version_;
  placed_ = false;
  return std::exchange(t_, core::Tables{});
}

void Engine::Reset() {
  ++version_;
  placed_ = false;
  // A million students' records and their ranking's fresh pages: on several threads.
  run_.Exec.Split(1, t_.TotStud, 65536, [&](int64_t lo, int64_t hi) {
    // Each step writes only student i's record and ranking entry, so the ranges can run side by
    // side. The ranking is left in student order until Sort.
    for (auto i = static_cast<int32_t>(lo); i <= hi; ++i) {
      TStudRec& s = t_.Stud[i];
      s.School = s.ChoiceNo = 0;
      s.Pool = 0;
      s.Place = 0;
      t_.Rank[i] = {s.Score, i, 0};
    }
  });
  ClearSeats(t_);
  for (uint16_t c = 1; c <= t_.TotSch; ++c) t_.SchRank[c] = {0, c};
}

void Engine::Sort(Progress& p) {
  ++version_;
  // Starts the count afresh, so the progress shown is that of this sort alone.
  run_.IterCount = 0;
  QSortStud(t_, run_, p, 1, t_.TotStud);
  // Schools refer to their last student by position in Rank, and sorting moves those positions, so
  // a standing placement has to be linked again.
  if (placed_) RelinkSchools(t_);
}

// The first run, or one under changed rules, places everyone from a clear start. Under the same
// rules only placement by process runs again, on top of what stands.
void Engine::Place(Trace& trace) {
  ++version_;
  Rules rules = rules_;
  // Done on a copy, so rules_ keeps its seed. Without it, a seed changed from 7 to 9 under another
  // tie rule would look like new rules and discard the placement.
  if (rules.ties != TieRule::Lottery) rules.lotterySeed = 0;  // it decides nothing then
  if (!placed_ || rules != placedRules_) {
    if (placed_) ClearPlacement(t_);
    PlaceStudents(t_, rules, trace, run_.Exec);
  } else if (ByProcess(t_, rules)) {
    PlaceStudents(t_, rules, trace,
                  run_.Exec);  // the unplaced try again against the schools as they are
  }
  // By limits under the same rules a second run changes nothing: whoever is unplaced is below
  // the limit of every school he named.
  placedRules_ = rules;
  SumSchools(t_);
  placed_ = true;
}

void Engine::RankSchools(Progress& p) {
  ++version_;
  // The qualifier is needed because the member's own name hides the free function.
  core::RankSchools(t_, run_, p);
}

// c is used as an index unchecked, so it must be within 1..TotSch. Last is a position in Rank,
// which is looked up to give the student's number.
SchoolFigures Engine::School(uint16_t c) const {
  const TSchRec& s = t_.Sch[c];
  return {c, s.Seats, s.Count, s.Base, s.Top, t_.Rank[static_cast<std::size_t>(s.Last)].StudNo};
}

std::vector<SchoolFigures> Engine::SchoolTable() const {
  std::vector<SchoolFigures> out;
  out.reserve(static_cast<size_t>(t_.TotSch));
  for (uint16_t c = 1; c <= t_.TotSch; ++c) out.push_back(School(c));
  return out;
}

// Best read after RankSchools: following a Reset the schools come out in plain number order.
std::vector<uint16_t> Engine::RankedSchools() const {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(t_.TotSch));
  for (int k = 1; k <= t_.TotSch; ++k) out.push_back(t_.SchRank[k].SchNo);
  return out;
}

std::vector<uint16_t> Engine::SchoolsByBase() const {
  return core::SchoolsByBase(t_);
}

}  // namespace core
