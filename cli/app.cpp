/*
 * Turns a command line into settings and clicks on a headless window and prints the panes they
 * leave. Parse reads the whole line first, into options and Actions that point into the table
 * kActions, so an unknown name or a bad number is refused before a session exists. Execute then
 * builds the Session, applies the options, performs the actions in order and gathers the panes in
 * the order of kPanes. Refusals travel as a thrown BadArg, which Run turns into a message and
 * status 2. Main puts Run's text on file descriptors, while Refusal stops after the parsing.
 */
#include "cli/app.h"

#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/rules.h"
#include "core/tables.h"
#include "session/session.h"
#include "text/cp1253.h"
#include "text/quote.h"
#include "text/whole.h"
#include "ui/headless.h"
#include "years/years.h"

namespace cli {
namespace {

using ui::Box;
using ui::Ctl;
using ui::Pane;
using ui::Spin;

// Thrown for any refused argument or action. It is no std::exception, so whoever calls Parse or
// Execute has to catch it by this type, as Run and Refusal do.
struct BadArg {
  std::string message;
};

// A refusal that names the argument it is about, quoted so that the message stays one line.
BadArg Refuse(std::string_view arg, const std::string& why) {
  return {text::Quote(arg) + ": " + why};
}

// What the actions work on: the headless window with the session beside it, and the panes of
// the command line alone, which like the views show their latest action.
struct Session {
  // Declared before the session, which is built from it: members are constructed in this order and
  // destroyed in the reverse one.
  ui::Headless h;
  session::Session session{h.Control(), h};
  // These stay empty until their action succeeds, and an empty pane is not printed.
  std::vector<std::string> audit, explain;
  std::vector<std::string> chancePane, tryPane, comparePane;

