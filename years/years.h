#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/rules.h"
#include "core/tables.h"

namespace years {

// The number boxes a years run reads: every year has this many students and choice slots.
struct Size {
  int32_t students;
  int32_t choices;
};

constexpr int32_t MaxYears = 100000;
// The exam's scores, as the generator gives them: what a chance may be asked for over
// generated years.
constexpr int32_t MinScore = core::GenMinScore;
constexpr int32_t MaxScore = core::GenMaxScore;

// Where every year's population comes from: the generator at a size, its year k starting after
// k - 1 populations' draws from the seed; or a loaded population drawn anew each year, N
// students with replacement, year k starting after (k - 1) * N draws, draw j naming the loaded
// student copied as student j. The loaded population is shared read-only by the workers. Either
// way the seats and minimum scores are the population's and the rules those given.
struct Source {
  std::shared_ptr<const core::Engine> population;  // null for generated years
  Size size;  // drawn years: the loaded population's students and list slots
  uint32_t seed = 0;
  core::Rules rules;

  bool Drawn() const { return population != nullptr; }
};
Source Generated(Size size, uint32_t seed = 0, const core::Rules& rules = {});
// population: an engine's, with at least one student; its placement plays no part.
Source Drawn(std::shared_ptr<const core::Engine> population, uint32_t seed = 0,
             const core::Rules& rules = {});
// A copy of the population, in an engine of its own; throws std::invalid_argument when the
// population is not sound.
Source Drawn(const core::Tables& population, uint32_t seed = 0, const core::Rules& rules = {});

// The scores a chance may be asked for: those of the generator for generated years, any the
// tables hold for drawn ones.
struct ScoreRange {
  int32_t lo, hi;
};
ScoreRange ScoresOf(const Source& s);

// The generator's state before year k's draws from a loaded population of n students.
uint32_t DrawSeed(uint32_t seed, int32_t students, int32_t year);

// One school's (or pool's) result in one year, as the sorted list shows it.
struct Figures {
  uint16_t seats;
  int32_t admitted;  // tie extras included
  uint16_t base;     // 0 when nobody was admitted
  uint16_t top;
};
inline Figures FiguresOf(const core::TSchRec& s) {
  return {s.Seats, s.Count, s.Base, s.Top};
}
inline Figures FiguresOf(const core::TPoolRec& p) {
  return {p.Seats, p.Count, p.Base, p.Top};
}

// Figures of every school, and of every pool of reserved seats, in years 1..Years().
class Results {
 public:
  Results(Source source, int32_t years);
  // Generated years of so many schools, for figures made by hand.
  Results(Size size, int32_t years, int32_t schools);

  const Source& From() const { return source_; }
  Size PopulationSize() const { return source_.size; }
  int32_t Years() const { return years_; }
  int32_t Schools() const { return schools_; }
  // The loaded population's pools of reserved seats, 1..Pools(); none for generated years.
  int32_t Pools() const { return static_cast<int32_t>(pools_.size()); }
  // year 1..Years(), school 1..Schools(): its general seats
  Figures& At(int32_t year, int32_t school) { return cells_[Cell(year, school)]; }
  const Figures& At(int32_t year, int32_t school) const { return cells_[Cell(year, school)]; }
  // year 1..Years(), pool 1..Pools()
  Figures& PoolAt(int32_t year, int32_t pool) { return cells_[Cell(year, schools_ + pool)]; }
  const Figures& PoolAt(int32_t year, int32_t pool) const {
    return cells_[Cell(year, schools_ + pool)];
  }
  uint16_t PoolSchool(int32_t pool) const { return pools_[static_cast<size_t>(pool - 1)].school; }
  const std::string& PoolCategory(int32_t pool) const {
    return pools_[static_cast<size_t>(pool - 1)].category;
  }
  // The school's name as the tables hold it (Windows-1253).
  std::string& Name(int32_t school) { return names_[static_cast<size_t>(school - 1)]; }
  const std::string& Name(int32_t school) const { return names_[static_cast<size_t>(school - 1)]; }
  // The school's minimum score, the same every year; 0 = none.
  uint16_t MinScoreOf(int32_t school) const {
    return minScores_.empty() ? 0 : minScores_[static_cast<size_t>(school - 1)];
  }

