#include "ui/qt/spinbox.h"

#include <QLineEdit>

namespace ui {

TSpinBox::TSpinBox(int32_t value, int32_t min, int32_t max, int32_t increment, QWidget* parent)
    : QAbstractSpinBox(parent), model_(value, min, max, increment) {
  lineEdit()->setText(QString::fromStdString(model_.Text()));
  connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinBox::TextChanged);
}

void TSpinBox::SetValue(int32_t v) {
  Show(std::to_string(model_.Limit(v)));
}

void TSpinBox::SetMaximum(int32_t max) {
  model_.SetMaximum(max);
  update();  // the arrows' enabled look follows the range
}

void TSpinBox::Show(const std::string& text) {
  lineEdit()->setText(QString::fromStdString(text));
}

// The one path of every change: the handler may set the box again from inside, nested.
void TSpinBox::TextChanged(const QString& text) {
  if (!model_.SetText(text.toStdString())) return;
  update();  // the arrows' enabled look follows the value
  emit Changed();
}

void TSpinBox::stepBy(int steps) {
  SpinModel next = model_;
  if (next.Step(steps)) Show(next.Text());
}

QAbstractSpinBox::StepEnabled TSpinBox::stepEnabled() const {
  if (model_.Min() == model_.Max()) return StepUpEnabled | StepDownEnabled;
  StepEnabled on = StepNone;
  if (Value() < model_.Max()) on |= StepUpEnabled;
  if (Value() > model_.Min()) on |= StepDownEnabled;
  return on;
}

void TSpinBox::focusOutEvent(QFocusEvent* event) {
  SpinModel next = model_;
  if (next.Leave()) Show(next.Text());
  QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace ui
