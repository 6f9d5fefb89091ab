#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/context.h"
#include "core/parallel.h"
#include "core/rules.h"
#include "core/status.h"
#include "core/tables.h"

namespace core {

// One school's result as the reports show it.
struct SchoolFigures {
  uint16_t school;
  uint16_t seats;
  int32_t admitted;  // its Count, tie extras included
  uint16_t base;
  uint16_t top;
  int32_t last;  // student number of the newest admission; 0 for an empty school
};

// One more student, numbered after the others: what a user asks to see placed among them.
struct Applicant {
  std::string name;  // Windows-1253, at most 30 characters
  uint16_t score;
  uint8_t category;               // 0 = none, else k for Tables::Categories[k - 1]
  std::vector<uint16_t> choices;  // school numbers, best first; a school may repeat
};

// The simulation behind every front end. It owns one population with its placement and the run
// context the steps share (the generator's state, the progress counter, whether the steps
// report, its threads); callers change them only through the operations below and read the
// tables as they stand. Each engine is independent, so a background job makes its own.
class Engine {
 public:
  // threads: what a step may use, 0 = one per core where the work is large enough; results
  // never depend on it. The threads are started when a step first needs them.
  explicit Engine(int32_t threads = 0);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const core::Tables& Tables() const { return t_; }
  const Executor& Exec() const { return run_.Exec; }

  bool Verbose() const { return run_.Verbose; }
  void SetVerbose(bool on) { run_.Verbose = on; }
  // The generator's state: a fresh engine starts at 0, as the program does.
  uint32_t Seed() const { return run_.RandSeed; }
  void SetSeed(uint32_t seed) { run_.RandSeed = seed; }
  int32_t IterCount() const { return run_.IterCount; }
  // The rules of the placements that follow.
  const Rules& PlacementRules() const { return rules_; }
  void SetRules(const Rules& rules) { rules_ = rules; }
  // The rules the placement the tables hold ran under, while Placed(): what an audit checks.
  const Rules& PlacedRules() const { return placedRules_; }

  // A fresh population from the generator, continuing its sequence: students 1..GenMaxStud with
  // choices 1..GenMaxCh slots each (the last ends the list).
  void Init(int32_t students, int32_t choices, Progress& p);
  // Takes a population (names, scores, categories and lists of the students; names, seats,
  // minimum scores and pools of the schools) as an initialisation would leave it: ranking in
  // student order with no links, every placement field cleared. On a population beyond the
  // tables' limits or not sound it fails and keeps what it had.
  Status Adopt(core::Tables&& population);
  // Adds the applicant as student TotStud + 1 and leaves the population as Adopt would: ranking
  // in student order, no placement. Fails, keeping what it had, on a score of 0, a category or
  // school the population does not have, a list longer than the tables hold, or a full table.
  Status Append(const Applicant& a);
  // A population drawn from from's with replacement (Resample), as Adopt would leave it. from's
  // population is sound, as every engine's is, so the draw needs no check.
  void Resample(const Engine& from, uint32_t seed);
  // Hands out the tables, leaving the engine without a population, so that a caller can refill
  // their pages and give them back through Adopt.
  core::Tables Release();
  // Ranks the students by score; a placement's lists are threaded again to match.
  void Sort(Progress& p);
  // Places the ranked students by the rules (core::PlaceStudents), then sums the seats and
  // admissions. Again on a placed population under the same rules, the students left unplaced
  // try again against the schools as they are; under other rules it places afresh.
  void Place(Trace& trace);
  // Rebuilds SchRank from the bases and sorts it, highest base first.
  void RankSchools(Progress& p);

  // Rises with every step above: what a caller worked out from the tables holds while it stays.
  uint64_t Version() const { return version_; }

  // A placement of the population the tables hold has run.
  bool Placed() const { return placed_; }
  int32_t Schools() const { return t_.TotSch; }
  int32_t Students() const { return t_.TotStud; }
  int64_t TotalSeats() const { return t_.TotSeats; }
  int64_t TotalAdmitted() const { return t_.TotAdmitted; }
  SchoolFigures School(uint16_t c) const;
  std::vector<SchoolFigures> SchoolTable() const;
  // School numbers as the sorted list has them, from SchRank as RankSchools left it.
  std::vector<uint16_t> RankedSchools() const;
  // The same order worked out apart, leaving SchRank and the progress counter alone.
  std::vector<uint16_t> SchoolsByBase() const;

 private:
  // The ranking in student order and every placement field cleared.
  void Reset();

  std::unique_ptr<Crew> crew_;
  core::Tables t_;
  Context run_;
  Rules rules_;
  Rules placedRules_;  // those of the placement the tables hold, while placed_
  uint64_t version_ = 0;
  bool placed_ = false;
};

// A population's checks at the engine's boundary: its sizes within the tables' limits and its
// lists naming its own schools, read on the executor's threads.
Status Sound(const core::Tables& population, const Executor& exec);

}  // namespace core
