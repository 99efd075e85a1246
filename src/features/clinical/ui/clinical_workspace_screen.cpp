/*
 * Builds the consultation screen and keeps it in step with the visit's notifier. Each state change
 * is stored in shown_ and goes through render, which fills the form when allowed, updates the
 * notes tab and rebuilds the patient panel, orders and timeline from scratch. The form's text
 * lives in fields_, outside the state, so those rebuilds don't touch it. saveAndComplete reads the
 * fields, saves them, marks the appointment completed, reloads the dashboard and closes the
 * screen; completing_ blocks a second run meanwhile.
 */
#include "features/clinical/ui/clinical_workspace_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_order_payloads.h"
#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/state/consultation_form.h"
#include "features/clinical/ui/clinical_notes_tab.h"
#include "features/clinical/ui/past_visits_timeline.h"
#include "features/clinical/ui/workspace_orders_tab.h"
#include "features/clinical/ui/workspace_patient_panel.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const Bilingual kWorkspaceTitle{u"مساحة العمل السريرية"_s, u"Clinical Workspace"_s};
const Bilingual kRefreshWorkspace{u"تحديث"_s, u"Refresh"_s};
const Bilingual kNotesTab{u"الملاحظات"_s, u"Clinical Notes"_s};
const Bilingual kOrdersTab{u"الطلبات والإحالات"_s, u"Orders & Referrals"_s};
const Bilingual kTimelineTab{u"السجل"_s, u"Timeline"_s};
const Bilingual kSaveAndComplete{u"حفظ وإنهاء الزيارة"_s, u"SAVE & COMPLETE VISIT"_s};
const Bilingual kVisitCompleted{u"تم حفظ الكشفية واعتماد المعاينة كـ (مكتملة) بنجاح!"_s,
                                u"Clinical encounter saved & marked as Completed!"_s};
const QColor kSaveGreen{0x2E, 0x7D, 0x32};

// Clears `layout` and puts `widget` in it.
void replaceContent(QVBoxLayout* layout, QWidget* widget) {
  // Deleting a layout item leaves its widget alive, so the widget is released separately.
  // deleteLater waits for the event loop, because the widget being replaced may be the one whose
  // signal led to this render.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) old->deleteLater();
    delete item;
  }
  layout->addWidget(widget);
}

}  // namespace

