#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/parallel.h"
#include "io/atomic.h"
#include "io/csv.h"
#include "io/population.h"
#include "text/cp1253.h"

namespace io {
namespace {

int32_t ListLength(const core::Tables& t, int32_t i) {
  const uint16_t* choice = t.Choice(i);
  int32_t j = 0;
  while (j < core::MaxCh && choice[j + 1] != 0) ++j;
  return j;
}

core::Status WriteAll(const std::string& dir, std::string_view name1, Pieces text1,
                      std::string_view name2, Pieces text2) {
  return WriteSet(dir,
                  {{std::string(name1), std::move(text1)}, {std::string(name2), std::move(text2)}});
}

// The columns of minimum scores and reserved seats appear only when the population has them.
std::string SchoolsCsv(const core::Tables& t) {
  bool minScores = false;
  for (int32_t c = 1; c <= t.TotSch; ++c) minScores = minScores || t.Sch[c].MinScore > 0;
  CsvWriter w;
  w.Field("school").Field("name").Field("seats");
  if (minScores) w.Field("min_score");
  for (const std::string& k : t.Categories) w.Field("seats_" + k);
  w.EndRow();
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    const core::TSchRec& s = t.Sch[c];
    w.Field(c).Field(text::ToUtf8(s.Name.view())).Field(s.Seats);
    if (minScores) w.Field(s.MinScore);
    for (std::size_t k = 1; k <= t.Categories.size(); ++k) {
      const int32_t p = t.Pool(static_cast<uint16_t>(c), static_cast<uint8_t>(k));
      w.Field(p > 0 ? t.Pools[static_cast<std::size_t>(p)].Seats : 0);
    }
    w.EndRow();
  }
  return w.Take();
}

// students.csv in rounds of a few thousand students, each round's rows made on several threads,
// so that the text is never held whole.
class StudentRows {
 public:
  StudentRows(const core::Tables& t, const core::Executor& exec)
      : t_(t), exec_(exec), threads_(exec.Workers(t.TotStud, kPerThread)), blocks_(threads_) {
    std::vector<int32_t> longest(blocks_.size());
    exec_.RunEach(threads_, [&](int32_t k) {
      for (int32_t i = First(1, t.TotStud + 1, k); i < First(1, t.TotStud + 1, k + 1); ++i)
        longest[k] = std::max(longest[k], ListLength(t, i));
    });
    m_ = *std::max_element(longest.begin(), longest.end());
  }

  // The header, then each round's blocks one by one, so that no round is copied whole.
  bool Next(std::string_view& piece) {
    if (given_ < blocks_.size()) {
      piece = blocks_[given_++];
      return true;
    }
    if (next_ > t_.TotStud) return false;
    if (next_ == 0) {
      CsvWriter w;
      w.Field("student").Field("name").Field("score");
      if (!t_.Categories.empty()) w.Field("category");
      for (int32_t j = 1; j <= m_; ++j) w.Field("choice" + std::to_string(j));
      w.EndRow();
      header_ = w.Take();
      next_ = 1;
      piece = header_;
      return true;
    }
    const int32_t end = std::min(t_.TotStud + 1, next_ + threads_ * kPerThread);
    exec_.RunEach(threads_,
                  [&](int32_t k) { Rows(First(next_, end, k), First(next_, end, k + 1), k); });
    next_ = end;
    given_ = 1;
    piece = blocks_[0];
    return true;
  }

 private:
  static constexpr int32_t kPerThread = 512;

  int32_t First(int32_t lo, int32_t hi, int32_t k) const {
    return lo + static_cast<int32_t>(int64_t{hi - lo} * k / threads_);
  }

  void Rows(int32_t lo, int32_t hi, int32_t k) {
    CsvWriter w;
    w.Reserve(blocks_[k].capacity());
    for (int32_t i = lo; i < hi; ++i) {
      const core::TStudRec& s = t_.Stud[i];
      w.Field(i).Field(text::ToUtf8(s.Name.view())).Field(s.Score);
      if (!t_.Categories.empty())
        w.Field(s.Category > 0 ? std::string_view(t_.Categories[s.Category - 1u]) : "");
      const int32_t len = ListLength(t_, i);
      const uint16_t* choice = t_.Choice(i);
      for (int32_t j = 1; j <= len; ++j) w.Field(choice[j]);
      for (int32_t j = len; j < m_; ++j) w.Skip();
      w.EndRow();
    }
    blocks_[k] = w.Take();
  }

  const core::Tables& t_;
  const core::Executor exec_;
  const int32_t threads_;
  std::vector<std::string> blocks_;
  std::size_t given_ = blocks_.size();  // of the current round's blocks
  std::string header_;
  int32_t m_ = 0;
  int32_t next_ = 0;  // the first student of the next round; 0 before the header
};

Pieces Rows(const core::Tables& t, const core::Executor& exec) {
  return [rows = std::make_shared<StudentRows>(t, exec)](std::string_view& piece) {
    return rows->Next(piece);
  };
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

}  // namespace

std::string StudentsCsv(const core::Tables& t) {
  StudentRows rows(t, {});
  std::string out;
  for (std::string_view piece; rows.Next(piece);) out += piece;
  return out;
}

core::Status SavePopulation(const std::string& dir, const core::Tables& t,
                            const core::Executor& exec) {
  const std::string schools = SchoolsCsv(t);
  return WriteAll(dir, kSchoolsFile, Once(schools), kStudentsFile, Rows(t, exec));
}

core::Status ExportResults(const std::string& dir, const core::Engine& e) {
  const std::string schools = SchoolResultsCsv(e);
  const std::string students = StudentResultsCsv(e.Tables());
  return WriteAll(dir, kSchoolResultsFile, Once(schools), kStudentResultsFile, Once(students));
}

}  // namespace io
