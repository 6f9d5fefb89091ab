/*
 * Drives an engine through generating, sorting and placing a population, then changes that
 * population by appending an applicant or by taking the tables out and handing them back. Both
 * changes drop the placement, so a new sort and placement have to follow before results are read.
 * A refused applicant must leave the population, its placement and its version as they were.
 */
#include "core/engine.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using testing_fixture::NewTables;

core::Applicant Named(uint16_t score, std::vector<uint16_t> choices, uint8_t category = 0) {
  return {"", score, category, std::move(choices)};
}

// An applicant appended to a generated population is placed as the same student would be in a
// population built with him from the start.
TEST(Engine, AppendedApplicantIsPlacedAsOneBuiltIn) {
  core::Silent quiet;
  core::Engine e(2);
  e.Init(5000, 10, quiet);
  e.Sort(quiet);
  e.Place(quiet);
  const core::Tables before = e.Tables().Copy();
  const core::Applicant a = Named(1700, {17, 5, 17, 300});
  ASSERT_TRUE(e.Append(a).ok());
  EXPECT_FALSE(e.Placed());
  ASSERT_EQ(e.Students(), 5001);
  // Four choices and the end take 5 slots, fewer than the 10 already allowed for, so the width
  // stays.
  EXPECT_EQ(e.Tables().TotCh, 10);
  // Slot 0 belongs to the list before, so its value is taken from the table itself; the list
  // proper runs from slot 1 to its closing 0.
  EXPECT_EQ(std::vector<uint16_t>(e.Tables().Choice(5001), e.Tables().Choice(5001) + 6),
            std::vector<uint16_t>({e.Tables().Choice(5001)[0], 17, 5, 17, 300, 0}));
  for (int32_t i = 1; i <= 5000; ++i) {
    ASSERT_EQ(e.Tables().Rank[i].StudNo, i);  // the ranking as a load leaves it
    ASSERT_EQ(e.Tables().Stud[i].School, 0);
  }
  e.Sort(quiet);
  e.Place(quiet);

  // The same population with him, by hand.
  auto t = NewTables(5001, before.Choices.size() + 8);
  for (int32_t i = 1; i <= 5000; ++i) t->Stud[i] = before.Stud[i];
  std::copy(before.Choices.begin(), before.Choices.end(), t->Choices.begin());
  // The copy's size includes the padding, which is taken off to find the first free slot. First is
  // one less, which makes Choice(5001)[1] that slot.
  const auto used = before.Choices.size() - core::Tables::kListPad;
  t->Stud[5001] = {{}, 0, 1700, 0, 0, 0, 0, static_cast<uint32_t>(used - 1)};
  std::copy(a.choices.begin(), a.choices.end(), t->Choices.begin() + static_cast<long>(used));
  for (uint16_t c = 1; c <= core::GenSch; ++c) t->Sch[c] = before.Sch[c];
  t->TotCh = 10;
  core::Engine built(1);
  ASSERT_TRUE(built.Adopt(std::move(*t)).ok());
  built.Sort(quiet);
  built.Place(quiet);
  for (int32_t i = 1; i <= 5001; ++i) {
    ASSERT_EQ(e.Tables().Stud[i].School, built.Tables().Stud[i].School) << i;
    ASSERT_EQ(e.Tables().Stud[i].ChoiceNo, built.Tables().Stud[i].ChoiceNo) << i;
  }
  // Guards against a match of two students who were both left without a school.
  EXPECT_NE(e.Tables().Stud[5001].School, 0);
}

TEST(Engine, AppendRefusesWhatThePopulationCannotHoldAndKeepsIt) {
  core::Silent quiet;
  core::Engine e(1);
  EXPECT_EQ(e.Append(Named(1500, {1})).English(), "population: there is none");
  e.Init(5000, 10, quiet);
  e.Sort(quiet);
  e.Place(quiet);
  const uint64_t version = e.Version();
  struct Case {
    core::Applicant a;
    const char* english;
  };
  for (const Case& c : std::vector<Case>{
           {Named(0, {1}), "population: a score of 0"},
           {Named(1500, {1, 301}), "population: no school 301"},
           {Named(1500, {0}), "population: no school 0"},
           {Named(1500, {1}, 1), "population: no category 1"},
           {Named(1500, std::vector<uint16_t>(core::MaxCh, 1)),
            "population: more than 250 choices"},
       }) {
    const core::Status s = e.Append(c.a);
    EXPECT_EQ(s.English(), c.english);
    EXPECT_EQ(e.Students(), 5000);
    EXPECT_TRUE(e.Placed());
    EXPECT_EQ(e.Version(), version);
  }
  // The longest list the tables hold is taken, and widens the population's slots.
  ASSERT_TRUE(e.Append(Named(1500, std::vector<uint16_t>(core::MaxCh - 1, 7))).ok());
  // TotCh counts the end slot too: MaxCh - 1 choices fill slots 1 to MaxCh - 1, and the 0 goes to
  // slot MaxCh.
  EXPECT_EQ(e.Tables().TotCh, core::MaxCh);
  EXPECT_EQ(e.Tables().Choice(5001)[core::MaxCh], 0);
}

// Released tables, refilled and adopted again, keep their pages and read as what was put in.
TEST(Engine, ReleasedTablesComeBackThroughAdopt) {
  core::Silent quiet;
  core::Engine e(1);
  e.Init(5000, 10, quiet);
  e.Sort(quiet);
  e.Place(quiet);
  const core::Tables copy = e.Tables().Copy();
  core::Tables t = e.Release();
  EXPECT_EQ(e.Students(), 0);
  EXPECT_FALSE(e.Placed());
  // The address is kept to be compared after Assign and Adopt: if it is the same, neither one
  // moved the students to new storage.
  const void* pages = t.Stud.data();
  t.Assign(copy);
  EXPECT_EQ(t.Stud.data(), pages);
  ASSERT_TRUE(e.Adopt(std::move(t)).ok());
  EXPECT_EQ(e.Tables().Stud.data(), pages);
  EXPECT_EQ(e.Students(), 5000);
  // The copy was taken after a placement, so Adopt has to clear the schools it brings in.
  EXPECT_EQ(e.Tables().Stud[1].School, 0);
}

}  // namespace
