#include "report/views.h"

#include "report/cp1253.h"
#include "report/numtext.h"

namespace report {

StudentView ShowStudentLines(const core::Tables& t, int32_t s) {
  const core::TStudRec& st = t.Stud[s];
  StudentView v;
  v.name = std::string{"ΟΝΟΜΑ:    "_gr} + std::string{st.Name.view()};
  v.score = std::string{"ΒΑΘΜΟΣ:   "_gr} + std::to_string(st.Score);
  if (st.School > 0) {
    v.admission = std::string{"ΕΙΣΑΓΩΓΗ: "_gr} + std::to_string(st.Place) +
                  std::string{"ος στη "_gr} + std::string{t.Sch[st.School].Name.view()} + " (" +
                  std::to_string(st.ChoiceNo) + std::string{"η επιλογή)"_gr};
  } else {
    v.admission = "ΕΙΣΑΓΩΓΗ: (δεν εισήχθη)"_gr;
  }
  for (int a = 1; a <= t.TotCh; ++a) {
    std::string line = std::string{"  ΕΠΙΛΟΓΗ "_gr} + std::to_string(a) + std::string{"η: "_gr};
    const uint16_t c = st.Choice[a];
    if (c > 0)
      line += std::string{t.Sch[c].Name.view()} + std::string{" Βάση="_gr} +
              std::to_string(t.Sch[c].Base) + ")";
    else
      line += "--ΧΧ--"_gr;
    v.choices.push_back(std::move(line));
  }
  return v;
}

std::vector<std::string> ShowSchoolLines(core::Tables& t, uint16_t c) {
  const core::TSchRec& sc = t.Sch[c];
  // Walk newest first; the newest beyond MaxList are counted, not listed.
  const int32_t listed = sc.Count < core::MaxList ? sc.Count : core::MaxList;
  int32_t e = sc.Last;
  for (int32_t skip = sc.Count - listed; skip > 0 && e != 0; --skip) e = t.Rank[e].Next;
  for (int32_t k = listed; e != 0 && k > 0; --k) {
    t.SchList[k] = t.Rank[e].StudNo;
    e = t.Rank[e].Next;
  }
  std::vector<std::string> lines;
  lines.push_back(std::string{"ΟΝΟΜΑ ΣΧΟΛΗΣ:   "_gr} + std::string{sc.Name.view()});
  lines.push_back(std::string{"ΘΕΣΕΙΣ:         "_gr} + std::to_string(sc.Seats));
  lines.push_back(std::string{"ΕΙΣΑΓΟΜΕΝΟΙ:    "_gr} + std::to_string(sc.Count));
  lines.push_back(std::string{"ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: "_gr} + std::to_string(sc.Base));
  for (int32_t i = 1; i <= listed; ++i) {
    const core::TStudRec& st = t.Stud[t.SchList[i]];
    lines.push_back("  " + PadNum(i, 4, false) + std::string{"ος: "_gr} +
                    std::string{st.Name.view()} + std::string{" (Β="_gr} +
                    std::to_string(st.Score) + std::string{",Ε="_gr} + std::to_string(st.ChoiceNo) +
                    std::string{"η)"_gr});
  }
  if (listed < sc.Count) lines.push_back("  ... +" + std::to_string(sc.Count - listed));
  return lines;
}

}  // namespace report
