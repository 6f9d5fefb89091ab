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

std::string RunControl::LoadPopulation(const std::string& dir) {
  if (std::string err = io::LoadPopulation(dir, engine_); !err.empty()) return err;
  const core::Tables& t = engine_.Tables();
  rep_.AddReport(Cat({"Φόρτωση: "_gr, PadNum(t.TotStud, 6, false), " μαθητές, "_gr,
                      PadNum(t.TotSch, 6, false), " σχολές"_gr}),
                 t.Verbose);
  rep_.AddReport(Cat({"Φάκελος: "_gr, Shown(dir)}), t.Verbose);
  rep_.AddReport("Η Φόρτωση Ολοκληρώθηκε!"_gr, t.Verbose);
  AfterInit();
  return {};
}

std::string RunControl::SavePopulation(const std::string& dir) {
  if (!CanSave()) return "there is no population to save";
  if (std::string err = io::SavePopulation(dir, engine_.Tables()); !err.empty()) return err;
  rep_.AddReport(Cat({"Αποθήκευση Πληθυσμού: "_gr, Shown(dir)}), engine_.Tables().Verbose);
  return {};
}

std::string RunControl::ExportResults(const std::string& dir) {
  if (!CanExport()) return "no placement has run on this population";
  if (std::string err = io::ExportResults(dir, engine_); !err.empty()) return err;
  rep_.AddReport(Cat({"Εξαγωγή Αποτελεσμάτων: "_gr, Shown(dir)}), engine_.Tables().Verbose);
  return {};
}

}  // namespace ui