  const core::Tables& Tables() { return h.Control().Engine().Tables(); }
};

// Both ends belong to the range.
struct Range {
  int32_t lo, hi;
};

// What follows the '=' of an action. None means there must be no '=' at all; for the others
// ParseAction picks the reader by this value.
enum class Value { None, Whole, OnOff, Folder, Ties, Applicant };

struct Action;

// One action of the command line: its name, its value, the control it clicks or sets (which
// must be enabled), what it does, and its line in the help.
struct ActionKind {
  std::string_view name;
  std::string_view syntax;  // as the help shows it
  Value value;
  Range range;  // for Whole; the population may narrow it when the action runs
  std::optional<Ctl> needs;
  std::string_view control;  // how an error names that control
  // A plain function pointer, so the lambdas in the table cannot capture; all they work on comes
  // through the two arguments.
  void (*perform)(Session&, const Action&);
  std::string_view help;
};

struct Action {
  // Points into kActions, which lives as long as the program.
  const ActionKind* kind;
  // The number for Whole, 0 or 1 for OnOff, the TieRule for Ties. Folder and Applicant leave it 0,
  // and their perform reads arg again.
  int32_t value;
  std::string arg;
};

constexpr Range kStudentsBox{ui::RangeOf(Spin::TotStud).min, ui::RangeOf(Spin::TotStud).max};
constexpr Range kChoicesBox{ui::RangeOf(Spin::TotCh).min, ui::RangeOf(Spin::TotCh).max};
// The widest limits, for the parsing, when no population exists yet; the actions narrow them when
// they run.
constexpr Range kStudent{1, core::MaxStud};
constexpr Range kSchool{1, core::MaxSch};

std::string RangeText(Range r) {
  return std::to_string(r.lo) + ".." + std::to_string(r.hi);
}

// A refused action's message is the session's, named by the argument.
void Check(const core::Status& s, const Action& a) {
  // The throw also ends the run: later actions are not performed and no pane is printed.
  if (!s.ok()) throw Refuse(a.arg, s.English());
}

// While the count of years shows on a terminal, an interrupt first ends its line, so that the
// shell's prompt does not follow it on the same line.
extern "C" void EndLineAndStop(int sig) {
  // Only calls that are allowed inside a signal handler: stream output here could deadlock or
  // corrupt the stream it interrupted.
  const char nl = '\n';
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, &nl, 1);
  // With the default action back, the signal raised again ends the process as if it had never been
  // caught, so the shell sees an interrupt and not an ordinary exit.
  signal(sig, SIG_DFL);
  raise(sig);
}

class InterruptEndsLine {
 public:
  void Arm() {
    // The progress hook calls this again and again. A second sigaction would store our own handler
    // in old_, and the destructor could no longer bring back the former one.
    if (armed_) return;
    struct sigaction act {};
    act.sa_handler = EndLineAndStop;
    sigemptyset(&act.sa_mask);
    // Stays false when the handler could not be set, so that the destructor does not put back an
    // old_ that was never filled.
    armed_ = sigaction(SIGINT, &act, &old_) == 0;
  }
  ~InterruptEndsLine() {
    if (armed_) sigaction(SIGINT, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
  bool armed_ = false;
};

// The count of years done, on standard error when that is a terminal and nowhere otherwise, so
// that redirected output stays clean.
years::Hooks TerminalProgress(InterruptEndsLine& interrupt) {
  if (!isatty(STDERR_FILENO)) return {};
  // The closure keeps last from call to call, hence mutable, and holds interrupt by reference, so
  // interrupt must outlive the hooks.
  return {[last = -1, &interrupt](int32_t done, int32_t total) mutable {
            // Widened before the multiplication so that it cannot overflow. Only a new percentage
            // is written: of 1000 years, year 10 shows 1 percent and years 11 to 19 are skipped.
            // Starting at -1 lets the first call through even at 0 percent.
            const int32_t percent = static_cast<int32_t>(int64_t{done} * 100 / total);
            if (percent == last) return;
            last = percent;
            // Needed only while the line is unfinished; the last count writes its own newline. The
            // '\r' takes the cursor back so that each count overwrites the one before.
            if (done < total) interrupt.Arm();
            std::cerr << "\rΈτη: " << done << "/" << total << (done == total ? "\n" : "")
                      << std::flush;
          },
          {}};
}

// The names that both --ties and the action ties= accept.
constexpr std::pair<std::string_view, core::TieRule> kTieRules[] = {
    {"all", core::TieRule::All},
    {"none", core::TieRule::None},
    {"lottery", core::TieRule::Lottery}};

core::TieRule TieRuleOf(std::string_view arg, std::string_view text) {
  for (auto [name, rule] : kTieRules)
    if (text == name) return rule;
  throw Refuse(arg, "expected all, none or lottery");
}

std::string FolderOf(const Action& a) {
  // The folder may itself contain '=': only the first one separates it from the action's name.
  std::string dir = a.arg.substr(a.arg.find('=') + 1);
  if (dir.empty()) throw Refuse(a.arg, "missing folder");
  return dir;
}

int32_t Whole(std::string_view arg, std::string_view text, Range r);

// try=S:C1,C2,… with an optional :K, read as far as its form goes; the population checks the
// rest when the action runs.
session::Request ApplicantOf(std::string_view arg) {
  const std::string_view value = arg.substr(arg.find('=') + 1);
  // In "1500:12,7:2" the colons are at 4 and 9, which gives score 1500, the list "12,7" and
  // category "2".
  const auto first = value.find(':');
  const auto second = first == std::string_view::npos ? first : value.find(':', first + 1);
  const bool third =
      second != std::string_view::npos && value.find(':', second + 1) != std::string_view::npos;
  // Refuses a value with no colon, with more than two, or with nothing between the two.
  if (first == std::string_view::npos || third || second == first + 1)
    throw Refuse(arg, "expected S:C1,C2,… with an optional :K");
  session::Request r;
  r.score = Whole(arg, value.substr(0, first), {1, UINT16_MAX});
  // Without a category, second is npos and the length is far past the end; substr then stops at
  // the end of the value.
  std::string_view list = value.substr(first + 1, second - first - 1);
  // The comparison is <= so that an empty item, as after a trailing comma, still reaches Whole
  // instead of being dropped. After the last item, at is one past the size and the loop ends.
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(',', at), list.size());
    // One fewer than MaxCh, since the last slot ends the list. Checked before the push, so the
    // list never grows beyond it.
    if (r.schools.size() == core::MaxCh - 1)
      throw Refuse(arg, "more than " + std::to_string(core::MaxCh - 1) + " choices");
    r.schools.push_back(Whole(arg, list.substr(at, end - at), {1, core::MaxSch}));
    at = end + 1;
  }
  if (second != std::string_view::npos) {
    r.category = value.substr(second + 1);
    if (r.category.empty()) throw Refuse(arg, "missing category after ':'");
  }
  return r;
}

// The folder of a file action; what went wrong in it is the action's error.
void InFolder(const Action& a, core::Status (ui::RunControl::*act)(const std::string&),
              Session& s) {
  // Load and save differ only in the member function called, so both come through here.
  Check((s.h.Control().*act)(FolderOf(a)), a);
}

// The order here is the order in the help. A new entry is enough for an action to be parsed,
// listed and performed, unless its value needs a new kind of reader. For Whole, Usage adds the
// range to the help text by itself.
const ActionKind kActions[] = {
    {"init",
     "init",
     Value::None,
     {},
     Ctl::InitBtn,
     "the initialise button",
     [](Session& s, const Action&) { s.h.Control().InitBtnClick(); },
     "the initialise button"},
    {"sort",
     "sort",
     Value::None,
     {},
     Ctl::SortBtn,
     "the sort button",
     [](Session& s, const Action&) { s.h.Control().SortBtnClick(); },
     "the sort button"},
    {"place",
     "place",
     Value::None,
     {},
     Ctl::ExecBtn,
     "the placement button",
     [](Session& s, const Action&) { s.h.Control().ExecBtnClick(); },
     "the placement button"},
    {"auto",
     "auto",
     Value::None,
     {},
     Ctl::AutoRunBtn,
     "the automatic-run button",
     [](Session& s, const Action&) { s.h.Control().AutoRunBtnClick(); },
     "the automatic-run button: all three steps, timed"},
    {"student", "student=S", Value::Whole, kStudent, Ctl::SIDspin, "the student selector",
     [](Session& s, const Action& a) {
       // As far as the selector goes: the boxes' students, or the population's when more.
       const int32_t most = s.h.Spinbox(Spin::SID).Max();
       // Only the upper end needs a check here, since the parsing has already refused values below
       // 1. The limit can change with the actions before this one, so it is read now.
       if (a.value > most)
         throw Refuse(a.arg, std::to_string(a.value) + " is out of range " + RangeText({1, most}));
       s.h.Select(Spin::SID, a.value);
     },
     "select student S and show him, within the selector's range"},
    {"school", "school=C", Value::Whole, kSchool, Ctl::SchSpin, "the school selector",
     [](Session& s, const Action& a) {
       if (a.value > s.Tables().TotSch)
         throw Refuse(a.arg, std::to_string(a.value) + " is out of range " +
                                 RangeText({1, s.Tables().TotSch}));
       s.h.Select(Spin::Sch, a.value);
     },
     "select school C and show it, at most the population's schools"},
    {"students",
     "students=N",
     Value::Whole,
     kStudentsBox,
     std::nullopt,
     {},
     [](Session& s, const Action& a) { s.h.SetValue(Spin::TotStud, a.value); },
     "set the students box"},
    {"choices",
     "choices=M",
     Value::Whole,
     kChoicesBox,
     std::nullopt,
     {},
     [](Session& s, const Action& a) { s.h.SetValue(Spin::TotCh, a.value); },
     "set the choices box (a student names one fewer: the last slot ends his list)"},
    {"link",
     "link=on|off",
     Value::OnOff,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) { s.h.SetChecked(Box::Link, a.value != 0); },
     "check or uncheck the school link"},
    {"refresh",
     "refresh=on|off",
     Value::OnOff,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) { s.h.SetChecked(Box::Refresh, a.value != 0); },
     "check or uncheck the progress refresh"},
    {"ties",
     "ties=RULE",
     Value::Ties,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) {
       // Starts from the rules in force, so that changing the ties keeps the lottery seed given by
       // --lottery-seed.
       core::Rules rules = s.h.Control().Engine().PlacementRules();
       rules.ties = static_cast<core::TieRule>(a.value);
       s.h.Control().SetRules(rules);
     },
     "the tie rule of the placements after it: all, none or lottery (see --ties)"},
    {"audit",
     "audit",
     Value::None,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) { Check(s.session.Audit(s.audit), a); },
     "check the placement against its rules (pane audit)"},
    {"explain",
     "explain=S",
     Value::Whole,
     kStudent,
     std::nullopt,
     {},
     [](Session& s, const Action& a) { Check(s.session.Explain(a.value, s.explain), a); },
     "why student S got no school he named higher (pane explain), at most the students"},
    {"years",
     "years=N",
     Value::Whole,
     {1, years::MaxYears},
     std::nullopt,
     {},
     [](Session& s, const Action& a) {
       // Declared outside the call because the hooks refer to it; leaving the lambda, by a return
       // or by a throw, restores the former interrupt handler.
       InterruptEndsLine interrupt;
       Check(s.session.RunYears(a.value, TerminalProgress(interrupt)), a);
       // Reached only when the run succeeded, since Check throws otherwise.
       s.chancePane.clear();  // it was of the years before
     },
     "years 1..N of automatic runs at the boxes' size, or drawn from the loaded\n"
     "                   population, each school's base over them (pane years)"},
    {"chance",
     "chance=S",
     Value::Whole,
     {1, UINT16_MAX},
     std::nullopt,
     {},
     [](Session& s, const Action& a) { Check(s.session.Chance(a.value, s.chancePane), a); },
     "the chance of score S at each school over the years run before (pane chance),\n"
     "                   over generated years within 1000..2000"},
    {"try",
     "try=S:C1,C2,…[:K]",
     Value::Applicant,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) {
       InterruptEndsLine interrupt;
       // Read a second time: the parsing only checked the form and dropped the result.
       Check(s.session.Try(ApplicantOf(a.arg), TerminalProgress(interrupt)), a);
       s.tryPane = s.session.TryLines();
     },
     "one more applicant with score S, the schools C1,C2,… in order and category K,\n"
     "                   placed in a copy of the placement and in every year run before\n"
     "                   (pane try)"},
    {"compare",
     "compare=DIR",
     Value::Folder,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) {
       Check(s.session.Compare(FolderOf(a)), a);
       // Taken only after a comparison that succeeded.
       s.comparePane = s.session.CompareLines();
     },
     "place the population of folder DIR, with the same students, and compare it\n"
     "                   with the placement (pane compare)"},
    {"load",
     "load=DIR",
     Value::Folder,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) { InFolder(a, &ui::RunControl::LoadPopulation, s); },
     "load the population of folder DIR (schools.csv, students.csv), as init would"},
    {"save",
     "save=DIR",
     Value::Folder,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) { InFolder(a, &ui::RunControl::SavePopulation, s); },
     "save the population into folder DIR, created when missing"},
    {"export",
     "export=DIR",
     Value::Folder,
     {},
     std::nullopt,
     {},
     [](Session& s, const Action& a) { Check(s.session.Export(FolderOf(a)), a); },
     "write into folder DIR the placement's results (results-schools.csv,\n"
     "                   results-students.csv, and results-pools.csv with reserved seats),\n"
     "                   the years run's figures (years.csv, years-summary.csv), the latest\n"
     "                   try's (try.csv, try-summary.csv) and comparison's\n"
     "                   (compare-schools.csv, compare-students.csv),\n"
     "                   whichever exist"},
};

