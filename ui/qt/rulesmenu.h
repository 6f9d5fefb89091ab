#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "core/rules.h"
#include "ui/qt/seedaction.h"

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

  // The seed's item, whose dialog tests answer themselves.
  SeedAction& Seed() { return *seed_; }

 private:
  void Choose(core::TieRule ties);
  void Show();

  TForm1& form_;
  std::array<QAction*, 3> ties_{};  // in the order of core::TieRule
  SeedAction* seed_;
};

}  // namespace ui
