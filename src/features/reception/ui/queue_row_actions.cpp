/*
 * Carries out what a receptionist can do with one row of the queue: call, chat, check in, or pick
 * an entry from the row's menu. runQueueRowAction handles the direct buttons and opens a
 * QueueRowMenu; a chosen entry goes on to runQueueRowMenuEntry, which dispatches on its string
 * value. One table of entries feeds the menu, the list of accepted values and the dispatch, so
 * those strings must agree. Work that waits on the network or on another program runs in detached
 * coroutines, which hold widgets and notifiers through QPointer and look again after a wait. A
 * process-wide set of running requests keeps the two online-only entries from being started twice
 * for the same appointment.
 */
#include "features/reception/ui/queue_row_actions.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/print/a4_document_printer.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/practice/state/doctor_dashboard_state.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "features/reception/ui/appointment_follow_up_sheet.h"
#include "features/reception/ui/visit_booking_sheet.h"
#include "features/reception/ui/vitals_panel_sheet.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kRowActionAmber(0xFF, 0xC1, 0x07);
const QColor kRowActionGreen(0x16, 0xC6, 0x0C);
const QColor kRowActionBlue(0x00, 0x88, 0xFE);
// Name of the dynamic property that carries an entry's colour from the QueueRowMenu constructor,
// which sets it on the action, to initStyleOption, which reads it while the entry is painted.
const char* const kEntryColourProperty = "queueRowEntryColour";

struct RowMenuEntry {
  // The entry's identity: it becomes the action's data, the tail of its object name and the string
  // runQueueRowMenuEntry compares. It is read as Latin-1, so keep it plain ASCII.
  const char* value;
  Bilingual label;
  std::optional<QColor> colour;  // bold in this colour; plain when none
  // Puts a dividing line above this entry, which starts a new group in the menu.
  bool separatorBefore = false;
};

// The table's order is the menu's order. A new entry also needs a branch in runQueueRowMenuEntry,
// or choosing it does nothing, and a place in entryCarriesAppointment or entryCarriesPatient if it
// must wait until its record has reached the server.
const std::vector<RowMenuEntry>& rowMenuEntries() {
  static const std::vector<RowMenuEntry> entries{
      {"toggle_vip",
       {u"⭐ تقديم طارئ / VIP Fast-Track"_s, u"⭐ VIP Fast-Track Queue Jump"_s},
       kRowActionAmber},
      {"fast_checkin_collect",
       {u"⚡ تأكيد الحضور واستلام الكشفية"_s, u"⚡ Fast Check-in & Collect"_s},
       kRowActionGreen},
      {"pre_pos_book",
       {u"💳 حجز وفوترة مسبقة (POS)"_s, u"💳 Pre-Encounter Booking & POS"_s},
       kRowActionBlue},
      {"print_a4_report",
       {u"🖨️ طباعة التقرير الطبي A4"_s, u"🖨️ Print A4 Medical Report"_s},
       kRowActionGreen},
      {"vitals_growth",
       {u"👶 قياس نمو ووزن الطفل"_s, u"👶 Child Growth & Weight"_s},
       std::nullopt,
       true},
      {"vitals_temp",
       {u"🌡️ قياس الحرارة والأكسجين"_s, u"🌡️ Temp & SpO2"_s},
       std::nullopt},
      {"vitals_bp",
       {u"🩺 قياس الضغط والنبض"_s, u"🩺 Blood Pressure & HR"_s},
       std::nullopt},
      {"vitals_glucose",
       {u"🩸 قياس السكر بالدم"_s, u"🩸 Blood Sugar (RBS)"_s},
       std::nullopt},
      {"vitals_all",
       {u"📋 الفحص الشامل للعلامات الحيوية"_s, u"📋 Complete Vitals Panel"_s},
       std::nullopt},
      {"follow_up",
       {u"📞 متابعة / تأجيل / واتساب"_s, u"📞 Follow-Up / Reschedule"_s},
       std::nullopt,
       true},
      {"quick_edit",
       {u"✏️ تعديل بيانات المريض"_s, u"✏️ Quick Edit Patient"_s},
       std::nullopt},
      {"with_doctor", {u"إدخال للطبيب"_s, u"Call In"_s}, std::nullopt},
      {"completed", {u"تم الكشف"_s, u"Complete"_s}, std::nullopt},
      {"no_show", {u"لم يحضر"_s, u"No-Show"_s}, std::nullopt},
      {"whatsapp", {u"تأكيد بالواتساب"_s, u"WhatsApp Conf."_s}, std::nullopt, true},
      {"insurance", {u"التحقق من التأمين"_s, u"Verify Insurance"_s}, std::nullopt},
      {"credentials", {u"إعادة ضبط المرور"_s, u"Reset Credentials"_s}, std::nullopt},
  };
  return entries;
}

