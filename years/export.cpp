#include "years/export.h"

#include <cstdio>

#include "io/atomic.h"
#include "io/csv.h"
#include "text/cp1253.h"

namespace years {
namespace {

std::string YearsCsv(const Results& r) {
  io::CsvWriter csv;
  csv.Reserve(static_cast<size_t>(r.Years()) * static_cast<size_t>(r.Schools()) * 24);
  for (const char* h : {"year", "school", "seats", "admitted", "base", "top"}) csv.Field(h);
  csv.EndRow();
  for (int32_t y = 1; y <= r.Years(); ++y)
    for (int32_t c = 1; c <= r.Schools(); ++c) {
      const Figures& f = r.At(y, c);
      csv.Field(y).Field(c).Field(f.seats).Field(f.admitted).Field(f.base).Field(f.top).EndRow();
    }
  return csv.Take();
}

std::string SummaryCsv(const Results& r) {
  io::CsvWriter csv;
  for (const char* h :
       {"school", "name", "min", "p10", "median", "p90", "max", "mean_fill", "free_years"})
    csv.Field(h);
  csv.EndRow();
  for (const Summary& s : Summarise(r)) {
    char fill[32];
    std::snprintf(fill, sizeof fill, "%.6f", s.meanFill);
    csv.Field(s.school).Field(text::ToUtf8(r.Name(s.school)));
    csv.Field(s.min).Field(s.p10).Field(s.median).Field(s.p90).Field(s.max);
    csv.Field(fill).Field(s.freeYears).EndRow();
  }
  return csv.Take();
}

}  // namespace

std::string Export(const Results& r, const std::string& dir) {
  if (std::string err = io::MakeFolder(dir); !err.empty()) return err;
  if (std::string err = io::WriteAtomic(dir + "/years.csv", YearsCsv(r)); !err.empty()) return err;
  return io::WriteAtomic(dir + "/years-summary.csv", SummaryCsv(r));
}

}  // namespace years
