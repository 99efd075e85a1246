/*
 * Lists the laboratory's non-conformance incidents and provides the sheet that records a new one.
 * loadNonConformanceReports fetches into reports_, render turns that vector into keyed rows and
 * chooses the loading, empty or list page, and the list view asks buildCard for the cards. The
 * load flag, the held reports and the language reach the display through render, so a change to
 * one of them has to be followed by a call to it. The sheet checks its texts, posts them in a
 * coroutine and on success runs a callback, which the screen uses to load again.
 */
#include "features/lab_services/ui/qms_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/sheet_card.h"
#include "shell/widgets/ui/sheet_surface.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kQmsBar(0xB2, 0x6A, 0x00);
const QColor kQmsAmber(0xFF, 0xC1, 0x07);
const QColor kQmsRed(0xF4, 0x43, 0x36);
const QColor kQmsGrey(0x9E, 0x9E, 0x9E);

const Bilingual kQmsTitle{u"إدارة الجودة وتقارير الحوادث QMS"_s,
                          u"Quality Management & CAPA Reports"_s};
const Bilingual kQmsRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kReportIncident{u"تسجيل حادثة جديدة"_s, u"Report Incident"_s};
const Bilingual kNoIncidents{u"لا توجد حوادث عدم مطابقة مسجلة."_s, u"No QMS incidents logged."_s};
const Bilingual kIncidentPrefix{u"الحادثة: "_s, u"Incident: "_s};
const Bilingual kActionPrefix{u"الإجراء: "_s, u"Action: "_s};
const Bilingual kCapaRequired{u"يتطلب CAPA"_s, u"CAPA REQUIRED"_s};
const Bilingual kLogged{u"مسجلة"_s, u"LOGGED"_s};
const Bilingual kNcrTitle{u"تسجيل حادث عدم مطابقة (NCR Incident)"_s,
                          u"Report QMS Non-Conformance Event"_s};
const Bilingual kNcrPhase{u"مرحلة ونوع الخطأ *"_s, u"Incident Phase *"_s};
const Bilingual kNcrDescription{u"وصف الحادثة بالتفصيل *"_s, u"Detailed Description *"_s};
const Bilingual kNcrAction{u"الإجراء المباشر المتخذ *"_s, u"Immediate Action Taken *"_s};
const Bilingual kNcrCapa{u"يتطلب خطة تصحيحية وقائية (CAPA)"_s,
                         u"Requires Formal CAPA Investigation"_s};
const Bilingual kNcrSubmit{u"حفظ وتوثيق الحادثة"_s, u"SUBMIT NCR REPORT"_s};
const Bilingual kNcrRecorded{u"✅ تم تسجيل حادثة عدم المطابقة."_s, u"✅ NCR Incident recorded."_s};

// The round badge of an incident: the warning sign on amber at 15 %.
QPixmap qmsBadge(qreal ratio) {
  constexpr int kSize = 44;
  // The pixmap is allocated in device pixels but painted in logical ones: at a ratio of 2 it is 88
  // by 88 pixels, while the painter still works in 44 by 44. The ratio must be set before the
  // painter is created for that to hold.
  QPixmap picture(QSize(kSize, kSize) * ratio);
  picture.setDevicePixelRatio(ratio);
  // A new QPixmap has undefined content, so without this the corners outside the circle could show
  // leftovers.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(kQmsAmber, 0.15));
  painter.drawEllipse(QRectF(0, 0, kSize, kSize));
  // The offset of 10 centres the icon: (44 - 24) / 2.
  painter.drawPixmap(QPointF(10, 10), materialIconPixmap(u"report_problem", kQmsAmber, 24, ratio));
  return picture;
}

QLabel* ncrLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setWordWrap(true);
  return label;
}

QPlainTextEdit* ncrText(const QString& name, int lines, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(name);
  edit->setTabChangesFocus(true);
  const int line = edit->fontMetrics().lineSpacing();
  // Gives a fixed box of whole text lines plus 18 pixels: at a line spacing of 17, three lines
  // make 17 * 3 + 18 = 69. Longer text scrolls.
  edit->setFixedHeight(line * lines + 18);
  return edit;
}

}  // namespace

