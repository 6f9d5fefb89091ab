/*
 * Checks the many-years simulation by reaching the same figures a second way: through the command
 * line's own runs, the engine driven step by step, tables filled in by hand, or draws repeated
 * from the random recurrence. Results is what the pieces share: Run fills it by year and school,
 * Summarise, ByMedian and ChanceOf reduce it, and YearsLines, ChanceLines and Export write it out.
 * FromSortedList goes the other way, turning a printed pane back into Results for comparison.
 * Years, schools, pools and students are numbered from 1 while vectors start at 0, which explains
 * the offsets throughout.
 */
#include "years/years.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stop_token>

#include "cli_run.h"
#include "core/generator.h"
#include "fixture.h"
#include "folder.h"
#include "io/population.h"
#include "text/cp1253.h"
#include "years/export.h"

namespace {

using years::Figures;
using years::Results;

// Every school's figures of the k-th automatic run, read from its 300 lines of the sorted list.
Results FromSortedList(const std::string& pane, years::Size size, int32_t n) {
  // The 300 is the number of schools the command line prints per run. The caller must pass as many
  // years as the pane has runs.
  Results r(size, n, 300);
  std::istringstream in(pane);
  std::string line;
  for (int32_t k = 0; std::getline(in, line); ++k) {
    int school = 0, top = 0, base = 0, last = 0, count = 0, seats = 0;
    // Scanning starts at the school number, past the rank and the start of the name. %d reads
    // decimal even with leading zeros, so 0196 gives 196.
    const auto name = line.find("No.");
    EXPECT_EQ(std::sscanf(line.c_str() + name, "No.%d\" Β=[%d,%d] Τελ=%d] #[%d/%d]", &school, &top,
                          &base, &last, &count, &seats),
              6)
        << line;
    r.At(k / 300 + 1, school) = {static_cast<uint16_t>(seats), static_cast<uint16_t>(count),
                                 static_cast<uint16_t>(base), static_cast<uint16_t>(top)};
  }
  return r;
}

// Stops at the first difference, so one wrong year does not print hundreds of failures. The loop
// follows a's schools, so b must have at least as many. A failed ASSERT leaves this helper but not
// the test that called it.
void ExpectSameFigures(const Results& a, const Results& b, const std::string& what) {
  ASSERT_EQ(a.Years(), b.Years());
  for (int32_t y = 1; y <= a.Years(); ++y)
    for (int32_t c = 1; c <= a.Schools(); ++c) {
      const Figures& f = a.At(y, c);
      const Figures& g = b.At(y, c);
      ASSERT_TRUE(f.seats == g.seats && f.admitted == g.admitted && f.base == g.base &&
                  f.top == g.top)
          << what << ": year " << y << ", school " << c;
    }
}

TEST(Years, EachYearIsThatAutomaticRunWithAnyThreads) {
  constexpr int32_t n = 4;
  for (const years::Size size : {years::Size{5000, 10}, years::Size{7919, 17}}) {
    std::vector<std::string> args{"--students", std::to_string(size.students),
                                  "--choices",  std::to_string(size.choices),
                                  "--pane",     "sorted"};
    // Four automatic runs in one process continue one random sequence, so year k has to match the
    // k-th of them and not a fresh start.
    args.insert(args.end(), n, "auto");
    const CliResult runs = Cli(args);
    ASSERT_EQ(runs.status, 0);
    const Results expected = FromSortedList(runs.out, size, n);
    // The split over threads must not show in the figures, so one expected set serves all the
    // counts, including 3, which does not divide the four years evenly.
    for (const int32_t threads : {1, 2, 3, 0}) {
      const std::optional<Results> r = years::Run(size, n, {}, threads);
      ASSERT_TRUE(r);
      ExpectSameFigures(*r, expected,
                        std::to_string(size.students) + "x" + std::to_string(size.choices) +
                            " with threads " + std::to_string(threads));
      EXPECT_EQ(text::ToUtf8(r->Name(196)), "ΣΧΟΛΗ No.0196");
    }
  }
}

TEST(Years, NearestRank) {
  struct Case {
    std::vector<uint16_t> sorted;
    int p;
    uint16_t expected;
  };
  const std::vector<uint16_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (const Case& c : std::vector<Case>{{ten, 10, 1},
                                         {ten, 50, 5},
                                         {ten, 90, 9},
                                         {ten, 100, 10},
                                         {ten, 11, 2},
                                         {{7}, 10, 7},
                                         {{7}, 90, 7},
                                         {{3, 4}, 50, 3},
                                         {{3, 4}, 51, 4},
                                         {{1, 2, 3}, 10, 1},
                                         {{1, 2, 3}, 50, 2},
                                         {{1, 2, 3}, 90, 3}})
    EXPECT_EQ(years::NearestRank(c.sorted, c.p), c.expected)
        << "p" << c.p << " of " << c.sorted.size();
}

// Ten years of three schools of 100 seats:
//   1: always full, bases 1501..1510 in a shuffled order;
//   2: full with base 1600 in seven years, 90 admitted and base 1700 in three;
//   3: always full at base 1505, one tie extra in year 4.
Results HandMade() {
  // The size is only carried along for the headings; no population of 5000 is generated here.
  Results r({5000, 10}, 10, 3);
  // Out of order on purpose: percentiles need sorted bases, so Summarise has to do the sorting.
  const uint16_t shuffled[] = {1507, 1501, 1510, 1504, 1503, 1509, 1502, 1506, 1508, 1505};
  for (int32_t y = 1; y <= 10; ++y) {
    r.At(y, 1) = {100, 100, shuffled[y - 1], 1900};
    // The years with free seats have the higher base, 1700. A score of 1600 is below it yet gets
    // in, which separates the free-seat rule from the base rule in the chance test.
    r.At(y, 2) = y <= 3 ? Figures{100, 90, 1700, 1950} : Figures{100, 100, 1600, 1950};
    r.At(y, 3) = {100, static_cast<uint16_t>(y == 4 ? 101 : 100), 1505, 1800};
  }
  return r;
}

TEST(Years, SummaryOfHandMadeYears) {
  const std::vector<years::Summary> s = years::Summarise(HandMade());
  ASSERT_EQ(s.size(), 3u);
  // The binding goes by position, so it depends on the order in which Summary declares its fields.
  const auto& [c1, min1, p10, median1, p90, max1, fill1, free1] = s[0];
  EXPECT_EQ(c1, 1);
  // With ten years the ranks are 1, 5 and 9, which give 1501, 1505 and 1509 from the sorted bases
  // 1501..1510.
  EXPECT_EQ(std::vector<int>({min1, p10, median1, p90, max1}),
            std::vector<int>({1501, 1501, 1505, 1509, 1510}));
  EXPECT_DOUBLE_EQ(fill1, 1.0);
  EXPECT_EQ(free1, 0);
  // Seven bases of 1600 and three of 1700: the median is the fifth value, still 1600.
  EXPECT_EQ(std::vector<int>({s[1].min, s[1].median, s[1].max}),
            std::vector<int>({1600, 1600, 1700}));
  // The mean of the yearly ratios: seven years at 1.0 and three at 0.9 make 0.97. The ratio is not
  // capped at 1, so school 3 with one year of 101 on 100 seats comes to 1.001.
  EXPECT_DOUBLE_EQ(s[1].meanFill, 0.97);
  EXPECT_EQ(s[1].freeYears, 3);
  EXPECT_DOUBLE_EQ(s[2].meanFill, 1.001);
  EXPECT_EQ(s[2].freeYears, 0);  // above the seats is not a free seat

  std::vector<int32_t> order;
  // Highest median first, and the lower school number first where medians are equal.
  for (const years::Summary& x : years::ByMedian(s)) order.push_back(x.school);
  EXPECT_EQ(order, std::vector<int32_t>({2, 1, 3}));  // 1 and 3 share median 1505

  const std::vector<std::string> lines = years::YearsLines(HandMade(), years::ByMedian(s));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(text::ToUtf8(lines[0]), "ΠΟΛΛΑ ΕΤΗ: 10 έτη, 5000 μαθητές, 10 επιλογές");
  // The leading 001 is the place in the list, not the school, which is number 2 here. Its p90 is
  // the ninth value, and places eight to ten hold 1700.
  EXPECT_EQ(text::ToUtf8(lines[1]),
            "001: \"\" Β=[1600,1600,1600,1700,1700] Πλήρωση= 97.0% "
            "Ελεύθερη=0003");
}

TEST(Years, ChanceOfHandMadeYears) {
  struct Case {
    uint16_t score;
    std::vector<std::pair<int32_t, int32_t>> expected;  // school, years, best first
  };
  // A year counts for a school when it had a free seat or when the score reaches its base. At 1504
  // school 1 has the four bases 1501..1504, school 2 its three free years and school 3 nothing.
  // Equal counts go by school number, as the 1600 row shows.
  for (const Case& c : std::vector<Case>{
           {1000, {{2, 3}, {1, 0}, {3, 0}}},   // only the free seats
           {1504, {{1, 4}, {2, 3}, {3, 0}}},   // one below the tied base
           {1505, {{3, 10}, {1, 5}, {2, 3}}},  // at the base the tie admits
           {1600, {{1, 10}, {2, 10}, {3, 10}}},
       }) {
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const years::Chance& x : years::ChanceOf(HandMade(), c.score))
      got.emplace_back(x.school, x.years);
    EXPECT_EQ(got, c.expected) << "score " << c.score;
  }
  const Results r = HandMade();
  // The chances must come from the same results and score as the heading, since ChanceLines is
  // handed all three. School 1 leads with 4 years of 10, hence 40.0%.
  const std::vector<std::string> lines = years::ChanceLines(r, 1504, years::ChanceOf(r, 1504));
  EXPECT_EQ(text::ToUtf8(lines[0]), "ΒΑΘΜΟΛΟΓΙΑ: 1504, 10 έτη, 5000 μαθητές, 10 επιλογές");
  EXPECT_EQ(lines[1], "001: \"\"  40.0% (0004/0010)");
  // Percent pads to five characters, the width of 100.0, so the figures line up in a column.
  EXPECT_EQ(years::Percent(1, 3), " 33.3");
  EXPECT_EQ(years::Percent(2, 3), " 66.7");
  EXPECT_EQ(years::Percent(1, 2000), "  0.1");  // half a tenth rounds up
}

