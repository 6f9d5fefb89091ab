#include "audit/audit.h"

#include <algorithm>

#include "audit/lists.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace audit {
namespace {

using text::operator""_gr;
using text::PadNum;

class Sink {
 public:
  explicit Sink(Result& r) : r_(r) {}
  void Add(int32_t student, uint16_t school, Rule rule, uint16_t choice = 0) {
    ++r_.total;
    ++r_.byRule[static_cast<int>(rule)];
    if (r_.shown.size() < kShown) r_.shown.push_back({student, school, rule, choice});
  }

 private:
  Result& r_;
};

void CheckSchool(const core::Tables& t, const detail::Lists& l, uint16_t c, Sink& out) {
  const core::TSchRec& sc = t.Sch[c];
  const int32_t* e = l.entries.data() + l.begin[c];
  const int32_t len = l.begin[c + 1] - l.begin[c];
  auto sid = [&](int32_t k) { return t.Rank[e[k]].StudNo; };
  auto stud = [&](int32_t k) -> const core::TStudRec& { return t.Stud[sid(k)]; };

  if (l.cut[c] || len != sc.Count) out.Add(0, c, Rule::ListCount);
  for (int32_t k = 0; k < len; ++k) {
    const core::TStudRec& st = stud(k);
    if (st.School != c) out.Add(sid(k), c, Rule::ListMember);
    if (st.Place != k + 1) out.Add(sid(k), c, Rule::ListPlace);
    if (k > 0) {
      const core::TStudRec& prev = stud(k - 1);
      if (st.Score > prev.Score || (st.Score == prev.Score && st.ChoiceNo < prev.ChoiceNo))
        out.Add(sid(k), c, Rule::ListOrder);
    }
  }
  const bool baseTop = len == 0 ? sc.Base == 0 && sc.Top == 0
                                : sc.Base == stud(len - 1).Score && sc.Top == stud(0).Score;
  if (!baseTop) out.Add(0, c, Rule::BaseTop);
  // Extras above the seats are tie extras only when they match the last regular seat.
  for (int32_t k = sc.Seats; k < len; ++k) {
    const bool tie = sc.Seats > 0 && stud(k).Score == stud(sc.Seats - 1).Score &&
                     stud(k).ChoiceNo == stud(sc.Seats - 1).ChoiceNo;
    if (!tie) out.Add(sid(k), c, Rule::OverCapacity);
  }
}

}  // namespace

Result Check(const core::Tables& t) {
  const int32_t n = detail::Students(t);
  const int32_t ch = detail::Choices(t);
  Result r;
  r.students = n;
  r.schools = t.TotSch;
  Sink out(r);

  const detail::Lists l = detail::Gather(t);
  auto repeated = l.repeated.begin();
  for (uint16_t c = 1; c <= t.TotSch; ++c) {
    CheckSchool(t, l, c, out);
    for (; repeated != l.repeated.end() && repeated->school == c; ++repeated)
      out.Add(repeated->student, c, Rule::ListMember);
  }

  std::vector<uint32_t> bar(static_cast<std::size_t>(std::max(t.TotSch, 0)) + 1, UINT32_MAX);
  for (uint16_t c = 1; c <= t.TotSch; ++c) bar[c] = detail::Bar(l.digest[c], t.Sch[c].Seats);
  const uint32_t lowest = *std::min_element(bar.begin() + 1, bar.end());

  // A link outside every list: an unplaced student's, or an admitted one's found missing below.
  std::vector<bool> linked(n + 1);
  for (int32_t p = 1; p <= n; ++p) {
    const int32_t sid = t.Rank[p].StudNo;
    if (t.Rank[p].Next != 0 && sid >= 1 && sid <= n && l.listedAt[sid] == 0) linked[sid] = true;
  }

  for (int32_t s = 1; s <= n; ++s) {
    const core::TStudRec& st = t.Stud[s];
    const uint16_t* choice = t.Choice(s);
    const bool placed = st.School != 0;
    bool ownChoice = st.ChoiceNo >= 1 && st.ChoiceNo <= ch && choice[st.ChoiceNo] == st.School;
    if (placed && l.listedAt[s] == 0) out.Add(s, st.School, Rule::NotListed);
    if (!placed && (st.ChoiceNo != 0 || st.Place != 0 || linked[s])) out.Add(s, 0, Rule::Unplaced);
    // Below every school's bar he envies nobody: most unplaced students, whose lists are the
    // longest, need not be read.
    if (!placed && detail::Claim(st.Score, 1) < lowest) continue;

    const int32_t above = placed ? std::min<int32_t>(st.ChoiceNo - 1, ch) : ch;
    for (int32_t a = 1; a <= above; ++a) {
      const uint16_t c = choice[a];
      if (c == 0) {
        ownChoice = false;  // his list ended before the choice that admitted him
        break;
      }
      const auto a16 = static_cast<uint16_t>(a);
      if (c > t.TotSch || detail::Claim(st.Score, a16) < bar[c]) continue;
      out.Add(s, c, *detail::Envy(l.digest[c], t.Sch[c].Seats, st.Score, a16), a16);
    }
    if (placed && !ownChoice) out.Add(s, st.School, Rule::ChoiceNo);
  }
  return r;
}

