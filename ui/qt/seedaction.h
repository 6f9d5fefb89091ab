#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace ui {

// A menu item that shows a seed and asks for a new one, a whole number from 0 to 4294967295;
// anything else is refused with a message and the seed stays as it was.
class SeedAction final : public QObject {
  Q_OBJECT

 public:
  struct Texts {
    QString caption;  // before the seed in the item, with its mnemonic: "&Σπόρος κλήρωσης: "
    QString prompt;  // the dialog's question
    QString status;  // the status line before the new seed
  };
  SeedAction(QWidget& parent, QMenu* menu, Texts texts, std::function<uint32_t()> get,
             std::function<void(uint32_t)> set, std::function<void(const QString&)> report);

  // The dialog, given the current seed as text; tests answer it themselves. No answer cancels.
  using Ask = std::function<std::optional<QString>(const QString& title, const QString& now)>;
  void SetAsk(Ask ask) { ask_ = std::move(ask); }
  QAction* Action() const { return action_; }
  void Show();

 private:
  void AskForSeed();

  QWidget& parent_;
  Texts texts_;
  std::function<uint32_t()> get_;
  std::function<void(uint32_t)> set_;
  std::function<void(const QString&)> report_;
  Ask ask_;
  QAction* action_;
};

}  // namespace ui
