#include "core/engine.h"

#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"

namespace core {

Engine::Engine(int32_t threads, bool backed)
    : t_(Tables::Create()), crew_(std::make_unique<Crew>((threads > 0 ? threads : Cores()) - 1)) {
  t_->Threads = threads;
  t_->Helpers = crew_.get();
  if (backed) BackPages(*t_);
}

void Engine::Init(int32_t students, int32_t choices, Progress& p) {
  ++version_;
  t_->TotStud = students;
  t_->TotCh = choices;
  InitStudents(*t_, p);
  InitSchools(*t_);
}

void Engine::Adopt(const core::Tables& from) {
  ++version_;
  core::Tables& t = *t_;
  t.TotStud = from.TotStud;
  t.TotCh = from.TotCh;
  t.TotSch = from.TotSch;
  // Whole records, so that no choice slot of an earlier population survives past a list's end.
  for (int32_t i = 1; i <= t.TotStud; ++i) {
    TStudRec& s = t.Stud[i];
    s = from.Stud[i];
    s.School = s.ChoiceNo = s.Place = 0;
    t.Rank[i] = {s.Score, i, 0};
  }
  for (uint16_t c = 1; c <= t.TotSch; ++c) {
    t.Sch[c] = {from.Sch[c].Name, 0, from.Sch[c].Seats, 0, 0, 0};
    t.SchRank[c] = {0, c};
  }
}

void Engine::Sort(Progress& p) {
  ++version_;
  t_->IterCount = 0;
  QSortStud(*t_, p, 1, t_->TotStud);
  if (Placed()) RelinkSchools(*t_);
}

void Engine::Place(Trace& trace) {
  ++version_;
  PlaceStudents(*t_, trace);
  SumSchools(*t_);
}

void Engine::RankSchools(Progress& p) {
  ++version_;
  core::RankSchools(*t_, p);
}

SchoolFigures Engine::School(uint16_t c) const {
  const TSchRec& s = t_->Sch[c];
  return {c, s.Seats, s.Count, s.Base, s.Top, t_->Rank[s.Last].StudNo};
}

std::vector<SchoolFigures> Engine::SchoolTable() const {
  std::vector<SchoolFigures> out;
  out.reserve(static_cast<size_t>(t_->TotSch));
  for (uint16_t c = 1; c <= t_->TotSch; ++c) out.push_back(School(c));
  return out;
}

std::vector<uint16_t> Engine::RankedSchools() const {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(t_->TotSch));
  for (int k = 1; k <= t_->TotSch; ++k) out.push_back(t_->SchRank[k].SchNo);
  return out;
}

std::vector<uint16_t> Engine::SchoolsByBase() const {
  std::vector<TSchRankRec> rank(static_cast<size_t>(t_->TotSch) + 1);
  for (uint16_t k = 1; k <= t_->TotSch; ++k) rank[k] = {t_->Sch[k].Base, k};
  SortSchoolsByKey(rank.data(), 1, t_->TotSch);
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(t_->TotSch));
  for (int k = 1; k <= t_->TotSch; ++k) out.push_back(rank[k].SchNo);
  return out;
}

}  // namespace core
