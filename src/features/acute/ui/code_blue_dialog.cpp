/*
 * Sends two kinds of alarm and reports how each one ended: a dialog broadcasts a chosen alert code
 * with a location, and a function raises the alarm of one bed. Both run as coroutines that wait
 * for the repository and then check that their widget still exists before showing anything.
 * Failures of both get their text from the same function. The dialog allows one broadcast at a
 * time, while bed alarms share a set of ids so that a bed has at most one alarm under way.
 */
#include "features/acute/ui/code_blue_dialog.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/data/er_triage_repository.h"
#include "features/acute/ui/er_ui_parts.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <set>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QColor kAlarmRed(0xFF, 0x52, 0x52);
// The card is painted in this dark colour whatever the theme, so its texts use fixed whites: alpha
// 200 of 255 is about 78 %, 178 about 70 %.
const QColor kAlarmNight(0x0F, 0x17, 0x2A);
constexpr auto kAlarmSentDuration = 5000ms;

const Bilingual kAlarmTitle{u"إطلاق إنذار طوارئ فوري"_s, u"EMERGENCY CRASH BROADCAST"_s};
const Bilingual kAlarmDescription{
    u"سيتم إرسال إشعار فوري مع صافرة إنذار لكافة أطباء وممرضي الإنعاش بالطابق."_s,
    u"Will broadcast high-priority audible alarms across all staff devices."_s};
const Bilingual kAlarmNotConfirmed{u"لم يؤكد الخادم إرسال الإنذار."_s,
                                   u"The server did not confirm the alarm."_s};
const Bilingual kAlarmCodeLabel{u"رمز الإنذار"_s, u"Alert Code"_s};
const Bilingual kAlarmLocationLabel{u"الموقع / الغرفة / الجناح *"_s, u"Location / Room / Ward *"_s};
const Bilingual kAlarmCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kAlarmSending{u"جارٍ الإرسال..."_s, u"BROADCASTING..."_s};
const Bilingual kAlarmSend{u"أطلق الإنذار الآن"_s, u"TRIGGER EMERGENCY NOW"_s};
const Bilingual kAlarmFailed{u"تعذر إرسال الإنذار: "_s, u"Broadcast failed: "_s};
const Bilingual kAlarmSent{u"🚨 أُرسل إنذار %1 إلى كل الطاقم الطبي!"_s,
                           u"🚨 %1 EMERGENCY BROADCAST SENT TO ALL MEDICAL STAFF!"_s};
const Bilingual kBedAlarmSent{u"🚨 أُطلق إنذار الإنعاش للسرير"_s, u"🚨 CODE BLUE ALARM DISPATCHED"_s};
const Bilingual kDefaultLocation{u"غرفة الطوارئ / منطقة الإنعاش"_s,
                                 u"Emergency Room (ER) / Resuscitation Bay"_s};

// The alert codes and their labels, in the order of the picker.
constexpr KeyLabel kAlertCodeLabels[] = {
    {u"CODE_BLUE", u"🚨 كود أزرق (توقف القلب)", u"🚨 CODE BLUE (Cardiac Arrest)"},
    {u"CODE_RED", u"🔥 كود أحمر (حريق / خطر في المنشأة)", u"🔥 CODE RED (Fire / Facility Hazard)"},
    {u"CODE_TRAUMA", u"🩸 تفعيل الإصابات الجماعية",
     u"🩸 MASS TRAUMA ACTIVATION"}};
// The short name of an alert code in a sentence.
constexpr KeyLabel kAlertCodeNames[] = {{u"CODE_BLUE", u"الكود الأزرق", u"CODE BLUE"},
                                        {u"CODE_RED", u"الكود الأحمر", u"CODE RED"},
                                        {u"CODE_TRAUMA", u"الإصابات الجماعية", u"MASS TRAUMA"}};

// The text of a failed alarm: the server's own message when it answered
// another status, else the shared mapper's text.
QString alarmFailureText(const std::exception_ptr& failure, bool arabic) {
  // Rethrowing sorts the stored exception by type; the pointer must not be null. An ApiReplyError
  // gives the server's message, or the fixed text if that is missing or empty. Anything else
  // leaves the try block and gets the shared text.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiReplyError& refused) {
    if (auto message = extractApiErrorMessage(refused.reply()); message && !message->isEmpty()) {
      return *message;
    }
    return kAlarmNotConfirmed.pick(arabic);
  } catch (...) {
  }
  return netErrorMessage(failure, arabic);
}

QLabel* alarmFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  setTextColor(label, QColor(255, 255, 255, 200));
  return label;
}

