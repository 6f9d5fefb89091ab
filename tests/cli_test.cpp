/*
 * Runs the command line in-process and compares its status, output and error text. Successful runs
 * are held against a stored file, against each other, or against the pane they should print.
 * Refused ones must give status 2, one exact message and no output. Arguments act in the order
 * given, so many cases turn on what an earlier action enabled or switched off.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "cli_run.h"

namespace {

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened yields an
// empty string, which then fails against the real output.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(PLACESIM_GOLDEN_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Cli, ManualRunMatchesTheReviewedOutput) {
  const CliResult r = Cli({"--students", "5000", "--choices", "10", "init", "sort", "place",
                           "student=1", "school=196"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Golden("manual_5000x10.txt"));
}

TEST(Cli, SameCommandSameBytesButForTheTimes) {
  // Walks back from each " msec." over digits, spaces and minus signs, so times of different width
  // mask alike: ":    9 msec." and ":   12 msec." both become ": T msec.". The position then moves
  // to the shifted " msec.", and the search resumes 3 further on so as not to find it again.
  auto masked = [](std::string s) {  // the padded number before each " msec." becomes T
    for (size_t at = s.find(" msec."); at != std::string::npos; at = s.find(" msec.", at + 3)) {
      size_t from = at;
      while (from > 0 && std::string_view(" -0123456789").find(s[from - 1]) != std::string::npos)
        --from;
      s.replace(from, at - from, " T");
      at = from + 2;
    }
    return s;
  };
  const CliResult a = Cli({"--students", "5000", "--choices", "10"});
  const CliResult b = Cli({"--students", "5000", "--choices", "10", "auto"});
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(masked(a.out), masked(b.out));
  EXPECT_NE(a.out.find("==> report <==\nΧρόνος Αρχικοποίησης:"), std::string::npos);
  EXPECT_EQ(a.out.find("==> progress <=="), std::string::npos);  // refresh is off in a run
}

TEST(Cli, PaneOptionPrintsOneBareLine) {
  const CliResult r = Cli({"--pane", "progress", "--students", "5000", "init"});
  EXPECT_EQ(r.out, "00005000\n");
  EXPECT_EQ(Cli({"--pane", "school", "--students", "5000", "init"}).out, "");
  EXPECT_EQ(Cli({"--no-refresh", "--pane", "progress", "--students", "5000", "init"}).out, "");
}

TEST(Cli, LinkAndRefreshBoxes) {
  const CliResult linked =
      Cli({"--students", "5000", "--choices", "10", "auto", "--pane", "school"});
  EXPECT_NE(linked.out.find("ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.0010"), std::string::npos);
  EXPECT_EQ(Cli({"--no-link", "--students", "5000", "auto", "--pane", "school"}).out, "");
  EXPECT_EQ(Cli({"--students", "5000", "init", "link=off", "student=1", "--pane", "school"}).out,
            "");
  // The automatic run switches refresh off, so it has to be turned on again before init for the
  // progress line to appear.
  EXPECT_EQ(Cli({"--students", "5000", "auto", "refresh=on", "init", "--pane", "progress"}).out,
            "00005000\n");
}

TEST(Cli, ErrorsNameTheArgumentAndPrintNothing) {
  // Button states depend on the actions before: after auto the placement button waits for a new
  // sort. A student number meets two limits, 1..1000000 when it is read and 1..200000 at the
  // selector, hence the different ranges for 0 and 200001. An action that needs a value is unknown
  // without one.
  ExpectRefused({
      {{"sort"}, "placesim-cli: sort: the sort button is disabled at this point\n"},
      {{"--students", "5000", "auto", "place"},
       "placesim-cli: place: the placement button is disabled at this point\n"},
      {{"student=1"}, "placesim-cli: student=1: the student selector is disabled at this point\n"},
      {{"school=5"}, "placesim-cli: school=5: the school selector is disabled at this point\n"},
      {{"--students", "4999"}, "placesim-cli: --students: 4999 is out of range 5000..200000\n"},
      {{"--choices", "101"}, "placesim-cli: --choices: 101 is out of range 10..100\n"},
      {{"--choices", "1e2"}, "placesim-cli: --choices: '1e2' is not a whole number\n"},
      {{"--students"}, "placesim-cli: --students: missing value\n"},
      {{"init", "student=0"}, "placesim-cli: student=0: 0 is out of range 1..1000000\n"},
      {{"init", "school=301"}, "placesim-cli: school=301: 301 is out of range 1..300\n"},
      {{"init", "student=200001"},
       "placesim-cli: student=200001: 200001 is out of range 1..200000\n"},
      {{"link=yes"}, "placesim-cli: link=yes: expected on or off\n"},
      {{"--pane", "log"}, "placesim-cli: --pane: unknown pane 'log'\n"},
      {{"--quiet"}, "placesim-cli: --quiet: unknown option\n"},
      {{"run"}, "placesim-cli: run: unknown action\n"},
      {{"student"}, "placesim-cli: student: unknown action\n"},
  });
}

// The number boxes and the command line read a whole number alike: a leading plus is one.
TEST(Cli, WholeNumbersReadAsTheBoxesReadThem) {
  const CliResult r = Cli({"students=+6000", "init", "--pane", "report"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Αρχικοποίηση:   6000 μαθητές\n")) << r.out;
}

TEST(Cli, HelpAndVersion) {
  // Help wins over the unknown action after it, and the status stays 0.
  const CliResult help = Cli({"--students", "5000", "-h", "bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: placesim-cli [OPTION]... [ACTION]...\n"));
  EXPECT_EQ(Cli({"--help"}).out, help.out);
  const CliResult version = Cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("placesim-cli "));
}

}  // namespace
