#include "ui/qt/rulesmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <string_view>

#include "text/cp1253.h"
#include "text/whole.h"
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

RulesMenu::RulesMenu(TForm1& form, QMenu* menu)
    : QObject(&form),
      form_(form),
      ask_([&form](const QString& title, const QString& now) -> std::optional<QString> {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(&form, title, Text("Σπόρος της κλήρωσης, 0 έως 4294967295:"_gr),
                                  QLineEdit::Normal, now, &ok);
        if (!ok) return std::nullopt;
        return answer;
      }) {
  setObjectName("RulesMenu");
  auto* group = new QActionGroup(menu);
  for (std::size_t i = 0; i < ties_.size(); ++i) {
    QAction* a = menu->addAction(Text(kTieItems[i].caption));
    a->setObjectName(kTieItems[i].name);
    a->setCheckable(true);
    group->addAction(a);
    connect(a, &QAction::triggered, this,
            [this, i] { Choose(static_cast<core::TieRule>(static_cast<int>(i))); });
    ties_[i] = a;
  }
  menu->addSeparator();
  seed_ = menu->addAction(QString());
  seed_->setObjectName("LotterySeedAction");
  connect(seed_, &QAction::triggered, this, &RulesMenu::AskForSeed);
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

void RulesMenu::AskForSeed() {
  core::Rules rules = form_.Control().Engine().PlacementRules();
  QString title = seed_->text();
  title.remove(u'&').remove(u'…');
  title = title.left(title.indexOf(u':'));
  const std::optional<QString> answer = ask_(title, QString::number(rules.lotterySeed));
  if (!answer) return;
  int64_t seed = 0;
  const std::string typed = answer->trimmed().toStdString();
  if (text::ReadWhole(typed, seed) != text::Whole::Number || seed < 0 || seed > UINT32_MAX) {
    auto* box = new QMessageBox(QMessageBox::Warning, title,
                                Text("Ο σπόρος δεν άλλαξε: θέλει έναν ακέραιο από 0 έως "
                                     "4294967295."_gr),
                                QMessageBox::Ok, &form_);
    box->setObjectName("SeedErrorBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return;
  }
  rules.lotterySeed = static_cast<uint32_t>(seed);
  form_.Control().SetRules(rules);
  Show();
  form_.ShowStatus(Text("Σπόρος κλήρωσης για την επόμενη κατάταξη: "_gr) +
                   QString::number(rules.lotterySeed));
}

void RulesMenu::Show() {
  const core::Rules& rules = form_.Control().Engine().PlacementRules();
  ties_[static_cast<std::size_t>(rules.ties)]->setChecked(true);
  seed_->setText(Text("&Σπόρος κλήρωσης: "_gr) + QString::number(rules.lotterySeed) + u'…');
}

}  // namespace ui