 private:
  size_t Cell(int32_t year, int32_t bucket) const {
    return static_cast<size_t>(year - 1) * static_cast<size_t>(schools_ + Pools()) +
           static_cast<size_t>(bucket - 1);
  }

  struct Pool {
    uint16_t school;
    std::string category;
  };

  Source source_;
  int32_t years_;
  int32_t schools_;
  std::vector<Pool> pools_;
  std::vector<std::string> names_;
  std::vector<uint16_t> minScores_;
  std::vector<Figures> cells_;
};

struct Hooks {
  // Years done so far and in all; called from the workers, one call at a time, done rising.
  std::function<void(int32_t done, int32_t total)> progress;
  // A stop request ends the run after the years under way.
  std::stop_token stop;
};

// Calls fn(k, engine) once for each year k of 1..n (1..MaxYears), from the worker whose engine
// has just placed that year's population, with extra (when given) appended to it as student
// N + 1 before the sort; calls of different years may overlap. threads: in all, 0 = one per core
// this process may use, shared among min(threads, n) workers; no year depends on them or on
// which worker takes it. False when stopped; a worker's failure is rethrown.
using YearFn = std::function<void(int32_t year, const core::Engine& placed)>;
bool EachYear(const Source& source, int32_t n, const Hooks& hooks, int32_t threads,
              const core::Applicant* extra, const YearFn& fn);

// Years 1..n of the source, each placed by the engine of one worker. Empty when stopped.
std::optional<Results> Run(const Source& source, int32_t n, const Hooks& hooks = {},
                           int32_t threads = 0);
// Generated years at size from seed 0: the k-th automatic run after start is year k.
std::optional<Results> Run(Size size, int32_t n, const Hooks& hooks = {}, int32_t threads = 0);

// One school over all years.
struct Summary {
  int32_t school;
  // The base's order statistics by nearest rank: the p-th percentile of n sorted values is the
  // ceil(p * n / 100)-th of them.
  uint16_t min, p10, median, p90, max;
  double meanFill;    // mean of admitted / seats
  int32_t freeYears;  // years that ended with a free seat
};

// Value of nearest rank p (1..100) in sorted, which is not empty.
uint16_t NearestRank(const std::vector<uint16_t>& sorted, int p);

// Every school, in school order.
std::vector<Summary> Summarise(const Results& r);
// Schools by median base, highest first; equal medians by school number.
std::vector<Summary> ByMedian(std::vector<Summary> s);

// Years in which a student with score who named the school first would have been admitted,
// taken as one more applicant who changes nothing else: score reaches the school's minimum, and
// the school ended with a free seat or score reaches its base (at the base the tie rule admits
// him).
struct Chance {
  int32_t school;
  int32_t years;
};
// Every school, best chance first; equal chances by school number.
std::vector<Chance> ChanceOf(const Results& r, uint16_t score);

// The panes, Windows-1253.
std::vector<std::string> YearsLines(const Results& r, const std::vector<Summary>& byMedian);
std::vector<std::string> ChanceLines(const Results& r, uint16_t score,
                                     const std::vector<Chance>& chances);
// count of total as a percentage with one decimal, at least 5 characters ("100.0", " 37.5").
std::string Percent(int64_t count, int64_t total);
// The run's size as the panes' first lines give it: years, students, choices, and whether the
// years were drawn from a loaded population and from which seed when not 0.
std::string PopulationText(const Results& r);
// One school's figures as its line in the years pane gives them after the name.
std::string SummaryText(const Summary& s);

}  // namespace years
