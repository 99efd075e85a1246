/*
 * Keeps the critical alerts in one list, alerts_, and shows the pending or the resolved part of it
 * under two tabs. loadCriticalAlerts replaces that list from the repository, and render turns it,
 * together with the selected tab and the current language, into tab counts, keyed rows and one of
 * three stacked pages. Tab changes, language changes and loads all go through render, which is the
 * one place that picks the page. The lazy list calls buildCard for the rows it shows. A pending
 * card's button opens the read-back dialog, whose success callback starts a new load instead of
 * editing the list here.
 */
#include "features/lab_services/ui/panic_alerts_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "features/lab_services/ui/panic_read_back_dialog.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kUrgentRed(0xF4, 0x43, 0x36);

const Bilingual kPanicTitle{u"إنذارات القيم الحرجة وإغلاق الدائرة"_s,
                            u"Critical Panic Value Command"_s};
const Bilingual kPanicRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kPendingTab{u"إنذارات معلقة"_s, u"Pending Alerts"_s};
const Bilingual kResolvedTab{u"تم إبلاغها وتأكيدها"_s, u"Resolved / Read-Back"_s};
const Bilingual kAllDocumented{u"لا توجد إنذارات حرجة معلقة."_s,
                               u"All panic values documented and acknowledged."_s};
const Bilingual kUrgentChip{u"يتطلب إبلاغاً عاجلاً"_s, u"URGENT NOTIFICATION REQUIRED"_s};
const Bilingual kConfirmedChip{u"تم تأكيد القراءة"_s, u"READ-BACK CONFIRMED"_s};
const Bilingual kAnalytePrefix{u"الفحص: "_s, u"Analyte: "_s};
// Carries its own leading space and bullet because buildCard joins it straight onto the analyte
// name, as in "Analyte: K • Result: 7.1".
const Bilingual kResultPrefix{u" • النتيجة: "_s, u" • Result: "_s};
const Bilingual kAlertedPrefix{u"وقت الإنذار: "_s, u"Alerted: "_s};
const Bilingual kNotifiedPrefix{u"الطبيب المُبلَّغ: د. "_s, u"Notified Clinician: Dr. "_s};
// Opens a bracket that buildCard closes after the technician's name, so a translation must leave
// it open.
const Bilingual kAuditedPrefix{u" (دققه الفني: "_s, u" (Audited by Tech: "_s};
const Bilingual kStaff{u"الطاقم"_s, u"Staff"_s};
const Bilingual kDocumentReadBack{u"توثيق إبلاغ الطبيب (Read-Back)"_s, u"Document Read-Back"_s};

QLabel* panicCardLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  return label;
}

}  // namespace

