/*
 * Judges a finished placement from its tables and words the outcome as report lines in Greek.
 * Check gathers the admission lists first, then runs two parallel passes: one over the seats of
 * each school and its pools, one over blocks of students. Workers draw piece numbers from an
 * atomic counter and write only to that piece's Part, and the Parts are merged in piece order, so
 * the result does not depend on thread timing. The student pass also needs the bars and link marks
 * worked out between the two. AuditLines then needs nothing but the Result.
 */
#include "audit/audit.h"

#include <algorithm>
#include <atomic>

#include "audit/lists.h"
#include "core/generator.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace audit {
namespace {

using text::operator""_gr;
using text::PadNum;

std::size_t Idx(int32_t v) {
  return static_cast<std::size_t>(v);
}

// The findings of one piece of a pass: its counts and its first kShown findings, merged with
// the others' in the order of the pieces.
struct Part {
  int64_t total = 0;
  std::array<int64_t, kRules> byRule{};
  std::vector<Finding> shown;

  // Counts everything but stores at most kShown findings, so badly corrupt tables do not fill
  // memory. No piece needs to keep more, since the merged result takes kShown in all.
  void Add(int32_t student, const detail::Seats& k, Rule rule, uint16_t choice = 0) {
    ++total;
    ++byRule[static_cast<int>(rule)];
    if (shown.size() < kShown) shown.push_back({student, k.school, rule, choice, k.category});
  }
  // Call in piece order: shown fills first come, first served. Counts are added in full, so total
  // may exceed the number of findings kept.
  void Into(Result& r) const {
    r.total += total;
    for (int i = 0; i < kRules; ++i) r.byRule[Idx(i)] += byRule[Idx(i)];
    for (const Finding& f : shown)
      if (r.shown.size() < kShown) r.shown.push_back(f);
  }
};

// Checks seats b, general or pool, against the list gathered for them. Findings about the list as
// a whole carry student 0. The tables are only read and only out is written, so calls for
// different pieces can run side by side.
void CheckSeats(const core::Tables& t, const detail::Lists& l, core::TieRule ties, int32_t b,
                Part& out) {
  const detail::Seats& k = l.seats[Idx(b)];
  const int32_t* e = l.entries.data() + l.begin[Idx(b)];
  const int32_t len = l.begin[Idx(b) + 1] - l.begin[Idx(b)];
  // Entries are Rank positions, so a student takes a second lookup. Gather keeps only entries
  // whose student number is in range, which is why there is no check here.
  auto sid = [&](int32_t i) { return t.Rank[Idx(e[i])].StudNo; };
  auto stud = [&](int32_t i) -> const core::TStudRec& { return t.Stud[Idx(sid(i))]; };

  // A chain that was cut short and also has the wrong length is one finding, not two.
  if (l.cut[Idx(b)] || len != k.count) out.Add(0, k, Rule::ListCount);
  for (int32_t i = 0; i < len; ++i) {
    const core::TStudRec& st = stud(i);
    if (st.School != k.school || st.Pool != k.category) out.Add(sid(i), k, Rule::ListMember);
    if (st.Place != i + 1) out.Add(sid(i), k, Rule::ListPlace);
    if (i > 0) {
      const core::TStudRec& prev = stud(i - 1);
      // Comparing neighbours is enough. At equal scores, choice 1 after choice 2 is reported,
      // choice 2 after choice 1 is not, and equal choice numbers may stand in either order.
      if (st.Score > prev.Score || (st.Score == prev.Score && st.ChoiceNo < prev.ChoiceNo))
        out.Add(sid(i), k, Rule::ListOrder);
    }
    if (st.Score < k.minimum) out.Add(sid(i), k, Rule::BelowMinimum);
  }
  // An empty list must record 0 for both. Otherwise the last entry gives the base and the first
  // the top, which assumes the order checked above.
  const bool baseTop = len == 0 ? k.base == 0 && k.top == 0
                                : k.base == stud(len - 1).Score && k.top == stud(0).Score;
  if (!baseTop) out.Add(0, k, Rule::BaseTop);
  // Under all, extras above the seats are tie extras only when they match the last regular
  // seat; the other rules fill the seats exactly.
  for (int32_t i = k.seats; i < len; ++i) {
    if (ties != core::TieRule::All) {
      out.Add(sid(i), k, Rule::BeyondSeats);
      continue;
    }
    // With 2 seats and entries 900 by choice 1, 800 by 3, 800 by 3 and 800 by 4, the third entry
    // ties with the last regular seat and passes, the fourth does not. With 0 seats there is no
    // regular seat to match, and the first test keeps the index from going to -1.
    const bool tie = k.seats > 0 && stud(i).Score == stud(k.seats - 1).Score &&
                     stud(i).ChoiceNo == stud(k.seats - 1).ChoiceNo;
    if (!tie) out.Add(sid(i), k, Rule::OverCapacity);
  }
  // The walk stopped at this student without entering him again, so the loops above cannot have
  // met the repeat.
  if (const int32_t again = l.repeated[Idx(b)]; again != 0) out.Add(again, k, Rule::ListMember);
}

}  // namespace

