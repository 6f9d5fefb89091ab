#include "ui/qt/form.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "text/cp1253.h"
#include "ui/qt/analysis.h"
#include "ui/qt/comparewindow.h"
#include "ui/qt/filemenu.h"
#include "ui/qt/pane.h"
#include "ui/qt/qtext.h"
#include "ui/qt/spinbox.h"
#include "ui/qt/trywindow.h"
#include "ui/qt/yearswindow.h"

namespace ui {
namespace {

using text::operator""_gr;

constexpr QSize kOuter(821, 486);

QPlainTextEdit* NewPane(QWidget* parent, const char* name, int points) {
  auto* p = new TPane(parent);
  p->setObjectName(name);
  p->setFont(Font("Courier New", points, QFont::Monospace));
  p->setLineWrapMode(QPlainTextEdit::NoWrap);
  p->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  p->setTabChangesFocus(true);
  return p;
}

QPushButton* NewButton(QWidget* parent, const char* name, std::string_view caption, int width) {
  auto* b = new QPushButton(Text(caption), parent);
  b->setObjectName(name);
  b->setMinimumWidth(width);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return b;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, std::string_view caption) {
  auto* c = new QCheckBox(Text(caption), parent);
  c->setObjectName(name);
  c->setChecked(true);
  return c;
}

TSpinBox* NewSpin(QWidget* parent, const char* name, int width, Spin spin) {
  const SpinRange& r = RangeOf(spin);
  auto* s = new TSpinBox(r.value, r.min, r.max, r.increment, parent);
  s->setObjectName(name);
  s->setFixedWidth(width);
  return s;
}

QLabel* NewLabel(QWidget* parent, const char* name, std::string_view caption, int width,
                 bool wrap) {
  auto* l = new QLabel(Text(caption), parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(wrap);
  l->setFixedWidth(width);
  return l;
}

}  // namespace

TForm1::TForm1(QWidget* parent, Clock now)
    : QWidget(parent),
      ReportSpace(NewPane(this, "ReportSpace", 8)),
      InitBtn(NewButton(this, "InitBtn", "Αρχικοποίηση"_gr, 89)),
      SortBtn(NewButton(this, "SortBtn", "Ταξινόμηση"_gr, 75)),
      TotStudSpin(NewSpin(this, "TotStudSpin", 73, Spin::TotStud)),
      QSortIter(new QLineEdit(this)),
      DoRefresh(NewCheck(this, "DoRefresh", "Ενημέρωση"_gr)),
      ExecBtn(NewButton(this, "ExecBtn", "Κατάταξη στις Σχολές"_gr, 129)),
      SchRecMemo(NewPane(this, "SchRecMemo", 8)),
      StudRecMemo(NewPane(this, "StudRecMemo", 9)),
      SIDspin(NewSpin(this, "SIDspin", 65, Spin::SID)),
      SchSpin(NewSpin(this, "SchSpin", 49, Spin::Sch)),
      AutoRunBtn(NewButton(this, "AutoRunBtn", "ΑΥΤΟΜΑΤΗ ΚΑΤΑΤΑΞΗ"_gr, 129)),
      TotChSpin(NewSpin(this, "TotChSpin", 73, Spin::TotCh)),
      LinkChkBox(NewCheck(this, "LinkChkBox", "Αυτόματη Ενημέρωση Σχολής"_gr)),
      SortedSchMemo(NewPane(this, "SortedSchMemo", 8)),

