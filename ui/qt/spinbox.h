#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

#include "ui/spinmodel.h"

namespace ui {

// A number box whose value changes only when the user commits what he typed: Enter, leaving the
// box, the arrows or the wheel; the value is then limited to the range, and text that is no
// number gives way to the value the box had. While typing, such text is shown as invalid. A live
// box (the selectors) also takes every typed number within its range at once, so that its view
// follows the keys. Qt's QSpinBox refuses out-of-range text outright, and its handlers see values
// only, not the text the run control reads.
class TSpinBox : public QAbstractSpinBox {
  Q_OBJECT

 public:
  enum class Typing { Commit, Live };

  TSpinBox(int32_t value, int32_t min, int32_t max, int32_t increment, Typing typing,
           QWidget* parent = nullptr);

  int32_t Value() const { return model_.Value(); }
  // Limits v to the range and shows it; the value as it was emits nothing.
  void SetValue(int32_t v);
  void SetMaximum(int32_t max);
  // What the user typed becomes the value.
  void Commit();
  // The text shown is no number: it will not be kept.
  bool Invalid() const { return invalid_; }

  void stepBy(int steps) override;
  // Room for the widest number of the range, as QSpinBox makes it.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void Changed();

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Edited(const QString& text);
  // Shows text as the value; emits Changed when the value's text changed.
  void Take(const std::string& text);
  void Mark(bool invalid);

  SpinModel model_;
  Typing typing_;
  bool invalid_ = false;
};

}  // namespace ui
