#include <gtest/gtest.h>

#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"

namespace {

struct Quiet : core::Progress, core::Trace {
  bool Refresh() const override { return false; }
  void Show(int32_t) override {}
  void Evicting(int32_t, int32_t) override { ++evictions; }
  void ExtraAdding(int32_t, uint16_t) override { ++extras; }
  void Admitted(uint16_t, uint16_t, int32_t, uint16_t, uint16_t) override {}
  int evictions = 0, extras = 0;
};

TEST(Placement, DefaultFigures) {
  auto t = core::Tables::Create();
  t->TotStud = 100000;
  t->TotCh = 30;
  Quiet q;
  core::InitStudents(*t, q);
  core::InitSchools(*t);
  core::QSortStud(*t, q, 1, t->TotStud);
  core::PlaceStudents(*t, q);
  EXPECT_EQ(q.extras, 30);
}

}  // namespace