      Label1(NewLabel(this, "Label1", "Αριθμός Μαθητών"_gr, 109, true)),
      Label4(NewLabel(this, "Label4", "Αριθμός Επιλογών"_gr, 109, true)),
      Label2(NewLabel(this, "Label2", "ΜΑΘΗΤΗΣ:"_gr, 65, false)),
      Label3(NewLabel(this, "Label3", "ΣΧΟΛΗ:"_gr, 65, false)),
      MenuBar(new QMenuBar(this)),
      StatusBar(new QStatusBar(this)),
      spins_{TotStudSpin, TotChSpin, SIDspin, SchSpin},
      ctls_{InitBtn, SortBtn, ExecBtn, AutoRunBtn, SIDspin, SchSpin},
      boxes_{DoRefresh, LinkChkBox},
      panes_{ReportSpace, SortedSchMemo, StudRecMemo, SchRecMemo},
      control_(*this, std::move(now)) {
  setObjectName("Form1");
  setWindowTitle(Text("Αποτελέσματα Πανελληνίων Εξετάσεων -- ΖΟΡΜΑ 2002"_gr));
  setFont(Font("MS Sans Serif", 8, QFont::SansSerif));
  MenuBar->setObjectName("MenuBar");
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  BuildMenus();
  QSortIter->setObjectName("QSortIter");
  QSortIter->setFixedWidth(
      std::max(57, QSortIter->fontMetrics().horizontalAdvance("00000000") + 12));
  Arrange();

  QWidget* order[] = {ReportSpace, InitBtn,    SortBtn,    TotStudSpin, QSortIter,
                      DoRefresh,   ExecBtn,    SchRecMemo, StudRecMemo, SIDspin,
                      SchSpin,     AutoRunBtn, TotChSpin,  LinkChkBox,  SortedSchMemo};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(InitBtn, &QPushButton::clicked, this, &TForm1::InitBtnClick);
  connect(SortBtn, &QPushButton::clicked, this, &TForm1::SortBtnClick);
  connect(ExecBtn, &QPushButton::clicked, this, &TForm1::ExecBtnClick);
  connect(AutoRunBtn, &QPushButton::clicked, this, &TForm1::AutoRunBtnClick);
  connect(TotStudSpin, &TSpinBox::Changed, this, &TForm1::TotStudSpinChange);
  connect(TotChSpin, &TSpinBox::Changed, this, &TForm1::TotChSpinChange);
  connect(SIDspin, &TSpinBox::Changed, this, &TForm1::SIDspinChange);
  connect(SchSpin, &TSpinBox::Changed, this, &TForm1::SchSpinChange);

  move(94, 115);
  resize(Outer());
  FormCreate();
}

// The window's area keeps its size; the menu bar and the status bar come on top of it.
QSize TForm1::Outer() const {
  return kOuter + QSize(0, MenuBar->sizeHint().height() + StatusBar->sizeHint().height());
}

void TForm1::BuildMenus() {
  FileMenu = MenuBar->addMenu(Text("&Αρχείο"_gr));
  AnalysisMenu = MenuBar->addMenu(Text("Ανάλυ&ση"_gr));
  HelpMenu = MenuBar->addMenu(Text("&Βοήθεια"_gr));
  QAction* quit = FileMenu->addAction(Text("Έ&ξοδος"_gr), this, &QWidget::close);
  quit->setObjectName("QuitAction");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // the platform's Quit may be none
  quit->setMenuRole(QAction::QuitRole);
  new FileActions(*this, FileMenu, quit);
  new Analysis(*this, AnalysisMenu, HelpMenu);
  AddYearsAction(*this, AnalysisMenu);
  AddTryAction(*this, AnalysisMenu);
  AddCompareAction(*this, AnalysisMenu);
}

// Run buttons and progress along the top; log and sorted list on the left; parameters and
// the two views on the right. Only the four panes take up extra room.
void TForm1::Arrange() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->setMenuBar(MenuBar);
  auto* grid = new QGridLayout;
  outer->addLayout(grid, 1);
  outer->addWidget(StatusBar);
  grid->setContentsMargins(16, 8, 12, 10);
  grid->setHorizontalSpacing(7);
  grid->setVerticalSpacing(6);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  for (QWidget* w : {InitBtn, SortBtn, ExecBtn, AutoRunBtn}) buttons->addWidget(w);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 0);

  auto* progress = new QHBoxLayout;
  progress->addSpacing(72);
  progress->addWidget(QSortIter);
  progress->addSpacing(12);
  progress->addWidget(DoRefresh);
  progress->addStretch();
  grid->addLayout(progress, 0, 1);

  auto row = [](std::initializer_list<QWidget*> widgets) {
    auto* r = new QHBoxLayout;
    for (QWidget* w : widgets) r->addWidget(w);
    r->addStretch();
    return r;
  };
  auto* upper = new QVBoxLayout;
  upper->addLayout(row({Label1, TotStudSpin}));
  upper->addLayout(row({Label4, TotChSpin}));
  upper->addLayout(row({Label2, SIDspin, LinkChkBox}));
  upper->addWidget(StudRecMemo, 1);