QmsScreen::QmsScreen(std::shared_ptr<LabServicesRepository> repository, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"qmsScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(makeLabServicesBar(u"qms"_s, kQmsBar, this));
  QToolButton* refresh = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this,
          [this] { fireAndForget(loadNonConformanceReports()); });
  column->addWidget(bar_->bar);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"qmsLoading"_s, kQmsBar, body_);
  body_->addWidget(loadingPage_);
  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"qmsList"_s);
  // The bottom padding adds the height of the floating report button and a second 16 pixels, so
  // the last card can be scrolled clear of the button that lies over the list.
  list_->setPadding(QMargins(16, 12, 16, 16 + kLabServicesFloatingHeight + 16));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        const NonConformanceReport& r = row.report;
        // Gathers what the card displays, including the language, into one string whose hash is
        // handed to the slot as the identity of the content. A value newly shown by buildCard
        // belongs here too. The separator keeps neighbouring fields apart: "12" and "3" would
        // otherwise join to the same text as "1" and "23".
        const QString print =
            QStringList{QString::number(r.id),         r.incidentNumber,
                        r.incidentTypeDisplay,         r.description,
                        r.immediateActionTaken,        QString::number(r.requiresCapa),
                        row.arabic ? u"ar"_s : u"en"_s}
                .join(u'\x1f');
        // The builder captures row by reference, so it is meant to be run within this call and not
        // stored for after the rows have changed.
        static_cast<CardSlot*>(slot)->show(qHash(print), [this, &row] { return buildCard(row); });
      });
  listPage_ = lazyListPage(list_, u"qmsListPage"_s);
  body_->addWidget(listPage_);
  auto* empty = new EmptyStatePage(u"qmsEmpty"_s, u"qmsEmptyText"_s, 12, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"fact_check", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  reportButton_ = makeLabServicesFloatingButton(u"reportIncidentButton"_s, u"add"_s, kQmsBar, this);
  connect(reportButton_, &QPushButton::clicked, this, &QmsScreen::openReportSheet);

  // Registered only after the pages and the report button exist, because retranslate and render
  // use them through pointers that have no default value. render is needed as well as retranslate
  // since each row carries the language its card is written in.
  followLanguage(this, [this, refresh] {
    const QString code = currentLanguageCode();
    refresh->setToolTip(kQmsRefresh.pick(code));
    refresh->setAccessibleName(kQmsRefresh.pick(code));
    retranslate();
    render();
  });
  // The first load waits for the first frame. Until then loading_ still has its initial true, so a
  // render before the load shows the busy page and not the empty one.
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadNonConformanceReports());
  });
}

// Defined here and not in the header, where LabServicesBar is only declared: destroying the
// unique_ptr needs the complete type.
QmsScreen::~QmsScreen() = default;

void QmsScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->title->setText(kQmsTitle.pick(code));
  emptyText_->setText(kNoIncidents.pick(code));
  reportButton_->setText(kReportIncident.pick(code));
  // The button's width follows its text, so a new language means placing it again.
  placeReportButton();
}

void QmsScreen::render() {
  // Returns without touching the rows, so the model keeps its previous content behind the busy
  // page until the load ends.
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  const bool arabic = isArabicUi();
  std::vector<Row> rows;
  QHash<QString, int> seen;
  for (const NonConformanceReport& report : reports_) {
    const QString id = QString::number(report.id);
    // Row keys must differ even if the reply repeats an id. Counting earlier uses turns the ids 7,
    // 7, 9 into the keys "7", "7#1" and "9"; the first use keeps the plain id, so its key stays
    // the same when a duplicate appears later in the list.
    const int repeat = seen[id]++;
    rows.push_back({report, repeat ? id + u'#' + QString::number(repeat) : id, arabic});
  }
  // Read before the vector is moved into the model, since its state afterwards cannot be relied
  // on.
  const bool none = rows.empty();
  rows_->setRows(std::move(rows));
  body_->setCurrentWidget(none ? emptyPage_ : listPage_);
}