std::vector<std::string> Lines(const Session& s, Pane pane) {
  return s.h.Lines(pane);
}

// The panes in the order they are printed; the progress box prints as a one-line pane.
struct PaneKind {
  // The name serves the header line, the help and --pane alike.
  std::string_view name;
  std::vector<std::string> (*lines)(const Session&);
};
const PaneKind kPanes[] = {
    {"report", [](const Session& s) { return Lines(s, Pane::Report); }},
    {"sorted", [](const Session& s) { return Lines(s, Pane::Sorted); }},
    {"progress",
     [](const Session& s) {
       // An empty progress text must give no lines rather than one empty line, or the pane's
       // header would be printed.
       return s.h.ProgressText().empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{s.h.ProgressText()};
     }},
    {"student", [](const Session& s) { return Lines(s, Pane::Student); }},
    {"school", [](const Session& s) { return Lines(s, Pane::School); }},
    {"audit", [](const Session& s) { return s.audit; }},
    {"explain", [](const Session& s) { return s.explain; }},
    {"years", [](const Session& s) { return s.session.YearsLines(); }},
    {"chance", [](const Session& s) { return s.chancePane; }},
    {"try", [](const Session& s) { return s.tryPane; }},
    {"compare", [](const Session& s) { return s.comparePane; }},
};

