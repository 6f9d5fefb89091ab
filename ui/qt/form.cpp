#include "ui/qt/form.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <new>

#include "report/views.h"
#include "text/cp1253.h"
#include "ui/qt/analysis.h"
#include "ui/qt/comparewindow.h"
#include "ui/qt/filemenu.h"
#include "ui/qt/qtext.h"
#include "ui/qt/rulesmenu.h"
#include "ui/qt/spinbox.h"
#include "ui/qt/trywindow.h"
#include "ui/qt/yearswindow.h"

namespace ui {
namespace {

using text::operator""_gr;

constexpr QSize kOuter(821, 486);
// The progress bar's parts of each of the three steps, for the ticks within one.
constexpr int kStepParts = 1000;
constexpr std::string_view kStaleList = "Η λίστα είναι του προηγούμενου πληθυσμού."_gr;

// The panes are the program's output: read, selected and copied, never edited, and without an
// undo history of the lines appended.
QPlainTextEdit* NewPane(QWidget* parent, const char* name, int points, std::string_view label) {
  auto* p = new QPlainTextEdit(parent);
  p->setObjectName(name);
  // What the pane holds, said while it is empty and to a screen reader always.
  p->setPlaceholderText(Text(label));
  p->setAccessibleName(Text(label));
  p->setReadOnly(true);
  p->setUndoRedoEnabled(false);
  p->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  p->setFont(Font("Courier New", points, QFont::Monospace));
  p->setLineWrapMode(QPlainTextEdit::NoWrap);
  p->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  p->setTabChangesFocus(true);
  p->setMinimumSize(120, 48);
  return p;
}

// The width a control has at the default font; FitWidths widens it to its text when a larger
// font needs more.
constexpr const char* kWidth = "placesimWidth";

QPushButton* NewButton(QWidget* parent, const char* name, std::string_view caption, int width) {
  auto* b = new QPushButton(Text(caption), parent);
  b->setObjectName(name);
  b->setProperty(kWidth, width);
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
  // A selector's view follows the keys; a run parameter waits until the user commits it.
  const auto typing =
      spin == Spin::SID || spin == Spin::Sch ? TSpinBox::Typing::Live : TSpinBox::Typing::Commit;
  auto* s = new TSpinBox(r.value, r.min, r.max, r.increment, typing, parent);
  s->setObjectName(name);
  s->setProperty(kWidth, width);
  s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return s;
}

QLabel* NewLabel(QWidget* parent, const char* name, std::string_view caption, int width,
                 bool wrap) {
  auto* l = new QLabel(Text(caption), parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(wrap);
  l->setProperty(kWidth, width);
  return l;
}

}  // namespace

TForm1::TForm1(QWidget* parent, Clock now)
    : QWidget(parent),
      ReportSpace(NewPane(this, "ReportSpace", 8, "Αναφορά εκτέλεσης"_gr)),
      InitBtn(NewButton(this, "InitBtn", "Α&ρχικοποίηση"_gr, 89)),
      SortBtn(NewButton(this, "SortBtn", "&Ταξινόμηση"_gr, 75)),
      TotStudSpin(NewSpin(this, "TotStudSpin", 73, Spin::TotStud)),
      QSortIter(new QLineEdit(this)),
      DoRefresh(NewCheck(this, "DoRefresh", "Ε&νημέρωση"_gr)),
      ExecBtn(NewButton(this, "ExecBtn", "&Κατάταξη στις Σχολές"_gr, 129)),
      SchRecMemo(NewPane(this, "SchRecMemo", 8, "Στοιχεία σχολής"_gr)),
      StudRecMemo(NewPane(this, "StudRecMemo", 9, "Στοιχεία μαθητή"_gr)),
      SIDspin(NewSpin(this, "SIDspin", 65, Spin::SID)),
      SchSpin(NewSpin(this, "SchSpin", 49, Spin::Sch)),
      AutoRunBtn(NewButton(this, "AutoRunBtn", "ΑΥΤΟΜΑΤΗ ΚΑΤΑΤΑ&ΞΗ"_gr, 129)),
      TotChSpin(NewSpin(this, "TotChSpin", 73, Spin::TotCh)),
      LinkChkBox(NewCheck(this, "LinkChkBox", "Αυτόματη Ενημέρωση Σχο&λής"_gr)),
      SortedSchMemo(NewPane(this, "SortedSchMemo", 8, "Σχολές κατά βάση εισαγωγής"_gr)),

