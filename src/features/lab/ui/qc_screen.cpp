/*
 * Shows a control lot's quality runs as a chart and a list, and lets the user submit a new run.
 * loadQcLots() fills lots_ and analyzers_, settles selected_ and goes on to loadQcRuns(), which
 * fills runs_; render() then draws from these members. Choosing a lot or submitting a run calls
 * loadQcRuns() alone. The sheet creates a run and has it evaluated in two requests, remembering
 * the created run so that a retry can resume at the second. Its submitted signal brings the screen
 * back to loading the runs.
 */
#include "features/lab/ui/qc_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kQcBlue(0x00, 0x88, 0xFE);
const QColor kQcGreen(0x16, 0xC6, 0x0C);
const QColor kQcRowRed(0xF4, 0x43, 0x36);
const QColor kQcBorderRed(0xD6, 0x3B, 0x3B);
const QColor kQcChartGround(0x0F, 0x17, 0x2A);
const QColor kQcGrey(0x80, 0x86, 0x8F);

const Bilingual kQcRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kQcLotPicker{u"تشغيلة الكنترول والتحليل (QC Lot) *"_s,
                             u"Selected QC Control Lot *"_s};
const Bilingual kQcRunsHeading{u"سجل القراءات ومخالفات ويستجارد (Runs Log):"_s,
                               u"Historical Runs & Westgard Status:"_s};
const Bilingual kQcLogRun{u"تسجيل قراءة كنترول"_s, u"Log QC Run"_s};
const Bilingual kQcChartTag{u"ليفي-جينينغز"_s, u"LEVEY-JENNINGS"_s};
const Bilingual kQcTargetMean{u"المتوسط المستهدف (μ): "_s, u"Target Mean (μ): "_s};
const Bilingual kQcMeasured{u"المقاس: "_s, u"Measured: "_s};
const Bilingual kQcAnalyzer{u"جهاز التحليل"_s, u"Analyzer"_s};
const Bilingual kQcTech{u" • الفني: "_s, u" • Tech: "_s};
const Bilingual kQcAuto{u"آلي"_s, u"Auto"_s};
const Bilingual kQcAccepted{u"مقبول"_s, u"ACCEPTED"_s};
const Bilingual kQcRejected{u"مرفوض"_s, u"REJECTED"_s};
const Bilingual kQcSheetTitle{u"تسجيل قراءة فحص جودة (QC Run)"_s, u"Submit Daily QC Control Run"_s};
const Bilingual kQcSheetLot{u"التشغيلة: "_s, u"Lot: "_s};
const Bilingual kQcSheetMean{u" • المتوسط المستهدف: "_s, u" • Target Mean: "_s};
const Bilingual kQcAnalyzerPicker{u"جهاز التحليل *"_s, u"Analyzer Equipment *"_s};
const Bilingual kQcValueField{u"القيمة المقروءة للـ Control *"_s, u"Measured Control Value *"_s};
const Bilingual kQcValueHint{u"مثال: 100.5"_s, u"e.g. 100.5"_s};
const Bilingual kQcSubmit{u"تقييم قواعد ويستجارد وحفظ"_s, u"EVALUATE WESTGARD RULES"_s};
const Bilingual kQcViolation{u"🚨 مخالفة ويستجارد (%1). تم قفل قناة الجهاز!"_s,
                             u"🚨 Westgard Violation (%1). Analyzer channel locked!"_s};
const Bilingual kQcWithinLimits{u"✅ قراءة الجودة ضمن الحدود المقبولة."_s,
                                u"✅ QC Run within acceptable limits."_s};

// A number that reads left to right beside Arabic words.
QString qcFigure(std::optional<double> value) {
  return isolatedText(qcFigureText(value));
}

// Aligns the label for the language current at creation. Labels that outlive a language change are
// aligned again in retranslate(); those in run rows are not, because the rows are rebuilt.
QLabel* qcLabel(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  alignToStart(label);
  return label;
}

}  // namespace

// --- chart -----------------------------------------------------------------

