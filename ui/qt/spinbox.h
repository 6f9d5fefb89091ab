#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

#include "ui/spinmodel.h"

namespace ui {

// A spin box whose text is the truth: any text is accepted, the value is read from it, and
// every change of the text, typed or set, emits Changed at once. Qt's QSpinBox refuses
// out-of-range text and reports values only, so the handlers' clamps could not act while typing.
class TSpinBox : public QAbstractSpinBox {
  Q_OBJECT

 public:
  TSpinBox(int32_t value, int32_t min, int32_t max, int32_t increment, QWidget* parent = nullptr);

  int32_t Value() const { return model_.Value(); }
  // Limits v to the range and shows it; the same text as before emits nothing.
  void SetValue(int32_t v);
  void SetMaximum(int32_t max);

  void stepBy(int steps) override;

 signals:
  void Changed();

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Show(const std::string& text);
  void TextChanged(const QString& text);

  SpinModel model_;
};

}  // namespace ui