struct RowActionTexts {
  // Appended straight to an entry's label, hence the leading space.
  Bilingual pendingSuffix{u" (بانتظار المزامنة)"_s, u" (pending sync)"_s};
  Bilingual pendingSync{
      u"بانتظار المزامنة: سُجّل هذا على هذا الجهاز ولم يصل إلى الخادم بعد، فلا يمكن تنفيذ هذا الإجراء الآن."_s,
      u"Pending sync: this was recorded on this device and has not reached the server yet, so "
      u"this action cannot run now."_s};
  Bilingual vipDone{u"تم تحديث أولوية الدور"_s, u"Queue Priority Updated"_s};
  Bilingual vipFailed{u"تعذر تحديث أولوية الدور."_s, u"Queue priority not updated."_s};
  Bilingual fastDone{u"✅ تم تسجيل الدخول واستلام الكشفية بنجاح!"_s,
                     u"✅ Checked in and consultation fee collected!"_s};
  Bilingual fastFailed{u"تعذر تسجيل الدخول واستلام الكشفية."_s,
                       u"Check-in and collection failed."_s};
  // The two halves are joined around the patient's full name, so the spaces and the comma at the
  // seams belong to the text: "Hello " + name + ", this is a reminder...".
  Bilingual reminderStart{u"مرحباً أ/ "_s, u"Hello "_s};
  Bilingual reminderEnd{u"، نود تذكيركم بموعدكم الطبي اليوم في العيادة."_s,
                        u", this is a reminder regarding your appointment today."_s};
  // The asterisk that ends this half and the one that begins confirmEnd enclose the name, which
  // WhatsApp then shows in bold.
  Bilingual confirmStart{u"مرحباً بك يا أستاذ/ة *"_s, u"Hello, *"_s};
  Bilingual confirmEnd{u"* 🌹\nنود تأكيد موعدكم الطبي اليوم في عيادتنا الموحدة."_s,
                       u"* 🌹\nWe would like to confirm your clinical booking with us today."_s};
  Bilingual credentialsTitle{u"بيانات دخول المريض"_s, u"Patient Credentials Routing"_s};
  Bilingual credentialsQuestion{
      u"هل ترغب في إعادة ضبط رمز المرور للمريض وإرسال البيانات مباشرة عبر الواتساب؟"_s,
      u"Would you like to trigger the auto-healing credentials process and send the details via "
      u"WhatsApp?"_s};
  Bilingual cancel{u"إلغاء"_s, u"Cancel"_s};
  Bilingual confirm{u"تأكيد"_s, u"Confirm"_s};
  Bilingual credentialsFailed{u"تعذرت إعادة ضبط بيانات الدخول."_s,
                              u"The credentials could not be reset."_s};
};

// The texts are built once and live until the program ends, so a coroutine may keep this reference
// across a co_await.
const RowActionTexts& rowActionTexts() {
  static const RowActionTexts texts;
  return texts;
}

bool rowActionArabic() {
  return isArabicCode(currentLanguageCode());
}

// The online-only entries running now, as "<value>:<appointment id>".
std::set<QString>& runningRowRequests() {
  // Filled and emptied by runOnlineRowRequest; read by the menu to disable an entry and by
  // runQueueRowMenuEntry to drop a repeat. It belongs to no widget, so a request stays known after
  // its menu has closed.
  static std::set<QString> running;
  return running;
}