Result Check(const core::Tables& t, const core::Rules& rules, const core::Executor& exec) {
  const int32_t n = detail::Students(t);
  const int32_t ch = detail::Choices(t);
  Result r;
  r.students = n;
  r.schools = t.TotSch;
  r.categories = t.Categories;

  const detail::Lists l = detail::Gather(t, rules, exec);
  const int32_t schools = l.schools;

  // The lists, a run of schools at a time, each school's general seats and then its pools.
  constexpr int32_t kSchoolsPerPart = 32;
  // Rounded up so that a short last part is kept: 927 schools make 29 parts, the last holding
  // schools 897 to 927.
  const int32_t schoolParts = (schools + kSchoolsPerPart - 1) / kSchoolsPerPart;
  std::vector<Part> lists(Idx(schoolParts));
  std::atomic<int32_t> next{0};
  exec.RunEach(exec.Workers(schoolParts, 2), [&](int32_t) {
    for (int32_t part; (part = next.fetch_add(1)) < schoolParts;) {
      Part& out = lists[Idx(part)];
      for (int32_t c = part * kSchoolsPerPart + 1;
           c <= std::min(schools, (part + 1) * kSchoolsPerPart); ++c) {
        CheckSeats(t, l, rules.ties, c, out);
        for (int32_t p = l.poolsFrom[Idx(c)]; p < l.poolsFrom[Idx(c) + 1]; ++p)
          CheckSeats(t, l, rules.ties, p, out);
      }
    }
  });
  for (const Part& p : lists) p.Into(r);

  // Unused entry 0 keeps the highest value, so it cannot pull the minimum down, and with no
  // schools lowest is UINT32_MAX.
  std::vector<uint32_t> bar(l.seats.size(), UINT32_MAX);
  for (int32_t b = 1; b <= l.Count(); ++b)
    bar[Idx(b)] = detail::Bar(l.digest[Idx(b)], l.seats[Idx(b)], rules.ties);
  const uint32_t lowest = *std::min_element(bar.begin(), bar.end());

  // A link outside every list: an unplaced student's, or an admitted one's found missing below.
  std::vector<uint8_t> linked(Idx(n) + 1);
  for (int32_t p = 1; p <= n; ++p) {
    // Ranks are walked here, while the blocks below go by student number, so the marks must be
    // complete before those start. The number is range checked before it indexes listedAt.
    const int32_t sid = t.Rank[Idx(p)].StudNo;
    if (t.Rank[Idx(p)].Next != 0 && sid >= 1 && sid <= n && l.listedAt[Idx(sid)] == 0)
      linked[Idx(sid)] = 1;
  }

  constexpr int32_t kBlock = 16384;
  const int32_t blocks = (n + kBlock - 1) / kBlock;
  std::vector<Part> students(Idx(blocks));
  // The counter is shared with the first pass, so it may be reset only once that pass has
  // returned.
  next = 0;
  const detail::Seats none{};
  exec.RunEach(exec.Workers(blocks, 1), [&](int32_t) {
    for (int32_t blk; (blk = next.fetch_add(1)) < blocks;) {
      Part& out = students[Idx(blk)];
      for (int32_t s = blk * kBlock + 1; s <= std::min(n, (blk + 1) * kBlock); ++s) {
        const core::TStudRec& st = t.Stud[Idx(s)];
        const bool placed = st.School != 0;
        // Built from the student's own record, because a corrupt one may name a school or pool
        // that has no entry in l.seats.
        detail::Seats own = none;
        own.school = st.School;
        own.category = st.Pool;
        if (placed && l.listedAt[Idx(s)] == 0) out.Add(s, own, Rule::NotListed);
        if (!placed && (st.ChoiceNo != 0 || st.Place != 0 || st.Pool != 0 || linked[Idx(s)]))
          out.Add(s, none, Rule::Unplaced);
        if (placed && st.Pool != 0 && (st.Pool != st.Category || l.Pool(st.Pool, st.School) == 0))
          out.Add(s, own, Rule::PoolCategory);
        // Below every bar he envies nobody: most unplaced students, whose lists are the
        // longest, need not be read.
        if (!placed && detail::Claim(st.Score, 1) < lowest) continue;
        // Placed students get here whatever their score, since stop is needed for the choice check
        // below.
        const int32_t stop = detail::Refusals(t, l, s, ch, [&](uint16_t a, uint16_t, int32_t b) {
          // A claim holds the score in its high 16 bits and 65535 - a in the low ones, so one
          // comparison ranks both: 800 by choice 2 beats 800 by choice 3 but loses to 801 by
          // choice 50.
          if (detail::Claim(st.Score, a) < bar[Idx(b)]) return;
          // The lottery number is worked out again from the seed and the student number, so rules
          // must carry the seed the placement was made with.
          const auto rule = detail::Envy(l.digest[Idx(b)], l.seats[Idx(b)], rules.ties, st.Score, a,
                                         [&] { return core::Advance(rules.lotterySeed, Idx(s)); });
          if (rule) out.Add(s, l.seats[Idx(b)], *rule, a);
        });
        // The range test comes first to keep the index inside his choices. The walk also ends at a
        // 0, so with ChoiceNo 5 and a list that ends after 3 choices, stop is 4 and the record is
        // reported.
        const bool ownChoice = st.ChoiceNo >= 1 && st.ChoiceNo <= ch && stop == st.ChoiceNo &&
                               t.Choice(s)[st.ChoiceNo] == st.School;
        if (placed && !ownChoice) out.Add(s, own, Rule::ChoiceNo);
      }
    }
  });
  for (const Part& p : students) p.Into(r);
  return r;
}

