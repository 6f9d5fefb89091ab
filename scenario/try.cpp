/*
 * Tries one extra applicant against the current placement and against a series of years, and words
 * the result. TryPlacement places him in a scratch copy and compares it with the original;
 * TryYears does the same for each year against figures already stored, then sums up. TryLines and
 * TryFiles present a Trial, in which either part may be absent.
 */
#include "scenario/try.h"

#include <algorithm>
#include <stdexcept>

#include "audit/audit.h"
#include "io/csv.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace scenario {

using text::operator""_gr;
using text::PadNum;

namespace {

bool Moved(const years::Figures& a, const years::Figures& b) {
  // Seats are left out, as one more applicant does not change them.
  return a.admitted != b.admitted || a.base != b.base;
}

// Turns a failed status into an exception, so that a refused applicant stops the trial before
// anything is placed.
void Must(const core::Status& s) {
  if (!s.ok()) throw std::invalid_argument("scenario: " + s.English());
}

}  // namespace

Single TryPlacement(const core::Engine& current, const core::Applicant& a, core::Engine& scratch) {
  // scratch gives up its own tables, which are overwritten with the current ones and handed back.
  // Whatever it held before is lost, while current is only read.
  core::Tables copy = scratch.Release();
  copy.Assign(current.Tables());
  Must(scratch.Adopt(std::move(copy)));
  Must(scratch.Append(a));
  // The rules and the applicant must be in place before sorting and placing, or the result would
  // describe another placement.
  scratch.SetRules(current.PlacementRules());
  core::Silent quiet;
  scratch.Sort(quiet);
  scratch.Place(quiet);

  const core::Tables& before = current.Tables();
  const core::Tables& after = scratch.Tables();
  Single s;
  // The appended applicant is the last student, so the new total is also his number.
  s.student = after.TotStud;
  s.outcome = {after.Stud[s.student].School, after.Stud[s.student].ChoiceNo};
  s.explanation =
      audit::ExplainLines(audit::Explain(after, s.student, scratch.PlacedRules(), scratch.Exec()));
  // Adding a student leaves schools and pools as they were, so the same index names the same seats
  // before and after.
  for (uint16_t c = 1; c <= before.TotSch; ++c) {
    if (const years::Figures b = years::FiguresOf(before.Sch[c]),
        f = years::FiguresOf(after.Sch[c]);
        Moved(b, f))
      s.changes.push_back({c, {}, b, f});
    // Without pools PoolBegin is empty and must not be indexed.
    if (before.PoolBegin.size() == 0) continue;
    for (int32_t p = before.PoolBegin[c]; p < before.PoolBegin[c + 1u]; ++p) {
      const auto q = static_cast<size_t>(p);
      const years::Figures b = years::FiguresOf(before.Pools[q]),
                           f = years::FiguresOf(after.Pools[q]);
      if (Moved(b, f))
        s.changes.push_back({c, before.Categories[before.Pools[q].Category - 1u], b, f});
    }
  }
  return s;
}