ClinicalWorkspaceScreen::ClinicalWorkspaceScreen(qint64 appointmentId, Router* router,
                                                 QWidget* parent)
    : QWidget(parent), appointmentId_(appointmentId), router_(router) {
  setObjectName(u"clinicalWorkspaceScreen"_s);
  notifier_ = &clinicalWorkspaceProvider().watch(appointmentId_, this);
  const Theme& theme = currentTheme();

  // fields_ and kConsultationKeys share their indices: fields_[i] holds the text for key i, here,
  // in field() and when filling and saving. The array has 27 places, so the key list must not grow
  // past that without it.
  for (std::size_t i = 0; i < kConsultationKeys.size(); ++i) {
    auto* edit = new QPlainTextEdit(this);
    // The length is passed along because a string_view need not end in a null character.
    edit->setObjectName(
        QString::fromLatin1(kConsultationKeys[i].data(), qsizetype(kConsultationKeys[i].size())));
    // Without hide() the editors would appear with the screen, as its direct children, before
    // anything has placed them.
    edit->hide();
    fields_[i] = edit;
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"workspaceAppBar"_s);
  styleAsAppBar(bar);
  auto* barColumn = new QVBoxLayout(bar);
  barColumn->setContentsMargins(16, 8, 8, 0);
  barColumn->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  title_ = new QLabel(bar);
  title_->setObjectName(u"workspaceTitle"_s);
  styleAsAppBarTitle(title_);
  titleRow->addWidget(title_, 1);
  refresh_ = new QToolButton(bar);
  refresh_->setObjectName(u"refreshButton"_s);
  refresh_->setAutoRaise(true);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIcon(materialIcon(u"refresh", theme.components.appBarActionIcon));
  refresh_->setIconSize(QSize(22, 22));
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadWorkspace());
  });
  titleRow->addWidget(refresh_);
  barColumn->addLayout(titleRow);
  tabs_ = new QTabBar(bar);
  tabs_->setObjectName(u"workspaceTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  for (int i = 0; i < 3; ++i) tabs_->addTab(QString());
  barColumn->addWidget(tabs_);
  column->addWidget(bar);

  // The patient panel's place.
  panelSlot_ = new QWidget(this);
  panelSlot_->setObjectName(u"patientPanelSlot"_s);
  panelSlot_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  panelLayout_ = new QVBoxLayout(panelSlot_);
  panelLayout_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(panelSlot_);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(u"workspacePages"_s);
  // The notes tab looks its editors up through field(), so fields_ has to be complete before this
  // point. It is created once and kept, unlike the contents of the other two pages.
  notesTab_ = new ClinicalNotesTab(
      appointmentId_, [this](std::string_view key) { return field(key); }, notifier_->state(),
      pages_);
  pages_->addWidget(notesTab_);
  for (QVBoxLayout** page : {&ordersPage_, &timelinePage_}) {
    auto* holder = new QWidget(pages_);
    *page = new QVBoxLayout(holder);
    (*page)->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(holder);
  }
  column->addWidget(pages_, 1);
  // Connected after the tabs are added: the first addTab already emits currentChanged, and
  // selectTab needs pages_ and the save bar, which did not exist then.
  connect(tabs_, &QTabBar::currentChanged, this, &ClinicalWorkspaceScreen::selectTab);

  // The save bar, over the bottom of the tab views.
  saveBar_ = new QWidget(this);
  saveBar_->setObjectName(u"saveBar"_s);
  auto* saveRow = new QHBoxLayout(saveBar_);
  saveRow->setContentsMargins(0, 0, 0, 0);
  saveButton_ = new QPushButton(saveBar_);
  saveButton_->setObjectName(u"saveButton"_s);
  saveButton_->setCursor(Qt::PointingHandCursor);
  saveButton_->setFont(interfaceFont(16, QFont::Bold));
  saveButton_->setIconSize(QSize(22, 22));
  saveButton_->setIcon(materialIcon(u"check_circle", Qt::white));
  saveButton_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 14px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          kSaveGreen.name(), withOpacity(kSaveGreen, 0.6).name(QColor::HexArgb)));
  saveRow->addWidget(saveButton_);
  // The spinner sits in the button without a layout; updateSaveButton centres it by hand.
  saveSpinner_ = new ProgressSpinner(Qt::white, 24, saveButton_);
  saveSpinner_->hide();
  connect(saveButton_, &QPushButton::clicked, this, [this] { fireAndForget(saveAndComplete()); });
  // The effect fades the whole bar, button and spinner included; selectTab drives it through the
  // animation.
  saveBarOpacity_ = new QGraphicsOpacityEffect(saveBar_);
  saveBarOpacity_->setOpacity(1.0);
  saveBar_->setGraphicsEffect(saveBarOpacity_);
  saveBarFade_ = new QPropertyAnimation(saveBarOpacity_, "opacity", this);
  saveBarFade_->setDuration(kSaveBarFadeMs);
  saveBar_->raise();

  connect(notifier_, &ClinicalWorkspaceNotifier::stateChanged, this,
          &ClinicalWorkspaceScreen::onStateChanged);
  // retranslate renders from shown_, so the notifier's current state is copied before the language
  // hook is set up.
  shown_ = notifier_->state();
  followLanguage(this, [this] { retranslate(); });
}

QPlainTextEdit* ClinicalWorkspaceScreen::field(std::string_view key) const {
  for (std::size_t i = 0; i < kConsultationKeys.size(); ++i)
    if (kConsultationKeys[i] == key) return fields_[i];
  return nullptr;
}

Json ClinicalWorkspaceScreen::panelPatient() const {
  if (shown_.patient) return *shown_.patient;
  return Json{{"full_name", "Patient #" + std::to_string(appointmentId_)}};
}

qint64 ClinicalWorkspaceScreen::recordId() const {
  // The reference keeps the temporary alive to the end of the method. With no record the value is
  // null, which is not an integer, so the appointment id is returned.
  const Json& id = shown_.record ? member(*shown_.record, "id") : Json();
  return id.is_number_integer() ? id.get<qint64>() : appointmentId_;
}

Router* ClinicalWorkspaceScreen::router() const {
  if (router_) return router_;
  // The nearest enclosing host wins. The search runs on each call, so it follows the screen if it
  // is placed under another parent.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* host = qobject_cast<NavigatorHost*>(w)) return &host->router();
  return nullptr;
}