// The beds whose alarm is being sent.
std::set<qint64>& bedAlarmsInFlight() {
  // One set for the whole program, so two screens showing the same bed cannot both have its alarm
  // under way.
  static std::set<qint64> beds;
  return beds;
}

}  // namespace

// These codes are also the keys of the two label tables above; a new code needs an entry in each.
const QStringList& CodeBlueDialog::alertCodes() {
  static const QStringList codes{u"CODE_BLUE"_s, u"CODE_RED"_s, u"CODE_TRAUMA"_s};
  return codes;
}

QString CodeBlueDialog::defaultLocation(QStringView languageCode) {
  return kDefaultLocation.pick(languageCode);
}

CodeBlueDialog::CodeBlueDialog(std::shared_ptr<ErTriageRepository> repository, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"codeBlueDialog"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"emergency", kAlarmRed, 28, devicePixelRatioF()));
  header->addWidget(icon, 0, Qt::AlignTop);
  title_ = new QLabel(this);
  title_->setObjectName(u"codeBlueTitle"_s);
  title_->setWordWrap(true);
  title_->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title_, kAlarmRed);
  header->addWidget(title_, 1);
  column->addLayout(header);

  description_ = new QLabel(this);
  description_->setObjectName(u"codeBlueDescription"_s);
  description_->setWordWrap(true);
  description_->setFont(interfaceFont(13));
  setTextColor(description_, QColor(255, 255, 255, 178));
  column->addWidget(description_);

  codeLabel_ = alarmFieldLabel(QString(), this);
  column->addWidget(codeLabel_);
  code_ = new QComboBox(this);
  code_->setObjectName(u"codeBlueCode"_s);
  // Items start without text, which retranslate() fills in. The code is kept as item data, so what
  // is sent does not depend on the language.
  for (const QString& alert : alertCodes()) code_->addItem(QString(), alert);
  code_->setCurrentIndex(0);
  column->addWidget(code_);

  locationLabel_ = alarmFieldLabel(QString(), this);
  column->addWidget(locationLabel_);
  location_ = new QLineEdit(defaultLocation(currentLanguageCode()), this);
  location_->setObjectName(u"codeBlueLocation"_s);
  column->addWidget(location_);

  column->addSpacing(6);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(u"codeBlueCancel"_s);
  cancel_->setAutoDefault(false);
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->setFlat(true);
  cancel_->setStyleSheet(
      u"QPushButton { color: rgba(255,255,255,200); border: none;"
      u" padding: 8px 14px; }"_s);
  // Cancel stays enabled during a broadcast. Closing then does not recall the request;
  // runBroadcast() finds the dialog closed and ends without a message.
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel_);
  send_ = new ErBusyButton(kAlarmRed, u"campaign"_s, 44, this);
  send_->setObjectName(u"codeBlueSend"_s);
  connect(send_, &QPushButton::clicked, this, &CodeBlueDialog::broadcastCodeBlue);
  actions->addWidget(send_);
  column->addLayout(actions);

  followLanguage(this, [this] { retranslate(); });
}

void CodeBlueDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kAlarmTitle.pick(code));
  description_->setText(kAlarmDescription.pick(code));
  codeLabel_->setText(kAlarmCodeLabel.pick(code));
  locationLabel_->setText(kAlarmLocationLabel.pick(code));
  cancel_->setText(kAlarmCancel.pick(code));
  for (int i = 0; i < code_->count(); ++i) {
    code_->setItemText(i, keyLabel(kAlertCodeLabels, code_->itemData(i).toString(), code));
  }
  // The location as it starts follows the language; one the user typed stays.
  if (location_->text() == kDefaultLocation.ar || location_->text() == kDefaultLocation.en) {
    location_->setText(kDefaultLocation.pick(code));
  }
  // Passing the current state back in renews the button's label in the new language without
  // changing whether it is enabled.
  setBroadcasting(broadcasting_);
}

// The path is inset by 1 because a pen 2 wide draws 1 to each side of it: at the width of 480 the
// path runs from 1 to 479 and the border from 0 to 480, so nothing is cut off.
void CodeBlueDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
  painter.fillPath(card, kAlarmNight);
  painter.setPen(QPen(kAlarmRed, 2));
  painter.drawPath(card);
}

void CodeBlueDialog::setBroadcasting(bool broadcasting) {
  broadcasting_ = broadcasting;
  // The sending label replaces the ring: the alarm says what it does.
  send_->setLabel((broadcasting ? kAlarmSending : kAlarmSend).pick(currentLanguageCode()));
  send_->setEnabled(!broadcasting);
}

