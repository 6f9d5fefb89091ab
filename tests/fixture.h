#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/engine.h"
#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"
#include "report/reporter.h"
#include "report/screen.h"
#include "text/cp1253.h"

namespace testing_fixture {

// Sanitized builds run smaller cases, and skip those that need the address space to themselves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Windows-1253 lines as UTF-8, for comparing with readable expectations.
inline std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(text::ToUtf8(l));
  return out;
}

// Panes kept as UTF-8 lines, for comparing with readable expectations.
struct Panes : report::Screen {
  std::vector<std::string> lines[4];
  std::vector<std::string> progress;
  bool refresh = false;

  void Append(report::Pane pane, std::string_view line) override {
    lines[static_cast<int>(pane)].push_back(text::ToUtf8(line));
  }
  void Clear(report::Pane pane) override { lines[static_cast<int>(pane)].clear(); }
  void SetProgressText(std::string_view text) override { progress.emplace_back(text); }
  bool RefreshChecked() const override { return refresh; }
  const std::vector<std::string>& log() const { return lines[0]; }
};

// Room for students 1..n with slots list slots in all (their lists and ends) and GenSch schools.
inline std::unique_ptr<core::Tables> NewTables(int32_t n = 0, std::size_t slots = 1) {
  auto t = std::make_unique<core::Tables>();
  t->Size(n, slots, core::GenSch);
  t->TotStud = n;
  t->TotSch = core::GenSch;
  return t;
}

// Student i's list, at the end of the lists so far: every list ends with a 0, and the slot
// before a list is the end of the one before it.
inline void AppendList(core::Tables& t, int32_t i, std::initializer_list<uint16_t> choices,
                       std::size_t& used) {
  if (used + choices.size() + 1 + core::Tables::kListPad > t.Choices.size())
    t.Choices.Resize(2 * (used + choices.size() + 1) + core::Tables::kListPad);
  t.Stud[i].First = static_cast<uint32_t>(used - 1);
  for (uint16_t c : choices) t.Choices[used++] = c;
  t.Choices[used++] = 0;
  t.TotCh = std::max<int32_t>(t.TotCh, static_cast<int32_t>(choices.size()) + 1);
}

// A hand-built population: schools with given seats, students added in visiting order.
struct Population {
  std::unique_ptr<core::Tables> t = NewTables();
  core::Context run{0, 0, true, {}};
  Panes panes;
  report::Reporter rep{*t, panes};
  std::size_t used = 1;  // list slots taken

  explicit Population(std::initializer_list<std::pair<uint16_t, uint16_t>> seats) {
    t->TotCh = 1;
    for (uint16_t c = 1; c <= core::GenSch; ++c) {
      const std::string name =
          "ΣΧΟΛΗ No." + std::string(4 - std::to_string(c).size(), '0') + std::to_string(c);
      t->Sch[c].Name.assign(text::FromUtf8(name));
      t->Sch[c].Seats = 100;
    }
    for (auto [c, n] : seats) t->Sch[c].Seats = n;
  }

  int32_t Add(uint16_t score, std::initializer_list<uint16_t> choices, uint8_t category = 0) {
    const int32_t i = ++t->TotStud;
    t->Stud.Resize(static_cast<std::size_t>(i) + 1);
    t->Rank.Resize(static_cast<std::size_t>(i) + 1);
    core::TStudRec& s = t->Stud[i];
    const std::string num = std::to_string(i);
    s.Name.assign(text::FromUtf8("ΜΑΘΗΤΗΣ No." + std::string(6 - num.size(), '0') + num));
    s.Score = score;
    s.Category = category;
    AppendList(*t, i, choices, used);
    t->Rank[i] = {score, i, 0};
    return i;
  }

  // Categories by name, numbered from 1, and their pools: (school, category, seats), in school
  // order and, within a school, in category order.
  void Reserve(std::vector<std::string> categories,
               std::initializer_list<std::tuple<uint16_t, uint8_t, uint16_t>> pools) {
    t->Categories = std::move(categories);
    t->Pools.Resize(pools.size() + 1);
    t->PoolBegin.Resize(core::GenSch + 2);
    std::size_t q = 1;
    for (uint16_t c = 1; c <= core::GenSch + 1; ++c) {
      t->PoolBegin[c] = static_cast<int32_t>(q);
      for (auto [school, category, seats] : pools)
        if (school == c) t->Pools[q++] = {school, category, seats, 0, 0, 0, 0};
    }
  }
  const core::TPoolRec& Pool(uint16_t c, uint8_t category) const {
    return t->Pools[static_cast<std::size_t>(t->Pool(c, category))];
  }

  // Visits the students in the order they were added, then sums as the engine does; the trace
  // reaches the log while the run is verbose, as the run control has it.
  core::Method Place(const core::Rules& rules = {}) {
    core::Silent quiet;
    const core::Method how =
        core::PlaceStudents(*t, rules, run.Verbose ? static_cast<core::Trace&>(rep) : quiet);
    core::SumSchools(*t);
    return how;
  }

  const core::TStudRec& Stud(int32_t i) const { return t->Stud[i]; }
  const core::TSchRec& Sch(uint16_t c) const { return t->Sch[c]; }

  // The school's admitted students, or those of its pool for the category, first admitted
  // first.
  std::vector<int32_t> Admitted(uint16_t c, uint8_t category = 0) const {
    std::vector<int32_t> out;
    for (int32_t e = category == 0 ? t->Sch[c].Last : Pool(c, category).Last; e != 0;
         e = t->Rank[e].Next)
      out.insert(out.begin(), t->Rank[e].StudNo);
    return out;
  }
};

// Few schools and seats, few distinct scores and repeated choices, in student order: ties,
// extras and chains of evictions on every run. Up to 2 + maxStudents students with up to
// maxChoices choices; returns the number of schools that have seats.
inline int Crowd(core::Tables& t, std::mt19937& rng, int maxStudents, int maxChoices) {
  const int n = 3 + static_cast<int>(rng() % static_cast<unsigned>(maxStudents));
  const int schools = 2 + static_cast<int>(rng() % 6);
  const int ch = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxChoices));
  const int levels = 1 + static_cast<int>(rng() % 3);
  t.Size(n, static_cast<std::size_t>(n) * static_cast<std::size_t>(ch + 1) + 1, core::GenSch);
  t.TotStud = n;
  t.TotCh = ch + 1;
  t.TotSch = core::GenSch;
  for (uint16_t c = 1; c <= core::GenSch; ++c)
    t.Sch[c] = {{}, static_cast<uint16_t>(c <= schools ? 1 + rng() % 3 : 0), 0, 0, 0, 0, 0};
  for (int32_t i = 1; i <= n; ++i) {
    core::TStudRec& st = t.Stud[i];
    st.Score = static_cast<uint16_t>(1500 + rng() % static_cast<unsigned>(levels));
    st.School = st.ChoiceNo = 0;
    st.Place = 0;
    st.First = static_cast<uint32_t>((i - 1) * (ch + 1));
    uint16_t* choice = t.Choice(i);
    for (int a = 1; a <= ch; ++a)
      choice[a] = static_cast<uint16_t>(1 + rng() % static_cast<unsigned>(schools));
    choice[ch + 1] = 0;
    t.Rank[i] = {st.Score, i, 0};
  }
  return schools;
}

}  // namespace testing_fixture