TEST(Years, ProgressRisesAndAStopLeavesNoResults) {
  std::vector<int32_t> seen;
  const years::Hooks counting{[&](int32_t done, int32_t total) {
                                EXPECT_EQ(total, 6);
                                // The vector has no lock, so this relies on Run making its
                                // progress calls one at a time even with three threads. The
                                // comparison below also demands that they come in rising order.
                                seen.push_back(done);
                              },
                              {}};
  ASSERT_TRUE(years::Run({5000, 10}, 6, counting, 3));
  EXPECT_EQ(seen, std::vector<int32_t>({1, 2, 3, 4, 5, 6}));

  std::stop_source stopped;
  stopped.request_stop();
  // A stop asked for before the start yields an empty optional, not a shorter Results. An empty
  // progress function is accepted here.
  EXPECT_FALSE(years::Run({5000, 10}, 6, {{}, stopped.get_token()}, 2));

  std::stop_source source;
  int32_t calls = 0;
  const years::Hooks stopAtTwo{[&](int32_t done, int32_t) {
                                 ++calls;
                                 if (done == 2) source.request_stop();
                               },
                               source.get_token()};
  // One thread makes the count exact: the stop requested inside the second call is seen before a
  // third year is reported. With more threads another year could already be finishing.
  EXPECT_FALSE(years::Run({5000, 10}, 6, stopAtTwo, 1));
  EXPECT_EQ(calls, 2);
}

