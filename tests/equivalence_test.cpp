// The fast core against the straightforward build: same tables, same texts, same progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/generator.h"
#include "core/parallel.h"
#include "core/placement.h"
#include "core/sort.h"
#include "fixture.h"
#include "reference/reference.h"
#include "reference/steps.h"
#include "report/reporter.h"
#include "report/views.h"
#include "ui/headless.h"

namespace {

using testing_fixture::kSanitized;

// Notes, at every repaint of the progress box, what the tables held at that moment.
struct Moments : core::Progress {
  const core::Tables& t;
  const core::Context& run;
  core::Progress& inner;
  std::vector<std::tuple<int32_t, uint32_t, int32_t>> seen;

  Moments(const core::Tables& tables, const core::Context& context, core::Progress& shown)
      : t(tables), run(context), inner(shown) {}
  bool Refresh() const override { return inner.Refresh(); }
  void Show(int32_t count) override {
    // A count of 0 or 1 reads rank entry 1, and a count of 50 reads entry 49. The note is taken
    // before the repaint is passed on. Two builds agree here only if, at the same count, the
    // generator and the ranking have got equally far, so work done ahead of the repaints can show
    // up as a difference.
    seen.emplace_back(count, run.RandSeed, t.Rank[count > 1 ? count - 1 : 1].StudNo);
    inner.Show(count);
  }
};

// One process's tables and screen, running the steps as the run control does. Its crew of
// parked threads is small, so that larger thread counts start threads of their own.
struct Sim {
  // The order of the members matters: rep binds t and screen, moments binds t, run and rep, and
  // run.Exec later points at crew. Members must come after those they refer to, and crew, declared
  // first, is destroyed last.
  core::Crew crew{4};
  std::unique_ptr<core::Tables> t = std::make_unique<core::Tables>();
  core::Context run{0, 0, true, {}};
  testing_fixture::Panes screen;
  report::Reporter rep{*t, screen};
  Moments moments{*t, run, rep};
  std::vector<std::string> views;

  explicit Sim(bool progress) { screen.refresh = progress; }

