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
  if (st.School > 0)
    v.admission =
        Cat({"ΕΙΣΑΓΩΓΗ: "_gr, std::to_string(st.Place), "ος στη "_gr, t.Sch[st.School].Name.view(),
             " (", std::to_string(st.ChoiceNo), "η επιλογή)"_gr});
  else
    v.admission = "ΕΙΣΑΓΩΓΗ: (δεν εισήχθη)"_gr;
  const uint16_t* choice = t.Choice(s);
  bool ended = false;  // the slots after a list's end read as empty, up to the longest list's
  for (int a = 1; a <= t.TotCh; ++a) {
    ended = ended || choice[a] == 0;
    const uint16_t c = ended ? 0 : choice[a];
    const std::string school =
        c > 0 ? Cat({t.Sch[c].Name.view(), " Βάση="_gr, std::to_string(t.Sch[c].Base), ")"})
              : std::string{"--ΧΧ--"_gr};
    v.choices.push_back(Cat({"  ΕΠΙΛΟΓΗ "_gr, std::to_string(a), "η: "_gr, school}));
  }
  return v;
}

std::vector<std::string> ShowSchoolLines(const core::Tables& t, uint16_t c) {
  const core::TSchRec& sc = t.Sch[c];
  // Walk newest first; the newest beyond MaxList are counted, not listed.
  const int32_t listed = sc.Count < MaxList ? sc.Count : MaxList;
  std::vector<int32_t> list(static_cast<std::size_t>(listed) + 1);
  int32_t e = sc.Last;
  for (int32_t skip = sc.Count - listed; skip > 0 && e != 0; --skip) e = t.Rank[e].Next;
  for (int32_t k = listed; e != 0 && k > 0; --k) {
    list[k] = t.Rank[e].StudNo;
    e = t.Rank[e].Next;
  }
  std::vector<std::string> lines{
      Cat({"ΟΝΟΜΑ ΣΧΟΛΗΣ:   "_gr, sc.Name.view()}),
      Cat({"ΘΕΣΕΙΣ:         "_gr, std::to_string(sc.Seats)}),
      Cat({"ΕΙΣΑΓΟΜΕΝΟΙ:    "_gr, std::to_string(sc.Count)}),
      Cat({"ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: "_gr, std::to_string(sc.Base)}),
  };
  for (int32_t i = 1; i <= listed; ++i) {
    const core::TStudRec& st = t.Stud[list[i]];
    lines.push_back(
        Cat({"  ", PadNum(i, 4, false), "ος: "_gr, st.Name.view(), " (Β="_gr,
             std::to_string(st.Score), ",Ε="_gr, std::to_string(st.ChoiceNo), "η)"_gr}));
  }
  if (listed < sc.Count) lines.push_back(Cat({"  ... +", std::to_string(sc.Count - listed)}));
  return lines;
}

}  // namespace report