// A closed dialog may not be destroyed yet, so existing is not enough. Without a CentredDialog
// around it, the widget counts as shown for as long as it exists.
bool CodeBlueDialog::stillShown() const {
  const CentredDialog* dialog = CentredDialog::of(const_cast<CodeBlueDialog*>(this));
  return !dialog || dialog->isOpen();
}

// A QCoro task runs at once up to its first wait, so broadcasting_ is already true when this
// returns and a quick second click is turned away.
void CodeBlueDialog::broadcastCodeBlue() {
  if (broadcasting_) return;
  fireAndForget(runBroadcast());
}

QCoro::Task<> CodeBlueDialog::runBroadcast() {
  QPointer<CodeBlueDialog> self(this);
  const QString alertCode = code_->currentData().toString();
  const QString location = location_->text().trimmed();
  setBroadcasting(true);
  // The dialog may be destroyed during the wait, so the coroutine holds its own share of the
  // repository and uses the copies of code and location taken above.
  const std::shared_ptr<ErTriageRepository> repository = repository_;
  std::exception_ptr failure;
  try {
    co_await repository->broadcastCodeBlue(alertCode, location);
  } catch (...) {
    failure = std::current_exception();
  }
  // Must come before any use of a member after the wait; self is tested first, since stillShown()
  // itself needs a living object.
  if (!self || !stillShown()) co_return;
  const bool arabic = isArabicUi();
  if (failure) {
    logWarning(u"Code Blue broadcast failed"_s, failure);
    setBroadcasting(false);
    showErrorMessage(this, kAlarmFailed.pick(arabic) + alarmFailureText(failure, arabic));
    Q_EMIT broadcastFinished(false);
    co_return;
  }
  // The window is remembered before closing, because the dialog may be gone when the message is
  // shown. broadcasting_ stays true on success, so the closing dialog cannot send twice.
  QPointer<QWidget> host = window();
  Q_EMIT broadcastFinished(true);
  if (CentredDialog::of(this)) CentredDialog::closeWith(this, true);
  const QString code = arabic ? u"ar"_s : u"en"_s;
  showMessage(host,
              AppMessage{kAlarmSent.pick(arabic).arg(keyLabel(kAlertCodeNames, alertCode, code)),
                         errorMessageColor(), kAlarmSentDuration});
}

QCoro::Task<> dispatchBedCodeBlue(QWidget* screen, qint64 bedId, bool arabic,
                                  std::shared_ptr<ErTriageRepository> repository) {
  QPointer<QWidget> target(screen);
  // insert() reports false when the id is already in the set: a second tap on bed 12 during its
  // first request ends here, while bed 13 goes ahead.
  if (!bedAlarmsInFlight().insert(bedId).second) {
    logInfo(u"The Code Blue of bed %1 is still being sent"_s.arg(bedId));
    co_return;
  }
  std::exception_ptr failure;
  Json reply;
  try {
    // Inside the try block, so a failed lookup is reported like a failed request and the bed is
    // still released below.
    if (!repository) repository = serviceLocator().get<ErTriageRepository>();
    playHaptic(HapticKind::heavyImpact);
    reply = co_await repository->dispatchBedCodeBlue(bedId);
  } catch (...) {
    failure = std::current_exception();
  }
  // Released before the check of the screen: returning first would leave the id in the set and
  // block this bed's alarm for as long as the program runs.
  bedAlarmsInFlight().erase(bedId);
  if (!target) co_return;
  if (failure) {
    logWarning(u"Bed Code Blue failed"_s, failure);
    showErrorMessage(target, alarmFailureText(failure, arabic));
    co_return;
  }
  // The server's own words only in English, the language it writes.
  const std::optional<QString> message = optionalText(reply, "message");
  // All three tests belong to the condition before the question mark. In Arabic, or with a missing
  // or blank message, the fixed text is shown.
  const QString text =
      message && !message->trimmed().isEmpty() && !arabic ? *message : kBedAlarmSent.pick(arabic);
  showMessage(target, AppMessage{text, errorMessageColor(), kAlarmSentDuration, true});
}

// The dialog is created without a parent, so the caller takes ownership.
QWidget* buildCodeBlueDialog(const DialogArguments& /*arguments*/) {
  return new CodeBlueDialog(serviceLocator().get<ErTriageRepository>());
}

void runBedCodeBlueOpener(QWidget* context, const DialogArguments& arguments) {
  // Without an arabic argument the current UI language decides. No repository is passed, so the
  // one from the service locator is used.
  fireAndForget(dispatchBedCodeBlue(context, arguments.integer(u"bedId"_s),
                                    arguments.flag(u"arabic"_s, isArabicUi())));
}

}  // namespace hc