LeveyJenningsChart::LeveyJenningsChart(QWidget* parent) : QWidget(parent) {
  setObjectName(u"leveyJenningsChart"_s);
  // Only the width follows the card; the fixed height keeps the chart from being squeezed or
  // stretched by the scrolling column.
  setFixedHeight(280);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LeveyJenningsChart::setRuns(std::vector<QcRun> runs) {
  const LeveyJenningsPainter next(std::move(runs));
  // The comparison needs the old painter, so it comes before the assignment. render() calls this
  // often, and runs that make no difference to the drawing cause no repaint.
  const bool repaint = next.shouldRepaint(painter_);
  painter_ = next;
  if (repaint) update();
}

void LeveyJenningsChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath ground;
  ground.addRoundedRect(QRectF(rect()), 12, 12);
  painter.fillPath(ground, kQcChartGround);
  // With the ground as clip path, whatever the chart draws stays inside the rounded corners.
  painter.setClipPath(ground);
  // The chart reads left to right in both languages.
  painter.setLayoutDirection(Qt::LeftToRight);
  painter_.paint(painter, QSizeF(size()));
}

// --- screen ----------------------------------------------------------------

const Bilingual& QcScreen::titleText() {
  static const Bilingual text{u"الجودة الإحصائية وقواعد ويستجارد"_s,
                              u"Statistical QC & Levey-Jennings"_s};
  return text;
}

const Bilingual& QcScreen::noLotsText() {
  static const Bilingual text{u"لا توجد تشغيلات كنترول مسجلة."_s,
                              u"No QC lots found in catalog."_s};
  return text;
}

// Belongs to a chosen lot whose runs_ is empty; noLotsText() is for a catalog without lots and
// takes the whole page.
const Bilingual& QcScreen::noRunsText() {
  static const Bilingual text{u"لا توجد قراءات مسجلة لهذه التشغيلة بعد."_s,
                              u"No runs recorded for this control lot yet."_s};
  return text;
}