std::optional<OverYears> TryYears(const years::Results& r, const core::Applicant& a,
                                  const years::Hooks& hooks, int32_t threads) {
  const int32_t n = r.Years();
  const size_t m = a.choices.size();
  OverYears o;
  o.byYear.resize(static_cast<size_t>(n));
  // One flat table, a row per year and a column per choice. With three choices, the first choice
  // of the second year is at 1 * 3 + 0 = 3.
  std::vector<uint16_t> bases(static_cast<size_t>(n) * m);
  std::vector<int32_t> changed(static_cast<size_t>(n));
  // The callback writes only to its own year's slots, all sized beforehand, so years can run on
  // several threads and finish in any order. Totals are left for the loop afterwards.
  const bool whole =
      years::EachYear(r.From(), n, hooks, threads, &a, [&](int32_t k, const core::Engine& e) {
        const core::Tables& t = e.Tables();
        const auto y = static_cast<size_t>(k - 1);
        const core::TStudRec& him = t.Stud[t.TotStud];
        o.byYear[y] = {him.School, him.ChoiceNo};
        for (size_t j = 0; j < m; ++j) bases[y * m + j] = t.Sch[a.choices[j]].Base;
        // Counts sets of seats, general and reserved alike, whose count or base differs from the
        // stored year without him.
        int32_t moved = 0;
        for (int32_t c = 1; c <= r.Schools(); ++c)
          moved += Moved(years::FiguresOf(t.Sch[static_cast<size_t>(c)]), r.At(k, c));
        for (int32_t p = 1; p <= r.Pools(); ++p)
          moved += Moved(years::FiguresOf(t.Pools[static_cast<size_t>(p)]), r.PoolAt(k, p));
        changed[y] = moved;
      });
  // An incomplete run gives no result at all, since shares over part of the years would mislead.
  if (!whole) return std::nullopt;
  o.through.assign(m, 0);
  // The starting values lie at the opposite ends, so the first year's base replaces both.
  o.lowBase.assign(m, UINT16_MAX);
  o.highBase.assign(m, 0);
  for (size_t y = 0; y < static_cast<size_t>(n); ++y) {
    const Outcome& out = o.byYear[y];
    if (out.school == 0)
      ++o.notAdmitted;
    else
      ++o.through[out.choiceNo - 1u];
    for (size_t j = 0; j < m; ++j) {
      o.lowBase[j] = std::min(o.lowBase[j], bases[y * m + j]);
      o.highBase[j] = std::max(o.highBase[j], bases[y * m + j]);
    }
    // A year counts once however many sets changed in it: with 0, 3 and 1 changes, yearsChanged is
    // 2 and mostChanged is 3.
    o.yearsChanged += changed[y] > 0;
    o.mostChanged = std::max(o.mostChanged, changed[y]);
  }
  return o;
}

namespace {

std::string SchoolText(uint16_t c) {
  return std::string{"Σχολή "_gr} + PadNum(c, 3, true);
}

std::string ChangeLine(const Change& c) {
  const auto seats = [](const years::Figures& f) {
    return std::string{" #["} + PadNum(f.admitted, 4, true) + "/" + PadNum(f.seats, 4, true) + "]";
  };
  std::string line = "  ";
  line += SchoolText(c.school);
  // An empty pool name stands for the school's general seats.
  if (!c.pool.empty()) line += " (" + c.pool + ")";
  line += ": Βάση="_gr;
  line += PadNum(c.before.base, 5, false) + " ->" + PadNum(c.after.base, 5, false);
  line += seats(c.before) + " ->" + seats(c.after);
  return line;
}

std::string ApplicantLine(const core::Applicant& a, const std::vector<std::string>& categories) {
  // Joined by Cat: clang 14 crashes on a local initialised from a literal's string directly.
  std::string line = text::Cat({"ΜΗΧΑΝΟΓΡΑΦΙΚΟ: Β="_gr, std::to_string(a.score), ", επιλογές "_gr});
  for (size_t j = 0; j < a.choices.size(); ++j) {
    if (j > 0) line += ',';
    line += PadNum(a.choices[j], 3, true);
  }
  // A category number beyond the names at hand is left out of the line instead of being read past
  // the end.
  if (a.category > 0 && a.category <= categories.size())
    line += std::string{", κατηγορία "_gr} + categories[a.category - 1u];
  return line;
}

}  // namespace

