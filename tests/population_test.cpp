/*
 * Exercises reading, saving and exporting a population as CSV files, through the headless user
 * interface, the command line and direct calls into io. Most tests write a schools.csv and a
 * students.csv into a folder of their own, load them, then sort and place, and compare the panes,
 * the tables or the files written back. The order matters: a placement needs a sorted population,
 * and an export needs a placement. Broken input must give one exact message and leave the
 * population in memory as it was. The audit is run after many of the placements and must count no
 * violations.
 */
#include "io/population.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audit/audit.h"
#include "cli_run.h"
#include "fixture.h"
#include "folder.h"
#include "report/views.h"
#include "rules_fixture.h"
#include "text/cp1253.h"
#include "ui/headless.h"

namespace {

namespace fs = std::filesystem;
using testing_fixture::Utf8;
using ui::Ctl;
using ui::Pane;
using ui::Spin;

using testing_fixture::Folder;

// Everything a user sees after a run, but the log lines of the initialisation or the load.
struct Seen {
  // The lines of the four panes in UTF-8, so that a failed comparison prints readable Greek.
  std::vector<std::string> report, sorted, student, school;
  // Compares the four lists line by line and in order, so one EXPECT_EQ on two runs covers all the
  // panes.
  bool operator==(const Seen&) const = default;
};

// Sorts, places, then selects a student and a school, and returns what the panes show. The
// population must already be initialised or loaded. The selections come after the placement, so
// the student and school panes are read with its results in the tables.
Seen SortPlaceAndLook(ui::Headless& h, int32_t student, int32_t school) {
  // Remembers how long the log is before sorting. A generated and a loaded population have
  // different lines up to here, and only what follows can be compared between them.
  const std::size_t from = h.Lines(Pane::Report).size();
  h.Control().SortBtnClick();
  h.Control().ExecBtnClick();
  h.Select(Spin::SID, student);
  h.Select(Spin::Sch, school);
  const auto& log = h.Lines(Pane::Report);
  return {Utf8({log.begin() + static_cast<std::ptrdiff_t>(from), log.end()}),
          Utf8(h.Lines(Pane::Sorted)), Utf8(h.Lines(Pane::Student)), Utf8(h.Lines(Pane::School))};
}

// A failure's message as the command line gives it; empty on success.
std::string Msg(const core::Status& s) {
  // With success as an empty text, a check against "" prints the whole message when a call fails
  // unexpectedly.
  return s.ok() ? std::string() : s.English();
}

// Numbered rows from one number to another, both included. The tail must bring its own line end:
// Rows(1, 2, ",Α,1\n") gives "1,Α,1\n2,Α,1\n".
std::string Rows(int from, int to, const std::string& tail) {
  std::string s;
  for (int i = from; i <= to; ++i) s += std::to_string(i) + tail;
  return s;
}

// One interface generates and saves, the other loads the same files; from there both must behave
// alike. The second save then shows that loading lost nothing the files hold.
TEST(Population, GeneratedRoundTripPlacesAlikeAndSavesTheSameBytes) {
  for (const int32_t choices : {10, 30, 100}) {
    Folder f;
    ui::Headless made, loaded;
    made.SetValue(Spin::TotStud, 5000);
    made.SetValue(Spin::TotCh, choices);
    made.Control().InitBtnClick();
    ASSERT_EQ(Msg(made.Control().SavePopulation(f.Path())), "");
    ASSERT_EQ(Msg(loaded.Control().LoadPopulation(f.Path())), "");
    // The loaded TotCh equals the value set for the generator, although it is one more than the
    // number of choice columns: a file with choice1 to choice3 loads with TotCh 4.
    EXPECT_EQ(loaded.Control().Engine().Tables().TotCh, choices);
    EXPECT_EQ(SortPlaceAndLook(loaded, 4321, 196), SortPlaceAndLook(made, 4321, 196));

    Folder again;
    ASSERT_EQ(Msg(loaded.Control().SavePopulation(again.Path())), "");
    EXPECT_EQ(again.Read("schools.csv"), f.Read("schools.csv"));
    EXPECT_EQ(again.Read("students.csv"), f.Read("students.csv"));
    EXPECT_EQ(audit::Check(loaded.Control().Engine().Tables()).total, 0);
  }
}

// Greek, commas, quotes and blanks at the edges survive, and the files come back byte for byte.
TEST(Population, HandMadeNamesRoundTrip) {
  // The texts must be in the form the writer itself produces, since they are compared byte for
  // byte at the end. Quotes therefore stand only around names with a comma, a quote or a blank at
  // an edge. The rows also cover no seats, the largest number of seats, 65535, and an empty name.
  const std::string schools =
      "school,name,seats\n"
      "1,\"Ιατρική, Αθήνα\",2\n"
      "2,\" Σχολή \"\"Άλφα\"\" \",0\n"
      "3,,65535\n";
  // Scores at both ends of the range, 65535 and 1, a school named twice by one student, and a
  // student who names none: his choice cells are all empty, which is allowed because no choice
  // follows an empty one.
  const std::string students =
      "student,name,score,choice1,choice2,choice3\n"
      "1,Γιώργος Παπαδόπουλος,1900,3,1,\n"
      "2,\"O'Brien, \"\"Τζακ\"\"\",65535,2,2,3\n"
      "3,\" ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩάέήίό\",1,,,\n";
  Folder f;
  f.Write("schools.csv", schools);
  f.Write("students.csv", students);
  ui::Headless h;
  ASSERT_EQ(Msg(h.Control().LoadPopulation(f.Path())), "");
  const core::Tables& t = h.Control().Engine().Tables();
  EXPECT_EQ(text::ToUtf8(t.Sch[2].Name.view()), " Σχολή \"Άλφα\" ");
  // The longest name a student may have: one blank, 24 capitals and five accented letters. The
  // limit counts characters, not the 59 bytes they take in UTF-8.
  EXPECT_EQ(t.Stud[3].Name.len, 30);
  EXPECT_EQ(t.TotCh, 4);
  Folder out;
  ASSERT_EQ(Msg(h.Control().SavePopulation(out.Path())), "");
  EXPECT_EQ(out.Read("schools.csv"), schools);
  EXPECT_EQ(out.Read("students.csv"), students);

  // A folder's name goes into the log quoted, so that it stays one line.
  ASSERT_EQ(Msg(h.Control().SavePopulation(out.Path("a\nb"))), "");
  // The path is quoted as a shell would take it: the part up to the line break in single quotes,
  // the break itself as $'\n', then the rest in quotes again.
  EXPECT_EQ(Utf8(h.Lines(Pane::Report)).back(),
            "Αποθήκευση Πληθυσμού: '" + out.Path("a") + "'$'\\n''b'");
}

TEST(Population, ReadingAcceptsCrlfAndAByteOrderMark) {
  auto t = std::make_unique<core::Tables>();
  // Three things at once: a byte order mark before the header, which would otherwise make its
  // first cell differ from "school", CRLF line ends, and a last student row that ends with the
  // input instead of a line end.
  EXPECT_EQ(
      Msg(io::ReadPopulation(io::FromBytes("\xEF\xBB\xBFschool,name,seats\r\n1,Α,1\r\n"), "s",
                             io::FromBytes("student,name,score,choice1\r\n1,Β,5,1"), "p", *t)),
      "");
  EXPECT_EQ(t->TotSch, 1);
  EXPECT_EQ(t->TotStud, 1);
  EXPECT_EQ(t->Choice(1)[1], 1);

  // A lone CR ends a row too; in a file read on several threads it is read as in order.
  const std::string lone = "student,name,score,choice1,choice2\n" + Rows(1, 30000, ",Α,7,1,\n") +
                           "30001,Β,7,1,\r" + Rows(30002, 60000, ",Γ,9,2,1\n");
  // The second read goes into the same tables, so the one student and one school read before must
  // be replaced, not added to.
  core::Crew crew(3);
  EXPECT_EQ(Msg(io::ReadPopulation(io::FromBytes("school,name,seats\n1,Α,1\n2,Β,2\n"), "s",
                                   io::FromBytes(lone), "p", *t, core::Executor(4, &crew))),
            "");
  // 30000 rows, the one ended by a lone CR, and 29999 more. Had the CR not ended its row, students
  // 30001 and 30002 would have run together.
  EXPECT_EQ(t->TotStud, 60000);
  EXPECT_EQ(t->TotCh, 3);
  EXPECT_EQ(t->Stud[30001].Score, 7);
  EXPECT_EQ(t->Choice(60000)[2], 1);
}

// Choice cells of every width, with leading zeros, read alike in order and on several threads,
// at a block's end as in its middle.
TEST(Population, ChoicesOfEveryWidthReadAsNumbers) {
  // All 20000 schools are needed because a choice must name a school that exists, and the row
  // below names number 20000. That is also the largest number of schools a file may have.
  std::string schools = "school,name,seats\n";
  for (int c = 1; c <= 20000; ++c) schools += std::to_string(c) + ",,1\n";
  // What follows the student's number: an empty name, score 5 and eight choices. The leading zeros
  // change the width of a cell but not its number, so 007 is 7 and the thirteen digits of the last
  // cell are 42.
  const std::string row = ",,5,7,007,00012,000300,20000,19999,1,0000000000042\n";
  const std::vector<uint16_t> expected{7, 7, 12, 300, 20000, 19999, 1, 42};
  const std::string students =
      "student,name,score,choice1,choice2,choice3,choice4,choice5,choice6,choice7,choice8\n" +
      Rows(1, 40000, row);
  core::Crew crew(3);
  // The same bytes are read in order first and on four threads after. The tables are new in each
  // round, so what the first round read cannot hide a mistake of the second.
  for (const int32_t threads : {1, 4}) {
    core::Tables t;
    ASSERT_EQ(Msg(io::ReadPopulation(io::FromBytes(schools), "s", io::FromBytes(students), "p", t,
                                     core::Executor(threads, &crew))),
              "");
    ASSERT_EQ(t.TotStud, 40000);
    for (const int32_t s : {1, 2, 19999, 40000})
      for (size_t j = 0; j < expected.size(); ++j)
        ASSERT_EQ(t.Choice(s)[j + 1], expected[j]) << "student " << s << ", choice " << j + 1;
  }
}

// One faulty pair of files and the message it must give, in the form file:line:cell: text. The
// last number counts cells from 1, not characters.
struct Broken {
  std::string schools, students;
  std::string message;  // after the folder's path and a slash
};

// Every fault gives its one message, and the population placed before stays as it was.
TEST(Population, BrokenFilesNameTheirFaultAndChangeNothing) {
  // A valid pair to start from. With two schools a choice may be 1 or 2, and no seats, as at
  // school 2, is no fault. A case spoils one file and pairs it with the valid other, so the fault
  // can come from one place only.
  const std::string okSchools = "school,name,seats\n1,Α,1\n2,Β,0\n";
  const std::string okStudents = "student,name,score,choice1,choice2\n1,Γ,1500,1,2\n";
  // One choice more than the 250 allowed. The fault is reported at cell 254: three leading columns
  // and the 251st choice.
  std::string choices251 = "student,name,score";
  for (int j = 1; j <= 251; ++j) choices251 += ",choice" + std::to_string(j);
  const std::vector<Broken> cases = {
      {"", okStudents, "schools.csv:1:1: the header must be school,name,seats"},
      {"school,name\n", okStudents, "schools.csv:1:3: the header must be school,name,seats"},
      {"school,name,seats,x\n", okStudents,
       "schools.csv:1:4: unknown column x: after seats come min_score and seats_K"},
      {"School,name,seats\n", okStudents, "schools.csv:1:1: the header must be school,name,seats"},
      {"school,name,seats\n", okStudents, "schools.csv:2:1: no schools"},
      {"school,name,seats\n1,Α,1\n3,Β,1\n", okStudents,
       "schools.csv:3:1: expected the row of school 2"},
      {"school,name,seats\n1,Α,1\n\n2,Β,1\n", okStudents, "schools.csv:3:1: an empty line"},
      {"school,name,seats\n1,Α\n", okStudents, "schools.csv:2:3: fewer than 3 cells"},
      {"school,name,seats\n1,Α,1,\n", okStudents, "schools.csv:2:4: more than 3 cells"},
      {"school,name,seats\n1,Α,-1\n", okStudents, "schools.csv:2:3: seats: not a whole number"},
      {"school,name,seats\n1,Α, 1\n", okStudents, "schools.csv:2:3: seats: not a whole number"},
      {"school,name,seats\n1,Α,65536\n", okStudents,
       "schools.csv:2:3: seats: out of range 0..65535"},
      {"school,name,seats\nx,Α,1\n", okStudents, "schools.csv:2:1: school: not a whole number"},
      // Leading zeros of any length: the first row is read as school 1 with 1 seat.
      {"school,name,seats\n0000000000001,Α,0000000000001\n2,Β,x\n", okStudents,
       "schools.csv:3:3: seats: not a whole number"},
      {"school,name,seats\n1,\"Α,1\n", okStudents, "schools.csv:2:2: a quote that is not closed"},
      {"school,name,seats\n1,Α\"Β,1\n", okStudents,
       "schools.csv:2:2: a quote inside a cell that is not quoted, or after a closing quote"},
      {"school,name,seats\n1,\"Α\"Β,1\n", okStudents,
       "schools.csv:2:2: a quote inside a cell that is not quoted, or after a closing quote"},
      {"school,name,seats\n1,12345678901234567890123456789012345678901,1\n", okStudents,
       "schools.csv:2:2: name: longer than 40 characters"},
      {"school,name,seats\n1,\"a\nb\",1\n", okStudents,
       "schools.csv:2:2: name: a control character"},
      {"school,name,seats\n1,中,1\n", okStudents,
       "schools.csv:2:2: name: U+4E2D is not in the Windows-1253 code page"},
      {"school,name,seats\n1,\xC3,1\n", okStudents, "schools.csv:2:2: name: not valid UTF-8"},
      {"school,name,seats\n1,\xC0\x80,1\n", okStudents, "schools.csv:2:2: name: not valid UTF-8"},
      {"school,name,seats\n1,\"" + std::string(70000, 'a') + "\",1\n", okStudents,
       "schools.csv:2:2: a cell longer than 65536 bytes"},
      // Rows without quotes are split apart from libcsv: the same faults, the same limits.
      {"school,name,seats\n1," + std::string(70000, 'a') + ",1\n", okStudents,
       "schools.csv:2:2: a cell longer than 65536 bytes"},
      {okSchools, okStudents + "2,\"Δ\",0,1,2\n", "students.csv:3:3: score: out of range 1..65535"},
      {"school,name,seats\n" + Rows(1, 20001, ",Α,1\n"), okStudents,
       "schools.csv:20002:1: more than 20000 schools"},
      {okSchools, "",
       "students.csv:1:1: the header must be student,name,score,[category,]choice1,...,choiceM"},
      {okSchools, "student,name,score,choice2\n",
       "students.csv:1:4: the header must be student,name,score,[category,]choice1,...,choiceM"},
      {okSchools, choices251 + "\n", "students.csv:1:254: more than 250 choices"},
      {okSchools, "student,name,score\n", "students.csv:2:1: no students"},
      {okSchools, okStudents + "3,Δ,1500,1,2\n", "students.csv:3:1: expected the row of student 2"},
      {okSchools, okStudents + "2,Δ,1500,1\n", "students.csv:3:5: fewer than 5 cells"},
      {okSchools, okStudents + "2,Δ,1500,1,2,1\n", "students.csv:3:6: more than 5 cells"},
      {okSchools, okStudents + "2,Δ,1500,,2\n", "students.csv:3:5: a choice after an empty cell"},
      {okSchools, okStudents + "2,Δ,0,1,2\n", "students.csv:3:3: score: out of range 1..65535"},
      {okSchools, okStudents + "2,Δ,65536,1,2\n", "students.csv:3:3: score: out of range 1..65535"},
      {okSchools, okStudents + "2,Δ,99999999999999999999,1,2\n",
       "students.csv:3:3: score: out of range 1..65535"},
      {okSchools, okStudents + "2,Δ,1.5,1,2\n", "students.csv:3:3: score: not a whole number"},
      {okSchools, okStudents + "2,Δ,1500,3,\n", "students.csv:3:4: choice1: out of range 1..2"},
      {okSchools, okStudents + "2,Δ,1500,1,0\n", "students.csv:3:5: choice2: out of range 1..2"},
      {okSchools, okStudents + "2,1234567890123456789012345678901,1500,1,2\n",
       "students.csv:3:2: name: longer than 30 characters"},
      {okSchools, "student,name,score,choice1\n" + Rows(1, 1000001, ",Α,1,\n"),
       "students.csv:1000002:1: more than 1000000 students"},
      // Faults far into a file that is read on several threads are found as in order.
      {okSchools,
       "student,name,score,choice1\n" + Rows(1, 60000, ",Α,1,1\n") + "60001,\"a\nb\",1,1\n",
       "students.csv:60002:2: name: a control character"},
  };

  // One interface goes through all the failed loads, so its generated and placed population has to
  // survive each of them.
  Folder f;
  ui::Headless h(ui::SteadyDays, 4);
  h.SetValue(Spin::TotStud, 5000);
  h.SetValue(Spin::TotCh, 10);
  h.Control().InitBtnClick();
  h.Control().SortBtnClick();
  h.Control().ExecBtnClick();
  // Selected before the snapshot, so the student and school panes are part of what must not
  // change.
  h.Select(Spin::SID, 77);
  h.Select(Spin::Sch, 5);
  // Reads the state anew at each call: the lines of the four panes, then one more list with the
  // totals, whether ExecBtn is enabled, and each school's figures. The panes alone would not show
  // a change in the tables that has not been displayed yet.
  const auto snapshot = [&] {
    std::vector<std::vector<std::string>> panes;
    for (const Pane p : {Pane::Report, Pane::Sorted, Pane::Student, Pane::School})
      panes.push_back(h.Lines(p));
    const core::Tables& t = h.Control().Engine().Tables();
    panes.push_back({std::to_string(t.TotStud), std::to_string(t.TotCh), std::to_string(t.TotSch),
                     std::to_string(h.Enabled(Ctl::ExecBtn))});
    // Goes into the list of totals pushed just above, so it has to stay after that push; before
    // it, back() would be the lines of the school pane.
    for (const core::SchoolFigures& s : h.Control().Engine().SchoolTable())
      panes.back().push_back(std::to_string(s.admitted) + "/" + std::to_string(s.last));
    return panes;
  };
  // Compared once, after the last failed load. A difference there tells that some load changed the
  // state, but not which one.
  const auto before = snapshot();
  for (const Broken& c : cases) {
    f.Write("schools.csv", c.schools);
    f.Write("students.csv", c.students);
    EXPECT_EQ(Msg(h.Control().LoadPopulation(f.Path())),
              f.Path(c.message.substr(0, 0)) + c.message);
  }
  // The schools.csv left by the last case is valid, so the absent students.csv is the only fault.
  // A case added at the end of the list has to keep it so.
  fs::remove(f.dir / "students.csv");
  EXPECT_EQ(Msg(h.Control().LoadPopulation(f.Path())),
            f.Path("students.csv") + ":1:1: cannot open: No such file or directory");
  // The name was freed by the removal above. A folder can be opened for reading but gives no
  // bytes, so the message changes from "cannot open" to "cannot read".
  fs::create_directory(f.dir / "students.csv");
  EXPECT_EQ(Msg(h.Control().LoadPopulation(f.Path())),
            f.Path("students.csv") + ":1:1: cannot read: Is a directory");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(audit::Check(h.Control().Engine().Tables()).total, 0);
}

// The columns of minimum scores, reserved seats and categories: where each cell is wrong.
TEST(Population, CategoryColumnsNameTheirFault) {
  // Valid on its own: the category column is there but the student's cell is empty, which means no
  // category. No seats_ column is needed for him.
  const std::string students = "student,name,score,category,choice1\n1,Γ,1500,,1\n";
  // Has the one category a, with both new cells empty. The student cases below name b and A, which
  // differ from it, or break another rule.
  const std::string schools = "school,name,seats,min_score,seats_a\n1,Α,1,,\n";
  // One category more than the eight allowed: three fixed columns and nine more put the fault at
  // cell 12.
  const std::string nine =
      "school,name,seats,seats_1,seats_2,seats_3,seats_4,seats_5,seats_6,"
      "seats_7,seats_8,seats_9\n";
  // Category names are in lower case, and the letters a to q are 17, one too many. A repeated
  // column is reported at its second appearance. The first three columns keep their order, so
  // min_score in front of seats is a wrong header, while behind seats it may stand among the
  // seats_ columns.
  const std::vector<Broken> cases = {
      {"school,name,seats,seats_A\n", students,
       "schools.csv:1:4: seats_A: a category is 1 to 16 of a-z, 0-9 and _"},
      {"school,name,seats,seats_\n", students,
       "schools.csv:1:4: seats_: a category is 1 to 16 of a-z, 0-9 and _"},
      {"school,name,seats,seats_abcdefghijklmnopq\n", students,
       "schools.csv:1:4: seats_abcdefghijklmnopq: a category is 1 to 16 of a-z, 0-9 and _"},
      {"school,name,seats,min_score,seats_a,min_score\n", students,
       "schools.csv:1:6: a second column min_score"},
      {"school,name,seats,seats_a,seats_b,seats_a\n", students,
       "schools.csv:1:6: a second column seats_a"},
      {"school,name,min_score,seats\n", students,
       "schools.csv:1:3: the header must be school,name,seats"},
      {nine, students, "schools.csv:1:12: more than 8 categories"},
      {"school,name,seats,min_score,seats_a\n1,Α,1,x,\n", students,
       "schools.csv:2:4: min_score: not a whole number"},
      {"school,name,seats,min_score,seats_a\n1,Α,1,65536,\n", students,
       "schools.csv:2:4: min_score: out of range 0..65535"},
      {"school,name,seats,min_score,seats_a\n1,Α,1,,-1\n", students,
       "schools.csv:2:5: seats_a: not a whole number"},
      {"school,name,seats,min_score,seats_a\n1,Α,1,,70000\n", students,
       "schools.csv:2:5: seats_a: out of range 0..65535"},
      {"school,name,seats,min_score,seats_a\n1,Α,1,\n", students,
       "schools.csv:2:5: fewer than 5 cells"},
      {schools, "student,name,score,category,choice1\n1,Γ,1500,b,1\n",
       "students.csv:2:4: category: b has no seats_b column in the schools"},
      {schools, "student,name,score,category,choice1\n1,Γ,1500,A,1\n",
       "students.csv:2:4: category: A has no seats_A column in the schools"},
      {schools, "student,name,score,choice1,category\n1,Γ,1500,1,a\n",
       "students.csv:1:5: the header must be student,name,score,[category,]choice1,...,choiceM"},
      {schools, "student,name,score,category,choice1\n1,Γ,1500,a\n",
       "students.csv:2:5: fewer than 5 cells"},
      {schools, "student,name,score,category,choice1\n1,Γ,1500,a,2\n",
       "students.csv:2:5: choice1: out of range 1..1"},
  };
  Folder f;
  for (const Broken& c : cases) {
    f.Write("schools.csv", c.schools);
    f.Write("students.csv", c.students);
    // A new interface for each case, with no population in it, so a failed load that kept some of
    // its rows would show as a number of students other than 0.
    ui::Headless h;
    EXPECT_EQ(Msg(h.Control().LoadPopulation(f.Path())), f.Path() + c.message);
    EXPECT_EQ(h.Control().Engine().Students(), 0);
  }
}

// Every new column, in an order of its own: read into the tables, and saved back byte for byte.
TEST(Population, CategoryColumnsRoundTrip) {
  // The form in which the files are saved: min_score right after seats, the categories in the
  // order they were read, and zeros written out. School 3 has the highest minimum there is, and
  // nobody reserves seats for the category none.
  const std::string schools =
      "school,name,seats,min_score,seats_rural,seats_x_2,seats_none\n"
      "1,Α,3,1200,1,0,0\n2,Β,0,0,2,5,0\n3,Γ,4,65535,0,0,0\n";
  // The category none of student 4 is a name like the others; having no category is the empty cell
  // of student 2.
  const std::string students =
      "student,name,score,category,choice1,choice2\n"
      "1,α,1900,x_2,3,2\n2,β,1800,,2,\n3,γ,1700,rural,1,2\n4,δ,1600,none,1,\n";
  Folder f;
  // Read with the columns in another order and empty cells for zeros.
  f.Write("schools.csv",
          "school,name,seats,seats_rural,min_score,seats_x_2,seats_none\n"
          "1,Α,3,1,1200,,\n2,Β,0,2,,5,0\n3,Γ,4,,65535,,\n");
  f.Write("students.csv", students);
  ui::Headless h;
  ASSERT_EQ(Msg(h.Control().LoadPopulation(f.Path())), "");
  const core::Tables& t = h.Control().Engine().Tables();
  // Numbered from 1 in the order of their columns, without the prefix seats_. The min_score column
  // between them takes no number, so x_2 is category 2.
  EXPECT_EQ(t.Categories, (std::vector<std::string>{"rural", "x_2", "none"}));
  EXPECT_EQ(t.Sch[1].MinScore, 1200);
  EXPECT_EQ(t.Sch[2].MinScore, 0);
  EXPECT_EQ(t.Sch[3].MinScore, 65535);
  // The pools of school c run from PoolBegin[c] up to, but not including, PoolBegin[c + 1]. Here
  // school 1 has pool 1, school 2 has pools 2 and 3, and school 3, from 4 to 4, has none. That
  // takes an entry past the last school and one unused at index 0: five for three schools.
  ASSERT_EQ(t.PoolBegin.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(t.PoolBegin.begin() + 1, t.PoolBegin.end()),
            (std::vector<int32_t>{1, 2, 4, 4}));
  // School, category and seats of each pool. Only cells above zero make one: three of the nine.
  const std::vector<std::tuple<int, int, int>> pools = {{1, 1, 1}, {2, 1, 2}, {2, 2, 5}};
  ASSERT_EQ(t.Pools.size(), pools.size() + 1);
  for (std::size_t p = 1; p < t.Pools.size(); ++p)
    EXPECT_EQ(
        std::make_tuple(int{t.Pools[p].School}, int{t.Pools[p].Category}, int{t.Pools[p].Seats}),
        pools[p - 1]);
  // Gives the index into Pools: 3 is the second pool of school 2, the five seats for x_2. Pools
  // are counted from 1, so that 0 can mean no such pool.
  EXPECT_EQ(t.Pool(2, 2), 3);
  EXPECT_EQ(t.Pool(3, 1), 0);
  EXPECT_EQ(t.Pool(1, 3), 0);  // a category with no seats anywhere has no pools
  // The first entry only fills index 0, as students count from 1.
  const uint8_t categories[] = {0, 2, 0, 1, 3};
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(t.Stud[i].Category, categories[i]) << i;

  // Compared with the texts above and not with the folder that was loaded, whose columns stand in
  // another order and whose zeros are empty cells.
  Folder out;
  ASSERT_EQ(Msg(h.Control().SavePopulation(out.Path())), "");
  EXPECT_EQ(out.Read("schools.csv"), schools);
  EXPECT_EQ(out.Read("students.csv"), students);
  // Saving what was loaded from a saved copy must change nothing more: the saved form is a fixed
  // point.
  ui::Headless again;
  ASSERT_EQ(Msg(again.Control().LoadPopulation(out.Path())), "");
  Folder twice;
  ASSERT_EQ(Msg(again.Control().SavePopulation(twice.Path())), "");
  EXPECT_EQ(twice.Read("schools.csv"), schools);
  EXPECT_EQ(twice.Read("students.csv"), students);
}

// Four schools, fewer than the traced 196, placed by hand:
//   1 (1 seat): student 1 by the free seat; student 4 (1700) finds it and 3 full and stays out.
//   2 (0 seats): nobody, though students 2 and 4 name it.
//   3 (1 seat): 2 and 3 share 1800; 3 names it first, so 2 (through choice 2) is evicted or
//     refused, depending on who is ranked first, and ends without a school.
//   4 (1 seat): 5 and 6 share 1600 and the choice number: one takes the seat, the other an extra.
TEST(Population, SmallLoadedPopulationPlacesByTheRules) {
  Folder f;
  f.Write("schools.csv", "school,name,seats\n1,Α,1\n2,Β,0\n3,Γ,1\n4,Δ,1\n");
  f.Write("students.csv",
          "student,name,score,choice1,choice2\n"
          "1,α,1900,1,\n2,β,1800,2,3\n3,γ,1800,3,\n4,δ,1700,1,3\n5,ε,1600,4,\n6,ζ,1600,4,\n");
  ui::Headless h;
  // The load has to replace a generated population, and its log lines come after those of the
  // initialisation; hence only the last three are compared.
  h.Control().InitBtnClick();
  ASSERT_EQ(Msg(h.Control().LoadPopulation(f.Path())), "");
  const auto& log = h.Lines(Pane::Report);
  EXPECT_EQ(Utf8({log.end() - 3, log.end()}),
            (std::vector<std::string>{"Φόρτωση:      6 μαθητές,      4 σχολές",
                                      "Φάκελος: " + f.Path(), "Η Φόρτωση Ολοκληρώθηκε!"}));
  for (const Ctl c : {Ctl::InitBtn, Ctl::SortBtn, Ctl::AutoRunBtn, Ctl::SIDspin, Ctl::SchSpin})
    EXPECT_TRUE(h.Enabled(c));
  // A loaded population has not been sorted, so it cannot be placed yet, and without a placement
  // there is nothing to export.
  EXPECT_FALSE(h.Enabled(Ctl::ExecBtn));
  EXPECT_FALSE(h.Control().CanExport());

  const Seen seen = SortPlaceAndLook(h, 2, 4);
  // The report ends with a line for each of the four schools, then four more, of which the two
  // with the totals are checked.
  const std::vector<std::string> lines(seen.report.end() - 8, seen.report.end());
  EXPECT_EQ(lines[0], "Σχολή 001: Βάση= 1900 Τελευταίος=000001 #[0001/0001]");
  EXPECT_EQ(lines[1], "Σχολή 002: Βάση=    0 Τελευταίος=000000 #[0000/0000]");
  EXPECT_EQ(lines[2], "Σχολή 003: Βάση= 1800 Τελευταίος=000003 #[0001/0001]");
  // Students 5 and 6 have the same score and choice number, so who is admitted last depends on
  // their order after the sort, which is not fixed here.
  const std::string last4 = std::to_string(h.Control().Engine().School(4).last);
  EXPECT_TRUE(last4 == "5" || last4 == "6");
  EXPECT_EQ(lines[3], "Σχολή 004: Βάση= 1600 Τελευταίος=00000" + last4 + " #[0002/0001]");
  EXPECT_EQ(lines[5], "Συνολική Χωρητικότητα Σχολών:       3 θέσεις.");
  // One more than the seats: students 1, 3, 5 and 6, with the last of the tied pair on an extra
  // seat.
  EXPECT_EQ(lines[6], "Συνολικός Αριθμός Εισαχθέντων:      4 μαθητές.");
  EXPECT_EQ(seen.sorted.size(), 4u);
  EXPECT_EQ(h.Control().Engine().Tables().Stud[2].School, 0);
  EXPECT_EQ(h.Control().Engine().Tables().Stud[4].School, 0);
  EXPECT_EQ(audit::Check(h.Control().Engine().Tables()).total, 0);

  Folder out;
  ASSERT_EQ(Msg(h.Control().ExportResults(out.Path())), "");
  // The rank follows the bases from the highest down, 1900, 1800, 1600 and 0, which gives schools
  // 1, 3, 4 and 2. School 2 admitted nobody, so its last_student is empty.
  EXPECT_EQ(out.Read("results-schools.csv"),
            "school,name,seats,admitted,base,top,last_student,rank,min_score\n"
            "1,Α,1,1,1900,1900,1,1,0\n2,Β,0,0,0,0,,4,0\n3,Γ,1,1,1800,1800,3,2,0\n"
            "4,Δ,1,2,1600,1600," +
                last4 + ",3,0\n");
  // Only the first four students are compared, since the places of 5 and 6 depend on the order of
  // the tie.
  const std::string students = out.Read("results-students.csv");
  EXPECT_TRUE(
      students.starts_with("student,name,score,school,choice_no,place,pool\n"
                           "1,α,1900,1,1,1,\n2,β,1800,,,,\n3,γ,1800,3,1,1,\n4,δ,1700,,,,\n"))
      << students;
}

// The placement's files with a minimum and a pool: their trailing columns and the pools' file,
// which a later export of a population without pools empties rather than leaves behind.
TEST(Population, ResultsWithMinimumAndPools) {
  const testing_fixture::WithRules p;
  Folder out;
  ASSERT_EQ(Msg(io::ExportResults(out.Path(), *p.t)), "");
  // The figures of a school cover its general seats only: school 1 has two admitted and base 1480,
  // although student 3 entered it with 1470. He came through the pool, whose own line has him.
  EXPECT_EQ(out.Read("results-schools.csv"),
            "school,name,seats,admitted,base,top,last_student,rank,min_score\n"
            "1,ΣΧΟΛΗ No.0001,2,2,1480,1500,2,1,1450\n"
            "2,ΣΧΟΛΗ No.0002,1,1,1400,1400,4,2,0\n"
            "3,ΣΧΟΛΗ No.0003,1,0,0,0,,3,1350\n");
  // Student 3 has place 1 because places are counted anew within a pool. The pool column is empty
  // for whoever has a general seat, and student 5, who has no school, has all four trailing cells
  // empty.
  EXPECT_EQ(out.Read("results-students.csv"),
            "student,name,score,school,choice_no,place,pool\n"
            "1,ΜΑΘΗΤΗΣ No.000001,1500,1,1,1,\n"
            "2,ΜΑΘΗΤΗΣ No.000002,1480,1,1,2,\n"
            "3,ΜΑΘΗΤΗΣ No.000003,1470,1,1,1,quota\n"
            "4,ΜΑΘΗΤΗΣ No.000004,1400,2,2,1,\n"
            "5,ΜΑΘΗΤΗΣ No.000005,1300,,,,\n");
  EXPECT_EQ(out.Read("results-pools.csv"),
            "school,pool,seats,admitted,base,top\n1,quota,1,1,1470,1470\n");

  // Without pools, an export to a new folder makes no results-pools.csv. In the folder used
  // before, the file exists and is cut down to its header; left alone, it would still list the
  // quota of the earlier placement.
  testing_fixture::Population plain({{1, 1}});
  plain.Add(1500, {1});
  plain.Place();
  ASSERT_EQ(Msg(io::ExportResults(out.Path("plain"), *plain.t)), "");
  EXPECT_FALSE(fs::exists(out.dir / "plain" / "results-pools.csv"));
  ASSERT_EQ(Msg(io::ExportResults(out.Path(), *plain.t)), "");
  EXPECT_EQ(out.Read("results-pools.csv"), "school,pool,seats,admitted,base,top\n");
}

// More schools than the generator makes: the reports, the selector and the views cover them.
TEST(Population, MoreSchoolsThanGenerated) {
  Folder f;
  f.Write("schools.csv", "school,name,seats\n" + Rows(1, 350, ",Σ,1\n"));
  // Both students want the last school, which has a single seat. Student 1 takes it with 1000, and
  // student 2 goes on to his second choice, 301.
  f.Write("students.csv", "student,name,score,choice1,choice2\n1,α,1000,350,\n2,β,999,350,301\n");
  ui::Headless h;
  ASSERT_EQ(Msg(h.Control().LoadPopulation(f.Path())), "");
  const Seen seen = SortPlaceAndLook(h, 2, 350);
  EXPECT_EQ(seen.sorted.size(), 350u);
  // The lines are ordered by base and not by school number: first 350 with 1000, then 301 with
  // 999. They start with the rank, so the school of student 2 is checked in the tables below.
  EXPECT_EQ(seen.sorted[0], "001: \"Σ\" Β=[1000,1000] Τελ=000001] #[0001/0001]");
  EXPECT_EQ(seen.sorted[1], "002: \"Σ\" Β=[999,999] Τελ=000002] #[0001/0001]");
  EXPECT_EQ(h.Control().Engine().Tables().Stud[2].School, 301);
  EXPECT_EQ(h.Spinbox(Spin::Sch).Value(), 350);
  EXPECT_EQ(audit::Check(h.Control().Engine().Tables()).total, 0);
  const CliResult r = Cli({"load=" + f.Path(), "sort", "place", "school=350", "--pane", "school"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The selector's limit comes from the loaded file, 350 schools, and a number just past it is
  // refused.
  EXPECT_EQ(Cli({"load=" + f.Path(), "school=351"}).err,
            "placesim-cli: school=351: 351 is out of range 1..350\n");
}

// A placement that admitted nobody is a placement all the same: the questions about it are
// answered, not refused.
TEST(Population, APlacementThatAdmitsNobodyCanBeAskedAbout) {
  Folder f;
  // A school without seats is the simplest way to a placement that admits nobody.
  f.Write("schools.csv", "school,name,seats\n1,A,0\n");
  f.Write("students.csv", "student,name,score,choice1\n1,B,1500,1\n");
  // The audit, the explanation and the export all need a placement. A check for admitted students
  // instead would refuse them here.
  const CliResult r =
      Cli({"load=" + f.Path(), "sort", "place", "audit", "explain=1", "export=" + f.Path("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("==> audit <==\nΕΛΕΓΧΟΣ:    1 μαθητές, 1 σχολές\nΠΑΡΑΒΑΣΕΙΣ: 0\n"),
            std::string::npos)
      << r.out;
  // A school without seats counts as full, with base 0. The explanation ends the output even
  // though the export comes after it: the export writes its files and prints nothing.
  EXPECT_TRUE(
      r.out.ends_with("==> explain <==\nΜΑΘΗΤΗΣ:  000001 (Β=1500)\n"
                      "  1η: Σχολή 001: πλήρης, Βάση=0\n  (δεν εισήχθη)\n"))
      << r.out;
  EXPECT_EQ(f.Read("out/results-students.csv"),
            "student,name,score,school,choice_no,place,pool\n1,B,1500,,,,\n");
}

TEST(Population, CommandLineActions) {
  Folder f;
  // Neither of the two folders exists yet, so the save has to make both. The export then goes into
  // the same folder, where its names, which begin with results-, do not collide with the
  // population's.
  const std::string dir = f.Path("made/deeper");
  const CliResult saved = Cli({"--students", "5000", "--choices", "10", "init", "save=" + dir,
                               "sort", "place", "export=" + dir, "--pane", "sorted"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  for (const char* name :
       {"schools.csv", "students.csv", "results-schools.csv", "results-students.csv"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / name)) << name;
  // Starts from the files the first command saved before it sorted, and must show the same sorted
  // pane as the run that generated them.
  const CliResult loaded = Cli({"load=" + dir, "sort", "place", "--pane", "sorted"});
  EXPECT_EQ(loaded.out, saved.out);

  // The folder holds a population by now, so in the second case the load succeeds and it is the
  // export that is refused. "load=" is a known action without its folder, while "load" without the
  // equals sign is not an action at all.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"save=" + dir}, "save=" + dir + ": there is no population to save"},
      {{"load=" + dir, "export=" + dir},
       "export=" + dir + ": nothing to export: no placement and no years have been run"},
      {{"load="}, "load=: missing folder"},
      {{"load"}, "load: unknown action"},
  };
  for (const auto& [args, message] : refused) {
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 2);
    // Nothing is printed even when an earlier action of the same command has succeeded, as the
    // load in the second case.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "placesim-cli: " + message + "\n");
  }
}

TEST(Population, WriteFailuresAreErrorsAndLeaveNoFiles) {
  Folder f;
  // A regular file, used below as if it were a folder.
  f.Write("file", "kept");
  ui::Headless h;
  h.SetValue(Spin::TotStud, 5000);
  h.Control().InitBtnClick();
  // Taken after the initialisation, whose lines are in the log; a failed save must add none.
  const std::size_t logged = h.Lines(Pane::Report).size();
  EXPECT_EQ(Msg(h.Control().SavePopulation(f.Path("file/sub"))),
            f.Path("file/sub") + ": Not a directory");
  // students.csv cannot replace a folder: schools.csv, written first, must not change either.
  fs::create_directories(f.dir / "out" / "students.csv" / "x");
  // Would be replaced by any save that finishes schools.csv before it finds out that students.csv
  // cannot be written.
  f.Write("out/schools.csv", "old");
  EXPECT_EQ(Msg(h.Control().SavePopulation(f.Path("out"))),
            f.Path("out/students.csv") + ": Is a directory");
  EXPECT_EQ(f.Read("out/schools.csv"), "old");
  // Just the two entries made above: a failed save leaves no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir / "out"), fs::directory_iterator()), 2);
  EXPECT_EQ(h.Lines(Pane::Report).size(), logged);
  const CliResult r = Cli({"--students", "5000", "init", "save=" + f.Path("file")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // The path stands there twice: first in the action as it was typed, then in the message of the
  // failure.
  EXPECT_EQ(r.err,
            "placesim-cli: save=" + f.Path("file") + ": " + f.Path("file") + ": Not a directory\n");
}

// Past every limit the tables once had: more than 200000 students, 1000 schools and 99 choices,
// and one school named by more than 65535 students, which the tie rule may all admit.
TEST(Population, BeyondTheOldLimitsLoadsPlacesAndRoundTrips) {
  // The smaller list still does its work for the count beyond 65535: of students 2 to 70000, the
  // 3500 whose number is a multiple of 20 have score 999, which leaves 66499 tied at 1000 for
  // school 1.
  const int32_t students = testing_fixture::kSanitized ? 70000 : 200001;
  std::string schools = "school,name,seats\n" + Rows(1, 1001, ",Σ,40\n");
  std::string list = "student,name,score";
  for (int j = 1; j <= 120; ++j) list += ",choice" + std::to_string(j);
  list += "\n1,α,2000";
  // Student 1 names schools 1000 down to 881, so he stays out of the crowd at school 1.
  for (int j = 1; j <= 120; ++j) list += ',' + std::to_string(1001 - j);
  list += "\n";
  // Fills up the row after a single choice: 4 cells and 119 more make the 123 of the header, three
  // columns and 120 choices.
  const std::string empty(119, ',');
  for (int32_t i = 2; i <= students; ++i)
    list += std::to_string(i) + (i % 20 == 0 ? ",β,999,1" : ",β,1000,1") + empty + '\n';
  Folder f;
  f.Write("schools.csv", schools);
  f.Write("students.csv", list);
  ui::Headless h;
  ASSERT_EQ(Msg(h.Control().LoadPopulation(f.Path())), "");
  // A reference to the engine's own tables, not a copy, so the checks after the clicks see the
  // placement. It is taken after the load, once the population is in place.
  const core::Tables& t = h.Control().Engine().Tables();
  EXPECT_EQ(t.TotStud, students);
  EXPECT_EQ(t.TotSch, 1001);
  EXPECT_EQ(t.TotCh, 121);
  h.Control().SortBtnClick();
  h.Control().ExecBtnClick();
  // His first choice, which nobody else names.
  EXPECT_EQ(t.Stud[1].School, 1000);
  EXPECT_GT(t.Sch[1].Count, 65535);  // the top score's students through the same choice, all tied
  EXPECT_EQ(audit::Check(t).total, 0);
  Folder out;
  ASSERT_EQ(Msg(h.Control().SavePopulation(out.Path())), "");
  EXPECT_EQ(out.Read("schools.csv"), schools);
  EXPECT_EQ(out.Read("students.csv"), list);

  // The selectors reach the population's last student and school, and no further.
  const std::string last = std::to_string(students);
  const CliResult r =
      Cli({"load=" + f.Path(), "student=" + last, "school=1001", "--pane", "student"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with(text::ToUtf8(report::ShowStudentLines(t, students).name))) << r.out;
  // The limit of the student selector is the larger of the population and GenMaxStud, so a list
  // shorter than GenMaxStud does not lower it. The school selector stops at the 1001 schools
  // loaded.
  const std::string beyond = std::to_string(std::max(students, core::GenMaxStud) + 1);
  EXPECT_EQ(Cli({"load=" + f.Path(), "student=" + beyond}).err,
            "placesim-cli: student=" + beyond + ": " + beyond + " is out of range 1.." +
                std::to_string(std::max(students, core::GenMaxStud)) + "\n");
  EXPECT_EQ(Cli({"load=" + f.Path(), "school=1002"}).err,
            "placesim-cli: school=1002: 1002 is out of range 1..1001\n");
}

}  // namespace