// For example "toggle_vip" on appointment 42 gives "toggle_vip:42", so the same entry on another
// row, or another entry on the same row, is not blocked.
QString rowRequestKey(const QString& value, qint64 appointmentId) {
  return value + u':' + QString::number(appointmentId);
}

// Entries that work on the appointment's number, which a row recorded offline cannot offer the
// server yet. "pre_pos_book" and "whatsapp" are in neither this list nor entryCarriesPatient, so
// they stay available on an unsynced row.
bool entryCarriesAppointment(const QString& value) {
  static const QStringList values{u"toggle_vip"_s,      u"fast_checkin_collect"_s,
                                  u"print_a4_report"_s, u"vitals_growth"_s,
                                  u"vitals_temp"_s,     u"vitals_bp"_s,
                                  u"vitals_glucose"_s,  u"vitals_all"_s,
                                  u"follow_up"_s,       u"with_doctor"_s,
                                  u"completed"_s,       u"no_show"_s};
  return values.contains(value);
}

// Entries that need only the patient's id. They wait for a queued patient, not for a queued
// appointment.
bool entryCarriesPatient(const QString& value) {
  return value == u"quick_edit"_s || value == u"insurance"_s || value == u"credentials"_s;
}

// A desk passed by the caller wins; otherwise the shared one from the provider is used.
ReceptionNotifier& deskOf(const QueueRowActionDependencies& deps) {
  return deps.desk ? *deps.desk : receptionProvider().notifier();
}

// False when the widget is destroyed or hidden. Coroutines ask this after a wait, so that no
// message is raised over a view that is gone.
bool contextShown(const QPointer<QWidget>& context) {
  return context && context->isVisible();
}

// Check-in (`status` empty) or a status change through the desk.
QCoro::Task<> runDeskStatusWrite(QPointer<QWidget> context, QPointer<ReceptionNotifier> desk,
                                 qint64 appointmentId, QString status) {
  // The parameters are values and QPointers because the caller has returned by the time a
  // suspended coroutine resumes; references to its row or widget could dangle.
  if (!desk) co_return;
  WriteOutcome outcome;
  if (status.isEmpty()) {
    outcome = co_await desk->checkInPatient(appointmentId);
  } else {
    outcome = co_await desk->updateAppointmentStatus(appointmentId, status);
  }
  // Only a refusal is reported here. Any other outcome ends without a message from this function.
  if (outcome.isRefused() && contextShown(context)) {
    showErrorMessage(context, outcome.message(rowActionArabic()));
  }
}

// "toggle_vip" and "fast_checkin_collect".
QCoro::Task<> runOnlineRowRequest(QPointer<QWidget> context, QPointer<ReceptionNotifier> desk,
                                  std::shared_ptr<ReceptionRepository> repository, QString value,
                                  qint64 appointmentId) {
  const QString key = rowRequestKey(value, appointmentId);
  // The insert is both the test and the claim: if the key is already there, this second run ends
  // before anything is sent.
  if (!runningRowRequests().insert(key).second) co_return;
  const RowActionTexts& t = rowActionTexts();
  const bool vip = value == u"toggle_vip"_s;
  // The language is read once, before the wait, so the fallback passed with the request and the
  // message shown afterwards match even if the user switches language meanwhile.
  const bool arabic = rowActionArabic();
  Json reply;
  // The exception is kept rather than handled in the catch blocks, so success and failure share
  // the steps that follow: release the key, refresh, then report.
  std::exception_ptr failure;
  bool answered = false;
  try {
    if (vip) {
      reply = co_await repository->toggleVip(appointmentId, t.vipFailed.pick(arabic));
    } else {
      reply = co_await repository->fastCheckinCollect(appointmentId, t.fastFailed.pick(arabic));
    }
    answered = true;
  } catch (const ApiReplyError&) {
    failure = std::current_exception();
    answered = true;  // the server answered, with another status
  } catch (...) {
    // With no reply from the server, answered stays false and the desk is not refreshed.
    failure = std::current_exception();
  }
  // Reached after success and failure alike, since both catch blocks fall through to it. Leaving
  // the key behind would keep the entry disabled for this appointment until the program restarts.
  runningRowRequests().erase(key);
  // Comes before the visibility test, because the desk's data should follow the server's answer
  // even when the row that started the request is no longer on screen. The desk itself may have
  // been destroyed during the wait.
  if (answered && desk) fireAndForget(desk->refreshAll());
  if (!contextShown(context)) co_return;
  if (failure) {
    showErrorMessage(context, netErrorMessage(failure, arabic));
    co_return;
  }
  // The VIP reply may bring its own wording; a missing or blank message falls back to the fixed
  // text. The check-in reply's message is not used.
  QString text = vip ? textOr(reply, "message").trimmed() : QString();
  if (text.isEmpty()) text = vip ? t.vipDone.pick(arabic) : t.fastDone.pick(arabic);
  showSuccessMessage(context, text);
}