TEST(Years, CommandLine) {
  const CliResult r = Cli({"--students", "5000", "--choices", "10", "years=3", "chance=1500"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress when standard error is not a terminal
  EXPECT_NE(r.out.find("==> years <==\nΠΟΛΛΑ ΕΤΗ: 3 έτη, 5000 μαθητές, 10 επιλογές\n001: \""),
            std::string::npos);
  EXPECT_NE(r.out.find("==> chance <==\nΒΑΘΜΟΛΟΓΙΑ: 1500, 3 έτη, 5000 μαθητές, 10 επιλογές\n"),
            std::string::npos);
  // No placement was made, so its pane is not printed by default.
  EXPECT_EQ(r.out.find("==> sorted <=="), std::string::npos);
  EXPECT_EQ(
      Cli({"--students", "5000", "years=1", "chance=1500", "years=1", "--pane", "chance"}).out,
      "");  // a chance belongs to the years it was taken over

  // A years run leaves the window's own runs where they were.
  const std::vector<std::string> plain{"--students", "5000", "--choices", "10",
                                       "auto",       "auto", "--pane",    "sorted"};
  std::vector<std::string> between = plain;
  // Position 5 falls between the two autos. If the years moved the window's own random sequence,
  // the second auto would place a different population.
  between.insert(between.begin() + 5, "years=2");
  EXPECT_EQ(Cli(between).out, Cli(plain).out);

  // The range is checked before the state: chance=999 is refused for its value although no years
  // have been run, while chance=1500 gets as far as the missing years.
  ExpectRefused({
      {{"years=0"}, "placesim-cli: years=0: 0 is out of range 1..100000\n"},
      {{"years=100001"}, "placesim-cli: years=100001: 100001 is out of range 1..100000\n"},
      {{"years=x"}, "placesim-cli: years=x: 'x' is not a whole number\n"},
      {{"years"}, "placesim-cli: years: unknown action\n"},
      {{"auto", "chance=1500"}, "placesim-cli: chance=1500: no years have been run\n"},
      {{"chance=999"}, "placesim-cli: chance=999: 999 is out of range 1000..2000\n"},
      {{"chance=1.5e3"}, "placesim-cli: chance=1.5e3: '1.5e3' is not a whole number\n"},
      {{"--pane", "year"}, "placesim-cli: --pane: unknown pane 'year'\n"},
  });
}

// A file that cannot be opened gives an empty list and no error, so the callers' checks on the
// number of lines are what report it.
std::vector<std::string> FileLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Years, ExportWritesEveryYearAndTheSummary) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / "years_export" / "new";
  // Removing the parent as well makes the export create both levels of folder, and clears
  // leftovers that would upset the listing of the folder further down.
  std::filesystem::remove_all(dir.parent_path());
  const CliResult r = Cli({"--students", "5000", "--choices", "10", "years=2",
                           "export=" + dir.string(), "--pane", "years"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Results expected = *years::Run({5000, 10}, 2);

  const std::vector<std::string> rows = FileLines(dir / "years.csv");
  // One heading, then 300 schools for each of the two years.
  ASSERT_EQ(rows.size(), 1u + 2 * 300);
  EXPECT_EQ(rows[0], "year,school,seats,admitted,base,top,pool");
  const Figures& f = expected.At(2, 7);
  // Year y, school c is on row (y - 1) * 300 + c, so 307 is year 2, school 7. The pool cell at the
  // end is empty for a school's general seats.
  EXPECT_EQ(rows[300 + 7], "2,7," + std::to_string(f.seats) + "," + std::to_string(f.admitted) +
                               "," + std::to_string(f.base) + "," + std::to_string(f.top) + ",");

  const std::vector<std::string> summary = FileLines(dir / "years-summary.csv");
  ASSERT_EQ(summary.size(), 1u + 300);
  EXPECT_EQ(summary[0], "school,name,min,p10,median,p90,max,mean_fill,free_years");
  // The summary vector starts at 0 and follows the school numbers, so index 195 is school 196,
  // which the heading moves to row 196 of the file.
  const years::Summary s = years::Summarise(expected)[195];
  char fill[32];
  std::snprintf(fill, sizeof fill, "%.6f", s.meanFill);
  EXPECT_EQ(summary[196], "196,ΣΧΟΛΗ No.0196," + std::to_string(s.min) + "," +
                              std::to_string(s.p10) + "," + std::to_string(s.median) + "," +
                              std::to_string(s.p90) + "," + std::to_string(s.max) + "," + fill +
                              "," + std::to_string(s.freeYears));
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_TRUE(entry.path().filename() == "years.csv" ||
                entry.path().filename() == "years-summary.csv")
        << entry.path();  // no temporary file left behind

  // With a placement as well, one export writes both pairs of files.
  const std::filesystem::path both = dir.parent_path() / "both";
  ASSERT_EQ(
      Cli({"--students", "5000", "--choices", "10", "auto", "years=1", "export=" + both.string()})
          .status,
      0);
  for (const char* name :
       {"results-schools.csv", "results-students.csv", "years.csv", "years-summary.csv"})
    EXPECT_TRUE(std::filesystem::exists(both / name)) << name;

  const std::string none = "export=" + dir.string();
  // years.csv is an ordinary file by now, so no folder can be made beneath it and the system's own
  // error has to reach the message.
  const std::string blocked = "export=" + (dir / "years.csv" / "x").string();
  const std::string noneSays =
      "placesim-cli: " + none + ": nothing to export: no placement and no years have been run\n";
  const std::string blockedSays = "placesim-cli: " + blocked + ": " +
                                  (dir / "years.csv" / "x").string() + ": Not a directory\n";
  // The table keeps bare pointers into noneSays and blockedSays, so those strings have to stay
  // alive until the call returns.
  ExpectRefused({
      {{none}, noneSays.c_str()},
      {{"export="}, "placesim-cli: export=: missing folder\n"},
      {{"--students", "5000", "years=1", blocked}, blockedSays.c_str()},
  });
}

// Five students, each with a score and a list of his own, and schools 1..3 of one seat.
std::shared_ptr<const core::Tables> FiveStudents() {
  testing_fixture::Population p({{1, 1}, {2, 1}, {3, 1}});
  // Student i gets 1000 + 100 * i points and the i-th list, so student 3 has 1300 and the choices
  // 3, 2, 1. No two share a score or a list, which makes a wrong draw visible.
  const std::initializer_list<uint16_t> lists[] = {{1}, {2, 1}, {3, 2, 1}, {1, 3}, {2}};
  for (int i = 0; i < 5; ++i) p.Add(static_cast<uint16_t>(1100 + 100 * i), lists[i]);
  // The tables are moved out of the fixture, so p must not be used after this.
  return std::make_shared<const core::Tables>(std::move(*p.t));
}

TEST(Years, DrawsFromATinyPopulationByHand) {
  const std::shared_ptr<const core::Tables> five = FiveStudents();
  struct Case {
    uint32_t seed;
    int32_t year;
    std::vector<int32_t> drawn;  // worked out from the recurrence by hand
  };
  core::Tables t;
  // Draws are with replacement: seed 0, year 1 takes students 1 and 2 twice, 5 once, and leaves
  // out 3 and 4.
  for (const Case& c : std::vector<Case>{{0, 1, {1, 1, 5, 2, 2}},
                                         {0, 2, {4, 2, 1, 2, 3}},
                                         {0, 3, {1, 3, 1, 5, 1}},
                                         {7, 1, {2, 5, 2, 4, 1}},
                                         {7, 3, {5, 4, 3, 2, 4}}}) {
    core::Resample(*five, years::DrawSeed(c.seed, 5, c.year), t);  // the same tables each time
    ASSERT_EQ(t.TotStud, 5);
    for (int32_t j = 1; j <= 5; ++j) {
      const int32_t i = c.drawn[static_cast<size_t>(j - 1)];
      const std::string what = "seed " + std::to_string(c.seed) + " year " +
                               std::to_string(c.year) + " student " + std::to_string(j);
      EXPECT_EQ(t.Stud[j].Score, five->Stud[i].Score) << what;
      EXPECT_EQ(t.Stud[j].Name.view(), five->Stud[i].Name.view()) << what;
      std::vector<uint16_t> got, want;
      // A list starts one place after the pointer that Choice returns and ends at its first zero.
      for (const uint16_t* ch = t.Choice(j) + 1; *ch; ++ch) got.push_back(*ch);
      for (const uint16_t* ch = five->Choice(i) + 1; *ch; ++ch) want.push_back(*ch);
      EXPECT_EQ(got, want) << what;
    }
    // The lists one after another, then the padding's zeros, whatever the year before left.
    size_t used = 1;
    // Counts the slots in use: one spare at the front, the choices, then a closing zero per
    // student. For seed 0, year 1 the lists have 1, 1, 1, 2 and 2 choices, so 1 + 7 + 5 = 13.
    for (const int32_t i : c.drawn)
      for (const uint16_t* ch = five->Choice(i) + 1;; ++ch, ++used)
        if (*ch == 0) break;
    used += c.drawn.size();
    ASSERT_EQ(t.Choices.size(), used + core::Tables::kListPad);
    // Starts at used - 1, the closing zero of the last list, so longer lists from the previous
    // case would show up if they were not wiped.
    for (size_t k = used - 1; k < t.Choices.size(); ++k) EXPECT_EQ(t.Choices[k], 0) << k;
  }
}

// A drawn year is its drawn population, saved as files and placed on its own: the same students
// in the same numbering, the same steps.
TEST(Years, DrawnYearIsItsPopulationPlacedAlone) {
  const testing_fixture::Folder f;
  const std::string pop = f.Path("pop"), drawn = f.Path("drawn");
  ASSERT_EQ(Cli({"--students", "5000", "--choices", "10", "init", "save=" + pop}).status, 0);
  core::Engine loader(1);
  ASSERT_TRUE(io::LoadPopulation(pop, loader).ok());
  const years::Source source = years::Drawn(loader.Tables(), 3);
  // The single-threaded result is the reference, both for the other thread counts and for the
  // population rebuilt by hand below.
  const std::optional<Results> r = years::Run(source, 3, {}, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(text::ToUtf8(years::PopulationText(*r)),
            "3 έτη, 5000 μαθητές, 10 επιλογές, δείγμα του φορτωμένου πληθυσμού, σπόρος 3");
  for (const int32_t threads : {2, 3, 0})
    ExpectSameFigures(*years::Run(source, 3, {}, threads), *r,
                      "threads " + std::to_string(threads));

  // Year 2 by hand: its rows are those of the students it draws, numbered anew.
  const std::vector<std::string> rows = FileLines(std::filesystem::path(pop) / "students.csv");
  std::string students = rows[0] + "\n";
  // Year 1 uses up one draw per student, so year 2 starts 5000 draws after the seed.
  uint32_t state = core::Advance(3, 5000);
  for (int32_t j = 1; j <= 5000; ++j) {
    // NextRandom moves the state on and gives 0..4999. Row 0 is the heading, so adding 1 gives
    // both the student's number and his row.
    const auto i = core::NextRandom(state, 5000) + 1;
    const std::string& row = rows[i];
    // Only the number before the first comma changes; the rest of the row is kept, comma included.
    // A student drawn twice thus becomes two students with different numbers.
    students += std::to_string(j) + row.substr(row.find(',')) + "\n";
  }
  std::filesystem::create_directories(drawn);
  std::filesystem::copy_file(std::filesystem::path(pop) / "schools.csv",
                             std::filesystem::path(drawn) / "schools.csv");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the command line reads it.
  std::ofstream(std::filesystem::path(drawn) / "students.csv") << students;
  // The steps are named one by one because init would replace the loaded population with a
  // generated one.
  const CliResult alone = Cli({"load=" + drawn, "sort", "place", "--pane", "sorted"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  const Results placed = FromSortedList(alone.out, {5000, 10}, 1);
  for (int32_t c = 1; c <= 300; ++c) {
    // The files hold a single placement, read back as year 1, which stands against year 2 of the
    // drawn run.
    const Figures& a = placed.At(1, c);
    const Figures& b = r->At(2, c);
    ASSERT_TRUE(a.seats == b.seats && a.admitted == b.admitted && a.base == b.base &&
                a.top == b.top)
        << "school " << c;
  }
}

// The same under every tie rule, with minimums, pools, categories and crowded scores in the
// files: a drawn year keeps each student's category, and the lottery numbers students as the
// year numbers them.
TEST(Years, DrawnYearUnderRulesIsItsPopulationPlacedAlone) {
  const testing_fixture::Folder f;
  const std::filesystem::path pop = f.Path("pop");
  ASSERT_EQ(Cli({"--students", "5000", "--choices", "10", "init", "save=" + pop.string()}).status,
            0);
  std::vector<std::string> schools = FileLines(pop / "schools.csv");
  schools[0] += ",min_score,seats_q";
  // The last cell, the seats, is replaced by 1 to 9, then a minimum and the seats reserved for q
  // are added. School 35 gets 9 seats, a minimum of 1300 and 3 reserved; school 1 gets 2 seats, a
  // minimum of 0 and an empty cell.
  for (size_t c = 1; c < schools.size(); ++c) {  // few seats, for full schools
    schools[c] = schools[c].substr(0, schools[c].rfind(',') + 1) + std::to_string(1 + c % 9);
    schools[c] += std::string(c % 7 == 0 ? ",1300" : ",0") + (c % 5 == 0 ? ",3" : ",");
  }
  std::vector<std::string> students = FileLines(pop / "students.csv");
  for (size_t j = 0; j < students.size(); ++j) {
    // These are the commas around the third cell, the score. The category goes in at the second of
    // them, which leaves both positions valid for the replacement that follows.
    const size_t score = students[j].find(',', students[j].find(',') + 1);
    const size_t end = students[j].find(',', score + 1);
    students[j].insert(end, j == 0 ? ",category" : j % 4 == 0 ? ",q" : ",");
    // Thirteen scores from 1200 to 1800 for 5000 students, so several hundred share each one.
    // Student 4, for example, gets 1400 and category q.
    if (j > 0)  // few scores, for tie groups at the last seats
      students[j].replace(score + 1, end - score - 1, std::to_string(1200 + 50 * (j % 13)));
  }
  const auto write = [](const std::filesystem::path& file, const std::vector<std::string>& rows) {
    std::ofstream out(file);
    for (const std::string& r : rows) out << r << "\n";
  };
  write(pop / "schools.csv", schools);
  write(pop / "students.csv", students);
  core::Engine loader(1);
  ASSERT_TRUE(io::LoadPopulation(pop.string(), loader).ok());

  // Year 2's students by hand, numbered anew.
  std::vector<std::string> drawn{students[0]};
  // The same draws as in the test above, since the tie rule plays no part in choosing students;
  // one drawn file therefore serves all three rules.
  uint32_t state = core::Advance(3, 5000);
  for (int32_t j = 1; j <= 5000; ++j) {
    const std::string& row = students[core::NextRandom(state, 5000) + 1];
    drawn.push_back(std::to_string(j) + row.substr(row.find(',')));
  }
  const std::filesystem::path alone = f.Path("drawn"), out = f.Path("out");
  std::filesystem::create_directories(alone);
  write(alone / "schools.csv", schools);
  write(alone / "students.csv", drawn);

  for (const auto& [rule, ties] : {std::pair{core::TieRule::All, "all"},
                                   {core::TieRule::None, "none"},
                                   {core::TieRule::Lottery, "lottery"}}) {
    const std::optional<Results> r =
        years::Run(years::Drawn(loader.Tables(), 3, {rule, 7}), 2, {}, 2);
    ASSERT_TRUE(r);
    // Without pools the last loop would compare nothing and still pass.
    ASSERT_GT(r->Pools(), 0);
    const CliResult placed =
        Cli({std::string("--ties=") + ties, "--lottery-seed=7", "load=" + alone.string(), "sort",
             "place", "export=" + out.string()});
    ASSERT_EQ(placed.status, 0) << placed.err;
    // Works for both files because seats, admitted, base and top sit in cells 2 to 5 of the school
    // rows and the pool rows alike.
    const auto same = [&](const std::string& row, const Figures& g, const std::string& what) {
      std::vector<std::string> cell;
      std::stringstream in(row);
      for (std::string c; std::getline(in, c, ',');) cell.push_back(c);
      EXPECT_EQ(cell[2] + "," + cell[3] + "," + cell[4] + "," + cell[5],
                std::to_string(g.seats) + "," + std::to_string(g.admitted) + "," +
                    std::to_string(g.base) + "," + std::to_string(g.top))
          << ties << ": " << what;
    };
    const std::vector<std::string> bySchool = FileLines(out / "results-schools.csv");
    for (int32_t c = 1; c <= 300; ++c)
      same(bySchool[static_cast<size_t>(c)], r->At(2, c), "school " + std::to_string(c));
    const std::vector<std::string> byPool = FileLines(out / "results-pools.csv");
    // One heading plus a row per pool, in the order in which PoolAt numbers them.
    ASSERT_EQ(byPool.size(), static_cast<size_t>(r->Pools()) + 1);
    for (int32_t p = 1; p <= r->Pools(); ++p)
      same(byPool[static_cast<size_t>(p)], r->PoolAt(2, p), "pool " + std::to_string(p));
  }
}

// Generated years move with the seed: year k starts k - 1 populations' draws after it.
TEST(Years, GeneratedYearsStartFromTheSeed) {
  const std::optional<Results> r = years::Run(years::Generated({5000, 10}, 12345), 2, {}, 2);
  ASSERT_TRUE(r);
  core::Engine e(1);
  core::Silent quiet;
  // Skips exactly the draws that generating year 1 consumes, so Init builds the population of year
  // 2.
  e.SetSeed(core::Advance(12345, core::DrawsOfPopulation(5000, 10)));
  e.Init(5000, 10, quiet);
  e.Sort(quiet);
  e.Place(quiet);
  for (const core::SchoolFigures& f : e.SchoolTable())
    ASSERT_EQ(r->At(2, f.school).base, f.base) << f.school;
}

// FiveStudents with a reserved seat at school 2 for category a, and a minimum of 1350 at
// school 3.
std::shared_ptr<const core::Tables> WithPoolAndMinimum() {
  // Works on a copy, because the shared tables are const.
  core::Tables t = FiveStudents()->Copy();
  t.Categories = {"a"};
  t.Stud[2].Category = 1;
  t.Sch[3].MinScore = 1350;
  // Pools are numbered from 1, so a single pool needs two slots and slot 0 stays unused.
  t.Pools.Resize(2);
  t.Pools[1] = {2, 1, 1, 0, 0, 0, 0};
  t.PoolBegin.Resize(static_cast<size_t>(t.TotSch) + 2);
  // The pools of school c run from PoolBegin[c] up to, but not including, PoolBegin[c + 1].
  // Entries 1 and 2 hold 1 and the later ones 2, so school 2 owns pool 1 and the other ranges are
  // empty. The entry after the last school closes its range.
  for (int32_t c = 1; c <= t.TotSch + 1; ++c) t.PoolBegin[static_cast<size_t>(c)] = c <= 2 ? 1 : 2;
  return std::make_shared<const core::Tables>(std::move(t));
}

TEST(Years, PoolsHaveRowsOfTheirOwnAndMinimumsBoundTheChance) {
  const auto population = WithPoolAndMinimum();
  core::Engine check(1);
  // Adopting a copy first shows that the tables edited by hand are consistent, so a later failure
  // is not the fixture's doing.
  ASSERT_TRUE(check.Adopt(population->Copy()).ok());  // sound as the engine takes populations
  const std::optional<Results> r = years::Run(years::Drawn(*population), 2, {}, 2);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Pools(), 1);
  EXPECT_EQ(r->PoolSchool(1), 2);
  EXPECT_EQ(r->PoolAt(1, 1).seats, 1);
  EXPECT_EQ(r->MinScoreOf(3), 1350);

  const testing_fixture::Folder f;
  ASSERT_TRUE(years::Export(*r, f.Path()).ok());
  const std::vector<std::string> rows = FileLines(std::filesystem::path(f.Path()) / "years.csv");
  // Each year takes 301 rows, 300 schools and one pool, after a single heading.
  ASSERT_EQ(rows.size(), 1u + 2 * 301);
  EXPECT_EQ(rows[2].substr(0, 6), "1,2,1,");  // school 2's general seats, then its pool
  EXPECT_EQ(rows[2].back(), ',');
  EXPECT_EQ(rows[3].substr(0, 6), "1,2,1,");
  EXPECT_EQ(rows[3].substr(rows[3].size() - 2), ",a");
  EXPECT_EQ(rows[4].substr(0, 4), "1,3,");
  // Year 1 fills rows 1 to 301, so school 1 of year 2 is on row 302, school 2 and its pool on 303
  // and 304, and school 3 on 305.
  EXPECT_EQ(rows[305].substr(0, 4), "2,3,");

  // School 3 ends every year with its seat free, but admits nobody below its minimum.
  Results hand(years::Drawn(*population), 2);
  // One seat, nobody admitted: by the free-seat rule alone both years would count for whatever
  // score is asked.
  for (int32_t y = 1; y <= 2; ++y) hand.At(y, 3) = {1, 0, 0, 0};
  const auto at3 = [&hand](uint16_t score) {
    for (const years::Chance& c : years::ChanceOf(hand, score))
      if (c.school == 3) return c.years;
    // Tells a school missing from the list apart from one with a chance of 0.
    return -1;
  };
  // The minimum itself is enough: 1349 gets no year and 1350 gets both.
  EXPECT_EQ(at3(1349), 0);
  EXPECT_EQ(at3(1350), 2);
}

TEST(Years, CommandLineOnALoadedPopulation) {
  const testing_fixture::Folder f;
  const std::string pop = f.Path("pop");
  ASSERT_EQ(Cli({"--students", "5000", "--choices", "10", "init", "save=" + pop}).status, 0);
  // The seed is given after the actions and still governs the years. A chance of 500 is accepted
  // here because a loaded population is not bound to 1000..2000.
  const CliResult r = Cli({"load=" + pop, "years=2", "chance=500", "--seed", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("==> years <==\nΠΟΛΛΑ ΕΤΗ: 2 έτη, 5000 μαθητές, 10 επιλογές, δείγμα του "
                       "φορτωμένου πληθυσμού, σπόρος 9\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("==> chance <==\nΒΑΘΜΟΛΟΓΙΑ: 500, 2 έτη,"), std::string::npos);
  // An initialisation after the load makes the years generated again.
  EXPECT_NE(Cli({"load=" + pop, "init", "years=1", "--pane", "years"})
                .out.find("ΠΟΛΛΑ ΕΤΗ: 1 έτη, 100000 μαθητές, 30 επιλογές\n"),
            std::string::npos);
  // Two ranges apply to a chance: 0 fails the wide one, 1..65535, whatever the population, while
  // 500 passes it and is then refused because the years were generated. The seed 4294967296 is one
  // more than 32 bits can hold.
  ExpectRefused({
      {{"--students", "5000", "years=1", "chance=500"},
       "placesim-cli: chance=500: 500 is out of range 1000..2000\n"},
      {{"chance=0"}, "placesim-cli: chance=0: 0 is out of range 1..65535\n"},
      {{"--seed=4294967296"}, "placesim-cli: --seed: 4294967296 is out of range 0..4294967295\n"},
      {{"--seed=x"}, "placesim-cli: --seed: 'x' is not a whole number\n"},
  });
}

}  // namespace
