#include "cli/app.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>

#include "audit/audit.h"
#include "cli/headless.h"
#include "core/tables.h"
#include "report/cp1253.h"

namespace cli {
namespace {

using ui::Box;
using ui::Ctl;
using ui::Pane;
using ui::Spin;

constexpr std::string_view kUsage =
    "Usage: placesim-cli [OPTION]... [ACTION]...\n"
    "Simulates one year of the university-entrance placement and prints the window's panes.\n"
    "\n"
    "Options (the state before the first action):\n"
    "  --students N    students, 5000..200000 (default 100000)\n"
    "  --choices M     choices per student, 10..100 (default 30)\n"
    "  --no-link       start with the school link unchecked\n"
    "  --no-refresh    start with the progress refresh unchecked\n"
    "  --pane NAME     print only that pane, without its header line:\n"
    "                  report, sorted, progress, student, school, audit or explain\n"
    "  -h, --help      print this help and exit\n"
    "      --version   print the version and exit\n"
    "\n"
    "Actions, run in order (with none, auto):\n"
    "  init, sort, place, auto   the four buttons\n"
    "  student=S, school=C       select a student (1..200000) or school (1..300) and show it\n"
    "  students=N, choices=M     change a number box\n"
    "  link=on|off, refresh=on|off\n"
    "  audit                     check the placement against its rules (pane audit)\n"
    "  explain=S                 why student S (at most the students) got no school he named\n"
    "                            higher (pane explain)\n";

enum class Kind {
  Init,
  Sort,
  Place,
  Auto,
  Student,
  School,
  Students,
  Choices,
  Link,
  Refresh,
  Audit,
  Explain
};

struct Action {
  Kind kind;
  int32_t value;
  std::string arg;
};

struct BadArg {
  std::string message;
};

struct Range {
  int32_t lo, hi;
};
constexpr Range kStudents{5000, 200000};
constexpr Range kChoices{10, 100};
constexpr Range kStudent{1, 200000};
constexpr Range kSchool{1, 300};

int32_t Whole(std::string_view arg, std::string_view text, Range r) {
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
    throw BadArg{std::string(arg) + ": '" + std::string(text) + "' is not a whole number"};
  if (v < r.lo || v > r.hi)
    throw BadArg{std::string(arg) + ": " + std::string(text) + " is out of range " +
                 std::to_string(r.lo) + ".." + std::to_string(r.hi)};
  return v;
}

bool OnOff(std::string_view arg, std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  throw BadArg{std::string(arg) + ": expected on or off"};
}

Action ParseAction(const std::string& arg) {
  static constexpr std::pair<std::string_view, Kind> kButtons[] = {{"init", Kind::Init},
                                                                   {"sort", Kind::Sort},
                                                                   {"place", Kind::Place},
                                                                   {"auto", Kind::Auto},
                                                                   {"audit", Kind::Audit}};
  for (auto [name, kind] : kButtons)
    if (arg == name) return {kind, 0, arg};
  const auto eq = arg.find('=');
  const std::string_view key = std::string_view(arg).substr(0, eq);
  const std::string_view val =
      eq == std::string::npos ? std::string_view{} : std::string_view(arg).substr(eq + 1);
  if (eq != std::string::npos) {
    if (key == "student") return {Kind::Student, Whole(arg, val, kStudent), arg};
    if (key == "school") return {Kind::School, Whole(arg, val, kSchool), arg};
    if (key == "students") return {Kind::Students, Whole(arg, val, kStudents), arg};
    if (key == "choices") return {Kind::Choices, Whole(arg, val, kChoices), arg};
    if (key == "link") return {Kind::Link, OnOff(arg, val), arg};
    if (key == "refresh") return {Kind::Refresh, OnOff(arg, val), arg};
    if (key == "explain") return {Kind::Explain, Whole(arg, val, kStudent), arg};
  }
  throw BadArg{arg + ": unknown action"};
}

// The panes in the order they are printed; the progress box prints as a one-line pane.
constexpr std::string_view kPaneNames[] = {"report", "sorted", "progress", "student",
                                           "school", "audit",  "explain"};

// The two panes of the command line alone; like the views, each shows its latest action.
struct Inspection {
  std::vector<std::string> audit, explain;
};

std::vector<std::string> PaneLines(const Headless& h, const Inspection& in, std::string_view name) {
  if (name == "audit") return in.audit;
  if (name == "explain") return in.explain;
  if (name == "progress")
    return h.ProgressText().empty() ? std::vector<std::string>{}
                                    : std::vector<std::string>{h.ProgressText()};
  if (name == "report") return h.Lines(Pane::Report);
  if (name == "sorted") return h.Lines(Pane::Sorted);
  if (name == "student") return h.Lines(Pane::Student);
  return h.Lines(Pane::School);
}

// The control each action clicks or sets, and how an error names it when it is disabled.
std::optional<std::pair<Ctl, std::string_view>> Needs(Kind kind) {
  switch (kind) {
    case Kind::Init:
      return std::pair{Ctl::InitBtn, "the initialise button"};
    case Kind::Sort:
      return std::pair{Ctl::SortBtn, "the sort button"};
    case Kind::Place:
      return std::pair{Ctl::ExecBtn, "the placement button"};
    case Kind::Auto:
      return std::pair{Ctl::AutoRunBtn, "the automatic-run button"};
    case Kind::Student:
      return std::pair{Ctl::SIDspin, "the student selector"};
    case Kind::School:
      return std::pair{Ctl::SchSpin, "the school selector"};
    default:
      return std::nullopt;
  }
}

// Checks the tables as they stand; a student beyond the population is an error, not clamped as
// the selector would, since the answer would be about somebody else.
void Inspect(const core::Tables& t, const Action& a, Inspection& in) {
  if (!core::Placed(t)) throw BadArg{a.arg + ": no placement has run on this population"};
  if (a.kind == Kind::Audit) {
    in.audit = audit::AuditLines(audit::Check(t));
    return;
  }
  if (a.value > t.TotStud)
    throw BadArg{a.arg + ": there are only " + std::to_string(t.TotStud) + " students"};
  in.explain = audit::ExplainLines(audit::Explain(t, a.value));
}

void Perform(Headless& h, Inspection& in, const Action& a) {
  if (auto need = Needs(a.kind); need && !h.Enabled(need->first))
    throw BadArg{a.arg + ": " + std::string(need->second) + " is disabled at this point"};
  ui::RunControl& rc = h.Control();
  switch (a.kind) {
    case Kind::Init:
      return rc.InitBtnClick();
    case Kind::Sort:
      return rc.SortBtnClick();
    case Kind::Place:
      return rc.ExecBtnClick();
    case Kind::Auto:
      return rc.AutoRunBtnClick();
    case Kind::Student:
      return h.Select(Spin::SID, a.value);
    case Kind::School:
      return h.Select(Spin::Sch, a.value);
    case Kind::Students:
      return h.SetValue(Spin::TotStud, a.value);
    case Kind::Choices:
      return h.SetValue(Spin::TotCh, a.value);
    case Kind::Link:
      return h.SetChecked(Box::Link, a.value != 0);
    case Kind::Refresh:
      return h.SetChecked(Box::Refresh, a.value != 0);
    case Kind::Audit:
    case Kind::Explain:
      return Inspect(rc.Tables(), a, in);
  }
}

int Execute(const std::vector<std::string>& args, std::ostream& out) {
  int32_t students = 100000;
  int32_t choices = 30;
  bool link = true;
  bool refresh = true;
  std::optional<std::string> only;
  std::vector<Action> actions;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw BadArg{arg + ": missing value"};
      return args[++i];
    };
    if (arg == "-h" || arg == "--help") {
      out << kUsage;
      return 0;
    }
    if (arg == "--version") {
      out << "placesim-cli " PLACESIM_VERSION "\n";
      return 0;
    }
    if (arg == "--students") {
      students = Whole(arg, value(), kStudents);
    } else if (arg == "--choices") {
      choices = Whole(arg, value(), kChoices);
    } else if (arg == "--no-link") {
      link = false;
    } else if (arg == "--no-refresh") {
      refresh = false;
    } else if (arg == "--pane") {
      const std::string name = value();
      if (std::find(std::begin(kPaneNames), std::end(kPaneNames), name) == std::end(kPaneNames))
        throw BadArg{arg + ": unknown pane '" + name + "'"};
      only = name;
    } else if (arg.starts_with("-")) {
      throw BadArg{arg + ": unknown option"};
    } else {
      actions.push_back(ParseAction(arg));
    }
  }
  if (actions.empty()) actions.push_back({Kind::Auto, 0, "auto"});

  Headless h;
  h.SetValue(Spin::TotStud, students);
  h.SetValue(Spin::TotCh, choices);
  h.SetChecked(Box::Link, link);
  h.SetChecked(Box::Refresh, refresh);
  Inspection in;
  for (const Action& a : actions) Perform(h, in, a);

  std::string text;
  for (std::string_view name : kPaneNames) {
    if (only && name != *only) continue;
    const std::vector<std::string> lines = PaneLines(h, in, name);
    if (lines.empty()) continue;
    if (!only) text += "==> " + std::string(name) + " <==\n";
    for (const std::string& line : lines) text += report::ToUtf8(line) + '\n';
  }
  out << text;
  out.flush();
  return out ? 0 : 1;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return Execute(args, out);
  } catch (const BadArg& e) {
    err << "placesim-cli: " << e.message << '\n';
    return 2;
  }
}

}  // namespace cli