PanicAlertsScreen::PanicAlertsScreen(std::shared_ptr<LabServicesRepository> repository,
                                     QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"panicAlertsScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(makeLabServicesBar(u"panic"_s, colours::red, this));
  QToolButton* refresh = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadCriticalAlerts()); });
  column->addWidget(bar_->bar);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"panicTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::DemiBold));
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  tabs_->setStyleSheet(
      u"QTabBar::tab { padding: 12px 8px; border: none; border-bottom: 3px solid transparent; }"
      u"QTabBar::tab:selected { border-bottom: 3px solid %1; }"_s.arg(
          styleSheetColor(colours::red)));
  // Connected after both tabs are added: QTabBar emits currentChanged when its first tab arrives,
  // and render would then use body_ and rows_ before they are set.
  connect(tabs_, &QTabBar::currentChanged, this, [this] { render(); });
  column->addWidget(tabs_);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"panicLoading"_s, colours::red, body_);
  body_->addWidget(loadingPage_);
  // Rows are identified by their key, which render keeps distinct even when two alerts carry the
  // same id.
  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"panicList"_s);
  list_->setPadding(QMargins(16, 12, 16, 16));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        // A fingerprint of what the card depends on: the texts it shows, the resolved state, the
        // language, and the id that its button sends on. A field newly shown by buildCard has to
        // be added here too, or a change in it leaves the hash as it was. The unit separator keeps
        // neighbouring fields apart, so "ab" then "c" does not give the same text as "a" then
        // "bc".
        const QString print = QStringList{QString::number(row.alert.id),
                                          row.alert.patientName,
                                          row.alert.analyteName,
                                          row.alert.valueDisplay,
                                          row.alert.notifiedClinicianName,
                                          panicAlertedText(row.alert),
                                          row.alert.resolvedByTechName.value_or(QString()),
                                          QString::number(row.alert.isResolved()),
                                          row.arabic ? u"ar"_s : u"en"_s}
                                  .join(u'\x1f');
        // The builder borrows row by reference, so it is good only while that row is alive; it is
        // not something to store for later.
        static_cast<CardSlot*>(slot)->show(
            qHash(print), [this, &row] { return buildCard(row.alert, row.arabic); });
      });
  listPage_ = lazyListPage(list_, u"panicListPage"_s);
  body_->addWidget(listPage_);
  auto* empty = new EmptyStatePage(u"panicEmpty"_s, u"panicEmptyText"_s, 12, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"verified_user", colours::green, 64, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  // retranslate covers the fixed texts, while render rewrites the tab labels and gives the rows
  // their new language flag, so both are needed on a language change.
  followLanguage(this, [this, refresh] {
    const QString code = currentLanguageCode();
    refresh->setToolTip(kPanicRefresh.pick(code));
    refresh->setAccessibleName(kPanicRefresh.pick(code));
    retranslate();
    render();
  });
  // The first load waits for the first frame; loading_ starts out true, so a render before then
  // already selects the busy page.
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadCriticalAlerts());
  });
}

// Defined here because the header only forward-declares LabServicesBar, and unique_ptr needs the
// complete type to delete it.
PanicAlertsScreen::~PanicAlertsScreen() = default;

void PanicAlertsScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->title->setText(kPanicTitle.pick(code));
  emptyText_->setText(kAllDocumented.pick(code));
}

// Counts come from the whole list, whichever tab is selected: five alerts with two resolved give
// "Pending Alerts (3)" and "Resolved / Read-Back (2)". They are written before the loading check,
// so the labels keep the held list's counts during a reload.
void PanicAlertsScreen::render() {
  const QString code = currentLanguageCode();
  int pending = 0;
  for (const PanicAlert& alert : alerts_) pending += alert.isResolved() ? 0 : 1;
  const int resolved = static_cast<int>(alerts_.size()) - pending;
  tabs_->setTabText(0, u"%1 (%2)"_s.arg(kPendingTab.pick(code)).arg(pending));
  tabs_->setTabText(1, u"%1 (%2)"_s.arg(kResolvedTab.pick(code)).arg(resolved));
  // Returns before the rows are touched, so the model keeps its former rows behind the busy page.
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  // Tab 1 is the resolved one; this index must agree with the setTabText calls above.
  const bool showResolved = tabs_->currentIndex() == 1;
  const bool arabic = isArabicUi();
  std::vector<Row> rows;
  QHash<QString, int> seen;
  for (const PanicAlert& alert : alerts_) {
    if (alert.isResolved() != showResolved) continue;
    const QString id = QString::number(alert.id);
    // Counts earlier rows with the same id in this tab. The first alert with id 7 gets key "7",
    // the second "7#1" and the third "7#2", so a repeated id still gives each row its own key.
    const int repeat = seen[id]++;
    rows.push_back({alert, repeat ? id + u'#' + QString::number(repeat) : id, arabic});
  }
  // Read before the move below, after which the contents of rows can no longer be relied on.
  const bool none = rows.empty();
  rows_->setRows(std::move(rows));
  body_->setCurrentWidget(none ? emptyPage_ : listPage_);
}

