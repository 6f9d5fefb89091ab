/*
 * Drives the command-line program through its try and compare requests on small populations and
 * checks panes, exported files and refusal messages. A case writes schools and students into a
 * temporary folder, or lets the program generate them, then passes Cli the load, sort and place
 * steps ahead of the request that needs their result. Expected values are either written out by
 * hand or obtained by adding the extra student's row to the input files and placing that
 * population separately. The request under test and its reference run must therefore use the same
 * sizes, tie rule and lottery seed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli_run.h"
#include "folder.h"

namespace {

namespace fs = std::filesystem;
using testing_fixture::Folder;

// A population written by hand into dir: schools as "name,seats" and students as
// "name,score,choice1,…" rows, numbered from 1, with lists of up to three choices.
void Write(const std::string& dir, const std::vector<std::string>& schools,
           const std::vector<std::string>& students) {
  // Parent folders are created as needed, and files already there are overwritten. Both streams
  // close on return, so the files are complete before the program is started on them.
  fs::create_directories(dir);
  std::ofstream s(fs::path(dir) / "schools.csv");
  s << "school,name,seats\n";
  // Schools are numbered from 1, so "Alpha,2" at index 0 becomes the row 1,Alpha,2. The choices in
  // the student rows refer to these numbers.
  for (size_t c = 0; c < schools.size(); ++c) s << c + 1 << "," << schools[c] << "\n";
  std::ofstream t(fs::path(dir) / "students.csv");
  t << "student,name,score,choice1,choice2,choice3\n";
  // A row has to fill the six columns of the header, which is why short lists keep their trailing
  // commas: "S1,1500,1,," becomes 1,S1,1500,1,, with choices 2 and 3 empty.
  for (size_t i = 0; i < students.size(); ++i) t << i + 1 << "," << students[i] << "\n";
}

// EXPECT is used because the ASSERT macros cannot return from a function that has a value. After a
// failure the output is still returned, so the caller's comparison shows it as well.
std::string Pane(const CliResult& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Line ends are dropped and the header is row 0. A file that cannot be opened gives an empty
// vector rather than an error.
std::vector<std::string> Rows(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// School 1 holds a tie group (S2, S3) above its two seats; school 2 admits nobody; school 3 has
// two seats, the second taken by the lowest score (S5), who would go to school 4 otherwise.
const std::vector<std::string> kSchools{"Alpha,2", "Beta,0", "Gamma,2", "Delta,5"};
// Placed from the highest score down: S4 takes school 3 and S1 school 1. S2 and S3 find school 2
// without seats and tie for the one seat left in school 1, and both get in, making 3 for 2 seats.
// S5 fills school 3 with 1200, and school 4 stays empty.
const std::vector<std::string> kStudents{"S1,1500,1,,", "S2,1400,2,1,", "S3,1400,2,1,",
                                         "S4,1600,3,1,4", "S5,1200,3,4,"};

// The added student is number 6, after the five of the file. In the first case his 1400 equals
// that of S2 and S3, but school 1 is his first choice and their second, so he takes its last seat
// ahead of them. They have no third choice, so school 1 is the one school that changes.
TEST(Try, HisArrivalEvictsATieGroupOrTakesTheLastSeat) {
  const Folder f;
  Write(f.Path("pop"), kSchools, kStudents);
  const std::string load = "load=" + f.Path("pop");
  struct Case {
    std::string request;
    std::string pane;
    std::string tryCsv, summaryCsv;
  };
  // The row with year 0 is the current placement, and choice number 0 stands for not admitted. The
  // second request names school 3 twice, and each mention keeps its own summary row, so the share
  // 1.000000 belongs to choice 2 and choice 3 has none.
  for (const Case& c : std::vector<Case>{
           // Through a better choice at the tie's score: the two of the tie group go out.
           {"try=1400:1",
            "ΜΗΧΑΝΟΓΡΑΦΙΚΟ: Β=1400, επιλογές 001\n"
            "ΜΑΘΗΤΗΣ:  000006 (Β=1400)\n"
            "  1η: Σχολή 001: εισαγωγή 2ος\n"
            "ΑΛΛΑΓΕΣ: 0001\n"
            "  Σχολή 001: Βάση= 1400 -> 1400 #[0003/0002] -> #[0002/0002]\n",
            "year,school,choice_no\n0,1,1\n",
            "choice_no,school,name,share\n1,1,Alpha,1.000000\n0,0,,0.000000\n"},
           // The last seat of school 3: its lowest student moves on to school 4.
           {"try=1300:2,3,3",
            "ΜΗΧΑΝΟΓΡΑΦΙΚΟ: Β=1300, επιλογές 002,003,003\n"
            "ΜΑΘΗΤΗΣ:  000006 (Β=1300)\n"
            "  1η: Σχολή 002: πλήρης, Βάση=0\n"
            "  2η: Σχολή 003: εισαγωγή 2ος\n"
            "ΑΛΛΑΓΕΣ: 0002\n"
            "  Σχολή 003: Βάση= 1200 -> 1300 #[0002/0002] -> #[0002/0002]\n"
            "  Σχολή 004: Βάση=    0 -> 1200 #[0000/0005] -> #[0001/0005]\n",
            "year,school,choice_no\n0,3,2\n",
            "choice_no,school,name,share\n1,2,Beta,0.000000\n2,3,Gamma,1.000000\n"
            "3,3,Gamma,0.000000\n0,0,,0.000000\n"},
           // Below every base, with nothing free: not admitted, nothing changes.
           {"try=1100:1,3",
            "ΜΗΧΑΝΟΓΡΑΦΙΚΟ: Β=1100, επιλογές 001,003\n"
            "ΜΑΘΗΤΗΣ:  000006 (Β=1100)\n"
            "  1η: Σχολή 001: πλήρης, Βάση=1400\n"
            "  2η: Σχολή 003: πλήρης, Βάση=1200\n"
            "  (δεν εισήχθη)\n"
            "ΑΛΛΑΓΕΣ: 0000\n",
            "year,school,choice_no\n0,0,0\n",
            "choice_no,school,name,share\n1,1,Alpha,0.000000\n2,3,Gamma,0.000000\n"
            "0,0,,1.000000\n"},
       }) {
    const std::string out = f.Path("out");
    // The cases share one output folder. Emptying it first keeps a run that exports nothing from
    // passing on the files of the case before.
    fs::remove_all(out);
    EXPECT_EQ(Pane(Cli({load, "sort", "place", c.request, "export=" + out, "--pane", "try"})),
              c.pane)
        << c.request;
    // The files are compared as whole texts, so the final newline and any surplus row count too.
    std::ifstream tried(fs::path(out) / "try.csv"), summary(fs::path(out) / "try-summary.csv");
    std::stringstream a, b;
    a << tried.rdbuf();
    b << summary.rdbuf();
    EXPECT_EQ(a.str(), c.tryCsv) << c.request;
    EXPECT_EQ(b.str(), c.summaryCsv) << c.request;
  }
  // The population and its placement stay as they were.
  EXPECT_EQ(Pane(Cli({load, "sort", "place", "try=1400:1", "--pane", "sorted"})),
            Pane(Cli({load, "sort", "place", "--pane", "sorted"})));
}

// Every year placed again with him is that year's population with his row added, loaded and
// placed on its own; the summary counts those years.
TEST(Try, EachYearIsThatYearPlacedAgainWithHim) {
  // The request runs three years in one go. The reference repeats each year by separate runs and
  // works out from the results files what try.csv and the summary should say.
  const Folder f;
  const std::string out = f.Path("out");
  const std::vector<std::string> size{"--students", "5000", "--choices", "10"};
  std::vector<std::string> args = size;
  for (const char* a : {"years=3", "try=1150:17,5,17,40"}) args.push_back(a);
  args.push_back("export=" + out);
  ASSERT_EQ(Cli(args).status, 0);
  // Row 0 is the header, so the row at index k belongs to year k.
  const std::vector<std::string> tried = Rows(out + "/try.csv");
  ASSERT_EQ(tried.size(), 4u);  // no placement: no year 0
  // Counts years by the choice number he was admitted through, kept as text, with "0" for not
  // admitted. Looking up a choice that no year used gives 0.
  std::map<std::string, int> through;
  for (int32_t year = 1; year <= 3; ++year) {
    // Year k of generated years is the k-th automatic run; saved, it gets his row.
    std::vector<std::string> make = size;
    // For year 3 the arguments are auto auto auto and then the save, so what is saved is the
    // population of the third run. The same folder is written again in each round.
    make.insert(make.end(), static_cast<size_t>(year), "auto");
    make.push_back("save=" + f.Path("y"));
    ASSERT_EQ(Cli(make).status, 0);
    // The temporary stream closes at the end of the statement, so his row is on disk before the
    // next run loads the folder. His number 5001 follows the 5000 students already there.
    std::ofstream(f.Path("y") + "/students.csv", std::ios::app) << "5001,,1150,17,5,17,40,,,,,\n";
    ASSERT_EQ(Cli({"load=" + f.Path("y"), "sort", "place", "export=" + f.Path("y")}).status, 0);
    const std::vector<std::string> results = Rows(f.Path("y") + "/results-students.csv");
    // One header, 5000 students and his own row. A row left over from an earlier round would make
    // the count larger.
    ASSERT_EQ(results.size(), 5002u);
    std::string him = results.back();  // 5001,,1150,school,choice_no,place,pool
    // With the known prefix cut off, what remains starts at the school, or at a comma when he was
    // admitted nowhere.
    him = him.substr(std::string("5001,,1150,").size());
    // The inner search finds the last comma and the outer one the comma before it, which cuts off
    // place and pool: "17,1,250," becomes "17,1". An empty school becomes "0,0", the way try.csv
    // writes it.
    const std::string expected =
        him.empty() || him[0] == ',' ? "0,0" : him.substr(0, him.rfind(',', him.rfind(',') - 1));
    EXPECT_EQ(tried[static_cast<size_t>(year)], std::to_string(year) + "," + expected);
    // The key is the part after the comma: "17,1" counts for choice "1" and "0,0" for "0".
    ++through[expected.substr(expected.find(',') + 1)];
  }
  const std::vector<std::string> summary = Rows(out + "/try-summary.csv");
  // The header, one row for each of the four choices, and the row for not admitted. Choice k is
  // therefore at index k and the last row at index 5.
  ASSERT_EQ(summary.size(), 6u);
  const auto share = [&](const std::string& choice) {
    char text[16];
    // Dividing by 3.0 avoids integer division: 2 years of 3 give 0.666667. The longest text,
    // 1.000000, fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "%.6f", through[choice] / 3.0);
    return std::string(text);
  };
  // School 17 is both choice 1 and choice 3, so the shares are looked up by choice number and not
  // by school.
  EXPECT_EQ(summary[1], "1,17,ΣΧΟΛΗ No.0017," + share("1"));
  EXPECT_EQ(summary[3], "3,17,ΣΧΟΛΗ No.0017," + share("3"));
  EXPECT_EQ(summary[5], "0,0,," + share("0"));
}

// Under each tie rule, with minimums, a pool and categories, his outcome is that of his row added
// to the files and placed on its own: he is student N + 1, in the lottery too (which he loses under
// seed 3).
TEST(Try, UnderEachRuleHeIsHisRowAddedAndPlacedAlone) {
  // He is tried on the placed population, then his row is added to a copy of the files and that
  // copy is placed on its own. School and choice number must agree for each of the three tie rules
  // and five requests.
  const Folder f;
  const std::string schools =
      "school,name,seats,min_score,seats_q\n"
      "1,A,2,1300,1\n2,B,1,,\n3,C,2,1400,\n4,D,1,,1\n";
  // Just three scores occur, 1300, 1400 and 1500, among twelve students, so that ties are frequent
  // and the three rules have something to decide.
  const std::string students =
      "student,name,score,category,choice1,choice2,choice3\n"
      "1,,1500,,1,3,\n2,,1400,q,1,4,\n3,,1400,,1,2,\n4,,1300,q,2,1,4\n5,,1500,,3,1,\n"
      "6,,1400,,3,2,\n7,,1400,,3,2,\n8,,1300,,4,2,\n9,,1400,q,4,1,\n10,,1500,,2,,\n"
      "11,,1300,q,1,2,4\n12,,1400,,2,4,\n";
  // The text in more goes after the last student. Empty, it leaves the population of twelve; with
  // his row, he is student 13.
  const auto write = [&](const std::string& dir, const std::string& more) {
    fs::create_directories(dir);
    std::ofstream(fs::path(dir) / "schools.csv") << schools;
    std::ofstream(fs::path(dir) / "students.csv") << students << more;
  };
  write(f.Path("pop"), "");
  // The same application in two forms. The request and the row must agree in score, choices and
  // category, or the two placements are not comparable.
  struct Him {
    std::string request, row;
  };
  for (const char* ties : {"all", "none", "lottery"})
    for (const Him& him : std::vector<Him>{{"try=1400:1,2:q", "13,,1400,q,1,2,\n"},
                                           {"try=1500:3,1", "13,,1500,,3,1,\n"},
                                           {"try=1400:2,4,1", "13,,1400,,2,4,1\n"},
                                           {"try=1300:4,1:q", "13,,1300,q,4,1,\n"},
                                           {"try=1400:3,2", "13,,1400,,3,2,\n"}}) {
      // Both runs get the same rule and the same seed, since a lottery drawn from another seed
      // could order the ties differently.
      const std::vector<std::string> rules{std::string("--ties=") + ties, "--lottery-seed=3"};
      const auto run = [&](const std::string& dir, std::vector<std::string> steps) {
        std::vector<std::string> args = rules;
        args.push_back("load=" + dir);
        args.insert(args.end(), steps.begin(), steps.end());
        return Cli(args);
      };
      const std::string out = f.Path("out"), with = f.Path("with");
      fs::remove_all(out);
      // This folder also receives the results of its own run, so it is emptied to keep those of
      // the previous request from being read again.
      fs::remove_all(with);
      ASSERT_EQ(run(f.Path("pop"), {"sort", "place", him.request, "export=" + out}).status, 0);
      write(with, him.row);
      ASSERT_EQ(run(with, {"sort", "place", "export=" + with}).status, 0);
      std::string alone = Rows(with + "/results-students.csv").back();  // 13,,score,cat?
      // Student, name and score are dropped, then the next two fields are kept: 13,,1400,2,1,3,
      // gives 2,1. When both are empty a lone comma is left, which the comparison turns into 0,0.
      alone = alone.substr(alone.find(',', alone.find(',', alone.find(',') + 1) + 1) + 1);
      alone = alone.substr(0, alone.find(',', alone.find(',') + 1));
      EXPECT_EQ(Rows(out + "/try.csv").back(), "0," + (alone == "," ? "0,0" : alone))
          << ties << " " << him.request;
    }
}

// His explanation is that of the placement he was added to, under its tie rule: at school 1 he
// ties with S1 for its one seat, and under none both are turned down.
TEST(Try, TheExplanationFollowsTheTieRule) {
  const Folder f;
  // School 1 has one seat, wanted as first choice by S1 and by him, both with 1400. With both
  // turned down he goes on to school 2 and ranks above S2 there. S2 already has that school as
  // first choice, so the seat of school 1 stays empty and its base falls to 0.
  Write(f.Path("pop"), {"A,1", "B,5"}, {"S1,1400,1,,", "S2,1300,2,1,"});
  EXPECT_EQ(Pane(Cli({"--ties=none", "load=" + f.Path("pop"), "sort", "place", "try=1400:1,2",
                      "--pane", "try"})),
            "ΜΗΧΑΝΟΓΡΑΦΙΚΟ: Β=1400, επιλογές 001,002\n"
            "ΜΑΘΗΤΗΣ:  000003 (Β=1400)\n"
            "  1η: Σχολή 001: ισοβαθμούντες απορρίφθηκαν: 2 με Β=1400 (1η επιλογή) για 1 θέσεις\n"
            "  2η: Σχολή 002: εισαγωγή 1ος\n"
            "ΑΛΛΑΓΕΣ: 0002\n"
            "  Σχολή 001: Βάση= 1400 ->    0 #[0001/0001] -> #[0000/0001]\n"
            "  Σχολή 002: Βάση= 1300 -> 1300 #[0001/0005] -> #[0002/0005]\n");
}

// The request answers for the current placement and for the years in one pane. The population is
// generated, so just the headings and fixed parts are searched for, not the figures that follow
// them.
TEST(Try, WithAPlacementAndYearsThePaneHasBoth) {
  const CliResult r = Cli({"--students", "5000", "--choices", "10", "auto", "years=2",
                           "try=1500:17,5", "--pane", "try"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ΜΑΘΗΤΗΣ:  005001 (Β=1500)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nΕΤΗ: 2 έτη, 5000 μαθητές, 10 επιλογές\n  1η: Σχολή 017: "),
            std::string::npos);
  EXPECT_NE(r.out.find("\n  (δεν εισήχθη): "), std::string::npos);
}

// Scenario B gives school 1 a second seat: S2 moves up to it, S3 up to S2's old school, and S4
// gets S3's.
TEST(Compare, ASeatMoreMovesAChain) {
  const Folder f;
  // In A, S1, S2 and S3 each take the single seat of schools 1, 2 and 3, and S4 is left out. In B,
  // S2 fits beside S1, which frees school 2 for S3 and school 3 for S4, so admissions go from 3 to
  // 4.
  const std::vector<std::string> students{"S1,1900,1,,", "S2,1800,1,2,", "S3,1700,2,3,",
                                          "S4,1600,3,,"};
  Write(f.Path("a"), {"Alpha,1", "Beta,1", "Gamma,1"}, students);
  Write(f.Path("b"), {"Alpha,2", "Beta,1", "Gamma,1"}, students);
  const std::string out = f.Path("out");
  const CliResult r = Cli({"load=" + f.Path("a"), "sort", "place", "compare=" + f.Path("b"),
                           "export=" + out, "--pane", "compare"});
  // S2 and S3 count as having a better choice. S4 had no school in A and is counted among the
  // newly admitted instead, so the 3 students who moved split into 2 and 1.
  EXPECT_EQ(Pane(r), "ΣΥΓΚΡΙΣΗ: Α = η τρέχουσα κατάταξη, Β = " + f.Path("b") +
                         "\n"
                         "Συνολική Χωρητικότητα Σχολών:       3 ->      4 θέσεις.\n"
                         "Συνολικός Αριθμός Εισαχθέντων:      3 ->      4 μαθητές.\n"
                         "ΣΧΟΛΕΣ ΜΕ ΔΙΑΦΟΡΕΣ: 0003\n"
                         "  Σχολή 001: #[0001/0001] -> #[0002/0002] Βάση= 1900 -> 1800\n"
                         "  Σχολή 002: #[0001/0001] -> #[0001/0001] Βάση= 1800 -> 1700\n"
                         "  Σχολή 003: #[0001/0001] -> #[0001/0001] Βάση= 1700 -> 1600\n"
                         "ΜΑΘΗΤΕΣ ΣΕ ΑΛΛΗ ΣΧΟΛΗ: 000003\n"
                         "  καλύτερη επιλογή:   000002\n"
                         "  χειρότερη επιλογή:  000000\n"
                         "  ίδια επιλογή:       000000\n"
                         "  εισήχθησαν:         000001\n"
                         "  έμειναν εκτός:      000000\n");
  EXPECT_EQ(Rows(out + "/compare-schools.csv"),
            std::vector<std::string>({"school,name,seats_a,seats_b,admitted_a,admitted_b,base_a,"
                                      "base_b",
                                      "1,Alpha,1,2,1,2,1900,1800", "2,Beta,1,1,1,1,1800,1700",
                                      "3,Gamma,1,1,1,1,1700,1600"}));
  // S1 keeps his school and has no row. The zeros for S4 under A stand for no school and no
  // choice.
  EXPECT_EQ(
      Rows(out + "/compare-students.csv"),
      std::vector<std::string>({"student,name,score,school_a,choice_a,school_b,choice_b",
                                "2,S2,1800,2,2,1,1", "3,S3,1700,3,2,2,1", "4,S4,1600,0,0,3,1"}));
  // A stays as it was, and a comparison with itself finds nothing.
  EXPECT_EQ(Pane(Cli({"load=" + f.Path("a"), "sort", "place", "compare=" + f.Path("b"), "--pane",
                      "sorted"})),
            Pane(Cli({"load=" + f.Path("a"), "sort", "place", "--pane", "sorted"})));
  // The two headings must follow each other directly, which shows that no school is listed between
  // them.
  EXPECT_NE(Pane(Cli({"load=" + f.Path("a"), "sort", "place", "compare=" + f.Path("a"), "--pane",
                      "compare"}))
                .find("ΣΧΟΛΕΣ ΜΕ ΔΙΑΦΟΡΕΣ: 0000\nΜΑΘΗΤΕΣ ΣΕ ΑΛΛΗ ΣΧΟΛΗ: 000000\n"),
            std::string::npos);
}

// The expected messages also fix the order of the checks. A malformed request is refused for its
// form even without a population, while the well-formed try=1500:1 gets as far as the missing
// placement.
TEST(Scenarios, RefusalsNameTheArgumentAndChangeNothing) {
  const Folder f;
  Write(f.Path("a"), kSchools, kStudents);
  // The same schools with one student instead of five, so the comparison is refused for the number
  // of students.
  Write(f.Path("short"), kSchools, {"S1,1500,1,,"});
  const std::string a = "load=" + f.Path("a");
  const std::string shortB = "compare=" + f.Path("short");
  const std::string missing = "compare=" + f.Path("none");
  const std::string shortSays =
      "placesim-cli: " + shortB + ": 1 students, not the 5 of the current population\n";
  // The folder "none" is never created, so opening its schools file fails and the message carries
  // the system's own reason.
  const std::string missingSays = "placesim-cli: " + missing + ": " + f.Path("none") +
                                  "/schools.csv:1:1: cannot open: No such file or directory\n";
  // The expected texts are passed as plain character pointers. The strings joined inside the list
  // live until the whole call ends, so their pointers stay valid throughout it.
  ExpectRefused({
      {{"try=1500"}, "placesim-cli: try=1500: expected S:C1,C2,… with an optional :K\n"},
      {{"try=1500:"}, "placesim-cli: try=1500:: '' is not a whole number\n"},
      {{"try=1500:1,,2"}, "placesim-cli: try=1500:1,,2: '' is not a whole number\n"},
      {{"try=1500:1:a:b"},
       "placesim-cli: try=1500:1:a:b: expected S:C1,C2,… with an optional :K\n"},
      {{"try=1500:1:"}, "placesim-cli: try=1500:1:: missing category after ':'\n"},
      {{"try=x:1"}, "placesim-cli: try=x:1: 'x' is not a whole number\n"},
      {{"try=0:1"}, "placesim-cli: try=0:1: 0 is out of range 1..65535\n"},
      {{"try=1500:0"}, "placesim-cli: try=1500:0: 0 is out of range 1..20000\n"},
      {{"try=1500:1"},
       "placesim-cli: try=1500:1: no placement and no years have been run to place him in\n"},
      {{a, "try=1500:1"},
       "placesim-cli: try=1500:1: no placement and no years have been run to place him in\n"},
      {{a, "sort", "place", "try=1500:5"},
       "placesim-cli: try=1500:5: no school 5: the population has 4\n"},
      {{a, "sort", "place", "try=1500:1,2,3,4"},
       "placesim-cli: try=1500:1,2,3,4: 4 choices, more than the population's 3\n"},
      {{a, "sort", "place", "try=1500:1:a"},
       "placesim-cli: try=1500:1:a: no category a in the population\n"},
      {{"--students", "5000", "years=1", "try=1500:301"},
       "placesim-cli: try=1500:301: no school 301: the population has 300\n"},
      {{a, "compare=" + f.Path("a")},
       ("placesim-cli: compare=" + f.Path("a") + ": no placement has run on this population\n")
           .c_str()},
      {{a, "sort", "place", shortB}, shortSays.c_str()},
      {{a, "sort", "place", missing}, missingSays.c_str()},
  });
}

}  // namespace