void ClinicalWorkspaceScreen::onStateChanged(const ClinicalWorkspaceState& state) {
  // The old state is copied before shown_ is overwritten, since a message is shown only if it
  // differs from the one in the state before.
  const ClinicalWorkspaceState previous = shown_;
  shown_ = state;
  render(state);
  const bool newError = state.errorMessage && state.errorMessage != previous.errorMessage;
  const bool newSuccess = state.successMessage && state.successMessage != previous.successMessage;
  if (newError) {
    // saveAndComplete checks for errors after its wait, but the message may already have been
    // cleared below by then. This flag keeps the fact that one arrived.
    if (completing_) errorWhileCompleting_ = true;
    showMessage(this, errorMessage(*state.errorMessage));
  }
  if (newSuccess) showMessage(this, successMessage(*state.successMessage));
  if ((newError || newSuccess) && notifier_) notifier_->clearMessages();
}

void ClinicalWorkspaceScreen::fillFormFromRecord(const ClinicalWorkspaceState& state) {
  if (!state.record) return;
  if (filled_) {
    // A stand-in from the cached appointment gives way, once, to the first
    // real record, unless the doctor has typed since.
    if (!filledFromCachedRow_ || state.recordFromCachedRow) return;
    // Cleared before the check for typing, so the chance is used up either way: if one field has
    // been edited, all 27 keep their text and later records don't overwrite them.
    filledFromCachedRow_ = false;
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i]->document()->isModified()) return;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i]->setPlainText(consultationText(*state.record, kConsultationKeys[i]));
    // Marks the filled text as the unedited baseline, so that isModified() later means the doctor
    // has typed.
    fields_[i]->document()->setModified(false);
  }
  filled_ = true;
  filledFromCachedRow_ = state.recordFromCachedRow;
}

void ClinicalWorkspaceScreen::render(const ClinicalWorkspaceState& state) {
  fillFormFromRecord(state);
  WorkspaceOrdersContext context{
      .appointmentId = appointmentId_,
      .recordId = recordId(),
      .router = [self = QPointer<ClinicalWorkspaceScreen>(this)]() -> Router* {
        // Orders and timeline widgets may ask for the router long after this render. The guarded
        // pointer gives them nullptr once the screen is gone, and the lookup happens at the time
        // of the call.
        return self ? self->router() : nullptr;
      },
      .recordPendingSync = !workspaceRecordId(state, appointmentId_)};
  notesTab_->setState(state);
  // The panel, the orders and the timeline are new widgets on every render, so anything they keep
  // only in themselves is lost with the next state change.
  replaceContent(panelLayout_, new WorkspacePatientPanel(panelPatient(), appointmentId_,
                                                         state.vitals, context.router));
  replaceContent(ordersPage_, new WorkspaceOrdersTab(context, state));
  replaceContent(timelinePage_, new PastVisitsTimeline(state.pastRecords, context.router));
  updateSaveButton();
}

void ClinicalWorkspaceScreen::selectTab(int index) {
  pages_->setCurrentIndex(index);
  const bool show = index == 0;
  // At zero opacity the bar still lies over the page, so on the other tabs it has to let clicks
  // through to what is beneath.
  saveBar_->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
  saveBarFade_->stop();
  // Starting from the current opacity avoids a jump when the tab changes in mid-fade: stopped at
  // 0.4 on the way out, the bar returns from 0.4 to 1.
  saveBarFade_->setStartValue(saveBarOpacity_->opacity());
  saveBarFade_->setEndValue(show ? 1.0 : 0.0);
  saveBarFade_->start();
  updateSaveButton();
}

void ClinicalWorkspaceScreen::updateSaveButton() {
  // completing_ also covers the steps after the consultation is saved, the status update and the
  // dashboard reload, when isSaving need no longer be set.
  const bool busy = completing_ || shown_.isSaving;
  saveButton_->setEnabled(!busy && tabs_->currentIndex() == 0);
  // Keeps the keyboard from reaching the button while the bar is faded out.
  saveButton_->setFocusPolicy(tabs_->currentIndex() == 0 ? Qt::StrongFocus : Qt::NoFocus);
  // A single "&" in a button's text marks a shortcut letter; doubled, it is shown as one.
  saveButton_->setText(busy ? QString()
                            : kSaveAndComplete.pick(isArabicUi()).replace(u'&', u"&&"_s));
  saveButton_->setIcon(busy ? QIcon() : materialIcon(u"check_circle", Qt::white));
  saveSpinner_->setVisible(busy);
  saveSpinner_->move((saveButton_->width() - saveSpinner_->width()) / 2,
                     (saveButton_->height() - saveSpinner_->height()) / 2);
}