// The pointer is into kPanes itself, so Execute can tell the chosen pane by its address.
const PaneKind* FindPane(std::string_view name) {
  for (const PaneKind& p : kPanes)
    if (p.name == name) return &p;
  return nullptr;
}

std::string PaneNames() {
  std::string names;
  for (const PaneKind& p : kPanes) names += (names.empty() ? "" : ", ") + std::string(p.name);
  return names;
}

// Reads a decimal value and holds it to r, both ends included. A number too big for int32_t is
// reported as out of range, not as malformed: with the range 1..65535, 70000 and 99999999999 get
// the same kind of message.
int32_t Whole(std::string_view arg, std::string_view text, Range r) {
  int32_t v = 0;
  const text::Whole kind = text::ReadWhole(text, v);
  if (kind == text::Whole::NotNumber)
    throw Refuse(arg, text::Quote(text, true) + " is not a whole number");
  if (kind == text::Whole::Overflow || v < r.lo || v > r.hi)
    throw Refuse(arg, text::Quote(text) + " is out of range " + RangeText(r));
  return v;
}

uint32_t Seed(std::string_view arg, std::string_view text) {
  // Read in 64 bits because seeds go up to 4294967295, beyond int32_t; 4294967296 and -1 can then
  // both be seen to lie outside.
  int64_t v = 0;
  const text::Whole kind = text::ReadWhole(text, v);
  if (kind == text::Whole::NotNumber)
    throw Refuse(arg, text::Quote(text, true) + " is not a whole number");
  if (kind == text::Whole::Overflow || v < 0 || v > UINT32_MAX)
    throw Refuse(arg, text::Quote(text) + " is out of range 0.." + std::to_string(UINT32_MAX));
  return static_cast<uint32_t>(v);
}