// Building the address may throw. In that case the failure goes to the log and nothing is sent to
// the printer.
QCoro::Task<> printMedicalReport(qint64 appointmentId) {
  QString address;
  try {
    address = printPageAddress(u"medical-report"_s, QString::number(appointmentId));
  } catch (...) {
    logWarning(u"[QueueRowActions] No report address"_s, std::current_exception());
    co_return;
  }
  co_await printA4Document(std::move(address));
}

// Takes its strings by value, so they live in the coroutine's own frame and not in the caller's
// row.
QCoro::Task<> openChat(QString phone, QString message) {
  co_await openWhatsAppChat(std::move(phone), std::move(message));
}

QCoro::Task<> openDialler(QString phone) {
  co_await openPhoneDialer(std::move(phone));
}

QCoro::Task<> resetPortalCredentials(QPointer<QWidget> context,
                                     QPointer<DoctorDashboardNotifier> dashboard,
                                     QString patientId) {
  // The notifier may be gone by the time the user confirms; then no reset is requested.
  if (!dashboard) co_return;
  const bool arabic = rowActionArabic();
  const Json answer = co_await dashboard->resetPatientPortalPassword(patientId, std::nullopt);
  // A link in the answer is opened at once, even if the widget that asked has been hidden or
  // destroyed.
  const QString link = textOr(answer, "wa_url").trimmed();
  if (!link.isEmpty()) {
    co_await openExternalUrl(link);
    co_return;
  }
  // A failure answers an empty map; a reset without a link needs nothing more.
  if (!answer.empty() || !contextShown(context)) co_return;
  QString text = rowActionTexts().credentialsFailed.pick(arabic);
  // The notifier's own error is more specific than the general text and replaces it. The pointer
  // is tested again because the notifier may have been destroyed during the wait.
  if (dashboard && dashboard->state().errorMessage) {
    text = *dashboard->state().errorMessage;
  }
  showErrorMessage(context, text);
}

void askForCredentials(QWidget* context, const QueueEntry& row,
                       const QueueRowActionDependencies& deps) {
  auto* question = new PatientCredentialsConfirmation(rowActionArabic());
  CentredDialog* dialog = CentredDialog::open(context, question);
  QPointer<QWidget> target(context);
  QPointer<DoctorDashboardNotifier> dashboard(deps.dashboard);
  // Remembers whether the caller passed a dashboard, because a null QPointer alone cannot tell
  // "none was given" from "it was destroyed while the dialog was open". In the first case the
  // shared notifier is fetched once the user confirms; in the second the reset is dropped.
  const bool ownDashboard = !deps.dashboard;
  const QString patientId = row.patient.patientId;
  // Cancel also closes the dialog with a value, false, so the answer must be read and not just the
  // signal. With context as the receiver, the connection ends when that widget is destroyed.
  QObject::connect(dialog, &CentredDialog::accepted, context,
                   [target, dashboard, ownDashboard, patientId](const QVariant& yes) {
                     if (!yes.toBool()) return;
                     QPointer<DoctorDashboardNotifier> resetter = dashboard;
                     if (ownDashboard) resetter = &doctorDashboardProvider().notifier();
                     fireAndForget(resetPortalCredentials(target, resetter, patientId));
                   });
}

