#pragma once

#include <cstdint>
#include <vector>

#include "core/channels.h"
#include "core/parallel.h"
#include "core/tables.h"

namespace core {

// One school's result as the reports show it.
struct SchoolFigures {
  uint16_t school;
  uint16_t seats;
  uint16_t admitted;  // its Count, tie extras included
  uint16_t base;
  uint16_t top;
  int32_t last;  // student number of the newest admission; 0 for an empty school
};

// The simulation behind every front end: it owns one set of tables and the threads its steps
// use, runs the steps through the progress and trace channels, and gives the results as data.
// Each engine is independent, so a background job makes its own.
class Engine {
 public:
  // threads: what a step may use, 0 = one per core; results never depend on it. backed: every
  // page of the tables is backed at once, so that the first run costs what later ones do;
  // otherwise a page is backed when a run first writes it, and the memory held follows the
  // largest population run, which matters when many engines run side by side.
  explicit Engine(int32_t threads = 0, bool backed = true);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  core::Tables& Tables() { return *t_; }
  const core::Tables& Tables() const { return *t_; }

  // A fresh population from the generator, continuing its sequence.
  void Init(int32_t students, int32_t choices, Progress& p);
  // Takes the population that from holds (TotStud students with names, scores and choice lists
  // ending at a 0 within TotCh slots; TotSch schools with names and seats) as an
  // initialisation would leave it: ranking in student order with no links, every placement
  // field cleared. The generator's state and the engine's own settings stay as they were.
  void Adopt(const core::Tables& from);
  // Ranks the students by score; a placement's lists are threaded again to match.
  void Sort(Progress& p);
  // Places the ranked students, then sums the seats and admissions.
  void Place(Trace& trace);
  // Rebuilds SchRank from the bases and sorts it, highest base first.
  void RankSchools(Progress& p);

  // Rises with every step above: what a caller worked out from the tables holds while it stays.
  uint64_t Version() const { return version_; }

  bool Placed() const { return HasPlacement(*t_); }
  int32_t Schools() const { return t_->TotSch; }
  int32_t TotalSeats() const { return t_->TotSeats; }
  int32_t TotalAdmitted() const { return t_->TotAdmitted; }
  SchoolFigures School(uint16_t c) const;
  std::vector<SchoolFigures> SchoolTable() const;
  // School numbers as the sorted list has them, from SchRank as RankSchools left it.
  std::vector<uint16_t> RankedSchools() const;
  // The same order worked out apart, leaving SchRank and the progress counter alone.
  std::vector<uint16_t> SchoolsByBase() const;

 private:
  // The tables first: where memory is short they are what the engine cannot do without, and
  // the crew makes do with fewer threads.
  TablesPtr t_;
  std::unique_ptr<Crew> crew_;
  uint64_t version_ = 0;
};

}  // namespace core
