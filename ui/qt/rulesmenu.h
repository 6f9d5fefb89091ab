#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "core/rules.h"

class QAction;
class QMenu;

namespace ui {

class TForm1;

// The rules menu: the tie rule as three radio items and the lottery's seed, for the placements
// that follow, as the command line's ties= sets them; the placement the tables hold keeps the
// rules it ran under.
class RulesMenu final : public QObject {
  Q_OBJECT

 public:
  RulesMenu(TForm1& form, QMenu* menu);

  // The seed's dialog, given the current seed as text; tests answer it themselves. No answer
  // cancels.
  using AskSeed = std::function<std::optional<QString>(const QString& title, const QString& now)>;
  void SetAskSeed(AskSeed ask) { ask_ = std::move(ask); }

 private:
  void Choose(core::TieRule ties);
  void AskForSeed();
  void Show();

  TForm1& form_;
  AskSeed ask_;
  std::array<QAction*, 3> ties_{};  // in the order of core::TieRule
  QAction* seed_;
};

}  // namespace ui