  // Steps supplies Init, Sort and Place, so one body runs either build. Moments and views are not
  // cleared here: a later run adds to them, and a comparison after it covers the earlier runs too.
  template <typename Steps>
  void Run(int32_t students, int32_t choices, int32_t threads) {
    SizeFor(*t, students, choices);
    run.Exec = core::Executor(threads, &crew);
    Steps::Init(*t, run, moments);
    run.IterCount = 0;
    Steps::Sort(*t, run, moments);
    Steps::Place(*t, rep);
    rep.ReportSchTable();
    rep.ReportTotals(true);
    rep.ReportSortedSch(true);
    for (uint16_t c = 1; c <= core::GenSch; ++c)
      for (std::string& line : report::ShowSchoolLines(*t, c)) views.push_back(std::move(line));
    // A sample of every 997th student: for 5000 students these are 1, 998, 1995, 2992, 3989 and
    // 4986.
    for (int32_t s = 1; s <= students; s += 997) {
      report::StudentView v = report::ShowStudentLines(*t, s);
      views.insert(views.end(), {v.name, v.score, v.admission});
      views.insert(views.end(), v.choices.begin(), v.choices.end());
    }
  }
};

template <typename T>
bool Same(const T& a, const T& b) {
  // Compares raw bytes, so it suits only types without padding. Given a name's characters, it
  // compares the whole array, including what lies past len.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every entry, field by field (padding is no one's business), and every list slot.
void ExpectSameTables(const core::Tables& a, const core::Tables& b) {
  // The sizes must agree first, as the byte comparison below reads a's length from both. A failed
  // ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
  // as well.
  ASSERT_EQ(a.Stud.size(), b.Stud.size());
  ASSERT_EQ(a.Choices.size(), b.Choices.size());
  ASSERT_EQ(std::memcmp(a.Choices.data(), b.Choices.data(), a.Choices.size() * sizeof(uint16_t)),
            0);
  for (int32_t i = 0; i <= a.TotStud; ++i) {
    const core::TStudRec &x = a.Stud[i], &y = b.Stud[i];
    ASSERT_TRUE(x.Name.len == y.Name.len && Same(x.Name.chars, y.Name.chars) &&
                x.Score == y.Score && x.School == y.School && x.ChoiceNo == y.ChoiceNo &&
                x.Place == y.Place && x.First == y.First)
        << "student " << i;
    const core::TRankRec &r = a.Rank[i], &q = b.Rank[i];
    ASSERT_TRUE(r.Score == q.Score && r.StudNo == q.StudNo && r.Next == q.Next) << "rank " << i;
  }
  for (int c = 0; c <= core::GenSch; ++c) {
    const core::TSchRec &x = a.Sch[c], &y = b.Sch[c];
    ASSERT_TRUE(x.Name.len == y.Name.len && Same(x.Name.chars, y.Name.chars) &&
                x.Count == y.Count && x.Seats == y.Seats && x.Last == y.Last && x.Top == y.Top &&
                x.Base == y.Base)
        << "school " << c;
    ASSERT_TRUE(a.SchRank[c].Key == b.SchRank[c].Key && a.SchRank[c].SchNo == b.SchRank[c].SchNo)
        << "school rank " << c;
  }
  EXPECT_EQ(std::tie(a.TotStud, a.TotCh, a.TotAdmitted, a.TotSeats),
            std::tie(b.TotStud, b.TotCh, b.TotAdmitted, b.TotSeats));
}

// Exec is not compared, as each side has an executor of its own. Equal seeds matter beyond this
// run, because the next initialisation goes on from them.
void ExpectSameRuns(const core::Context& a, const core::Context& b) {
  EXPECT_EQ(std::tie(a.IterCount, a.Verbose, a.RandSeed),
            std::tie(b.IterCount, b.Verbose, b.RandSeed));
}

void ExpectSameTexts(const Sim& ref, const Sim& fast) {
  for (int p = 0; p < 4; ++p) EXPECT_EQ(ref.screen.lines[p], fast.screen.lines[p]) << "pane " << p;
  EXPECT_EQ(ref.screen.progress, fast.screen.progress);
  EXPECT_EQ(ref.moments.seen, fast.moments.seen);
  EXPECT_EQ(ref.views, fast.views);
}

struct Pair {
  int32_t students, choices;
};

// A fixed spread of random pairs in the boxes' ranges, plus both corners.
std::vector<Pair> Pairs(int count, int32_t maxStudents) {
  std::vector<Pair> pairs{{5000, 10}, {maxStudents, 100}};
  uint32_t seed = 20261222;
  while (static_cast<int>(pairs.size()) < count) {
    // Students go in steps of a fortieth of the limit. With 40000 the step is 1000: a draw of 12
    // gives 12000, and a draw of 3 gives 3000, which the next line raises to 5000.
    const auto students = static_cast<int32_t>(core::RandRange(seed, 1, 40)) * (maxStudents / 40);
    pairs.push_back({std::max(students, int32_t{5000}), core::RandRange(seed, 10, 100)});
  }
  return pairs;
}

// The parameter switches the progress box on or off. These tests register as Progress/Equivalence,
// so the plain tests further down can use the name Equivalence without clashing over the fixture.
class Equivalence : public testing::TestWithParam<bool> {};

// Consecutive initialisations in one process continue the generator; each uses another thread
// count, so every count also meets a generator that is not at its start.
TEST_P(Equivalence, TablesAndTextsMatchTheReference) {
  const bool progress = GetParam();
  const int32_t maxStudents = kSanitized ? 40000 : core::GenMaxStud;
  const int32_t threads[] = {1, 2, 7, 0};
  Sim ref(progress), fast(progress);
  int k = 0;
  for (const Pair& pair : Pairs(kSanitized ? 4 : 8, maxStudents)) {
    // The counts go round in turn: the first pair gets 1, the second 2, the third 7, which is more
    // than the crew of 4 holds, the fourth 0, and the fifth starts over with 1.
    const int32_t n = threads[k++ % 4];
    SCOPED_TRACE(testing::Message() << pair.students << "x" << pair.choices << ", threads " << n);
    ref.Run<Reference>(pair.students, pair.choices, n);
    fast.Run<Fast>(pair.students, pair.choices, n);
    // Stops at the first mismatch, since later pairs continue in the same two simulations and
    // would no longer start alike.
    ASSERT_NO_FATAL_FAILURE(ExpectSameTables(*ref.t, *fast.t));
    ExpectSameRuns(ref.run, fast.run);
    ExpectSameTexts(ref, fast);
    if (progress) {
      // Two empty lists would match as well, so this makes sure that repaints were really noted.
      EXPECT_FALSE(fast.moments.seen.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Progress, Equivalence, testing::Bool(),
                         [](const auto& param) { return param.param ? "On" : "Off"; });

// A second placement on the same population, and a sort after it, go through the same paths.
TEST(Equivalence, RepeatedSortAndPlacement) {
  Sim ref(false), fast(false);
  ref.Run<Reference>(30000, 30, 3);
  fast.Run<Fast>(30000, 30, 3);
  for (int round = 0; round < 2; ++round) {
    // Run leaves the tables placed, so the first round already places over an earlier result, and
    // the second places what the sort has just ranked again.
    reference::PlaceStudents(*ref.t, ref.rep);
    core::PlaceStudents(*fast.t, fast.rep);
    reference::QSortStud(*ref.t, ref.run, ref.rep, 1, ref.t->TotStud);
    core::QSortStud(*fast.t, fast.run, fast.rep, 1, fast.t->TotStud);
    ASSERT_NO_FATAL_FAILURE(ExpectSameTables(*ref.t, *fast.t));
    ExpectSameTexts(ref, fast);
  }
}

// Few schools and seats, few distinct scores and repeated choices: ties, extras, chains of
// evictions and rewinds on every run; also in an order no sort made, and placed twice.
TEST(Equivalence, SmallCrowdedPopulations) {
  Sim ref(false), fast(false);
  std::mt19937 rng(11);
  for (int run = 0; run < (kSanitized ? 1000 : 4000); ++run) {
    core::Tables& t = *ref.t;
    const int schools = testing_fixture::Crowd(t, rng, 40, 6);
    const int32_t n = t.TotStud;
    const bool sorted = rng() % 4 != 0;
    // Only the reference sorts, and the fast side receives the result by copy, so a difference
    // below comes from placement and not from the sort.
    if (sorted) reference::QSortStud(t, ref.run, ref.rep, 1, n);
    core::Tables& f = *fast.t;
    f.TotStud = n;
    f.TotCh = t.TotCh;
    f.TotSch = t.TotSch;
    f.Stud = t.Stud.Copy();
    f.Rank = t.Rank.Copy();
    f.Sch = t.Sch.Copy();
    f.SchRank = t.SchRank.Copy();
    f.Choices = t.Choices.Copy();
    ref.screen.lines[0].clear();
    fast.screen.lines[0].clear();
    // Nothing is reset between the rounds, so the second placement has to cope with the counts and
    // chains the first one left.
    for (int round = 0; round < 2; ++round) {
      reference::PlaceStudents(*ref.t, ref.rep);
      core::PlaceStudents(*fast.t, fast.rep);
    }
    for (int32_t i = 1; i <= n; ++i) {
      const core::TStudRec &x = t.Stud[i], &y = f.Stud[i];
      const core::TRankRec &r = t.Rank[i], &q = f.Rank[i];
      ASSERT_TRUE(x.School == y.School && x.ChoiceNo == y.ChoiceNo && x.Place == y.Place &&
                  r.Score == q.Score && r.StudNo == q.StudNo && r.Next == q.Next)
          << "run " << run << ", position " << i;
    }
    for (int c = 1; c <= schools; ++c) {
      const core::TSchRec &x = t.Sch[c], &y = f.Sch[c];
      ASSERT_TRUE(std::tie(x.Count, x.Seats, x.Last, x.Top, x.Base) ==
                  std::tie(y.Count, y.Seats, y.Last, y.Top, y.Base))
          << "run " << run << ", school " << c;
    }
    ASSERT_EQ(ref.screen.lines[0], fast.screen.lines[0]) << "run " << run;
  }
}

// The whole program through its controls: the panes do not depend on the thread count.
TEST(Equivalence, HeadlessPanesAcrossThreadCounts) {
  std::vector<std::string> first[4];
  // 1 comes first because its panes become the expected ones for 2 and 0. Each count gets a new
  // Headless, so none starts from what an earlier one left.
  for (int32_t n : {1, 2, 0}) {
    ui::Headless h(ui::SteadyDays, n);
    h.SetValue(ui::Spin::TotStud, 20000);
    h.SetValue(ui::Spin::TotCh, 40);
    ui::RunControl& rc = h.Control();
    rc.InitBtnClick();
    rc.SortBtnClick();
    rc.ExecBtnClick();
    h.SetChecked(ui::Box::Refresh, false);
    rc.InitBtnClick();
    rc.SortBtnClick();
    rc.ExecBtnClick();
    h.Select(ui::Spin::SID, 777);
    h.Select(ui::Spin::Sch, 196);
    for (int p = 0; p < 4; ++p) {
      const auto& lines = h.Lines(static_cast<ui::Pane>(p));
      if (n == 1) {
        first[p] = lines;
      } else {
        EXPECT_EQ(lines, first[p]) << "pane " << p << ", threads " << n;
      }
    }
  }
}

// Orders that stress the partition: long runs the scans pass over, and keys all equal.
TEST(Equivalence, SortOfAwkwardOrders) {
  using Keys = uint16_t (*)(int32_t i, int32_t n);
  // Keys are computed from position and size alone. "ascending" wraps after 2000: i = 1000 gives
  // 2000 and i = 1001 gives 1000, so long inputs are several rising stretches. "runs" holds a key
  // for 150 positions: i = 150 to 299 give 1001, and at 450 it is back at 1000.
  const std::pair<const char*, Keys> orders[] = {
      {"ascending", [](int32_t i, int32_t) { return static_cast<uint16_t>(1000 + i % 1001); }},
      {"descending",
       [](int32_t i, int32_t n) { return static_cast<uint16_t>(1000 + (n - i) % 1001); }},
      {"equal", [](int32_t, int32_t) { return uint16_t{1500}; }},
      {"two values", [](int32_t i, int32_t) { return static_cast<uint16_t>(i % 2 ? 1000 : 2000); }},
      {"sawtooth", [](int32_t i, int32_t) { return static_cast<uint16_t>(1000 + i % 37); }},
      {"runs", [](int32_t i, int32_t) { return static_cast<uint16_t>(1000 + i / 150 % 3); }},
  };
  auto ref = testing_fixture::NewTables(40000);
  auto fast = testing_fixture::NewTables(40000);
  testing_fixture::Panes refScreen, fastScreen;
  refScreen.refresh = fastScreen.refresh = true;
  report::Reporter refTicks(*ref, refScreen), fastTicks(*fast, fastScreen);
  core::Crew crew(14);
  for (auto [name, key] : orders) {
    for (int32_t n : {2, 129, 131, 700, 5000, 40000}) {
      for (int32_t threads : {1, 4, 15}) {
        for (bool counting : {false, true}) {
          // StudNo and Next both hold the starting position, so entries with equal scores can
          // still be told apart and the comparison checks the exact order among ties.
          for (int32_t i = 1; i <= n; ++i) ref->Rank[i] = {key(i, n), i, i};
          // The n + 1 entries take in entry 0. Copying the bytes makes any padding equal too,
          // which the memcmp after the sort relies on.
          std::memcpy(fast->Rank.data(), ref->Rank.data(), sizeof(core::TRankRec) * (n + 1));
          core::Context refRun{0, 0, counting, {}};
          core::Context fastRun{0, 0, counting, core::Executor(threads, &crew)};
          // The screens outlive a single case, so the texts of the case before are dropped.
          refScreen.progress.clear();
          fastScreen.progress.clear();
          reference::QSortStud(*ref, refRun, refTicks, 1, n);
          core::QSortStud(*fast, fastRun, fastTicks, 1, n);
          ASSERT_EQ(
              std::memcmp(ref->Rank.data(), fast->Rank.data(), sizeof(core::TRankRec) * (n + 1)), 0)
              << name << ", " << n << " entries, " << threads << " threads";
          ASSERT_EQ(refRun.IterCount, fastRun.IterCount) << name << ", " << n << " entries";
          ASSERT_EQ(refScreen.progress, fastScreen.progress) << name << ", " << n << " entries";
        }
      }
    }
  }
}

}  // namespace
