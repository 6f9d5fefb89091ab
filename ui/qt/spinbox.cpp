/*
 * Keeps the text in the line edit apart from the value in a SpinModel. Commit, stepBy and SetValue
 * end in Take, which shows a text, clears the invalid mark and emits Changed if the model reports
 * a change. Typing goes through Edited instead, which leaves the text alone and touches the model
 * only in Live mode.
 */
#include "ui/qt/spinbox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

#include "text/whole.h"

namespace ui {

TSpinBox::TSpinBox(int32_t value, int32_t min, int32_t max, int32_t increment, Typing typing,
                   QWidget* parent)
    : QAbstractSpinBox(parent), model_(value, min, max, increment), typing_(typing) {
  lineEdit()->setText(QString::fromStdString(model_.Text()));
  setToolTip(QStringLiteral("%1 έως %2").arg(min).arg(max));
  // textEdited is emitted for the user's edits and not for setText, so Take can write to the line
  // edit without starting Edited.
  connect(lineEdit(), &QLineEdit::textEdited, this, &TSpinBox::Edited);
}

void TSpinBox::SetValue(int32_t v) {
  Take(std::to_string(model_.Limit(v)));
}

void TSpinBox::SetMaximum(int32_t max) {
  model_.SetMaximum(max);
  setToolTip(QStringLiteral("%1 έως %2").arg(model_.Min()).arg(max));
  updateGeometry();
  update();  // the arrows' enabled look follows the range
}

void TSpinBox::Take(const std::string& text) {
  Mark(false);
  const QString shown = QString::fromStdString(text);
  if (lineEdit()->text() != shown) lineEdit()->setText(shown);
  // The edit is put right before this test, because rejected text must give way even when the
  // value stays the same.
  if (!model_.SetText(text)) return;
  update();        // the arrows' enabled look follows the value
  emit Changed();  // the handler may set the box again from inside, nested
}

void TSpinBox::Commit() {
  Take(model_.Committed(lineEdit()->text().toStdString()));
}

void TSpinBox::Edited(const QString& text) {
  const std::string typed = text.toStdString();
  int32_t v = 0;
  const text::Whole read = text::ReadWhole(typed, v);
  Mark(read == text::Whole::NotNumber);
  update();  // the arrows' enabled look follows the text
  // Comparing with Limit holds back half-typed numbers: in a range of 10 to 99, the 4 typed on the
  // way to 42 changes nothing yet.
  if (typing_ == Typing::Live && read == text::Whole::Number && model_.Limit(v) == v &&
      model_.SetText(typed))
    emit Changed();
}

void TSpinBox::Mark(bool invalid) {
  if (invalid == invalid_) return;
  invalid_ = invalid;
  QPalette p;  // no role of its own: the edit takes the box's
  if (invalid) {
    p.setColor(QPalette::Base, QColor(0xff, 0xe4, 0xe1));
    p.setColor(QPalette::Text, QColor(0xa0, 0x00, 0x00));
  }
  lineEdit()->setPalette(p);
}

void TSpinBox::stepBy(int steps) {
  // Stepping starts from the typed text: with 5 held and 8 typed, a step up starts from 8. The
  // copy leaves model_ to change once, in Take.
  SpinModel next = model_;
  next.SetText(model_.Committed(lineEdit()->text().toStdString()));
  next.Step(steps);
  Take(next.Text());
}

QSize TSpinBox::sizeHint() const {
  ensurePolished();
  const QFontMetrics m = fontMetrics();
  const int digits = std::max(m.horizontalAdvance(QString::number(model_.Min())),
                              m.horizontalAdvance(QString::number(model_.Max())));
  QStyleOptionSpinBox opt;
  initStyleOption(&opt);
  const QSize text(digits + m.horizontalAdvance(u'0') / 2 + 2, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, text, this);
}

// The arrows step from what the box shows.
QAbstractSpinBox::StepEnabled TSpinBox::stepEnabled() const {
  if (model_.Min() == model_.Max()) return StepUpEnabled | StepDownEnabled;
  SpinModel shown = model_;
  shown.SetText(model_.Committed(lineEdit()->text().toStdString()));
  StepEnabled on = StepNone;
  if (shown.Value() < model_.Max()) on |= StepUpEnabled;
  if (shown.Value() > model_.Min()) on |= StepDownEnabled;
  return on;
}

void TSpinBox::focusOutEvent(QFocusEvent* event) {
  Commit();
  QAbstractSpinBox::focusOutEvent(event);
}

void TSpinBox::keyPressEvent(QKeyEvent* event) {
  // Committed before the base class handles the key, so handlers it calls find the new value.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) Commit();
  QAbstractSpinBox::keyPressEvent(event);
}

}  // namespace ui
