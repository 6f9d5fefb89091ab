/*
 * Loads, saves and exports through the io functions and logs each success with its folder. A
 * failed status returns before any log line or change of loaded_, so a line in the log means that
 * the work was done. A successful load goes on to AfterInit, so the controls follow it as they
 * follow an initialisation.
 */
#include "io/population.h"
#include "text/cp1253.h"
#include "text/numtext.h"
#include "text/quote.h"
#include "ui/control.h"

namespace ui {

using text::Cat;
using text::operator""_gr;
using text::PadNum;

namespace {

// A folder as the log shows it: quoted, so that it stays one line.
std::string Shown(const std::string& dir) {
  return text::FromUtf8(text::Quote(dir));
}

}  // namespace

core::Status RunControl::LoadPopulation(const std::string& dir) {
  if (core::Status s = io::LoadPopulation(dir, engine_); !s.ok()) return s;
  // Set only once the load has succeeded: after a failure the flag still describes the population
  // that the tables hold.
  loaded_ = true;
  const core::Tables& t = engine_.Tables();
  const bool v = engine_.Verbose();
  rep_.AddReport(Cat({"Φόρτωση: "_gr, PadNum(t.TotStud, 6, false), " μαθητές, "_gr,
                      PadNum(t.TotSch, 6, false), " σχολές"_gr}),
                 v);
  rep_.AddReport(Cat({"Φάκελος: "_gr, Shown(dir)}), v);
  rep_.AddReport("Η Φόρτωση Ολοκληρώθηκε!"_gr, v);
  AfterInit();
  return {};
}

core::Status RunControl::SavePopulation(const std::string& dir) {
  if (!CanSave())
    return core::Status::Fail("there is no population to save",
                              "δεν υπάρχει πληθυσμός για αποθήκευση");
  if (core::Status s = io::SavePopulation(dir, engine_.Tables(), engine_.Exec()); !s.ok()) return s;
  rep_.AddReport(Cat({"Αποθήκευση Πληθυσμού: "_gr, Shown(dir)}), engine_.Verbose());
  return {};
}

core::Status RunControl::ExportResults(const std::string& dir) {
  // The empty list sends both forms through one check and one log line.
  return ExportResults(dir, {});
}

core::Status RunControl::ExportResults(const std::string& dir, std::vector<io::FilePieces> more) {
  if (!CanExport()) return NoPlacement();
  if (core::Status s = io::ExportResults(dir, engine_, std::move(more)); !s.ok()) return s;
  rep_.AddReport(Cat({"Εξαγωγή Αποτελεσμάτων: "_gr, Shown(dir)}), engine_.Verbose());
  return {};
}

core::Status NoPlacement() {
  return core::Status::Fail("no placement has run on this population",
                            "δεν έχει γίνει κατάταξη αυτού του πληθυσμού");
}

}  // namespace ui
