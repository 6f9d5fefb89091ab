/*
 * Sets two placements of the same students side by side and reports what differs. Compare copies
 * what is needed, names included, into a Comparison; CompareLines and CompareFiles work from that
 * alone and no longer need the engines. The lines for the pane stay in Windows-1253, while names
 * going into the CSV files are converted to UTF-8.
 */
#include "scenario/compare.h"

#include <algorithm>

#include "io/csv.h"
#include "text/cp1253.h"
#include "text/numtext.h"
#include "text/quote.h"

namespace scenario {

using text::operator""_gr;
using text::PadNum;

namespace {

years::Figures FiguresOf(const core::Tables& t, uint16_t c) {
  // A number past this placement's last school gets zeros instead of a read beyond its table.
  return c > t.TotSch ? years::Figures{0, 0, 0, 0} : years::FiguresOf(t.Sch[c]);
}

}  // namespace

bool Differs(const SchoolPair& s) {
  // The remaining figure is not compared, so a change in it alone is no difference. A school
  // missing on one side differs as soon as the other side gives it seats.
  return s.a.seats != s.b.seats || s.a.admitted != s.b.admitted || s.a.base != s.b.base;
}

Comparison Compare(const core::Engine& a, const core::Engine& b, std::string folder) {
  const core::Tables& ta = a.Tables();
  const core::Tables& tb = b.Tables();
  Comparison c;
  c.folder = std::move(folder);
  c.seatsA = ta.TotSeats;
  c.seatsB = tb.TotSeats;
  c.admittedA = ta.TotAdmitted;
  c.admittedB = tb.TotAdmitted;
  const int32_t schools = std::max(ta.TotSch, tb.TotSch);
  // The counter is wider than a school number, so the loop also ends when there are 65535 schools,
  // where a 16-bit counter would wrap to 0.
  for (int32_t k = 1; k <= schools; ++k) {
    const auto s = static_cast<uint16_t>(k);
    const std::string_view name = k <= ta.TotSch ? ta.Sch[s].Name.view() : tb.Sch[s].Name.view();
    c.schools.push_back({s, std::string(name), FiguresOf(ta, s), FiguresOf(tb, s)});
  }
  for (int32_t i = 1; i <= ta.TotStud; ++i) {
    const core::TStudRec& x = ta.Stud[i];
    // Students are paired by number alone, so both tables must hold the same student at each
    // index.
    const core::TStudRec& y = tb.Stud[i];
    // The same school reached through another choice number is not a move.
    if (x.School == y.School) continue;
    c.moved.push_back(
        {i, std::string(x.Name.view()), x.Score, x.School, x.ChoiceNo, y.School, y.ChoiceNo});
    // The tests for school 0 come first because choice numbers can be compared only when both
    // sides admitted him. Going from choice 3 to choice 1 counts as better. Each moved student
    // lands in exactly one counter, so the five add up to moved.size().
    if (x.School == 0)
      ++c.gotIn;
    else if (y.School == 0)
      ++c.fellOut;
    else if (y.ChoiceNo < x.ChoiceNo)
      ++c.better;
    else if (y.ChoiceNo > x.ChoiceNo)
      ++c.worse;
    else
      ++c.sameChoice;
  }
  return c;
}

std::vector<std::string> CompareLines(const Comparison& c) {
  std::vector<std::string> lines;
  // The folder is UTF-8, so it is quoted in that form and only then converted for the pane.
  lines.push_back(std::string{"ΣΥΓΚΡΙΣΗ: Α = η τρέχουσα κατάταξη, Β = "_gr} +
                  text::FromUtf8(text::Quote(c.folder)));
  const auto pair = [](int64_t a, int64_t b) {
    return PadNum(a, 6, false) + " ->" + PadNum(b, 7, false);
  };
  lines.push_back(std::string{"Συνολική Χωρητικότητα Σχολών:  "_gr} + pair(c.seatsA, c.seatsB) +
                  std::string{" θέσεις."_gr});
  lines.push_back(std::string{"Συνολικός Αριθμός Εισαχθέντων: "_gr} +
                  pair(c.admittedA, c.admittedB) + std::string{" μαθητές."_gr});
  // Uses the same test as the loop below, so this number matches the school lines that follow.
  const auto differ = std::count_if(c.schools.begin(), c.schools.end(), Differs);
  lines.push_back(std::string{"ΣΧΟΛΕΣ ΜΕ ΔΙΑΦΟΡΕΣ: "_gr} + PadNum(differ, 4, true));
  const auto seats = [](const years::Figures& f) {
    return std::string{"#["} + PadNum(f.admitted, 4, true) + "/" + PadNum(f.seats, 4, true) + "]";
  };
  for (const SchoolPair& s : c.schools)
    if (Differs(s))
      lines.push_back(std::string{"  Σχολή "_gr} + PadNum(s.school, 3, true) + ": " + seats(s.a) +
                      " -> " + seats(s.b) + std::string{" Βάση="_gr} + PadNum(s.a.base, 5, false) +
                      " ->" + PadNum(s.b.base, 5, false));
  lines.push_back(std::string{"ΜΑΘΗΤΕΣ ΣΕ ΑΛΛΗ ΣΧΟΛΗ: "_gr} +
                  PadNum(static_cast<int64_t>(c.moved.size()), 6, true));
  lines.push_back(std::string{"  καλύτερη επιλογή:   "_gr} + PadNum(c.better, 6, true));
  lines.push_back(std::string{"  χειρότερη επιλογή:  "_gr} + PadNum(c.worse, 6, true));
  lines.push_back(std::string{"  ίδια επιλογή:       "_gr} + PadNum(c.sameChoice, 6, true));
  lines.push_back(std::string{"  εισήχθησαν:         "_gr} + PadNum(c.gotIn, 6, true));
  lines.push_back(std::string{"  έμειναν εκτός:      "_gr} + PadNum(c.fellOut, 6, true));
  return lines;
}

std::vector<io::FilePieces> CompareFiles(const Comparison& c) {
  io::CsvWriter schools;
  for (const char* h :
       {"school", "name", "seats_a", "seats_b", "admitted_a", "admitted_b", "base_a", "base_b"})
    schools.Field(h);
  schools.EndRow();
  // Unlike the pane, the file also lists schools without a difference. The fields must keep the
  // order of the header above; nothing else ties them to their columns.
  for (const SchoolPair& s : c.schools) {
    schools.Field(s.school).Field(text::ToUtf8(s.name)).Field(s.a.seats).Field(s.b.seats);
    schools.Field(s.a.admitted).Field(s.b.admitted).Field(s.a.base).Field(s.b.base).EndRow();
  }
  io::CsvWriter students;
  for (const char* h : {"student", "name", "score", "school_a", "choice_a", "school_b", "choice_b"})
    students.Field(h);
  students.EndRow();
  for (const StudentPair& m : c.moved) {
    students.Field(m.student).Field(text::ToUtf8(m.name)).Field(m.score);
    students.Field(m.schoolA).Field(m.choiceA).Field(m.schoolB).Field(m.choiceB).EndRow();
  }
  return {{"compare-schools.csv", io::Owned(schools.Take())},
          {"compare-students.csv", io::Owned(students.Take())}};
}

}  // namespace scenario
