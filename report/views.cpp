/*
 * Turns one student's or one school's record into lines of text. A school's lines are built in
 * order, its own figures and general admissions first, then each pool with its admissions, and
 * ListAdmitted is shared by both. It follows the chain in Rank from the newest admission back, and
 * keeps the optional list of student numbers in step with the lines.
 */
#include "report/views.h"

#include "text/cp1253.h"
#include "text/numtext.h"

namespace report {

using text::Cat;
using text::operator""_gr;
using text::PadNum;

StudentView ShowStudentLines(const core::Tables& t, int32_t s) {
  const core::TStudRec& st = t.Stud[s];
  StudentView v;
  v.name = Cat({"ΟΝΟΜΑ:    "_gr, st.Name.view()});
  v.score = Cat({"ΒΑΘΜΟΣ:   "_gr, std::to_string(st.Score)});
  if (st.Category > 0) v.category = Cat({"ΚΑΤΗΓΟΡΙΑ: "_gr, t.Categories[st.Category - 1u]});
  // School 0 means not admitted. Pool is used here as a category number counted from 1, not as an
  // index into Pools.
  if (st.School > 0)
    v.admission =
        Cat({"ΕΙΣΑΓΩΓΗ: "_gr, std::to_string(st.Place), "ος στη "_gr, t.Sch[st.School].Name.view(),
             " (", std::to_string(st.ChoiceNo), "η επιλογή"_gr,
             st.Pool > 0 ? Cat({", θέσεις "_gr, t.Categories[st.Pool - 1u]}) : "", ")"});
  else
    v.admission = "ΕΙΣΑΓΩΓΗ: (δεν εισήχθη)"_gr;
  const uint16_t* choice = t.Choice(s);
  bool ended = false;  // the slots after a list's end read as empty, up to the longest list's
  for (int a = 1; a <= t.TotCh; ++a) {
    // Once set it stays set: the slots 5, 0, 7 show school 5 and then two empty choices.
    ended = ended || choice[a] == 0;
    const uint16_t c = ended ? 0 : choice[a];
    const std::string school =
        c > 0 ? Cat({t.Sch[c].Name.view(), " Βάση="_gr, std::to_string(t.Sch[c].Base), ")"})
              : std::string{"--ΧΧ--"_gr};
    v.choices.push_back(Cat({"  ΕΠΙΛΟΓΗ "_gr, std::to_string(a), "η: "_gr, school}));
  }
  return v;
}

namespace {

// The admitted students of one set of seats, from its newest, first admitted first; the newest
// beyond MaxList are counted, not listed.
void ListAdmitted(const core::Tables& t, int32_t count, int32_t last,
                  std::vector<std::string>& lines, std::vector<int32_t>* students) {
  const int32_t listed = count < MaxList ? count : MaxList;
  std::vector<int32_t> list(static_cast<std::size_t>(listed) + 1);
  int32_t e = last;
  // The chain runs from newest to oldest. With 450 admitted, 400 are listed, so the newest 50 are
  // stepped over first.
  for (int32_t skip = count - listed; skip > 0 && e != 0; --skip) e = t.Rank[e].Next;
  // Filled from the back, which turns the chain round: list[1] ends up as the earliest admission.
  // Slot 0 is unused.
  for (int32_t k = listed; e != 0 && k > 0; --k) {
    list[k] = t.Rank[e].StudNo;
    e = t.Rank[e].Next;
  }
  // Gives the heading lines added so far a 0, so that entry i keeps belonging to line i. The
  // vector should arrive empty, because resize leaves existing entries as they are.
  if (students) students->resize(lines.size());
  for (int32_t i = 1; i <= listed; ++i) {
    if (students) students->push_back(list[i]);
    const core::TStudRec& st = t.Stud[list[i]];
    lines.push_back(
        Cat({"  ", PadNum(i, 4, false), "ος: "_gr, st.Name.view(), " (Β="_gr,
             std::to_string(st.Score), ",Ε="_gr, std::to_string(st.ChoiceNo), "η)"_gr}));
  }
  if (listed < count) lines.push_back(Cat({"  ... +", std::to_string(count - listed)}));
}

}  // namespace

std::vector<std::string> ShowSchoolLines(const core::Tables& t, uint16_t c,
                                         std::vector<int32_t>* students) {
  const core::TSchRec& sc = t.Sch[c];
  std::vector<std::string> lines{
      Cat({"ΟΝΟΜΑ ΣΧΟΛΗΣ:   "_gr, sc.Name.view()}),
      Cat({"ΘΕΣΕΙΣ:         "_gr, std::to_string(sc.Seats)}),
      Cat({"ΕΙΣΑΓΟΜΕΝΟΙ:    "_gr, std::to_string(sc.Count)}),
      Cat({"ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: "_gr, std::to_string(sc.Base)}),
  };
  if (sc.MinScore > 0) lines.push_back(Cat({"ΕΛΑΧΙΣΤΗ ΒΑΣΗ:  "_gr, std::to_string(sc.MinScore)}));
  ListAdmitted(t, sc.Count, sc.Last, lines, students);
  // MaxList applies to each pool's list separately, not to the school as a whole.
  if (t.HasPools())
    for (int32_t p = t.PoolBegin[c]; p < t.PoolBegin[c + 1u]; ++p) {
      const core::TPoolRec& pool = t.Pools[static_cast<std::size_t>(p)];
      lines.push_back(Cat({"ΔΕΣΜΕΥΜΕΝΕΣ:    "_gr, t.Categories[pool.Category - 1u], ": ΘΕΣΕΙΣ="_gr,
                           std::to_string(pool.Seats), " ΕΙΣΑΓΟΜΕΝΟΙ="_gr,
                           std::to_string(pool.Count), " ΒΑΣΗ="_gr, std::to_string(pool.Base)}));
      ListAdmitted(t, pool.Count, pool.Last, lines, students);
    }
  // Covers lines added after the last student, such as the closing count or the heading of a pool
  // that admitted nobody.
  if (students) students->resize(lines.size());
  return lines;
}

}  // namespace report