bool OnOff(std::string_view arg, std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  throw Refuse(arg, "expected on or off");
}

Action ParseAction(const std::string& arg) {
  const auto eq = arg.find('=');
  // Without an '=', eq is npos and the key is the whole argument.
  const std::string_view key = std::string_view(arg).substr(0, eq);
  for (const ActionKind& kind : kActions) {
    // The '=' must be there exactly when the kind takes a value, so "init=" and a bare "student"
    // both end as unknown actions.
    if (kind.name != key || (kind.value == Value::None) != (eq == std::string::npos)) continue;
    const std::string_view val =
        eq == std::string::npos ? "" : std::string_view(arg).substr(eq + 1);
    switch (kind.value) {
      case Value::None:
        return {&kind, 0, arg};
      case Value::Whole:
        return {&kind, Whole(arg, val, kind.range), arg};
      case Value::OnOff:
        return {&kind, OnOff(arg, val), arg};
      // An empty folder is not noticed here but by FolderOf, when the action runs.
      case Value::Folder:
        return {&kind, 0, arg};
      case Value::Ties:
        return {&kind, static_cast<int32_t>(TieRuleOf(arg, val)), arg};
      case Value::Applicant:
        // Called for its refusals alone, so that a malformed applicant stops the program before
        // any action has run.
        ApplicantOf(arg);
        return {&kind, 0, arg};
    }
  }
  throw Refuse(arg, "unknown action");
}

