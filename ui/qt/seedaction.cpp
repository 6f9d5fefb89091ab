/*
 * Keeps one menu item that shows a seed and lets the user change it. The seed itself lives with
 * the owner and is reached through the get and set functions, so the caption and the status line
 * show what get returns after a change. Triggering the item asks for a text, checks it and only
 * then calls set.
 */
#include "ui/qt/seedaction.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QWidget>
#include <string>

#include "text/cp1253.h"
#include "text/whole.h"
#include "ui/qt/qtext.h"

namespace ui {

using text::operator""_gr;

SeedAction::SeedAction(QWidget& parent, QMenu* menu, Texts texts, std::function<uint32_t()> get,
                       std::function<void(uint32_t)> set,
                       std::function<void(const QString&)> report)
    : QObject(&parent),
      parent_(parent),
      texts_(std::move(texts)),
      get_(std::move(get)),
      set_(std::move(set)),
      report_(std::move(report)),
      ask_([this](const QString& title, const QString& now) -> std::optional<QString> {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(&parent_, title, texts_.prompt, QLineEdit::Normal, now, &ok);
        if (!ok) return std::nullopt;
        return answer;
      }),
      action_(menu->addAction(QString())) {
  connect(action_, &QAction::triggered, this, &SeedAction::AskForSeed);
  Show();
}

void SeedAction::Show() {
  action_->setText(texts_.caption + QString::number(get_()) + u'…');
}

void SeedAction::AskForSeed() {
  QString title = texts_.caption;
  title.remove(u'&');
  // The caption "&Σπόρος κλήρωσης: " gives the title "Σπόρος κλήρωσης". Without a colon indexOf
  // returns -1, and left(-1) keeps the whole text.
  title = title.left(title.indexOf(u':'));
  const std::optional<QString> answer = ask_(title, QString::number(get_()));
  if (!answer) return;
  // Held in 64 bits, so 4294967296 fails the range test before the cast could turn it into 0.
  int64_t seed = 0;
  const std::string typed = answer->trimmed().toStdString();
  if (text::ReadWhole(typed, seed) != text::Whole::Number || seed < 0 || seed > UINT32_MAX) {
    Warn(&parent_, "SeedErrorBox", title,
         Text("Ο σπόρος δεν άλλαξε: θέλει έναν ακέραιο από 0 έως 4294967295."_gr));
    return;
  }
  set_(static_cast<uint32_t>(seed));
  Show();
  report_(texts_.status + QString::number(get_()));
}

}  // namespace ui