void showPendingSync(QWidget* context) {
  showErrorMessage(context, rowActionTexts().pendingSync.pick(rowActionArabic()));
}

// The fallback serves "vitals_all", and would also serve any new "vitals_" value not listed here,
// since the dispatch matches by prefix.
VitalsModuleType vitalsModuleOfEntry(const QString& value) {
  if (value == u"vitals_growth"_s) return VitalsModuleType::bodyMetrics;
  if (value == u"vitals_temp"_s) return VitalsModuleType::tempRespiratory;
  if (value == u"vitals_bp"_s) return VitalsModuleType::bpPulse;
  if (value == u"vitals_glucose"_s) return VitalsModuleType::bloodGlucose;
  return VitalsModuleType::comprehensive;
}

}  // namespace

const QStringList& queueRowMenuValues() {
  // Derived once from the table, so the values accepted by runQueueRowMenuEntry cannot drift from
  // those the menu shows.
  static const QStringList values = [] {
    QStringList all;
    for (const RowMenuEntry& entry : rowMenuEntries()) all << QString::fromLatin1(entry.value);
    return all;
  }();
  return values;
}

bool queueRowEntryAwaitsSync(const QString& value, const QueueEntry& row,
                             const std::vector<QString>& queuedPatientIds) {
  // Two separate waits: the appointment's, known from the row itself, and the patient's, looked up
  // by id. On an offline row whose patient is already on the server, "follow_up" waits but
  // "quick_edit" does not.
  if (row.isOffline && entryCarriesAppointment(value)) return true;
  if (!entryCarriesPatient(value)) return false;
  return std::find(queuedPatientIds.begin(), queuedPatientIds.end(), row.patient.patientId) !=
         queuedPatientIds.end();
}

// --- QueueRowMenu ----------------------------------------------------------------

QueueRowMenu::QueueRowMenu(const QueueEntry& row, const std::vector<QString>& queuedPatientIds,
                           bool arabic, QWidget* parent)
    : QMenu(parent) {
  setObjectName(u"queueRowMenu"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setFont(interfaceFont(14));
  const RowActionTexts& t = rowActionTexts();
  for (const RowMenuEntry& item : rowMenuEntries()) {
    if (item.separatorBefore) addSeparator();
    const QString value = QString::fromLatin1(item.value);
    const bool waits = queueRowEntryAwaitsSync(value, row, queuedPatientIds);
    // The state is taken when the menu is built. An open menu does not follow later changes, which
    // is why runQueueRowMenuEntry checks both conditions again.
    const bool running = runningRowRequests().count(rowRequestKey(value, row.appointmentId)) > 0;
    QString label = item.label.pick(arabic);
    if (waits) label += t.pendingSuffix.pick(arabic);
    // Qt reads a single "&" as the mark of a shortcut letter and hides it. Doubled, "Temp & SpO2"
    // appears as written. This comes after the suffix is added, so the whole label is covered.
    label.replace(u'&', u"&&"_s);  // a label, not a mnemonic
    QAction* action = addAction(label);
    action->setObjectName(u"queueRow_"_s + value);
    action->setData(value);
    action->setEnabled(!waits && !running);
    if (item.colour) {
      QFont bold = interfaceFont(14, QFont::Bold);
      action->setFont(bold);
      action->setProperty(kEntryColourProperty, *item.colour);
    }
  }
  // Room for the bold labels, which the menu measures in its own face.
  setMinimumWidth(sizeHint().width() + 48);
}

QAction* QueueRowMenu::entry(const QString& value) const {
  for (QAction* action : actions()) {
    // Separators are skipped because they carry no data, which reads as an empty string and would
    // match an empty value. The result is null when no entry has the value.
    if (!action->isSeparator() && action->data().toString() == value) return action;
  }
  return nullptr;
}

void QueueRowMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  // A disabled entry keeps the style's greyed text; its own colour would make it look available.
  if (!action || !action->isEnabled()) return;
  const QVariant colour = action->property(kEntryColourProperty);
  if (!colour.isValid()) return;
  const QColor c = colour.value<QColor>();
  // Styles differ in the palette role they draw menu text with, so the colour is set on all three.
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    option->palette.setColor(role, c);
}

