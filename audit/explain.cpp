#include <algorithm>

#include "audit/audit.h"
#include "audit/lists.h"
#include "core/generator.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace audit {

using text::operator""_gr;
using text::PadNum;

Explanation Explain(const core::Tables& t, int32_t s, const core::Rules& rules,
                    const core::Executor& exec) {
  s = std::clamp(s, 0, detail::Students(t));
  const core::TStudRec& st = t.Stud[static_cast<std::size_t>(s)];
  Explanation x;
  x.student = s;
  x.score = st.Score;
  x.school = st.School;
  x.choiceNo = st.ChoiceNo;
  x.pool = st.School != 0 ? st.Pool : 0;
  x.place = st.Place;
  x.categories = t.Categories;

  const detail::Lists l = detail::Gather(t, rules, exec);
  const uint32_t lottery = core::Advance(rules.lotterySeed, static_cast<uint64_t>(s));
  detail::Refusals(t, l, s, detail::Choices(t), [&](uint16_t a, uint16_t c, int32_t b) {
    const detail::Digest& d = l.digest[static_cast<std::size_t>(b)];
    const detail::Seats& k = l.seats[static_cast<std::size_t>(b)];
    Step step{a, c, k.category};
    step.base = d.low;
    if (auto rule = detail::Envy(d, k, rules.ties, st.Score, a, [&] { return lottery; })) {
      step.why = Why::Violation;
      step.rule = *rule;
    } else if (st.Score < k.minimum) {
      step.why = Why::BelowMinimum;
      step.minimum = k.minimum;
    } else if (rules.ties == core::TieRule::None && d.admitted < k.seats) {
      step.why = Why::TieTurnedDown;
      step.tieScore = static_cast<uint16_t>(d.refused >> 16);
      step.tieChoice = static_cast<uint16_t>(0xFFFFu - (d.refused & 0xFFFFu));
      step.tied = d.refusedTied;
      step.room = k.seats - d.admitted;
    } else if (rules.ties == core::TieRule::Lottery && d.low == st.Score && d.worstAtLow == a) {
      step.why = Why::LotteryLost;
      step.lottery = lottery;
      step.lowestAdmitted = d.lowLottery;
    } else {
      step.why = d.low == st.Score ? Why::TieBetter : Why::BaseAbove;
    }
    x.rejected.push_back(step);
  });
  return x;
}

std::vector<std::string> ExplainLines(const Explanation& x) {
  std::vector<std::string> lines;
  lines.push_back(std::string{"ΜΑΘΗΤΗΣ:  "_gr} + PadNum(x.student, 6, true) +
                  std::string{" (Β="_gr} + std::to_string(x.score) + ")");
  auto head = [&](uint16_t choice, uint16_t school, uint8_t pool) {
    return "  " + std::to_string(choice) + std::string{"η: "_gr} +
           detail::SeatsName(school, pool, x.categories) + ": ";
  };
  for (const Step& r : x.rejected) {
    std::string line = head(r.choice, r.school, r.pool);
    switch (r.why) {
      case Why::Violation:
        line += std::string{"ΠΑΡΑΒΑΣΗ: "_gr} + RuleText(r.rule);
        break;
      case Why::BelowMinimum:
        line += std::string{"κάτω από την ελάχιστη βάση, Ελάχιστη="_gr} + std::to_string(r.minimum);
        break;
      case Why::TieTurnedDown:
        line += std::string{"ισοβαθμούντες απορρίφθηκαν: "_gr} + std::to_string(r.tied) +
                std::string{" με Β="_gr} + std::to_string(r.tieScore) + " (" +
                std::to_string(r.tieChoice) + std::string{"η επιλογή) για "_gr} +
                std::to_string(r.room) + std::string{" θέσεις"_gr};
        break;
      case Why::LotteryLost:
        line += std::string{"πλήρης, Βάση="_gr} + std::to_string(r.base) +
                std::string{", έχασε στην κλήρωση: αριθμός "_gr} + std::to_string(r.lottery) +
                " < " + std::to_string(r.lowestAdmitted);
        break;
      case Why::BaseAbove:
      case Why::TieBetter:
        line += std::string{"πλήρης, Βάση="_gr} + std::to_string(r.base);
        if (r.why == Why::TieBetter) line += std::string{", ισοβαθμούντες με καλύτερη επιλογή"_gr};
        break;
    }
    lines.push_back(std::move(line));
  }
  if (x.school != 0)
    lines.push_back(head(x.choiceNo, x.school, x.pool) + std::string{"εισαγωγή "_gr} +
                    std::to_string(x.place) + std::string{"ος"_gr});
  else
    lines.emplace_back("  (δεν εισήχθη)"_gr);
  return lines;
}

}  // namespace audit