  grid->addWidget(ReportSpace, 1, 0, 2, 1);
  grid->addLayout(upper, 1, 1);
  grid->addLayout(row({Label3, SchSpin}), 2, 1);
  grid->addWidget(SortedSchMemo, 3, 0);
  grid->addWidget(SchRecMemo, 3, 1);
  grid->setColumnStretch(0, 441);
  grid->setColumnStretch(1, 337);
  grid->setRowStretch(1, 233);
  grid->setRowStretch(3, 161);
}

// The outer size includes the frame, which the platform knows only once the window exists.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (const QWindow* w = windowHandle()) resize(Outer().shrunkBy(w->frameMargins()));
}

void TForm1::ShowStatus(const QString& line) {
  StatusBar->showMessage(line);
}

template <class F>
void TForm1::Step(std::string_view name, F&& handler) {
  QElapsedTimer clock;
  clock.start();
  Handle(std::forward<F>(handler));
  ShowStatus(Text(name) + QString(": %1 msec.").arg(clock.elapsed()));
}

template <class F>
void TForm1::Handle(F&& handler) {
  ++depth_;
  handler();
  if (--depth_ == 0) {
    Flush();
    emit StateChanged();
  }
}

core::Status TForm1::Handled(const std::function<core::Status()>& handler) {
  core::Status result;
  Handle([&] { result = handler(); });
  return result;
}

void TForm1::Flush() {
  for (int i = 0; i < static_cast<int>(panes_.size()); ++i) {
    if (pending_[i].isEmpty()) continue;
    panes_[i]->appendPlainText(pending_[i].join(u'\n'));
    pending_[i].clear();
    // A view opens at its first line, the record's name; the log and the list follow their end.
    if (i == static_cast<int>(Pane::Student) || i == static_cast<int>(Pane::School))
      panes_[i]->verticalScrollBar()->setValue(0);
  }
}

int32_t TForm1::Value(Spin spin) const {
  return spins_[static_cast<int>(spin)]->Value();
}

void TForm1::SetValue(Spin spin, int32_t v) {
  spins_[static_cast<int>(spin)]->SetValue(v);
}

void TForm1::SetMaximum(Spin spin, int32_t max) {
  spins_[static_cast<int>(spin)]->SetMaximum(max);
}

void TForm1::SetEnabled(Ctl ctl, bool on) {
  ctls_[static_cast<int>(ctl)]->setEnabled(on);
}

bool TForm1::Checked(Box box) const {
  return boxes_[static_cast<int>(box)]->isChecked();
}

void TForm1::SetChecked(Box box, bool on) {
  boxes_[static_cast<int>(box)]->setChecked(on);
}

void TForm1::Append(Pane pane, std::string_view line) {
  pending_[static_cast<int>(pane)].append(Text(line));
}

void TForm1::Clear(Pane pane) {
  pending_[static_cast<int>(pane)].clear();
  panes_[static_cast<int>(pane)]->clear();
}

void TForm1::SetProgressText(std::string_view text) {
  QSortIter->setText(Text(text));
  QSortIter->repaint();
}

void TForm1::FormCreate() {
  control_.FormCreate();
}
void TForm1::InitBtnClick() {
  Step("Αρχικοποίηση"_gr, [this] { control_.InitBtnClick(); });
}
void TForm1::SortBtnClick() {
  Step("Ταξινόμηση"_gr, [this] { control_.SortBtnClick(); });
}
void TForm1::ExecBtnClick() {
  Step("Κατάταξη στις Σχολές"_gr, [this] { control_.ExecBtnClick(); });
}
void TForm1::AutoRunBtnClick() {
  Step("Αυτόματη κατάταξη"_gr, [this] { control_.AutoRunBtnClick(); });
}
void TForm1::TotStudSpinChange() {
  Handle([this] { control_.TotStudSpinChange(); });
}
void TForm1::TotChSpinChange() {
  Handle([this] { control_.TotChSpinChange(); });
}
void TForm1::SIDspinChange() {
  Handle([this] { control_.SIDspinChange(); });
}
void TForm1::SchSpinChange() {
  Handle([this] { control_.SchSpinChange(); });
}

}  // namespace ui
