/*
 * Answers a front end's questions about the current placement and the kept years run, refusing in
 * English and Greek when what a question needs has not been run. A trial is checked against each
 * population it will enter, placed in the current placement, then placed in the years, and Try
 * stores it only once both parts have succeeded. Stored trials and comparisons carry the engine
 * version or the years object they were made with; the getters test these on reading, so nothing
 * has to be cleared when either changes. Both kinds of work share one scratch engine, so neither
 * may rely on what the other left in it.
 */
#include "session/session.h"

#include <algorithm>

#include "audit/audit.h"
#include "io/atomic.h"
#include "io/population.h"
#include "text/quote.h"
#include "years/export.h"

namespace session {
namespace {

core::Status NothingToTry() {
  return core::Status::Fail("no placement and no years have been run to place him in",
                            "δεν έχει γίνει κατάταξη ούτε υπολογισμός ετών για να μπει");
}

// A population the applicant is to be placed in, as far as his checks go.
struct Target {
  int32_t schools;
  int32_t choices;  // the most a student of it names
  const std::vector<std::string>* categories;
};

// An empty school list passes here, so TryPlacement turns it away first. The category is written
// only once the schools have passed, so callers start it at 0.
core::Status Check(const Request& r, const Target& t, uint8_t& category) {
  const std::string most = std::to_string(t.choices);
  if (r.schools.size() > static_cast<size_t>(t.choices))
    return core::Status::Fail(
        std::to_string(r.schools.size()) + " choices, more than the population's " + most,
        std::to_string(r.schools.size()) + " επιλογές, περισσότερες από τις " + most +
            " του πληθυσμού");
  // Schools count from 1, and this bound is what lets TryPlacement index the school table with
  // these numbers later.
  for (const int32_t c : r.schools)
    if (c < 1 || c > t.schools)
      return core::Status::Fail(
          "no school " + std::to_string(c) + ": the population has " + std::to_string(t.schools),
          "δεν υπάρχει σχολή " + std::to_string(c) + ": ο πληθυσμός έχει " +
              std::to_string(t.schools));
  category = 0;
  if (r.category.empty()) return {};
  const auto at = std::find(t.categories->begin(), t.categories->end(), r.category);
  if (at == t.categories->end())
    return core::Status::Fail(
        "no category " + text::Quote(r.category) + " in the population",
        "δεν υπάρχει κατηγορία " + text::Quote(r.category) + " στον πληθυσμό");
  // Stored one past its position because 0 means no category: with categories A and B, B is at
  // position 1 and becomes 2.
  category = static_cast<uint8_t>(at - t.categories->begin() + 1);
  return {};
}

// Outlives every Target that points to it; a list local to TargetOf would be gone once that
// returned.
const std::vector<std::string> kNoCategories;

// The result points into t, so it must not outlive the tables. TotCh is one more than the choices
// a student may name: 11 there allows 10.
Target TargetOf(const core::Tables& t) {
  return {t.TotSch, t.TotCh - 1, &t.Categories};
}

// Drawn years are checked against the population they draw from. Generated ones have no
// categories, so a request naming one is refused.
Target TargetOf(const years::Results& r) {
  if (r.From().Drawn()) return TargetOf(r.From().population->Tables());
  return {r.Schools(), r.PopulationSize().choices - 1, &kNoCategories};
}

}  // namespace

core::Status Session::Audit(std::vector<std::string>& lines) const {
  if (!Placed()) return ui::NoPlacement();
  lines =
      audit::AuditLines(audit::Check(Engine().Tables(), Engine().PlacedRules(), Engine().Exec()));
  return {};
}

core::Status Session::Explain(int32_t student, std::vector<std::string>& lines) const {
  if (!Placed()) return ui::NoPlacement();
  const int32_t n = Engine().Students();
  if (student < 1 || student > n)
    return core::Status::Fail("there are only " + std::to_string(n) + " students",
                              "υπάρχουν μόνο " + std::to_string(n) + " μαθητές");
  lines = audit::ExplainLines(
      audit::Explain(Engine().Tables(), student, Engine().PlacedRules(), Engine().Exec()));
  return {};
}

years::Source Session::YearsSource() const {
  const core::Rules& rules = Engine().PlacementRules();
  if (control_.Loaded()) return years::Drawn(Engine().Tables(), seed_, rules);
  return years::Generated({controls_.Value(ui::Spin::TotStud), controls_.Value(ui::Spin::TotCh)},
                          seed_, rules);
}

core::Status Session::RunYears(int32_t n, const years::Hooks& hooks) {
  // A stopped run returns before KeepYears, so the years of an earlier run stay in use.
  std::optional<years::Results> results = years::Run(YearsSource(), n, hooks);
  if (!results) return core::Status::Fail("the years run was stopped", "τα έτη διακόπηκαν");
  KeepYears(std::move(*results));
  return {};
}

void Session::KeepYears(years::Results results) {
  // Always a new object, even for a rerun with the same seed, which is how Trial sees that its
  // years were replaced. A trial holding the old pointer keeps those results alive, so their
  // address cannot be reused and mistaken for current.
  years_ = std::make_shared<const years::Results>(std::move(results));
}

std::vector<std::string> Session::YearsLines() const {
  if (!years_) return {};
  return years::YearsLines(*years_, years::ByMedian(years::Summarise(*years_)));
}

core::Status Session::Chance(int32_t score, std::vector<std::string>& lines) const {
  // Generated years, and none yet, take the generator's scores.
  const years::ScoreRange range = years::ScoresOf(years_ ? years_->From() : years::Source{});
  // Judged before the check for years, so a score out of range is reported as such even when no
  // years have been run.
  if (score < range.lo || score > range.hi) {
    const std::string text = std::to_string(score) + " is out of range " +
                             std::to_string(range.lo) + ".." + std::to_string(range.hi);
    return core::Status::Fail(text, std::to_string(score) + " εκτός ορίων " +
                                        std::to_string(range.lo) + ".." + std::to_string(range.hi));
  }
  if (!years_) return core::Status::Fail("no years have been run", "δεν έχουν υπολογιστεί έτη");
  const auto s = static_cast<uint16_t>(score);
  lines = years::ChanceLines(*years_, s, years::ChanceOf(*years_, s));
  return {};
}

core::Engine& Session::Scratch() {
  if (!scratch_) scratch_ = std::make_unique<core::Engine>();
  return *scratch_;
}

core::Status Session::TryPlacement(const Request& r, scenario::Trial& trial) {
  if (!Placed() && !years_) return NothingToTry();
  // The applicant's score is 16 bits wide; without this check 65536 would wrap to 0.
  if (r.score < 1 || r.score > UINT16_MAX)
    return core::Status::Fail("score " + std::to_string(r.score) + " is out of range 1..65535",
                              "βαθμολογία " + std::to_string(r.score) + " εκτός ορίων 1..65535");
  if (r.schools.empty()) return core::Status::Fail("no school named", "καμία σχολή");
  uint8_t category = 0;
  if (Placed())
    if (core::Status s = Check(r, TargetOf(Engine().Tables()), category); !s.ok()) return s;
  if (years_) {
    uint8_t inYears = 0;
    if (core::Status s = Check(r, TargetOf(*years_), inYears); !s.ok()) return s;
    // One applicant, with one category number, goes into both populations, so the name must have
    // the same number in each. B is 2 among A and B but 1 where it stands alone, and that is
    // refused.
    if (Placed() && inYears != category)
      return core::Status::Fail(
          "category " + text::Quote(r.category) + " is not the same in the placement and the years",
          "η κατηγορία " + text::Quote(r.category) + " διαφέρει στην κατάταξη και στα έτη");
    category = inYears;
  }
  // Built apart and moved out at the end, so a refusal leaves the caller's trial untouched and a
  // success clears any years answer it held before.
  scenario::Trial t;
  t.applicant.score = static_cast<uint16_t>(r.score);
  t.applicant.category = category;
  for (const int32_t c : r.schools) t.applicant.choices.push_back(static_cast<uint16_t>(c));
  for (const uint16_t c : t.applicant.choices)
    t.names.emplace_back(Placed() ? Engine().Tables().Sch[c].Name.view() : years_->Name(c));
  t.categories = *(Placed() ? TargetOf(Engine().Tables()) : TargetOf(*years_)).categories;
  if (Placed()) t.single = scenario::TryPlacement(Engine(), t.applicant, Scratch());
  // Sharing the results lets TryYears run on another thread without the session, even if KeepYears
  // replaces them meanwhile.
  t.years = years_;
  trial = std::move(t);
  return {};
}

bool Session::TryYears(scenario::Trial& trial, const years::Hooks& hooks) {
  // No years to place him in counts as finished, not as stopped.
  if (!trial.years) return true;
  trial.overYears = scenario::TryYears(*trial.years, trial.applicant, hooks);
  return trial.overYears.has_value();
}

core::Status Session::Try(const Request& r, const years::Hooks& hooks) {
  scenario::Trial trial;
  if (core::Status s = TryPlacement(r, trial); !s.ok()) return s;
  if (!TryYears(trial, hooks))
    return core::Status::Fail("the years run was stopped", "τα έτη διακόπηκαν");
  // Reached only when both parts are done; a refused or stopped trial leaves the previous one in
  // place.
  trial_ = std::move(trial);
  trialAt_ = Engine().Version();
  return {};
}

const scenario::Trial* Session::Trial() const {
  // The engine's version matters only to a trial with a placement part; one made from years alone
  // outlasts changes to the engine.
  if (!trial_ || trial_->years != years_ || (trial_->single && trialAt_ != Engine().Version()))
    return nullptr;
  return &*trial_;
}

std::vector<std::string> Session::TryLines() const {
  const scenario::Trial* t = Trial();
  return t ? scenario::TryLines(*t) : std::vector<std::string>{};
}

core::Status Session::Compare(const std::string& dir) {
  if (!Placed()) return ui::NoPlacement();
  core::Engine& b = Scratch();
  if (core::Status s = io::LoadPopulation(dir, b); !s.ok()) return s;
  const int32_t n = Engine().Students();
  if (b.Students() != n)
    return core::Status::Fail(std::to_string(b.Students()) + " students, not the " +
                                  std::to_string(n) + " of the current population",
                              std::to_string(b.Students()) + " μαθητές, όχι οι " +
                                  std::to_string(n) + " του τρέχοντος πληθυσμού");
  // The scratch engine gets the current rules before it places, so both sides of the comparison
  // are placed by the same ones.
  b.SetRules(Engine().PlacementRules());
  core::Silent quiet;
  b.Sort(quiet);
  b.Place(quiet);
  comparison_ = scenario::Compare(Engine(), b, dir);
  comparedAt_ = Engine().Version();
  return {};
}

const scenario::Comparison* Session::Comparison() const {
  // Depends on the engine's version alone; a new years run does not retire a comparison.
  return comparison_ && comparedAt_ == Engine().Version() ? &*comparison_ : nullptr;
}

std::vector<std::string> Session::CompareLines() const {
  const scenario::Comparison* c = Comparison();
  return c ? scenario::CompareLines(*c) : std::vector<std::string>{};
}

core::Status Session::Export(const std::string& dir) {
  if (!CanExport())
    return core::Status::Fail("nothing to export: no placement and no years have been run",
                              "τίποτα για εξαγωγή: δεν έχει γίνει κατάταξη ούτε υπολογισμός ετών");
  std::vector<io::FilePieces> files;
  const auto add = [&files](std::vector<io::FilePieces> more) {
    for (io::FilePieces& f : more) files.push_back(std::move(f));
  };
  if (years_) add(years::Files(*years_));
  if (const scenario::Trial* t = Trial()) add(scenario::TryFiles(*t));
  if (const scenario::Comparison* c = Comparison()) add(scenario::CompareFiles(*c));
  // With a placement, the extra files are handed over to be written along with its results as one
  // set; otherwise they make up the set by themselves.
  if (Placed()) return control_.ExportResults(dir, std::move(files));
  return io::WriteSet(dir, files);
}

}  // namespace session