std::string Usage() {
  std::string u =
      "Usage: placesim-cli [OPTION]... [ACTION]...\n"
      "Simulates one year of the university-entrance placement and prints the window's panes.\n"
      "\n"
      "Options (the state before the first action):\n"
      "  --students=N    the students box, " +
      RangeText(kStudentsBox) + " (default " + std::to_string(ui::RangeOf(Spin::TotStud).value) +
      ")\n"
      "  --choices=M     the choices box, " +
      RangeText(kChoicesBox) + " (default " + std::to_string(ui::RangeOf(Spin::TotCh).value) +
      "); each student names M - 1 schools,\n"
      "                  since the last slot holds the end of his list\n"
      "  --no-link       start with the school link unchecked\n"
      "  --no-refresh    start with the progress refresh unchecked\n"
      "  --seed=S        the years' seed, 0..4294967295 (default 0): generated year k starts\n"
      "                  after k - 1 populations' draws from it, a drawn year after k - 1\n"
      "                  times the loaded students' draws\n"
      "  --ties=RULE     the tie rule of the placements, for students equal in score and\n"
      "                  choice number who reach a school's last seat together: all (the\n"
      "                  default: all of them, above the seats), none (none of them when\n"
      "                  they do not all fit; the seats stay free) or lottery (higher\n"
      "                  lottery number first, exactly the seats)\n"
      "  --lottery-seed=N\n"
      "                  the lottery's seed, 0..4294967295 (default 0): student i's number\n"
      "                  is the random generator's state i steps after it\n"
      "  --pane=NAME     print only that pane, without its header line:\n"
      "                  " +
      PaneNames() +
      "\n"
      "  -h, --help      print this help and exit\n"
      "      --version   print the version and exit\n"
      "  --              end the options: every later argument is an action\n"
      "\n"
      "Actions, run in order (with none, auto):\n";
  for (const ActionKind& a : kActions) {
    std::string head(a.syntax);
    // Pads the syntax to 17 columns, which after the two leading spaces starts the help at column
    // 19, where the continuation lines in the table start too. A longer syntax still gets one
    // space.
    head.resize(std::max<size_t>(head.size() + 1, 17), ' ');
    std::string help(a.help);
    if (a.value == Value::Whole) help += ", " + RangeText(a.range);
    u += "  " + head + help + "\n";
  }
  u += "\nThe files of load, save and export are UTF-8 CSV; a failed one changes nothing.\n";
  u += "\n"
       "Exit status:\n"
       "  0  the actions ran and the panes were printed\n"
       "  1  a write error on standard output, or too little memory for the tables\n"
       "  2  a bad command line, an action on a disabled control, or a failed action\n"
       "     (a folder of load, save, export or compare that could not be read or\n"
       "     written)\n";
  return u;
}

void Perform(Session& s, const Action& a) {
  // Asked only when the action's turn comes, because the actions before it can enable or disable
  // controls.
  if (a.kind->needs && !s.h.Enabled(*a.kind->needs))
    throw Refuse(a.arg, std::string(a.kind->control) + " is disabled at this point");
  a.kind->perform(s, a);
}

enum Opt {
  // The value getopt_long returns for an argument that is no option when the option string starts
  // with '-'.
  kAction = 1,
  // Starts above every character code, so that a long option cannot be mistaken for 'h', ':' or
  // '?'.
  kStudents = 256,
  kChoices,
  kNoLink,
  kNoRefresh,
  kSeed,
  kPane,
  kTies,
  kLotterySeed,
  kVersion
};

