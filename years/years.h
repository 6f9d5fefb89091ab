#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/tables.h"

namespace years {

// The number boxes a years run reads: every year has this many students and choice slots.
struct Size {
  int32_t students;
  int32_t choices;
};

constexpr int32_t MaxYears = 100000;
// The exam's scores, as the generator gives them: what a chance may be asked for.
constexpr int32_t MinScore = core::GenMinScore;
constexpr int32_t MaxScore = core::GenMaxScore;

// One school's result in one year, as the sorted list shows it.
struct Figures {
  uint16_t seats;
  int32_t admitted;  // tie extras included
  uint16_t base;     // 0 when nobody was admitted
  uint16_t top;
};

// Figures of every school in years 1..Years().
class Results {
 public:
  Results(Size size, int32_t years, int32_t schools);

  Size PopulationSize() const { return size_; }
  int32_t Years() const { return years_; }
  int32_t Schools() const { return schools_; }
  // year 1..Years(), school 1..Schools()
  Figures& At(int32_t year, int32_t school) { return cells_[Cell(year, school)]; }
  const Figures& At(int32_t year, int32_t school) const { return cells_[Cell(year, school)]; }
  // The school's name as the tables hold it (Windows-1253).
  std::string& Name(int32_t school) { return names_[static_cast<size_t>(school - 1)]; }
  const std::string& Name(int32_t school) const { return names_[static_cast<size_t>(school - 1)]; }

 private:
  size_t Cell(int32_t year, int32_t school) const {
    return static_cast<size_t>(year - 1) * static_cast<size_t>(schools_) +
           static_cast<size_t>(school - 1);
  }

  Size size_;
  int32_t years_;
  int32_t schools_;
  std::vector<std::string> names_;
  std::vector<Figures> cells_;
};

struct Hooks {
  // Years done so far and in all; called from the workers, one call at a time, done rising.
  std::function<void(int32_t done, int32_t total)> progress;
  // A stop request ends the run after the years under way.
  std::stop_token stop;
};

// Years 1..n (1..MaxYears) at size, each placed by the engine of one worker; threads: in all,
// 0 = one per core this process may use, shared among min(threads, n) workers. The figures depend
// neither on threads nor on which worker takes which year. Empty when stopped; a worker's failure
// is rethrown.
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
// taken as one more applicant who changes nothing else: the school ended with a free seat, or
// score reaches its base (at the base the tie rule admits him).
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
// The run's size as the panes' first lines give it: years, students, choices.
std::string PopulationText(const Results& r);
// One school's figures as its line in the years pane gives them after the name.
std::string SummaryText(const Summary& s);

}  // namespace years