// There is no default case, so compilers that warn about switches can point out a new rule left
// without words. A value outside the enum gives an empty string.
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
    case Rule::PoolCategory:
      return std::string{"σε δεσμευμένες θέσεις άλλης κατηγορίας"_gr};
    case Rule::OverCapacity:
      return std::string{"πάνω από τις θέσεις χωρίς ισοβαθμία"_gr};
    case Rule::BeyondSeats:
      return std::string{"πάνω από τις θέσεις"_gr};
    case Rule::BelowMinimum:
      return std::string{"κάτω από την ελάχιστη βάση"_gr};
    case Rule::FreeSeat:
      return std::string{"ελεύθερη θέση"_gr};
    case Rule::BaseBelow:
      return std::string{"βάση κάτω από τον βαθμό του"_gr};
    case Rule::TieWorse:
      return std::string{"ισοβαθμών με χειρότερη επιλογή"_gr};
    case Rule::TieExtra:
      return std::string{"του οφειλόταν υπεράριθμη θέση"_gr};
    case Rule::TieSplit:
      return std::string{"εισήχθη μέρος των ισοβαθμούντων"_gr};
    case Rule::LotteryWon:
      return std::string{"κέρδιζε στην κλήρωση"_gr};
  }
  return {};
}

namespace detail {

std::string SeatsName(uint16_t school, uint8_t pool, const std::vector<std::string>& categories) {
  // Joined by Cat: clang 14 crashes on a local initialised from a literal's string directly.
  std::string name = text::Cat({"Σχολή "_gr, PadNum(school, 3, true)});
  // Categories count from 1, so pool 2 reads categories[1]. A number beyond the known names is
  // printed as digits.
  if (pool != 0)
    name += " (" + (pool <= categories.size() ? categories[pool - 1u] : std::to_string(pool)) + ")";
  return name;
}

}  // namespace detail

std::vector<std::string> AuditLines(const Result& r) {
  std::vector<std::string> lines;
  lines.push_back(std::string{"ΕΛΕΓΧΟΣ:    "_gr} + std::to_string(r.students) +
                  std::string{" μαθητές, "_gr} + std::to_string(r.schools) +
                  std::string{" σχολές"_gr});
  lines.push_back(std::string{"ΠΑΡΑΒΑΣΕΙΣ: "_gr} + std::to_string(r.total));
  for (const Finding& f : r.shown) {
    std::string line = "  [" + PadNum(f.student, 6, true) + "] " +
                       detail::SeatsName(f.school, f.pool, r.categories) + ": " + RuleText(f.rule);
    if (f.choice != 0) line += " (" + std::to_string(f.choice) + std::string{"η επιλογή)"_gr};
    lines.push_back(std::move(line));
  }
  // With 25 findings and 20 shown, the last line reads +5.
  if (r.total > static_cast<int64_t>(r.shown.size()))
    lines.push_back("  ... +" + std::to_string(r.total - static_cast<int64_t>(r.shown.size())));
  return lines;
}

}  // namespace audit