QWidget* QmsScreen::buildCard(const Row& row) {
  const NonConformanceReport& r = row.report;
  // The language comes from the row and not from the current setting, so the card agrees with the
  // hash computed for the same row.
  const bool arabic = row.arabic;
  auto* content = new QWidget;
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(14, 12, 16, 12);
  line->setSpacing(12);
  auto* badge = new QLabel(content);
  badge->setPixmap(qmsBadge(devicePixelRatioF()));
  line->addWidget(badge, 0, Qt::AlignTop);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(4);
  auto* title = new QLabel(kIncidentPrefix.pick(arabic) + incidentTitle(r), content);
  title->setObjectName(u"qmsIncidentTitle"_s);
  title->setWordWrap(true);
  title->setFont(interfaceFont(15, QFont::Bold));
  middle->addWidget(title);
  auto* detail = new QLabel(
      r.description + u'\n' + kActionPrefix.pick(arabic) + r.immediateActionTaken, content);
  detail->setObjectName(u"qmsIncidentDetail"_s);
  detail->setWordWrap(true);
  // Plain text keeps the newline between description and action as a line break; read as rich text
  // it would collapse into a space, and a typed "<" could start a tag.
  detail->setTextFormat(Qt::PlainText);
  applyTextStyle(detail, TextRole::bodyMedium, ColorRole::subdued);
  middle->addWidget(detail);
  line->addLayout(middle, 1);
  auto* status =
      new QLabel(r.requiresCapa ? kCapaRequired.pick(arabic) : kLogged.pick(arabic), content);
  status->setObjectName(u"qmsIncidentStatus"_s);
  status->setFont(interfaceFont(11, QFont::Bold));
  status->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(r.requiresCapa ? kQmsRed : kQmsGrey)));
  line->addWidget(status, 0, Qt::AlignVCenter);
  auto* card = new AppCard(content);
  card->setObjectName(u"qmsCard"_s);
  return card;
}

QCoro::Task<> QmsScreen::loadNonConformanceReports() {
  // The screen can be deleted while the reply is awaited. The guard and the local repository
  // pointer live in the coroutine frame, and no member is touched after the await until the guard
  // has been tested.
  QPointer<QmsScreen> self(this);
  std::shared_ptr<LabServicesRepository> repository = repository_;
  loading_ = true;
  render();
  std::vector<NonConformanceReport> loaded;
  // Tells a failure from a successful empty reply, as the vector is empty in both cases. Only
  // success replaces the held list, so an empty reply does clear it.
  bool ok = false;
  try {
    loaded = co_await repository->loadNonConformanceReports();
    ok = true;
  } catch (...) {
    // A failed load says nothing and keeps the list held before.
  }
  if (!self) co_return;
  if (ok) reports_ = std::move(loaded);
  loading_ = false;
  render();
}

void QmsScreen::openReportSheet() {
  // The sheet holds this callback and may finish after the screen is gone, hence the guarded
  // pointer in place of this.
  const QPointer<QmsScreen> self(this);
  openNonConformanceReportSheet(this, repository_, isArabicUi(), [self] {
    if (self) fireAndForget(self->loadNonConformanceReports());
  });
}

void QmsScreen::placeReportButton() {
  placeFloatingButton(reportButton_,
                      QSize(reportButton_->sizeHint().width(), kLabServicesFloatingHeight));
}

void QmsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeReportButton();
}

void QmsScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The layout direction can change without the size changing, in which case resizeEvent would not
  // place the button again.
  if (event->type() == QEvent::LayoutDirectionChange) placeReportButton();
}

// --- the report sheet -----------------------------------------------------------

