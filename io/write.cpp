#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/parallel.h"
#include "io/atomic.h"
#include "io/csv.h"
#include "io/population.h"
#include "text/cp1253.h"

namespace io {
namespace {

int32_t ListLength(const core::TStudRec& s) {
  int32_t j = 0;
  while (j < core::MaxCh && s.Choice[j + 1] != 0) ++j;
  return j;
}

std::string In(const std::string& dir, std::string_view file) {
  return (std::filesystem::path(dir) / file).string();
}

// The texts are made before the folder is touched, and moved rather than copied.
std::string WriteAll(const std::string& dir, std::string_view name1, std::string text1,
                     std::string_view name2, std::string text2) {
  if (std::string err = MakeFolder(dir); !err.empty()) return err;
  std::vector<FileText> files(2);
  files[0] = {In(dir, name1), std::move(text1)};
  files[1] = {In(dir, name2), std::move(text2)};
  return WriteAtomic(files);
}

}  // namespace

std::string SchoolsCsv(const core::Tables& t) {
  CsvWriter w;
  w.Field("school").Field("name").Field("seats").EndRow();
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    const core::TSchRec& s = t.Sch[c];
    w.Field(c).Field(text::ToUtf8(s.Name.view())).Field(s.Seats).EndRow();
  }
  return w.Take();
}

std::string StudentsCsv(const core::Tables& t) {
  // Rows in blocks on several threads, joined in order.
  const int32_t n = core::Workers(t, t.TotStud, 8192);
  auto first = [&](int32_t k) { return 1 + static_cast<int32_t>(int64_t{t.TotStud} * k / n); };
  std::vector<int32_t> longest(static_cast<std::size_t>(n));
  core::RunEach(t, n, [&](int32_t k) {
    for (int32_t i = first(k); i < first(k + 1); ++i)
      longest[k] = std::max(longest[k], ListLength(t.Stud[i]));
  });
  const int32_t m = *std::max_element(longest.begin(), longest.end());
  std::vector<std::string> blocks(static_cast<std::size_t>(n));
  core::RunEach(t, n, [&](int32_t k) {
    CsvWriter w;
    // Digits of a choice and a comma, and a little for the rest of the row.
    w.Reserve(static_cast<std::size_t>(first(k + 1) - first(k)) *
              static_cast<std::size_t>(4 * m + 40));
    for (int32_t i = first(k); i < first(k + 1); ++i) {
      const core::TStudRec& s = t.Stud[i];
      w.Field(i).Field(text::ToUtf8(s.Name.view())).Field(s.Score);
      const int32_t len = ListLength(s);
      for (int32_t j = 1; j <= len; ++j) w.Field(s.Choice[j]);
      for (int32_t j = len; j < m; ++j) w.Skip();
      w.EndRow();
    }
    blocks[k] = w.Take();
  });
  CsvWriter head;
  head.Field("student").Field("name").Field("score");
  for (int32_t j = 1; j <= m; ++j) head.Field("choice" + std::to_string(j));
  head.EndRow();
  std::string out = head.Take();
  std::size_t size = out.size();
  for (const std::string& b : blocks) size += b.size();
  out.reserve(size);
  for (const std::string& b : blocks) out += b;
  return out;
}

std::string SchoolResultsCsv(const core::Engine& e) {
  const core::Tables& t = e.Tables();
  std::vector<int32_t> rank(static_cast<std::size_t>(t.TotSch) + 1);
  int32_t k = 0;
  for (const uint16_t c : e.SchoolsByBase()) rank[c] = ++k;
  CsvWriter w;
  for (const char* h :
       {"school", "name", "seats", "admitted", "base", "top", "last_student", "rank"})
    w.Field(h);
  w.EndRow();
  for (const core::SchoolFigures& f : e.SchoolTable()) {
    w.Field(f.school).Field(text::ToUtf8(t.Sch[f.school].Name.view())).Field(f.seats);
    w.Field(f.admitted).Field(f.base).Field(f.top);
    if (f.last > 0)
      w.Field(f.last);
    else
      w.Skip();
    w.Field(rank[f.school]).EndRow();
  }
  return w.Take();
}

std::string StudentResultsCsv(const core::Tables& t) {
  CsvWriter w;
  for (const char* h : {"student", "name", "score", "school", "choice_no", "place"}) w.Field(h);
  w.EndRow();
  for (int32_t i = 1; i <= t.TotStud; ++i) {
    const core::TStudRec& s = t.Stud[i];
    w.Field(i).Field(text::ToUtf8(s.Name.view())).Field(s.Score);
    if (s.School > 0)
      w.Field(s.School).Field(s.ChoiceNo).Field(s.Place);
    else
      w.Skip().Skip().Skip();
    w.EndRow();
  }
  return w.Take();
}

std::string SavePopulation(const std::string& dir, const core::Tables& t) {
  return WriteAll(dir, kSchoolsFile, SchoolsCsv(t), kStudentsFile, StudentsCsv(t));
}

std::string ExportResults(const std::string& dir, const core::Engine& e) {
  return WriteAll(dir, kSchoolResultsFile, SchoolResultsCsv(e), kStudentResultsFile,
                  StudentResultsCsv(e.Tables()));
}

}  // namespace io