      Label1(NewLabel(this, "Label1", "Αριθμός &Μαθητών"_gr, 109, true)),
      Label4(NewLabel(this, "Label4", "Αριθμός &Επιλογών"_gr, 109, true)),
      Label2(NewLabel(this, "Label2", "ΜΑ&ΘΗΤΗΣ:"_gr, 65, false)),
      Label3(NewLabel(this, "Label3", "ΣΧ&ΟΛΗ:"_gr, 65, false)),
      ProgressBar(new QProgressBar(this)),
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
  QSortIter->setReadOnly(true);
  QSortIter->setAccessibleName(Text("Μετρητής προόδου"_gr));
  QSortIter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setAccessibleName(Text("Πρόοδος"_gr));
  ProgressBar->setRange(0, 3 * kStepParts);
  ProgressBar->setProperty(kWidth, 60);
  ProgressBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  Label1->setBuddy(TotStudSpin);
  Label4->setBuddy(TotChSpin);
  Label2->setBuddy(SIDspin);
  Label3->setBuddy(SchSpin);
  Arrange();
  FitWidths();

  // The order of the layout: the top row, the left column, the right column.
  QWidget* order[] = {InitBtn,   SortBtn,     ExecBtn,       AutoRunBtn,  QSortIter,
                      DoRefresh, ReportSpace, SortedSchMemo, TotStudSpin, TotChSpin,
                      SIDspin,   LinkChkBox,  StudRecMemo,   SchSpin,     SchRecMemo};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  LinkClicks();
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
  ShowStage();
  ShowStatus(Text("Έτοιμο"_gr));
}

void TForm1::FitWidths() {
  QSortIter->setFixedWidth(
      std::max(57, QSortIter->fontMetrics().horizontalAdvance("00000000") + 12));
  for (QWidget* w : findChildren<QWidget*>()) {
    const int width = w->property(kWidth).toInt();
    if (width == 0) continue;
    const auto* label = qobject_cast<QLabel*>(w);
    if (label && label->wordWrap()) {
      // A caption that no longer fits on one line wraps at its blanks.
      const QFontMetrics m(label->font());
      int word = 0;
      for (const QString& part : label->text().split(u' '))
        word = std::max(word, m.horizontalAdvance(part));
      w->setMinimumWidth(std::max(width, word + 2));
      w->setMaximumWidth(std::max(width, m.horizontalAdvance(label->text()) + 2));
      continue;
    }
    if (w == ProgressBar) {
      int text = w->fontMetrics().horizontalAdvance(Text("Αρχικοποίηση 100%"_gr));
      for (int stage = 0; stage <= 3; ++stage)
        text = std::max(text, w->fontMetrics().horizontalAdvance(StageText(stage)));
      w->setMinimumWidth(std::max(width, text + 12));
      continue;
    }
    w->setMinimumWidth(0);
    w->setMinimumWidth(std::max(width, w->sizeHint().width()));
  }
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitWidths();
}

// The window's area keeps its size; the menu bar and the status bar come on top of it.
QSize TForm1::Outer() const {
  return kOuter + QSize(0, MenuBar->sizeHint().height() + StatusBar->sizeHint().height());
}

void TForm1::BuildMenus() {
  FileMenu = MenuBar->addMenu(Text("&Αρχείο"_gr));
  AnalysisMenu = MenuBar->addMenu(Text("Ανάλυ&ση"_gr));
  new RulesMenu(*this, MenuBar->addMenu(Text("&Κανόνες"_gr)));
  HelpMenu = MenuBar->addMenu(Text("&Βοήθεια"_gr));
  QAction* quit = FileMenu->addAction(Text("Έ&ξοδος"_gr), this, &QWidget::close);
  quit->setObjectName("QuitAction");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // the platform's Quit may be none
  quit->setMenuRole(QAction::QuitRole);
  new FileActions(*this, FileMenu, quit);
  auto* analysis = new Analysis(*this, AnalysisMenu, HelpMenu);
  AddYearsAction(*this, AnalysisMenu, [analysis](const years::Results& results) {
    analysis->YearsRan(years::Summarise(results));
  });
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
  // The counter stands where it always stood, as long as the progress bar has room for its text.
  progress->addSpacerItem(new QSpacerItem(72, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
  progress->addWidget(QSortIter);
  progress->addSpacing(12);
  progress->addWidget(DoRefresh);
  progress->addWidget(ProgressBar, 1);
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

// The outer size includes the frame, which the platform knows only once the window exists; a
// frame that is no sane size (a broken scale factor) is left out. A screen too small for the
// window gets it smaller.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (const QWindow* w = windowHandle()) {
    const QMargins m = w->frameMargins();
    if (m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 &&
        m.left() + m.right() < width() && m.top() + m.bottom() < height())
      resize(Outer().shrunkBy(m));
  }
  FitOnScreen(this, nullptr);
}

void TForm1::ShowStatus(const QString& line) {
  StatusBar->showMessage(line);
}

// A click on a school's line in the log, in the sorted list or among a student's choices selects
// that school, one on an admitted student's line in the school view selects him. The list's
// lines name the school by its place in the list, which holds for the last list only.
void TForm1::LinkClicks() {
  OnLineClicked(ReportSpace, [this](int, const QString& line) {
    static const QRegularExpression school(QStringLiteral("^Σχολή (\\d+):"));
    if (const auto m = school.match(line); m.hasMatch()) SelectSchool(m.captured(1).toInt());
  });
  OnLineClicked(SortedSchMemo, [this](int at, const QString& line) {
    static const QRegularExpression rank(QStringLiteral("^(\\d+): "));
    const core::Engine& e = control_.Engine();
    const auto m = rank.match(line);
    if (!m.hasMatch() || !e.Placed() || at < SortedSchMemo->blockCount() - e.Schools()) return;
    const std::vector<uint16_t> ranked = e.RankedSchools();
    const int k = m.captured(1).toInt();
    if (k >= 1 && k <= static_cast<int>(ranked.size()))
      SelectSchool(ranked[static_cast<size_t>(k - 1)]);
  });
  OnLineClicked(StudRecMemo, [this](int, const QString& line) {
    static const QRegularExpression choice(QStringLiteral("^  ΕΠΙΛΟΓΗ (\\d+)η: "));
    const core::Tables& t = control_.Engine().Tables();
    const int32_t s = SIDspin->Value();
    const auto m = choice.match(line);
    if (!m.hasMatch() || s < 1 || s > t.TotStud) return;
    const int j = m.captured(1).toInt();
    if (j < 1) return;
    const uint16_t* list = t.Choice(s);
    for (int a = 1; a <= j; ++a)
      if (list[a] == 0) return;  // beyond the end of his list
    SelectSchool(list[j]);
  });
  OnLineClicked(SchRecMemo, [this](int at, const QString&) {
    const core::Tables& t = control_.Engine().Tables();
    const int32_t c = SchSpin->Value();
    if (c < 1 || c > t.TotSch || SchRecMemo->document()->isEmpty()) return;
    std::vector<int32_t> students;
    report::ShowSchoolLines(t, static_cast<uint16_t>(c), &students);
    if (at >= 0 && static_cast<size_t>(at) < students.size() && students[static_cast<size_t>(at)])
      SelectStudent(students[static_cast<size_t>(at)]);
  });
}

void TForm1::SelectSchool(int32_t school) {
  if (SchSpin->isEnabled() && school >= 1 && school <= control_.Engine().Schools())
    SchSpin->SetValue(school);
}

void TForm1::SelectStudent(int32_t student) {
  if (SIDspin->isEnabled() && student >= 1 && student <= control_.Engine().Tables().TotStud)
    SIDspin->SetValue(student);
}

void TForm1::CommitBoxes() {
  for (TSpinBox* s : spins_) s->Commit();
}

template <class F>
void TForm1::Step(std::string_view name, F&& handler) {
  CommitBoxes();
  QElapsedTimer clock;
  clock.start();
  Handle(std::forward<F>(handler));
  QString line = Text(name) + QString(": %1 msec.").arg(clock.elapsed());
  if (SortedSchMemo->property("stale").toBool()) line += " · " + Text(kStaleList);
  ShowStatus(line);
}

template <class F>
void TForm1::Handle(F&& handler) {
  ++depth_;
  handler();
  if (depth_ == 1) Refill();
  if (--depth_ == 0) {
    Flush();
    MarkStale();
    ShowStage();
    emit StateChanged();
  }
}

// A view shows its selector's record of the tables as they are now: built again after a step
// changed them, and the school view also after the link box emptied it for an unplaced student.
void TForm1::Refill() {
  const core::Engine& e = control_.Engine();
  if (e.Tables().TotStud == 0) return;
  if (studentAt_ != e.Version()) control_.SIDspinChange();
  const auto school = static_cast<int>(Pane::School);
  if (schoolAt_ != e.Version() ||
      (pending_[school].isEmpty() && panes_[school]->document()->isEmpty()))
    control_.SchSpinChange();
}

// The sorted list is appended to by every placement; until the next one it is the last
// population's, and says so.
void TForm1::MarkStale() {
  const bool stale = !control_.Engine().Placed() && !SortedSchMemo->document()->isEmpty();
  if (stale == SortedSchMemo->property("stale").toBool()) return;
  SortedSchMemo->setProperty("stale", stale);
  QPalette p;
  if (stale) p.setColor(QPalette::Text, p.color(QPalette::Disabled, QPalette::Text));
  SortedSchMemo->setPalette(p);
  SortedSchMemo->setToolTip(stale ? Text(kStaleList) : QString());
}

core::Status TForm1::Handled(const std::function<core::Status()>& handler) {
  CommitBoxes();
  core::Status result;
  Handle([&] {
    try {
      result = handler();
    } catch (const core::TablesUnavailable&) {
      result = core::Status::Fail(Fault(std::current_exception()).toStdString());
    } catch (const std::bad_alloc&) {
      result = core::Status::Fail(Fault(std::current_exception()).toStdString());
    }
  });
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
  FitWidths();  // a loaded population's 1000 schools need a digit more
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
  if (pane == Pane::Student) studentAt_ = control_.Engine().Version();
  if (pane == Pane::School) schoolAt_ = control_.Engine().Version();
  pending_[static_cast<int>(pane)].clear();
  panes_[static_cast<int>(pane)]->clear();
}

void TForm1::SetProgressText(std::string_view text) {
  QSortIter->setText(Text(text));
  QSortIter->repaint();
  // Only the initialisation knows its end: one tick per student.
  const int32_t students = control_.Engine().Tables().TotStud;
  if (!initialising_ || students <= 0) return;
  const qint64 done = Text(text).trimmed().toLongLong();
  ProgressBar->setValue(static_cast<int>(std::min<qint64>(done, students) * kStepParts / students));
  ProgressBar->setFormat(Text("Αρχικοποίηση %p%"_gr));
  ProgressBar->repaint();
}

// How far the population has come: initialised, sorted, placed.
int TForm1::Stage() const {
  if (control_.Engine().Placed()) return 3;
  if (ExecBtn->isEnabled()) return 2;
  return control_.Engine().Tables().TotStud > 0 ? 1 : 0;
}

QString TForm1::StageText(int stage) {
  static constexpr std::string_view steps[] = {"Βήματα"_gr, "Αρχικοποίηση"_gr, "Ταξινόμηση"_gr,
                                               "Κατάταξη"_gr};
  return QString("%1 %2/3").arg(Text(steps[stage])).arg(stage);
}

void TForm1::ShowStage() {
  const int stage = Stage();
  ProgressBar->setValue(stage * kStepParts);
  ProgressBar->setFormat(StageText(stage));
}

void TForm1::FormCreate() {
  control_.FormCreate();
}
void TForm1::InitBtnClick() {
  Step("Αρχικοποίηση"_gr, [this] {
    initialising_ = true;
    control_.InitBtnClick();
    initialising_ = false;
  });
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