// --- PatientCredentialsConfirmation -------------------------------------------

PatientCredentialsConfirmation::PatientCredentialsConfirmation(bool arabic, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"credentialsConfirmation"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(360);
  setMaximumWidth(480);
  const RowActionTexts& t = rowActionTexts();
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);
  auto* title = new QLabel(t.credentialsTitle.pick(arabic), this);
  title->setObjectName(u"credentialsTitle"_s);
  title->setWordWrap(true);
  title->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title, theme.colors.onSurface);
  column->addWidget(title);
  auto* question = new QLabel(t.credentialsQuestion.pick(arabic), this);
  question->setObjectName(u"credentialsQuestion"_s);
  question->setTextFormat(Qt::PlainText);
  question->setWordWrap(true);
  question->setFont(interfaceFont(14));
  setTextColor(question, theme.colors.subdued);
  column->addWidget(question);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(t.cancel.pick(arabic), this);
  cancel_->setObjectName(u"credentialsCancel"_s);
  cancel_->setFlat(true);
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->setFont(interfaceFont(14, QFont::DemiBold));
  cancel_->setStyleSheet(
      u"QPushButton { color: %1; border: none; padding: 8px 14px; }"_s.arg(kRowActionBlue.name()));
  // Both buttons close the surrounding dialog with a bool, which askForCredentials receives
  // through the accepted signal.
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::closeWith(this, false); });
  actions->addWidget(cancel_);
  confirm_ = new QPushButton(t.confirm.pick(arabic), this);
  confirm_->setObjectName(u"credentialsConfirm"_s);
  confirm_->setCursor(Qt::PointingHandCursor);
  confirm_->setFont(interfaceFont(14, QFont::Bold));
  confirm_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 8px 18px; }"_s.arg(kRowActionBlue.name()));
  connect(confirm_, &QPushButton::clicked, this, [this] { CentredDialog::closeWith(this, true); });
  actions->addWidget(confirm_);
  column->addLayout(actions);
}

// The widget draws its own rounded background in the theme's surface colour, read at each paint,
// so a repaint after a theme change picks up the new one.
void PatientCredentialsConfirmation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(currentTheme().colors.surface);
  painter.drawRoundedRect(QRectF(rect()), 20, 20);
}

// --- the actions --------------------------------------------------------------------

void runQueueRowAction(QWidget* context, QueueRowAction action, const QueueEntry& row,
                       QueueRowActionDependencies deps) {
  // Without a widget there is nowhere to show a message or a menu, so nothing runs.
  if (!context) return;
  const bool arabic = rowActionArabic();
  const RowActionTexts& t = rowActionTexts();
  switch (action) {
    case QueueRowAction::call: fireAndForget(openDialler(row.patient.phone)); return;
    case QueueRowAction::chat:
      fireAndForget(openChat(
          row.patient.phone,
          t.reminderStart.pick(arabic) + row.patient.fullName + t.reminderEnd.pick(arabic)));
      return;
    case QueueRowAction::checkIn: {
      // The check-in's path carries the appointment's number.
      if (row.isOffline) {
        showPendingSync(context);
        return;
      }
      // The empty status makes runDeskStatusWrite perform a check-in instead of a status change.
      fireAndForget(runDeskStatusWrite(context, &deskOf(deps), row.appointmentId, QString()));
      return;
    }
    case QueueRowAction::menu: {
      const ReceptionNotifier& desk = deskOf(deps);
      auto* menu = new QueueRowMenu(row, desk.state().queuedPatientIds, arabic, context);
      // A new menu is made each time it is opened, with fresh sync and running states, so the old
      // one must delete itself on closing or it would pile up under context.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      QPointer<QWidget> target(context);
      // The row and the dependencies are captured by copy because popup() returns at once; the
      // choice arrives after this function has ended.
      QObject::connect(menu, &QMenu::triggered, context, [target, row, deps](QAction* chosen) {
        if (target) runQueueRowMenuEntry(target, chosen->data().toString(), row, deps);
      });
      // Below the anchor, lined up with its end edge.
      QWidget* anchor = deps.anchor ? deps.anchor : context;
      const QPoint corner =
          arabic ? QPoint(0, anchor->height()) : QPoint(anchor->width(), anchor->height());
      QPoint at = anchor->mapToGlobal(corner);
      // The popup position is the menu's left edge, so left-to-right it moves back by the menu's
      // width to make the right edges meet. With an anchor 40 wide and a menu 300 wide, the menu
      // starts at 40 - 300 = -260 from the anchor's left side. In Arabic the left edges already
      // meet.
      if (!arabic) at.rx() -= menu->sizeHint().width();
      menu->popup(at);
      return;
    }
  }
}