void ClinicalWorkspaceScreen::placeSaveBar() {
  // The bar ends clear of the quick-action hub's button in the end corner.
  const int endMargin = floating_corner::kEndMargin;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Height 800 puts the top at 800 - 24 - 58 = 718 and the bottom edge 24 above the screen's. The
  // wider end margin swaps sides in a right-to-left layout, and qMax keeps the width from going
  // negative on a very narrow screen.
  saveBar_->setGeometry(rtl ? endMargin : kSaveBarMargin,
                        height() - kSaveBarMargin - kSaveBarHeight,
                        qMax(0, width() - kSaveBarMargin - endMargin), kSaveBarHeight);
  saveBar_->raise();
  updateSaveButton();
}

void ClinicalWorkspaceScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSaveBar();
}

void ClinicalWorkspaceScreen::retranslate() {
  const bool arabic = isArabicUi();
  title_->setText(kWorkspaceTitle.pick(arabic));
  refresh_->setToolTip(kRefreshWorkspace.pick(arabic));
  refresh_->setAccessibleName(kRefreshWorkspace.pick(arabic));
  tabs_->setTabText(0, kNotesTab.pick(arabic));
  // "&" would mark a shortcut letter.
  tabs_->setTabText(1, kOrdersTab.pick(arabic).replace(u'&', u"&&"_s));
  tabs_->setTabText(2, kTimelineTab.pick(arabic));
  placeSaveBar();  // the direction flipped with the language
  render(shown_);
}

QCoro::Task<> ClinicalWorkspaceScreen::saveAndComplete() {
  if (completing_ || shown_.isSaving || tabs_->currentIndex() != 0 || !notifier_) co_return;
  // The screen and the notifier can both be destroyed while a co_await is pending, so each is
  // checked through its guarded pointer before it is used again.
  QPointer<ClinicalWorkspaceScreen> self(this);
  QPointer<ClinicalWorkspaceNotifier> workspace = notifier_;
  completing_ = true;
  errorWhileCompleting_ = false;
  updateSaveButton();
  const bool arabic = isArabicUi();
  const qint64 visit = consultationVisitId(shown_.record, appointmentId_);
  std::array<QString, 27> texts;
  // The texts, the visit id and the language are taken before the first wait; what is typed
  // afterwards is not part of this save.
  for (std::size_t i = 0; i < fields_.size(); ++i) texts[i] = fields_[i]->toPlainText();

  const WriteReport saved = co_await workspace->saveConsultation(consultationPayload(visit, texts));
  // The order matters: a missing notifier ends the test before its state is read, and
  // errorWhileCompleting_ is read only while the screen exists. A closed screen alone is not a
  // failure, so the visit can still be marked completed.
  const bool failed = !workspace || (self && errorWhileCompleting_) || !saved.kept() ||
                      workspace->state().errorMessage.has_value();
  WriteStatus status = saved.status;
  if (!failed) {
    QPointer<DoctorDashboardNotifier> dashboard = &doctorDashboardProvider().notifier();
    const WriteOutcome completed =
        co_await dashboard->updateAppointmentStatus(visit, u"completed"_s);
    // One queued step makes the whole result queued: a consultation saved on the server with its
    // status update still waiting is reported as queued.
    if (completed.isQueued()) status = WriteStatus::queued;
    if (dashboard) co_await dashboard->loadDashboard();
  }
  // From here on members are used, so a destroyed screen has to stop first.
  if (!self) co_return;
  completing_ = false;
  updateSaveButton();
  // The screen stays open with its text, and the button is enabled again for another try.
  if (failed) co_return;
  // Takes down the message on display, such as the one for the save itself, before the report on
  // the visit is shown.
  if (QWidget* top = window(); MessageBar* bar = MessageBar::existing(top)) bar->dismissCurrent();
  // Completed only once the server has the visit; queued, the bar says so.
  showWriteReport(this, reportWrite(status, kVisitCompleted, arabic), 3s);
  // Closing comes last because it may destroy the screen. When there is no page to go back to, the
  // screen stays.
  if (Router* pages = router(); pages && pages->canPop()) pages->pop();
}

}  // namespace hc