std::string RuleText(Rule r) {
  switch (r) {
    case Rule::ListCount:
      return std::string{"λίστα με λάθος πλήθος"_gr};
    case Rule::ListPlace:
      return std::string{"λάθος θέση στη λίστα"_gr};
    case Rule::ListOrder:
      return std::string{"εκτός σειράς στη λίστα"_gr};
    case Rule::BaseTop:
      return std::string{"λάθος βάση ή κορυφή"_gr};
    case Rule::ListMember:
      return std::string{"σε ξένη λίστα ή δύο φορές"_gr};
    case Rule::NotListed:
      return std::string{"λείπει από τη λίστα"_gr};
    case Rule::ChoiceNo:
      return std::string{"η επιλογή του δεν είναι η σχολή του"_gr};
    case Rule::Unplaced:
      return std::string{"μη εισαχθείς με στοιχεία εισαγωγής"_gr};
    case Rule::OverCapacity:
      return std::string{"πάνω από τις θέσεις χωρίς ισοβαθμία"_gr};
    case Rule::FreeSeat:
      return std::string{"ελεύθερη θέση"_gr};
    case Rule::BaseBelow:
      return std::string{"βάση κάτω από τον βαθμό του"_gr};
    case Rule::TieWorse:
      return std::string{"ισοβαθμών με χειρότερη επιλογή"_gr};
    case Rule::TieExtra:
      return std::string{"του οφειλόταν υπεράριθμη θέση"_gr};
  }
  return {};
}

std::vector<std::string> AuditLines(const Result& r) {
  std::vector<std::string> lines;
  lines.push_back(std::string{"ΕΛΕΓΧΟΣ:    "_gr} + std::to_string(r.students) +
                  std::string{" μαθητές, "_gr} + std::to_string(r.schools) +
                  std::string{" σχολές"_gr});
  lines.push_back(std::string{"ΠΑΡΑΒΑΣΕΙΣ: "_gr} + std::to_string(r.total));
  for (const Finding& f : r.shown) {
    std::string line = "  [" + PadNum(f.student, 6, true) + std::string{"] Σχολή "_gr} +
                       PadNum(f.school, 3, true) + ": " + RuleText(f.rule);
    if (f.choice != 0) line += " (" + std::to_string(f.choice) + std::string{"η επιλογή)"_gr};
    lines.push_back(std::move(line));
  }
  if (r.total > static_cast<int64_t>(r.shown.size()))
    lines.push_back("  ... +" + std::to_string(r.total - static_cast<int64_t>(r.shown.size())));
  return lines;
}

}  // namespace audit