// Builds one of two forms: a resolved card ends with the clinician and technician on record, a
// pending one with the button that opens the dialog.
QWidget* PanicAlertsScreen::buildCard(const PanicAlert& alert, bool arabic) {
  const bool resolved = alert.isResolved();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  auto* patient = panicCardLabel(u"panicPatient"_s, alert.patientName, content);
  patient->setFont(interfaceFont(16, QFont::Bold));
  // The stretch gives the name all spare width, while the chip keeps its own width and stays at
  // the top when a long name wraps.
  top->addWidget(patient, 1);
  PillLabel* chip = resolved
                        ? makeLabServicesChip(kConfirmedChip.pick(arabic), colours::green, content)
                        : makeLabServicesChip(kUrgentChip.pick(arabic), kUrgentRed, content);
  chip->setObjectName(u"panicChip"_s);
  top->addWidget(chip, 0, Qt::AlignTop);
  column->addLayout(top);
  auto* result = panicCardLabel(u"panicResult"_s,
                                kAnalytePrefix.pick(arabic) + alert.analyteName +
                                    kResultPrefix.pick(arabic) + alert.valueDisplay,
                                content);
  result->setFont(interfaceFont(14, QFont::Bold));
  result->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::red)));
  column->addWidget(result);
  auto* alerted = panicCardLabel(u"panicAlerted"_s,
                                 kAlertedPrefix.pick(arabic) + panicAlertedText(alert), content);
  applyTextStyle(alerted, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(alerted);
  if (resolved) {
    auto* rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
    column->addWidget(rule);
    // When no technician name is held, the generic staff word takes its place, so the line ends in
    // "(Audited by Tech: Staff)". An empty but present name is shown as it is.
    auto* notified = panicCardLabel(
        u"panicNotified"_s,
        kNotifiedPrefix.pick(arabic) + alert.notifiedClinicianName + kAuditedPrefix.pick(arabic) +
            alert.resolvedByTechName.value_or(kStaff.pick(arabic)) + u')',
        content);
    notified->setFont(interfaceFont(13, QFont::Bold));
    notified->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::green)));
    column->addWidget(notified);
  } else {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* readBack = new QPushButton(materialIcon(u"phone_in_talk", Qt::white),
                                     kDocumentReadBack.pick(arabic), content);
    readBack->setObjectName(u"documentReadBackButton"_s);
    readBack->setAutoDefault(false);
    readBack->setCursor(Qt::PointingHandCursor);
    readBack->setFont(interfaceFont(13, QFont::Bold));
    readBack->setStyleSheet(
        u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
        u" padding: 8px 14px; }"_s.arg(styleSheetColor(colours::red)));
    // The alert is captured by value, because the reference belongs to a row that a later load may
    // replace while this button still exists.
    connect(readBack, &QPushButton::clicked, this, [this, alert] { openReadBack(alert); });
    row->addWidget(readBack);
    column->addLayout(row);
  }
  auto* card = new AppCard(content);
  card->setObjectName(u"panicCard"_s);
  card->setBorder(resolved ? colours::green : colours::red, resolved ? 1.0 : 2.0);
  return card;
}

// Shows the busy page, waits for the repository, then renders again whatever the outcome.
QCoro::Task<> PanicAlertsScreen::loadCriticalAlerts() {
  QPointer<PanicAlertsScreen> self(this);
  // A local copy keeps the repository alive through the wait even if the screen, and repository_
  // with it, is destroyed.
  std::shared_ptr<LabServicesRepository> repository = repository_;
  loading_ = true;
  render();
  std::vector<PanicAlert> loaded;
  bool ok = false;
  try {
    loaded = co_await repository->fetchCriticalAlerts();
    ok = true;
  } catch (...) {
    // A failed load says nothing and keeps the list held before.
  }
  // The screen may have been destroyed during the wait, so no member may be touched before this
  // check.
  if (!self) co_return;
  // An empty answer is still a success and clears the list; only an exception leaves alerts_ as it
  // was.
  if (ok) alerts_ = std::move(loaded);
  // Cleared on failure as well, otherwise the busy page would stay up.
  loading_ = false;
  render();
}

void PanicAlertsScreen::openReadBack(const PanicAlert& alert) {
  const QPointer<PanicAlertsScreen> self(this);
  // The callback holds a guarded pointer, so it does nothing if the screen is gone by the time the
  // alert is resolved.
  openPanicReadBackDialog(this, repository_, alert, isArabicUi(), [self] {
    if (self) fireAndForget(self->loadCriticalAlerts());
  });
}

}  // namespace hc