QcScreen::QcScreen(std::shared_ptr<LabApiRepository> repository, Router* router, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"qcScreen"_s);
  installWheelGuard();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new LabAppBar(router, std::nullopt, this);
  QToolButton* refresh = bar_->addAction(u"qcRefreshButton"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadQcLots()); });
  column->addWidget(bar_);

  body_ = new QStackedWidget(this);
  auto* loadingPage = new QWidget(body_);
  loadingPage->setObjectName(u"qcLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  loadingColumn->addWidget(new ProgressSpinner(kQcBlue, 40, loadingPage), 0, Qt::AlignCenter);
  // The order of adding gives the page numbers render() uses: 0 for the spinner, 1 for the message
  // without lots, 2 for the scrolling page.
  body_->addWidget(loadingPage);

  auto* emptyPage = new QWidget(body_);
  auto* emptyColumn = new QVBoxLayout(emptyPage);
  noLots_ = new QLabel(emptyPage);
  noLots_->setObjectName(u"qcNoLots"_s);
  noLots_->setAlignment(Qt::AlignCenter);
  noLots_->setWordWrap(true);
  applyTextStyle(noLots_, TextRole::titleMedium);
  emptyColumn->addWidget(noLots_);
  body_->addWidget(emptyPage);

  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(u"qcScroll"_s);
  // The page takes the width of the viewport, so its labels wrap instead of running past the edge,
  // where the disabled horizontal bar could not reach them.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  auto* pageColumn = new QVBoxLayout(page);
  // The 96 px at the bottom let the last run scroll clear of the 52 px button that floats over the
  // page.
  pageColumn->setContentsMargins(16, 16, 16, 96);
  pageColumn->setSpacing(12);
  lotLabel_ = qcLabel(u"qcLotLabel"_s, page);
  lotLabel_->setFont(interfaceFont(13, QFont::DemiBold));
  pageColumn->addWidget(lotLabel_);
  lotPicker_ = new QComboBox(page);
  lotPicker_->setObjectName(u"qcLotPicker"_s);
  // Strong focus takes in Tab and clicks but not the wheel, so scrolling the page across the
  // picker does not give it the focus.
  lotPicker_->setFocusPolicy(Qt::StrongFocus);
  lotPicker_->setMinimumHeight(40);
  // The activated signal comes only from the user's own choice, not from setCurrentIndex() in
  // render(). It is also sent when the same lot is picked again, which then reloads its runs.
  connect(lotPicker_, &QComboBox::activated, this, &QcScreen::chooseLot);
  pageColumn->addWidget(lotPicker_);

  // Everything that depends on a chosen lot sits in this one widget, so render() can hide it all
  // with a single call.
  lotDetails_ = new QWidget(page);
  auto* details = new QVBoxLayout(lotDetails_);
  details->setContentsMargins(0, 4, 0, 0);
  details->setSpacing(12);
  auto* chartCard = new QWidget(lotDetails_);
  chartCard->setObjectName(u"qcChartCard"_s);
  chartCard->setAttribute(Qt::WA_StyledBackground, true);
  styleAsCard(chartCard);
  auto* chartColumn = new QVBoxLayout(chartCard);
  chartColumn->setContentsMargins(14, 14, 14, 14);
  chartColumn->setSpacing(12);
  auto* summaryRow = new QHBoxLayout();
  summary_ = qcLabel(u"qcSummary"_s, chartCard);
  summary_->setFont(figuresFont(13, QFont::Bold));
  summaryRow->addWidget(summary_, 1);
  chartTag_ = new QLabel(chartCard);
  chartTag_->setObjectName(u"qcChartTag"_s);
  chartTag_->setFont(interfaceFont(10, QFont::Bold));
  chartTag_->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 4px;"
      u" padding: 2px 6px; }"_s.arg(styleSheetColor(kQcBlue),
                                    styleSheetColor(withOpacity(kQcBlue, 0.12))));
  summaryRow->addWidget(chartTag_, 0, Qt::AlignVCenter);
  chartColumn->addLayout(summaryRow);
  chart_ = new LeveyJenningsChart(chartCard);
  chartColumn->addWidget(chart_);
  details->addWidget(chartCard);
  runsHeading_ = qcLabel(u"qcRunsHeading"_s, lotDetails_);
  applyTextStyle(runsHeading_, TextRole::titleMedium);
  details->addWidget(runsHeading_);
  noRuns_ = qcLabel(u"qcNoRuns"_s, lotDetails_);
  setTextColor(noRuns_, kQcGrey);
  details->addWidget(noRuns_);
  runColumn_ = new QVBoxLayout();
  runColumn_->setSpacing(8);
  details->addLayout(runColumn_);
  pageColumn->addWidget(lotDetails_);
  pageColumn->addStretch(1);
  scroll->setWidget(page);
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  // The button is a direct child of the screen and in no layout, which lets it float over the
  // page. placeLogButton() has to set its geometry.
  logRun_ = new QPushButton(this);
  logRun_->setObjectName(u"qcLogRunButton"_s);
  logRun_->setAutoDefault(false);
  logRun_->setCursor(Qt::PointingHandCursor);
  logRun_->setIcon(materialIcon(u"add", Qt::white));
  logRun_->setIconSize(QSize(22, 22));
  logRun_->setFont(interfaceFont(15, QFont::Bold));
  logRun_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 16px; padding: 0 22px; min-height: 52px; }"
      u"QPushButton:hover, QPushButton:focus { background: %2; }"_s.arg(
          styleSheetColor(kQcBlue), styleSheetColor(kQcBlue.darker(112))));
  connect(logRun_, &QPushButton::clicked, this, &QcScreen::openQcRunSheet);
  logRun_->raise();

  // retranslate() writes to nearly every widget made above and places the button, so it is
  // registered after the last of them exists.
  followLanguage(this, [this] { retranslate(); });
  runAfterFirstFrame(this, [this] { fireAndForget(loadQcLots()); });
}

void QcScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->setTitle(titleText().pick(code));
  if (auto* refresh = findChild<QToolButton*>(u"qcRefreshButton"_s))
    LabAppBar::setActionTip(refresh, kQcRefresh.pick(code));
  noLots_->setText(noLotsText().pick(code));
  lotLabel_->setText(kQcLotPicker.pick(code));
  chartTag_->setText(kQcChartTag.pick(code));
  runsHeading_->setText(kQcRunsHeading.pick(code));
  noRuns_->setText(noRunsText().pick(code));
  logRun_->setText(kQcLogRun.pick(code));
  alignToStart(lotLabel_);
  alignToStart(runsHeading_);
  alignToStart(noRuns_);
  alignToStart(summary_);
  // The translated text changes the button's preferred width, so it is placed again after
  // setText().
  placeLogButton();
  // The summary and the run rows mix words with data, so they are written by render() and not in
  // the list above.
  render();
}

// Loads the catalog and then the runs of the chosen lot under one spinner. A failed catalog
// request leaves lots, selection and runs as they were.
QCoro::Task<> QcScreen::loadQcLots() {
  QPointer<QcScreen> self(this);
  const auto repository = repository_;
  loading_ = true;
  render();
  // Stays empty when the request throws, which tells a failure from a catalog that arrived without
  // lots.
  std::optional<QcCatalog> catalog;
  try {
    catalog = co_await repository->loadQcLots();
  } catch (...) {
    // The spinner goes and what was shown stays; the next refresh tries again.
  }
  if (!self) co_return;
  if (!catalog) {
    self->loading_ = false;
    self->render();
    co_return;
  }
  self->lots_ = std::move(catalog->lots);
  self->analyzers_ = std::move(catalog->analyzers);
  // A refresh keeps the lot the user chose; the first lot is taken only when none is chosen yet.
  if (!self->selected_ && !self->lots_.empty()) self->selected_ = self->lots_.front();
  // The picker is refilled while loading_ is still true, so the user sees the spinner and not the
  // rows changing.
  self->renderLots();
  // Without a lot there are no runs to ask for, so the spinner has to be ended here instead of in
  // loadQcRuns().
  if (!self->selected_) {
    self->loading_ = false;
    self->render();
    co_return;
  }
  const qint64 lotId = self->selected_->id;
  // loading_ is left true on purpose of the next step: loadQcRuns() clears it, so the spinner
  // lasts until the runs are in. Nothing touches the screen after this await, as it may be gone by
  // then.
  co_await self->loadQcRuns(lotId);
}

// Serves the catalog load, a choice in the picker and a submitted run. It does not set loading_
// itself, so after the last two the page stays visible while the request runs. If lot 7 is chosen
// and then lot 9, a late reply for 7 no longer matches selected_ and is dropped.
QCoro::Task<> QcScreen::loadQcRuns(qint64 lotId) {
  QPointer<QcScreen> self(this);
  const auto repository = repository_;
  std::optional<std::vector<QcRun>> runs;
  try {
    runs = co_await repository->loadQcRuns(lotId);
  } catch (...) {
    // The runs shown stay.
  }
  if (!self) co_return;
  // A reply for a lot that is no longer chosen is not shown under it.
  if (runs && self->selected_ && self->selected_->id == lotId) self->runs_ = std::move(*runs);
  // Reached after a failure or a dropped reply too, so a spinner started by loadQcLots() ends in
  // each case.
  self->loading_ = false;
  self->render();
}

void QcScreen::chooseLot(int index) {
  // The row is translated to the lot's id, which renderLots() stored as item data, and the lot is
  // then looked up by that id. An id not in lots_ changes nothing.
  const qint64 id = lotPicker_->itemData(index).toLongLong();
  for (const QcLot& lot : lots_) {
    if (lot.id != id) continue;
    // selected_ holds a copy, so it stays valid when a refresh replaces lots_.
    selected_ = lot;
    render();
    fireAndForget(loadQcRuns(id));
    return;
  }
}

void QcScreen::openQcRunSheet() {
  if (!selected_) return;
  // The sheet gets the lot, the analyzers and the language as they are now; a later refresh or
  // language change on the screen does not reach it.
  auto* sheet = new QcRunSheet(repository_, *selected_, analyzers_, isArabicUi());
  // The handler reads selected_ when the signal arrives, not when the sheet opens, so it reloads
  // the lot shown at that time. With the screen as context, the connection ends when the screen is
  // destroyed.
  connect(sheet, &QcRunSheet::submitted, this, [this] {
    if (selected_) fireAndForget(loadQcRuns(selected_->id));
  });
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, sheet, options);
}

