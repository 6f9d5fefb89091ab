#pragma once

#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"
#include "reference/reference.h"

// The three steps of the fast core and of the reference in one shape, to run them side by side.
// Init sizes the tables for students x choices, as an engine does, then generates.
inline void SizeFor(core::Tables& t, int32_t students, int32_t choices) {
  t.Size(students, static_cast<std::size_t>(students) * static_cast<std::size_t>(choices) + 1,
         core::GenSch);
  t.TotStud = students;
  t.TotCh = choices;
}

struct Fast {
  static void Init(core::Tables& t, core::Context& run, core::Progress& p) {
    core::InitStudents(t, run, p);
    core::InitSchools(t, run);
  }
  static void Sort(core::Tables& t, core::Context& run, core::Progress& p) {
    core::QSortStud(t, run, p, 1, t.TotStud);
  }
  static void Place(core::Tables& t, core::Trace& tr) { core::PlaceStudents(t, tr); }
};

struct Reference {
  static void Init(core::Tables& t, core::Context& run, core::Progress& p) {
    reference::InitStudents(t, run, p);
    reference::InitSchools(t, run);
  }
  static void Sort(core::Tables& t, core::Context& run, core::Progress& p) {
    reference::QSortStud(t, run, p, 1, t.TotStud);
  }
  static void Place(core::Tables& t, core::Trace& tr) { reference::PlaceStudents(t, tr); }
};
