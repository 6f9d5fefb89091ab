/*
 * Tells one student why each school he named above his admitting one, or each on his list when
 * unplaced, did not take him, and words the answer as lines. Explain gathers all the lists anew on
 * each call, so its cost follows the whole population, not the one student.
 */
#include <algorithm>

#include "audit/audit.h"
#include "audit/lists.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace audit {

using text::operator""_gr;
using text::PadNum;

Explanation Explain(const core::Tables& t, int32_t s) {
  const core::TStudRec& st = t.Stud[std::clamp(s, 0, detail::Students(t))];
  Explanation x;
  x.student = s;
  x.score = st.Score;
  x.school = st.School;
  x.choiceNo = st.ChoiceNo;
  x.place = st.Place;

  const detail::Lists l = detail::Gather(t);
  const int32_t ch = detail::Choices(t);
  // Admitted through choice 4, he has choices 1 to 3 explained. The cap at ch holds a corrupt
  // ChoiceNo inside his row, and a ChoiceNo of 0 gives -1, so the loop does not run.
  const int32_t above = st.School != 0 ? std::min<int32_t>(st.ChoiceNo - 1, ch) : ch;
  const uint16_t* choice = t.Choice(std::clamp(s, 0, detail::Students(t)));
  for (int32_t a = 1; a <= above && choice[a] != 0; ++a) {
    const uint16_t c = choice[a];
    // Such a number has no digest to read. It is skipped, but later choices keep their own
    // numbers.
    if (c > t.TotSch) continue;
    const auto a16 = static_cast<uint16_t>(a);
    const detail::Digest& d = l.digest[c];
    // A first reading from the base alone, replaced below when Envy finds a broken rule. FreeSeat
    // is a filler here: ExplainLines reads rule only for a Violation.
    Step step{a16, c, d.low == st.Score ? Why::TieBetter : Why::BaseAbove, Rule::FreeSeat, d.low};
    if (auto rule = detail::Envy(d, t.Sch[c].Seats, st.Score, a16)) {
      step.why = Why::Violation;
      step.rule = *rule;
    }
    x.rejected.push_back(step);
  }
  return x;
}

std::vector<std::string> ExplainLines(const Explanation& x) {
  std::vector<std::string> lines;
  lines.push_back(std::string{"ΜΑΘΗΤΗΣ:  "_gr} + PadNum(x.student, 6, true) +
                  std::string{" (Β="_gr} + std::to_string(x.score) + ")");
  auto head = [](uint16_t choice, uint16_t school) {
    return "  " + std::to_string(choice) + std::string{"η: Σχολή "_gr} + PadNum(school, 3, true) +
           ": ";
  };
  for (const Step& r : x.rejected) {
    std::string line = head(r.choice, r.school);
    if (r.why == Why::Violation)
      line += std::string{"ΠΑΡΑΒΑΣΗ: "_gr} + RuleText(r.rule);
    else
      line += std::string{"πλήρης, Βάση="_gr} + std::to_string(r.base);
    // The base equals his own score in this case, so it would not explain the refusal by itself.
    if (r.why == Why::TieBetter) line += std::string{", ισοβαθμούντες με καλύτερη επιλογή"_gr};
    lines.push_back(std::move(line));
  }
  if (x.school != 0)
    lines.push_back(head(x.choiceNo, x.school) + std::string{"εισαγωγή "_gr} +
                    std::to_string(x.place) + std::string{"ος"_gr});
  else
    lines.emplace_back("  (δεν εισήχθη)"_gr);
  return lines;
}

}  // namespace audit
