#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "io/atomic.h"
#include "years/years.h"

namespace scenario {

// Where the applicant ended in one placement.
struct Outcome {
  uint16_t school = 0;  // 0 = not admitted
  uint16_t choiceNo = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// A school's general seats, or one of its pools, whose count or base his arrival changed.
struct Change {
  uint16_t school;
  std::string pool;  // the category of a pool; empty for the general seats
  years::Figures before, after;
};

// His arrival in the placement the tables hold: the population copied with him as student
// N + 1, placed by the rules in force.
struct Single {
  int32_t student = 0;  // N + 1
  Outcome outcome;
  std::vector<std::string> explanation;  // as explain words it for him, Windows-1253
  std::vector<Change> changes;           // schools in order, each's general seats before its pools
};

// His arrival in every year of a years run, each year placed again with him.
struct OverYears {
  std::vector<Outcome> byYear;  // [k - 1] for year k
  // By choice j (1..his choices), at [j - 1]: the years admitted through it, and its school's
  // lowest and highest base over the years placed with him.
  std::vector<int32_t> through;
  std::vector<uint16_t> lowBase, highBase;
  int32_t notAdmitted = 0;
  int32_t yearsChanged = 0;  // years in which some school's count or base is not that year's
  int32_t mostChanged = 0;   // the most schools one year changed
};

// One applicant's question, and its answers so far.
struct Trial {
  core::Applicant applicant;
  std::vector<std::string> names;       // his choices' schools, Windows-1253
  std::vector<std::string> categories;  // the population's, which his category indexes
  std::optional<Single> single;
  std::shared_ptr<const years::Results> years;  // the years the answer below is over
  std::optional<OverYears> overYears;
};

// His arrival in current's placement, worked out in scratch, whose tables are reused. The
// applicant has been checked against current's population.
Single TryPlacement(const core::Engine& current, const core::Applicant& a, core::Engine& scratch);

// Every year of r placed again with him, as years::EachYear runs them; empty when stopped. The
// applicant has been checked against the years' population.
std::optional<OverYears> TryYears(const years::Results& r, const core::Applicant& a,
                                  const years::Hooks& hooks = {}, int32_t threads = 0);

// The pane, Windows-1253.
std::vector<std::string> TryLines(const Trial& t);
// try.csv (year 0 for the single placement, then every year) and try-summary.csv (each choice's
// share of the years, or of the single placement when there are no years, then the share not
// admitted).
std::vector<io::FilePieces> TryFiles(const Trial& t);

}  // namespace scenario