constexpr option kOptions[] = {
    {"students", required_argument, nullptr, kStudents},
    {"choices", required_argument, nullptr, kChoices},
    {"no-link", no_argument, nullptr, kNoLink},
    {"no-refresh", no_argument, nullptr, kNoRefresh},
    {"seed", required_argument, nullptr, kSeed},
    {"pane", required_argument, nullptr, kPane},
    {"ties", required_argument, nullptr, kTies},
    {"lottery-seed", required_argument, nullptr, kLotterySeed},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The long name with its dashes, also for 'h', which gives "--help"; empty for a value no option
// has.
std::string OptionName(int val) {
  for (const option& o : kOptions)
    if (o.name && o.val == val) return "--" + std::string(o.name);
  return {};
}

// Why getopt_long refused an option. It sets optopt to what it found: the option that lacks its
// value or has one it takes not, a short option it does not know, or 0 for a long option it does
// not know (text, the argument) or cannot tell from others by its first letters.
BadArg Refused(std::string_view text, int found, bool missing) {
  // Must come first: an option that lacks its value has a code of kStudents or above too, and the
  // next test would say that it takes none.
  if (missing) return Refuse(OptionName(found), "missing value");
  if (found == 'h' || found >= kStudents) return Refuse(OptionName(found), "takes no value");
  if (found != 0) return Refuse(std::string("-") + static_cast<char>(found), "unknown option");
  // Without its value, so that "--no=1" is looked up as "--no".
  const std::string_view name = text.substr(0, text.find('='));
  std::string matches;
  for (const option& o : kOptions)
    if (o.name && ("--" + std::string(o.name)).starts_with(name))
      matches += (matches.empty() ? "--" : ", --") + std::string(o.name);
  // A comma means at least two matches: "--no" gives "--no-link, --no-refresh".
  if (matches.find(',') != std::string::npos) return Refuse(name, "ambiguous option: " + matches);
  return Refuse(name, "unknown option");
}

// A command line as read: the state before the first action, the actions, and what to print;
// or the help or the version, which is all it prints.
struct Command {
  int32_t students = ui::RangeOf(Spin::TotStud).value;
  int32_t choices = ui::RangeOf(Spin::TotCh).value;
  bool link = true;
  bool refresh = true;
  uint32_t seed = 0;
  core::Rules rules;
  // Null for all panes.
  const PaneKind* only = nullptr;
  std::vector<Action> actions;
  // When set, it is printed and no session is built.
  std::optional<std::string> text;
};

Command Parse(const std::vector<std::string>& args) {
  Command c;
  // getopt_long keeps its place in globals: optind = 0 starts it afresh on every call. A leading
  // '-' hands on actions in their place among the options, whatever POSIXLY_CORRECT says; ':'
  // tells a missing value from an unknown option, and opterr = 0 leaves the messages to us.
  std::vector<std::string> words{"placesim-cli"};
  // Copies, because getopt_long wants writable strings and a program name in front. words must not
  // grow once the pointers are taken, or they could dangle.
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  optind = 0;
  opterr = 0;
  for (int opt; (opt = getopt_long(argc, argv.data(), "-:h", kOptions, nullptr)) != -1;) {
    // optarg is null for options without a value, from which a string_view must not be built.
    const std::string_view value = optarg ? optarg : "";
    switch (opt) {
      case kAction:
        c.actions.push_back(ParseAction(optarg));
        break;
      case 'h':
        // Returns at once, so arguments after -h are not even checked, while a bad one before it
        // has already been refused.
        c.text = Usage();
        return c;
      case kVersion:
        c.text = "placesim-cli " PLACESIM_VERSION "\n";
        return c;
      case kStudents:
        c.students = Whole("--students", value, kStudentsBox);
        break;
      case kChoices:
        c.choices = Whole("--choices", value, kChoicesBox);
        break;
      case kNoLink:
        c.link = false;
        break;
      case kNoRefresh:
        c.refresh = false;
        break;
      case kSeed:
        c.seed = Seed("--seed", value);
        break;
      case kTies:
        c.rules.ties = TieRuleOf("--ties", value);
        break;
      case kLotterySeed:
        c.rules.lotterySeed = Seed("--lottery-seed", value);
        break;
      case kPane:
        c.only = FindPane(value);
        if (!c.only) throw Refuse("--pane", "unknown pane " + text::Quote(value, true));
        break;
      default:
        // optind has moved past the long option just read, so the one before it is the argument to
        // quote. Refused uses that text only for long options it must look up.
        throw Refused(argv[static_cast<size_t>(optind - 1)], optopt, opt == ':');
    }
  }
  // What follows "--" is left for this loop; an argument there that starts with a dash is still
  // read as an action.
  for (int i = optind; i < argc; ++i)
    c.actions.push_back(ParseAction(argv[static_cast<size_t>(i)]));
  // Options alone do not count as actions, so they still lead to the automatic run.
  if (c.actions.empty()) c.actions.push_back(ParseAction("auto"));
  return c;
}

int Execute(const std::vector<std::string>& args, std::ostream& out) {
  const Command c = Parse(args);
  if (c.text) {
    out << *c.text;
    return 0;
  }
  Session s;
  // All options take effect before the first action, wherever they stood on the command line.
  s.h.SetValue(Spin::TotStud, c.students);
  s.h.SetValue(Spin::TotCh, c.choices);
  s.h.SetChecked(Box::Link, c.link);
  s.h.SetChecked(Box::Refresh, c.refresh);
  s.session.SetYearsSeed(c.seed);
  s.h.Control().SetRules(c.rules);
  for (const Action& a : c.actions) Perform(s, a);

  // Gathered only after every action has succeeded, so a refusal leaves standard output empty.
  std::string text;
  for (const PaneKind& pane : kPanes) {
    if (c.only && &pane != c.only) continue;
    const std::vector<std::string> lines = pane.lines(s);
    if (lines.empty()) continue;
    // A single pane prints without its header.
    if (!c.only) text += "==> " + std::string(pane.name) + " <==\n";
    // The panes hold Windows-1253 text; the output is UTF-8.
    for (const std::string& line : lines) text += text::ToUtf8(line) + '\n';
  }
  out << text;
  return 0;
}

// Writes all of text, as many calls as it takes.
std::error_code WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may take only a part, as on a pipe; the rest goes with the next call. An interrupted
    // call is repeated, and another error ends the writing with the part before it already out.
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {errno, std::generic_category()};
    text.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

// Runs the command line against the given streams and turns each failure into a message on err and
// the exit status the help describes. A refusal or a lack of memory returns before the flush
// below.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int status = 0;
  try {
    status = Execute(args, out);
  } catch (const BadArg& e) {
    err << "placesim-cli: " << e.message << '\n';
    return 2;
  } catch (const core::TablesUnavailable& e) {
    err << "placesim-cli: cannot allocate the tables (" << e.Mib() << " MiB): " << e.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    err << "placesim-cli: memory exhausted\n";
    return 1;
  }
  // A stream keeps its failed state, so this also catches a write that failed earlier in Execute.
  if (!out.flush()) {
    err << "placesim-cli: write error\n";
    return 1;
  }
  return status;
}

std::string Refusal(const std::vector<std::string>& args) {
  // The message Run would give for a command line that cannot be parsed, or an empty string when
  // it can be. No action is performed, so what an action would refuse when it runs is not found
  // here.
  try {
    Parse(args);
    return {};
  } catch (const BadArg& e) {
    return "placesim-cli: " + e.message;
  }
}

int Main(const std::vector<std::string>& args, int out, int err) {
  // Run writes into memory, so a real write error shows only in WriteAll below, where errno gives
  // its reason.
  std::ostringstream text, messages;
  int status = Run(args, text, messages);
  try {
    if (const std::error_code ec = WriteAll(out, text.view())) {
      messages << "placesim-cli: write error: " << ec.message() << '\n';
      status = 1;
    }
  } catch (const std::bad_alloc&) {
    // Replaces the messages gathered so far.
    messages.str("placesim-cli: memory exhausted\n");
    status = 1;
  }
  // Standard error is where a failure would be told; if it fails too, the status still tells.
  if (WriteAll(err, messages.view()) && status == 0) status = 1;
  return status;
}

}  // namespace cli