NonConformanceReportSheet::NonConformanceReportSheet(
    std::shared_ptr<LabServicesRepository> repository, bool arabic, std::function<void()> recorded,
    QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      arabic_(arabic),
      recorded_(std::move(recorded)) {
  setObjectName(u"nonConformanceReportSheet"_s);
  // The sheet takes its language once, from the caller; its texts, direction and later messages
  // follow that value even if the application's language changes while it is open.
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(10);
  auto* title = new QLabel(kNcrTitle.pick(arabic), this);
  title->setObjectName(u"ncrTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(rule);

  column->addWidget(ncrLabel(kNcrPhase.pick(arabic), this));
  phase_ = new QComboBox(this);
  phase_->setObjectName(u"ncrPhase"_s);
  phase_->setMinimumHeight(42);
  // The label is what the user sees, and the value travels as item data for
  // submitNonConformanceReport to read. QComboBox selects the first item added to an empty box, so
  // a phase is already chosen when the sheet opens, provided the list has entries.
  for (const IncidentPhase& phase : incidentPhases()) phase_->addItem(phase.label, phase.value);
  column->addWidget(phase_);
  column->addWidget(ncrLabel(kNcrDescription.pick(arabic), this));
  description_ = ncrText(u"ncrDescription"_s, 3, this);
  column->addWidget(description_);
  column->addWidget(ncrLabel(kNcrAction.pick(arabic), this));
  action_ = ncrText(u"ncrAction"_s, 2, this);
  column->addWidget(action_);
  capa_ = new QCheckBox(kNcrCapa.pick(arabic), this);
  capa_->setObjectName(u"ncrCapa"_s);
  capa_->setChecked(true);
  column->addWidget(capa_);
  submit_ = new SheetActionButton(u"save"_s, kNcrSubmit.pick(arabic), kQmsBar, Qt::white, this);
  submit_->setObjectName(u"submitNcrButton"_s);
  connect(submit_, &QPushButton::clicked, this,
          &NonConformanceReportSheet::submitNonConformanceReport);
  column->addSpacing(4);
  column->addWidget(submit_);
}

void NonConformanceReportSheet::submitNonConformanceReport() {
  if (submitting_) return;
  const QString description = description_->toPlainText();
  const QString action = action_->toPlainText();
  if (description.isEmpty() || action.isEmpty()) return;
  submitting_ = true;
  submit_->setBusy(true);
  // The body is built from the widgets before the coroutine starts, so what the user types while
  // the post is running does not alter the report being sent.
  Json body =
      nonConformanceBody(phase_->currentData().toString(), description, action, capa_->isChecked());
  launch([self = QPointer<NonConformanceReportSheet>(this), repository = repository_,
          body = std::move(body), arabic = arabic_]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await repository->submitNonConformanceReport(body);
    } catch (...) {
      failure = std::current_exception();
    }
    // A reply for a sheet that was deleted or closed stops here, whether it succeeded or failed,
    // so neither the callback nor a message runs.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      // Both locks are released together: the flag lets this method run again and the button
      // leaves its busy state. The fields were never cleared, so a further click sends what they
      // hold then.
      self->submitting_ = false;
      self->submit_->setBusy(false);
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    std::function<void()> recorded = self->recorded_;
    // The window for the success message is found through the parent and before closing, as the
    // sheet is not used after closeWith. Without a parent it stays null and the message is
    // skipped, while the callback still runs.
    QWidget* host = self->parentWidget();
    QPointer<QWidget> window = host ? host->window() : nullptr;
    BottomSheet::closeWith(self);
    if (recorded) recorded();
    if (window) showSuccessMessage(window, kNcrRecorded.pick(arabic));
  });
}

bool NonConformanceReportSheet::stillShown() const {
  BottomSheet* sheet = BottomSheet::of(const_cast<NonConformanceReportSheet*>(this));
  // A form placed outside a BottomSheet has nothing that could close it, so it counts as shown.
  // The const_cast is there only to pass this on to the lookup; this method changes nothing.
  return !sheet || sheet->isOpen();
}

void NonConformanceReportSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

void openNonConformanceReportSheet(QWidget* context,
                                   std::shared_ptr<LabServicesRepository> repository, bool arabic,
                                   std::function<void()> recorded) {
  SheetOptions options;
  // The form paints its own surface in paintEvent, which is why the surrounding sheet is asked to
  // be transparent.
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(
      context, new NonConformanceReportSheet(std::move(repository), arabic, std::move(recorded)),
      options);
}

}  // namespace hc
