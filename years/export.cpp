/*
 * Writes a run's results as two CSV files, handed to io::WriteSet together. The yearly file comes
 * from a callable that builds one piece per call and refers to the results, so they must outlive
 * it; the summary is built whole in Files.
 */
#include "years/export.h"

#include "io/atomic.h"
#include "io/csv.h"
#include "text/cp1253.h"

namespace years {
namespace {

// years.csv a year at a time, so that a long run's file is never held whole. Each school's
// general seats, then its pools in the order of the categories.
io::Pieces YearsCsv(const Results& r) {
  return [&r, year = 0, text = std::string()](std::string_view& piece) mutable {
    // Piece 0 is the header and each later piece one year, so two years give three pieces before
    // false.
    if (year > r.Years()) return false;
    io::CsvWriter csv;
    if (year == 0) {
      for (const char* h : {"year", "school", "seats", "admitted", "base", "top", "pool"})
        csv.Field(h);
      csv.EndRow();
    } else {
      const auto row = [&](int32_t c, const Figures& f) -> io::CsvWriter& {
        return csv.Field(year).Field(c).Field(f.seats).Field(f.admitted).Field(f.base).Field(f.top);
      };
      // The pool index p runs on across schools, which relies on pools being sorted by school.
      for (int32_t c = 1, p = 1; c <= r.Schools(); ++c) {
        row(c, r.At(year, c)).Skip().EndRow();
        for (; p <= r.Pools() && r.PoolSchool(p) == c; ++p)
          row(c, r.PoolAt(year, p)).Field(r.PoolCategory(p)).EndRow();
      }
    }
    ++year;
    // The piece is a view into text, valid until the next call overwrites it.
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

std::vector<io::FilePieces> Files(const Results& r) {
  return {{"years.csv", YearsCsv(r)}, {"years-summary.csv", io::Owned(SummaryCsv(r))}};
}

core::Status Export(const Results& r, const std::string& dir) {
  return io::WriteSet(dir, Files(r));
}

}  // namespace years
