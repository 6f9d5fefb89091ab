/*
 * Fills a menu with three mutually exclusive tie-rule items and a lottery seed item, all working
 * on the placement rules of the engine behind the form. No copy of the rules is kept: a change
 * reads the engine's current rules, replaces one field and hands the whole set to SetRules, so the
 * other settings survive. The check marks and the seed caption are then read back from the engine.
 */
#include "ui/qt/rulesmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <string_view>

#include "text/cp1253.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"

namespace ui {
namespace {

using text::operator""_gr;

struct TieItem {
  const char* name;
  std::string_view caption;
  std::string_view status;  // as the status line names the rule
};
// In the order of core::TieRule.
constexpr TieItem kTieItems[] = {
    {"TiesAllAction", "Ισοβαθμία: εισάγονται ό&λοι, και πάνω από τις θέσεις"_gr,
     "όλοι εισάγονται"_gr},
    {"TiesNoneAction", "Ισοβαθμία: &κανείς, όταν δεν χωρούν όλοι"_gr,
     "κανείς, όταν δεν χωρούν όλοι"_gr},
    {"TiesLotteryAction", "Ισοβαθμία: κλή&ρωση, ακριβώς οι θέσεις"_gr, "κλήρωση"_gr},
};

}  // namespace

RulesMenu::RulesMenu(TForm1& form, QMenu* menu) : QObject(&form), form_(form) {
  setObjectName("RulesMenu");
  // A QActionGroup is exclusive by default, so checking one item clears the others; Show relies on
  // this and only ever checks.
  auto* group = new QActionGroup(menu);
  for (std::size_t i = 0; i < ties_.size(); ++i) {
    QAction* a = menu->addAction(Text(kTieItems[i].caption));
    a->setObjectName(kTieItems[i].name);
    a->setCheckable(true);
    group->addAction(a);
    // The index doubles as the rule's value, so the third item calls Choose with value 2.
    // triggered is not emitted by setChecked, so Show cannot loop back into Choose.
    connect(a, &QAction::triggered, this,
            [this, i] { Choose(static_cast<core::TieRule>(static_cast<int>(i))); });
    ties_[i] = a;
  }
  menu->addSeparator();
  seed_ = new SeedAction(
      form, menu,
      {Text("&Σπόρος κλήρωσης: "_gr), Text("Σπόρος της κλήρωσης, 0 έως 4294967295:"_gr),
       Text("Σπόρος κλήρωσης για την επόμενη κατάταξη: "_gr)},
      [&form] { return form.Control().Engine().PlacementRules().lotterySeed; },
      [&form](uint32_t seed) {
        core::Rules rules = form.Control().Engine().PlacementRules();
        rules.lotterySeed = seed;
        form.Control().SetRules(rules);
      },
      [&form](const QString& line) { form.ShowStatus(line); });
  seed_->Action()->setObjectName("LotterySeedAction");
  Show();
}

void RulesMenu::Choose(core::TieRule ties) {
  core::Rules rules = form_.Control().Engine().PlacementRules();
  rules.ties = ties;
  form_.Control().SetRules(rules);
  Show();
  form_.ShowStatus(Text("Κανόνας ισοβαθμίας για την επόμενη κατάταξη: "_gr) +
                   Text(kTieItems[static_cast<int>(ties)].status));
}

void RulesMenu::Show() {
  const core::Rules& rules = form_.Control().Engine().PlacementRules();
  ties_[static_cast<std::size_t>(rules.ties)]->setChecked(true);
  seed_->Show();
}

}  // namespace ui