void runQueueRowMenuEntry(QWidget* context, const QString& value, const QueueEntry& row,
                          QueueRowActionDependencies deps) {
  // A value outside the table is ignored without a message.
  if (!context || !queueRowMenuValues().contains(value)) return;
  ReceptionNotifier& desk = deskOf(deps);
  // Repeated here because the row's state may have changed since the menu was built, and because a
  // caller can come here without a menu.
  if (queueRowEntryAwaitsSync(value, row, desk.state().queuedPatientIds)) {
    showPendingSync(context);
    return;
  }
  const bool arabic = rowActionArabic();
  const RowActionTexts& t = rowActionTexts();
  const qint64 id = row.appointmentId;
  const QString& name = row.patient.fullName;
  if (value == u"toggle_vip"_s || value == u"fast_checkin_collect"_s) {
    if (runningRowRequests().count(rowRequestKey(value, id)) > 0) return;
    // The coroutine receives a shared pointer, so the repository stays alive until the request has
    // finished.
    std::shared_ptr<ReceptionRepository> repository =
        deps.repository ? deps.repository : serviceLocator().get<ReceptionRepository>();
    fireAndForget(runOnlineRowRequest(context, &desk, std::move(repository), value, id));
  } else if (value == u"pre_pos_book"_s) {
    openVisitBookingSheet(context, Json{{"patient_id", toStd(row.patient.patientId)},
                                        {"full_name", toStd(name)},
                                        {"phone", toStd(row.patient.phone)}});
  } else if (value == u"print_a4_report"_s) {
    fireAndForget(printMedicalReport(id));
  } else if (value.startsWith(u"vitals_"_s)) {
    openVitalsPanelSheet(context, id, name, vitalsModuleOfEntry(value));
  } else if (value == u"follow_up"_s) {
    const Clock& clock = deps.clock ? *deps.clock : appClock();
    // The date is taken in local time: at 22:30 UTC in a zone three hours ahead, the sheet opens
    // on the next day's date.
    const QString today = clock.now().toLocalTime().date().toString(u"yyyy-MM-dd"_s);
    openFollowUpBookingSheet(context, id, name, today, u"09:00"_s);
  } else if (value == u"quick_edit"_s || value == u"insurance"_s) {
    DialogArguments arguments;
    arguments.values.insert(u"patientId"_s, row.patient.patientId);
    presentFeatureSheet(
        context,
        value == u"quick_edit"_s ? u"QuickPatientUpdateDialog"_s : u"InsuranceEligibilityDialog"_s,
        arguments, false);
  } else if (value == u"with_doctor"_s || value == u"completed"_s) {
    // The entry's value is itself the status that is written.
    fireAndForget(runDeskStatusWrite(context, &desk, id, value));
  } else if (value == u"no_show"_s) {
    // Here the value is not the status: a no-show is recorded as cancelled.
    fireAndForget(runDeskStatusWrite(context, &desk, id, appointment_status::cancelled));
  } else if (value == u"whatsapp"_s) {
    fireAndForget(openChat(row.patient.phone,
                           t.confirmStart.pick(arabic) + name + t.confirmEnd.pick(arabic)));
  } else if (value == u"credentials"_s) {
    askForCredentials(context, row, deps);
  }
}

}  // namespace hc