void QcScreen::renderLots() {
  // Clearing and refilling would otherwise send a change signal for each step the current row goes
  // through.
  const QSignalBlocker blocker(lotPicker_);
  lotPicker_->clear();
  for (const QcLot& lot : lots_) {
    // A lot named "Level 1" with number "A12" for "Glucose" reads "Level 1 (A12) — Glucose". The
    // id travels as item data, so equal texts do not confuse two lots.
    lotPicker_->addItem(lot.name + u" ("_s + lot.lotNumber + u") — "_s + lot.analyteName,
                        QVariant::fromValue(lot.id));
  }
  // An index of -1 leaves the picker without a current row, both when no lot is chosen and when
  // findData() does not find the id.
  lotPicker_->setCurrentIndex(selected_ ? lotPicker_->findData(QVariant::fromValue(selected_->id))
                                        : -1);
}

// Picks the page by precedence, loading before an empty catalog before the lot, and fills the
// lot's widgets only when they will be seen. It sends no request, so it can be called after any
// change of state.
void QcScreen::render() {
  if (loading_) {
    body_->setCurrentIndex(0);
    return;
  }
  if (lots_.empty()) {
    body_->setCurrentIndex(1);
    return;
  }
  body_->setCurrentIndex(2);
  lotDetails_->setVisible(selected_.has_value());
  if (!selected_) return;
  {
    // The braces limit the blocker to this one call, so the picker's signals work again right
    // after the row is matched to selected_.
    const QSignalBlocker blocker(lotPicker_);
    lotPicker_->setCurrentIndex(lotPicker_->findData(QVariant::fromValue(selected_->id)));
  }
  const QString code = currentLanguageCode();
  // The deviation is isolated together with its label, so that "1SD (σ):" and its figure keep
  // their order within Arabic text.
  summary_->setText(kQcTargetMean.pick(code) + qcFigure(selected_->targetMean) + u" | "_s +
                    isolatedText(u"1SD (σ): "_s + qcFigureText(selected_->sd)));
  chart_->setRuns(runs_);
  renderRuns();
}

void QcScreen::renderRuns() {
  // The rows are rebuilt on each render; without clearing, the old ones would remain above the
  // new.
  clearLayout(runColumn_);
  noRuns_->setVisible(runs_.empty());
  // runColumn_ is a nested layout without a widget of its own, so the rows take the parent of the
  // heading, which is lotDetails_.
  QWidget* parent = runsHeading_->parentWidget();
  for (const QcRun& run : runs_) runColumn_->addWidget(buildRunRow(run, parent));
}

// Builds one row of the log. isRejected alone decides the accent, the icon, the border and the
// kind of status text; the z-score is only displayed and not judged here.
QWidget* QcScreen::buildRunRow(const QcRun& run, QWidget* parent) {
  const QString code = currentLanguageCode();
  const QColor accent = run.isRejected ? kQcRowRed : kQcGreen;
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  auto* icon = new QLabel(content);
  icon->setObjectName(u"qcRunIcon"_s);
  icon->setFixedSize(40, 40);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(
      materialIconPixmap(run.isRejected ? u"block" : u"check", accent, 22, devicePixelRatioF()));
  // A radius of 20 on the 40 px square makes the tinted background a full circle.
  icon->setStyleSheet(
      u"background: %1; border-radius: 20px;"_s.arg(styleSheetColor(withOpacity(accent, 0.15))));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* title = qcLabel(u"qcRunTitle"_s, content);
  title->setFont(figuresFont(14, QFont::Bold));
  // Value and z-score form one isolated piece, so the parentheses and the unit stay beside their
  // figures in Arabic.
  title->setText(kQcMeasured.pick(code) + isolatedText(qcFigureText(run.value) + u" (Z: "_s +
                                                       qcFigureText(run.zScore) + u"SD)"_s));
  texts->addWidget(title);
  auto* subtitle = qcLabel(u"qcRunSubtitle"_s, content);
  subtitle->setFont(interfaceFont(12));
  setTextColor(subtitle, kQcGrey);
  subtitle->setText(isolatedText(run.analyzerName.value_or(kQcAnalyzer.pick(code))) +
                    kQcTech.pick(code) + isolatedText(run.techName.value_or(kQcAuto.pick(code))) +
                    u" • "_s + isolatedText(qcRunTimeText(run.runAt)));
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  auto* status = new QLabel(content);
  status->setObjectName(u"qcRunStatus"_s);
  status->setFont(interfaceFont(11, QFont::Bold));
  QString statusText = kQcAccepted.pick(code);
  if (run.isRejected) {
    // A rejected run shows the rule it broke, or the general word when the violation text is
    // empty. For an accepted run the violation text is not looked at.
    statusText = run.westgardViolation.isEmpty() ? kQcRejected.pick(code) : run.westgardViolation;
  }
  status->setText(statusText);
  setTextColor(status, accent);
  row->addWidget(status, 0, Qt::AlignVCenter);

  auto* card = new AppCard(content, parent);
  card->setObjectName(u"qcRunRow"_s);
  card->setProperty("runId", QVariant::fromValue(run.id));
  card->setBorderRadius(CornerRadii::all(12));
  if (run.isRejected) card->setBorder(kQcBorderRed, 1.5);
  return card;
}

