#include "years/export.h"

#include "io/atomic.h"
#include "io/csv.h"
#include "text/cp1253.h"

namespace years {
namespace {

// years.csv a year at a time, so that a long run's file is never held whole.
io::Pieces YearsCsv(const Results& r) {
  return [&r, year = 0, text = std::string()](std::string_view& piece) mutable {
    if (year > r.Years()) return false;
    io::CsvWriter csv;
    if (year == 0) {
      for (const char* h : {"year", "school", "seats", "admitted", "base", "top"}) csv.Field(h);
      csv.EndRow();
    } else {
      for (int32_t c = 1; c <= r.Schools(); ++c) {
        const Figures& f = r.At(year, c);
        csv.Field(year).Field(c).Field(f.seats).Field(f.admitted).Field(f.base).Field(f.top);
        csv.EndRow();
      }
    }
    ++year;
    text = csv.Take();
    piece = text;
    return true;
  };
}

std::string SummaryCsv(const Results& r) {
  io::CsvWriter csv;
  for (const char* h :
       {"school", "name", "min", "p10", "median", "p90", "max", "mean_fill", "free_years"})
    csv.Field(h);
  csv.EndRow();
  for (const Summary& s : Summarise(r)) {
    csv.Field(s.school).Field(text::ToUtf8(r.Name(s.school)));
    csv.Field(s.min).Field(s.p10).Field(s.median).Field(s.p90).Field(s.max);
    csv.Field(s.meanFill, 6).Field(s.freeYears).EndRow();
  }
  return csv.Take();
}

}  // namespace

core::Status Export(const Results& r, const std::string& dir) {
  const std::string summary = SummaryCsv(r);
  return io::WriteSet(dir, {{"years.csv", YearsCsv(r)}, {"years-summary.csv", io::Once(summary)}});
}

}  // namespace years