std::vector<std::string> TryLines(const Trial& t) {
  std::vector<std::string> lines;
  lines.push_back(ApplicantLine(t.applicant, t.categories));
  if (t.single) {
    const Single& s = *t.single;
    lines.insert(lines.end(), s.explanation.begin(), s.explanation.end());
    lines.push_back(std::string{"ΑΛΛΑΓΕΣ: "_gr} +
                    PadNum(static_cast<int64_t>(s.changes.size()), 4, true));
    for (const Change& c : s.changes) lines.push_back(ChangeLine(c));
  }
  // Both parts are needed: the results give the number of years, and overYears the counts to set
  // against it.
  if (t.years && t.overYears) {
    const years::Results& r = *t.years;
    const OverYears& o = *t.overYears;
    const int32_t n = r.Years();
    // The share is followed by its counts, for example (0037/0050) for 37 of 50 years.
    const auto share = [n](int32_t count) {
      return years::Percent(count, n) + "% (" + PadNum(count, 4, true) + "/" + PadNum(n, 4, true) +
             ")";
    };
    lines.push_back(std::string{"ΕΤΗ: "_gr} + years::PopulationText(r));
    for (size_t j = 0; j < t.applicant.choices.size(); ++j) {
      std::string line = "  ";
      line += std::to_string(j + 1);
      line += "η: "_gr;
      line += SchoolText(t.applicant.choices[j]) + ": " + share(o.through[j]);
      line += " Β=["_gr;
      line += std::to_string(o.lowBase[j]) + "," + std::to_string(o.highBase[j]) + "]";
      lines.push_back(std::move(line));
    }
    lines.push_back(std::string{"  (δεν εισήχθη): "_gr} + share(o.notAdmitted));
    lines.push_back(std::string{"ΑΛΛΑΓΕΣ: "_gr} + PadNum(o.yearsChanged, 4, true) + "/" +
                    PadNum(n, 4, true) + std::string{" έτη, έως "_gr} +
                    PadNum(o.mostChanged, 4, true) + std::string{" σε ένα έτος"_gr});
  }
  return lines;
}

std::vector<io::FilePieces> TryFiles(const Trial& t) {
  io::CsvWriter rows;
  rows.Field("year").Field("school").Field("choice_no").EndRow();
  const auto row = [&rows](int32_t year, const Outcome& o) {
    rows.Field(year).Field(o.school).Field(o.choiceNo).EndRow();
  };
  // Year 0 stands for the current placement; the years of the series are numbered from 1.
  if (t.single) row(0, t.single->outcome);
  const bool overYears = t.years && t.overYears;
  if (overYears)
    for (size_t y = 0; y < t.overYears->byYear.size(); ++y)
      row(static_cast<int32_t>(y + 1), t.overYears->byYear[y]);

  // Over the years when there are some, else over the single placement.
  const size_t m = t.applicant.choices.size();
  std::vector<int32_t> through(m + 1);  // [0]: not admitted
  // With a single placement the shares are 0 or 1. The 1 also keeps the division valid when the
  // trial has neither part, and the shares are then 0.
  int32_t all = 1;
  if (overYears) {
    all = t.years->Years();
    through[0] = t.overYears->notAdmitted;
    for (size_t j = 0; j < m; ++j) through[j + 1] = t.overYears->through[j];
  } else if (t.single) {
    // Relies on choiceNo being 0 when he was not admitted, which lands in slot 0.
    ++through[t.single->outcome.choiceNo];
  }
  io::CsvWriter summary;
  summary.Field("choice_no").Field("school").Field("name").Field("share").EndRow();
  // names must run parallel to the applicant's choices, with one entry for each.
  for (size_t j = 1; j <= m; ++j) {
    summary.Field(static_cast<int64_t>(j)).Field(t.applicant.choices[j - 1]);
    summary.Field(text::ToUtf8(t.names[j - 1]));
    summary.Field(static_cast<double>(through[j]) / all, 6).EndRow();
  }
  // The closing row, choice 0 and school 0 with no name, holds the share not admitted: 13 of 50
  // years gives 0.26.
  summary.Field(0).Field(0).Skip().Field(static_cast<double>(through[0]) / all, 6).EndRow();
  return {{"try.csv", io::Owned(rows.Take())}, {"try-summary.csv", io::Owned(summary.Take())}};
}

}  // namespace scenario