// Width comes from the size hint, so it follows the translated text, while the 52 matches the
// min-height in the button's style sheet. The two numbers have to change together. Raising it
// again keeps it above the page.
void QcScreen::placeLogButton() {
  placeFloatingButton(logRun_, QSize(logRun_->sizeHint().width(), 52));
  logRun_->raise();
}

void QcScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout moves the floating button, so each new size of the screen has to place it again.
  placeLogButton();
}

void QcScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Switching between right-to-left and left-to-right need not change the screen's size, so
  // resizeEvent() cannot be counted on to move the button then.
  if (event->type() == QEvent::LayoutDirectionChange) placeLogButton();
}

// --- run sheet ---------------------------------------------------------------

QString qcVerdictText(const QcVerdict& verdict, bool arabic) {
  // The violation fills the %1 of the chosen language, so "1-3s" gives "Westgard Violation (1-3s)"
  // after the sign. An accepted verdict ignores that field.
  if (verdict.isRejected) return kQcViolation.pick(arabic).arg(verdict.westgardViolation);
  return kQcWithinLimits.pick(arabic);
}

// Builds a form for one lot, with texts fixed in the language passed in. The analyzers are used
// only to fill the picker and are not kept.
QcRunSheet::QcRunSheet(std::shared_ptr<LabApiRepository> repository, QcLot lot,
                       std::vector<Json> analyzers, bool arabic, QWidget* parent)
    : SheetCard(arabic, parent), repository_(std::move(repository)), lot_(std::move(lot)) {
  setObjectName(u"qcRunSheet"_s);
  const QString subtitle = kQcSheetLot.pick(arabic) + isolatedText(lot_.lotNumber) +
                           kQcSheetMean.pick(arabic) + isolatedText(qcFigureText(lot_.targetMean)) +
                           u" ("_s + isolatedText(u"±"_s + qcFigureText(lot_.sd)) + u')';
  QVBoxLayout* column = buildCard({u"insights"_s, kQcBlue, kQcSheetTitle.pick(arabic), subtitle});
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(divider);

  auto* analyzerLabel = new QLabel(kQcAnalyzerPicker.pick(arabic), this);
  analyzerLabel->setFont(interfaceFont(13, QFont::DemiBold));
  column->addWidget(analyzerLabel);
  analyzer_ = new QComboBox(this);
  analyzer_->setObjectName(u"qcAnalyzerPicker"_s);
  analyzer_->setFocusPolicy(Qt::StrongFocus);
  analyzer_->setMinimumHeight(40);
  for (const Json& item : analyzers) {
    // The id is stored as a qint64 beside the name and read back in submitQcRun(). Qt makes the
    // first item added current, so the first analyzer is preselected; with no analyzers the index
    // stays -1 and nothing can be submitted.
    analyzer_->addItem(textOr(item, "name"), QVariant::fromValue(labIdentifier(item, "id")));
  }
  column->addWidget(analyzer_);

  auto* valueLabel = new QLabel(kQcValueField.pick(arabic), this);
  valueLabel->setFont(interfaceFont(13, QFont::DemiBold));
  column->addWidget(valueLabel);
  value_ = new QLineEdit(this);
  value_->setObjectName(u"qcValueField"_s);
  value_->setPlaceholderText(kQcValueHint.pick(arabic));
  // The hint only suggests a keyboard to input methods and does not restrict what can be typed, so
  // submitQcRun() still checks the text.
  value_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  value_->setMinimumHeight(40);
  column->addWidget(value_);

  submit_ = new SheetActionButton(u"rule"_s, kQcSubmit.pick(arabic), kQcBlue, Qt::white, this);
  submit_->setObjectName(u"qcSubmitButton"_s);
  column->addSpacing(4);
  column->addWidget(submit_);
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(submitQcRun()); });
  // Enter follows the same path as the button; submitting_ turns away whichever comes second.
  connect(value_, &QLineEdit::returnPressed, this, [this] { fireAndForget(submitQcRun()); });
}

