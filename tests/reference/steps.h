#pragma once

#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"
#include "reference/reference.h"

// The three steps of the fast core and of the reference in one shape, to run them side by side.
struct Fast {
  static void Init(core::Tables& t, core::Progress& p) {
    core::InitStudents(t, p);
    core::InitSchools(t);
  }
  static void Sort(core::Tables& t, core::Progress& p) { core::QSortStud(t, p, 1, t.TotStud); }
  static void Place(core::Tables& t, core::Trace& tr) { core::PlaceStudents(t, tr); }
};

struct Reference {
  static void Init(core::Tables& t, core::Progress& p) {
    reference::InitStudents(t, p);
    reference::InitSchools(t);
  }
  static void Sort(core::Tables& t, core::Progress& p) { reference::QSortStud(t, p, 1, t.TotStud); }
  static void Place(core::Tables& t, core::Trace& tr) { reference::PlaceStudents(t, tr); }
};