// Creates the run and then asks for its verdict, as two requests. created_ carries the run's id
// from a press whose evaluation failed to the next press, and is cleared once a verdict has been
// received by an open sheet.
QCoro::Task<> QcRunSheet::submitQcRun() {
  if (submitting_) co_return;
  bool ok = false;
  const double value = value_->text().trimmed().toDouble(&ok);
  // Unusable input returns before the busy state is set, so there is nothing to undo and the field
  // keeps its text.
  if (!ok || !std::isfinite(value) || analyzer_->currentIndex() < 0) co_return;
  const qint64 analyzerId = analyzer_->currentData().toLongLong();
  QPointer<QcRunSheet> self(this);
  const auto repository = repository_;
  // Lot, analyzer, value and language are copied before the first await, so both requests and the
  // message work with what was entered at the press, even if the sheet is destroyed.
  const qint64 lotId = lot_.id;
  const bool arabic = isArabic();
  submitting_ = true;
  submit_->setBusy(true);

  // A run created by an earlier press whose evaluation failed is judged
  // again rather than created twice, as long as value and analyzer stay.
  std::optional<qint64> runId;
  // Comparing the doubles exactly is enough, since the same text parses to the same number. With
  // 100.5 already created, a second press reuses its id; changing the field to 101 or picking
  // another analyzer creates a new run.
  if (created_ && created_->analyzerId == analyzerId && created_->value == value) {
    runId = created_->runId;
  }
  std::optional<QcVerdict> verdict;
  std::exception_ptr failure;
  try {
    if (!runId) {
      const qint64 id = co_await repository->createQcRun(lotId, analyzerId, value);
      runId = id;
      // The id is saved before the evaluation starts, so a failure there does not lose it. If the
      // creation itself throws, this line is not reached and created_ stays as it was.
      if (self) self->created_ = CreatedRun{id, analyzerId, value};
    }
    // The evaluation is requested even if the sheet has been destroyed in the meantime, so a
    // created run is still sent for judging.
    verdict = co_await repository->evaluateQcRun(*runId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // The busy state is lifted before the outcome is looked at, so after a failure the sheet is
  // ready for another press.
  self->submitting_ = false;
  self->submit_->setBusy(false);
  if (!self->stillShown()) co_return;
  // No verdict means that one of the two requests threw, so failure is set here. The sheet stays
  // open with its fields, and created_ is kept for the retry.
  if (!verdict) {
    showErrorMessage(self, netErrorMessage(failure, arabic));
    co_return;
  }
  // With the verdict in hand the run is finished; entering the same value again would now create a
  // new run.
  self->created_.reset();
  AppMessage message = verdict->isRejected ? errorMessage(qcVerdictText(*verdict, arabic))
                                           : successMessage(qcVerdictText(*verdict, arabic));
  showMessage(self, message);
  // The signal goes out before the sheet is closed, while the sender is still there, and a
  // directly connected screen starts to reload its runs at this point.
  Q_EMIT self->submitted(*verdict);
  BottomSheet::closeWith(self);
}

}  // namespace hc
