/*
 * Shows the sheet from which the desk follows up one appointment: logging a call, sending a
 * WhatsApp template, rescheduling or marking a no-show. Each tab's buttons build a JSON body whose
 * "action" names the operation and pass it to runFollowUpAction(), the one place that posts.
 * submitting_ and awaitsSync_ both block it, and setSubmitting() shows that on the buttons, so it
 * can run only once all tabs are built. After a success the desk and an existing doctor dashboard
 * reload and the sheet closes; after a failure it stays open for another try.
 */
#include "features/reception/ui/appointment_follow_up_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/clock.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/reception/data/front_desk_rows.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kFollowUpBlue(0x00, 0x88, 0xFE);
const QColor kFollowUpGreen(0x16, 0xC6, 0x0C);
const QColor kFollowUpRed(0xD6, 0x3B, 0x3B);
const QColor kFollowUpOrange(0xFF, 0x98, 0x00);
const QColor kFollowUpIndigo(0x3F, 0x51, 0xB5);
const QColor kFollowUpCancelRed(0xE5, 0x39, 0x35);

// One card of a tab. `value` goes to the server and also ends the card's object name, so
// "no_answer" is sent as the outcome and names the card "callLog_no_answer"; changing it changes
// both.
struct FollowUpOption {
  const char* value;
  Bilingual label;
  QColor colour;
};

struct FollowUpTexts {
  Bilingual doctorPrefix{u"د. "_s, u"Dr. "_s};
  Bilingual callLog{u"سجل المكالمة"_s, u"Call Log"_s};
  Bilingual whatsApp{u"رسائل واتساب"_s, u"WhatsApp"_s};
  Bilingual reschedule{u"تأجيل الموعد"_s, u"Reschedule"_s};
  Bilingual noShow{u"عدم الحضور"_s, u"No-Show"_s};
  Bilingual callPrompt{u"اختر نتيجة الاتصال الهاتفي مع المريض:"_s,
                       u"Select call outcome with patient:"_s};
  Bilingual whatsAppPrompt{u"إرسال رسالة تذكير مخصصة عبر الواتساب:"_s,
                           u"Dispatch automated follow-up via WhatsApp:"_s};
  Bilingual newDate{u"تاريخ الموعد الجديد"_s, u"New Appointment Date"_s};
  Bilingual newTime{u"الوقت الجديد"_s, u"New Time Slot"_s};
  Bilingual rescheduleReason{u"سبب التأجيل"_s, u"Reschedule Reason"_s};
  Bilingual confirmReschedule{u"تأكيد التأجيل وإرسال واتساب"_s, u"CONFIRM & WHATSAPP"_s};
  Bilingual noShowWarning{
      u"سيتم إلغاء الموعد، وحذفه من طابور اليوم، وتوثيق عدم حضور المريض في سجل الرقابة."_s,
      u"This will cancel the booking, purge it from live queue, and log a No-Show audit action."_s};
  Bilingual noShowReason{u"سبب الإلغاء / عدم الحضور"_s, u"No-Show Justification"_s};
  Bilingual confirmNoShow{u"تأكيد الإلغاء وعدم الحضور"_s, u"CONFIRM NO-SHOW"_s};
  Bilingual done{u"تمت العملية بنجاح!"_s, u"Operation completed!"_s};
  // A refusal without the server's own message.
  Bilingual failed{u"فشل تنفيذ الإجراء."_s, u"Action failed."_s};
  Bilingual awaitsSync{
      u"بانتظار المزامنة: حُجز هذا الموعد على هذا الجهاز ولم يصل إلى الخادم بعد، فلا يمكن متابعته الآن."_s,
      u"Pending sync: this booking was made on this device and has not reached the server yet, "
      u"so it cannot be followed up now."_s};
  // The texts the sheet starts with (sent as they stand).
  QString rescheduleReasonStart = u"تم التنسيق والتأجيل هاتفياً"_s;
  QString noShowReasonStart = u"لم يحضر المريض (No-Show)"_s;
  // The values are sent as "outcome" of the "call_log" action, and the cards appear in this order.
  std::vector<FollowUpOption> callOutcomes{
      {"confirmed", {u"📞 تم الاتصال وتأكيد الحضور"_s, u"Confirmed Arrival"_s}, kFollowUpGreen},
      {"no_answer", {u"📵 لم يرد / الهاتف مشغول"_s, u"No Answer / Busy"_s}, kFollowUpOrange},
      {"call_later", {u"⏳ طلب المريض الاتصال لاحقاً"_s, u"Call Back Later"_s}, kFollowUpBlue},
      {"cancelled_by_patient",
       {u"❌ اعتذر وألغى الموعد نهائياً"_s, u"Cancelled by Patient"_s},
       kFollowUpCancelRed},
  };
  // The values are sent as "template_type" of the "whatsapp_outreach" action.
  std::vector<FollowUpOption> templates{
      {"reminder", {u"📅 تذكير بالموعد المحدد اليوم"_s, u"Send Visit Reminder"_s}, kFollowUpGreen},
      {"missed_noshow",
       {u"🌷 رسالة متابعة لمن فاته الموعد"_s, u"Missed Visit Outreach"_s},
       kFollowUpGreen},
      {"reschedule_offer",
       {u"🔄 عرض تقديم / تعديل الموعد"_s, u"Reschedule Offer Template"_s},
       kFollowUpIndigo},
  };
};

// Built on the first call and kept until the program ends, so the references the tabs take into it
// stay valid.
const FollowUpTexts& followUpTexts() {
  static const FollowUpTexts texts;
  return texts;
}

QLabel* followUpLine(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  applyTextStyle(label, TextRole::titleSmall, ColorRole::onSurface);
  return label;
}

// The label doubles as the accessible name and the placeholder. As both fields start with a text,
// the placeholder shows only once the user has emptied the field.
QLineEdit* followUpField(const QString& objectName, const QString& text, const QString& label,
                         QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setPlaceholderText(label);
  field->setMinimumHeight(44);
  return field;
}

}  // namespace

// The order of steps matters: the repository is settled before awaitsSync_ is worked out, today_
// and newDate_ before the reschedule tab displays them, and the tabs are built before
// setSubmitting() reaches into their buttons.
AppointmentFollowUpSheet::AppointmentFollowUpSheet(qint64 appointmentId, const QString& patientName,
                                                   const QString& doctorName, const QString& date,
                                                   const QString& time, Dependencies deps,
                                                   QWidget* parent)
    : SheetCard(isArabicUi(), parent), appointmentId_(appointmentId), deps_(std::move(deps)) {
  setObjectName(u"appointmentFollowUpSheet"_s);
  if (!deps_.repository) deps_.repository = serviceLocator().get<ReceptionRepository>();
  Clock& clock = deps_.clock ? *deps_.clock : appClock();
  // Calendar days: tomorrow is the next day on this machine's calendar, even
  // when a daylight-saving change makes the day 23 or 25 hours long.
  today_ = clock.now().toLocalTime().date();
  // The suggested day: a sheet opened on the 31st starts with the 1st of the next month.
  newDate_ = today_.addDays(1);
  // peek() and not notifier(), so that this look at the queue never builds a notifier; desk may
  // therefore be null.
  const ReceptionNotifier* desk = deps_.desk ? deps_.desk : receptionProvider().peek();
  // One hit is enough: the booking in the repository's cache, or in either list of the queue the
  // desk holds. The answer is worked out before the tabs exist and then keeps every action
  // disabled.
  awaitsSync_ = deps_.repository->isCachedLocalBooking(appointmentId_) ||
                (desk && (holdsLocalBooking(desk->state().current, appointmentId_) ||
                          holdsLocalBooking(desk->state().waiting, appointmentId_)));

  const FollowUpTexts& t = followUpTexts();
  const bool arabic = isArabic();
  // The date and time are isolated as one left-to-right run, so that Arabic text around them does
  // not swap their parts.
  QVBoxLayout* column = buildCard({u"phone_in_talk"_s, kFollowUpBlue, patientName,
                                   t.doctorPrefix.pick(arabic) + isolated(doctorName) + u" • "_s +
                                       leftToRightIsolated(date + u' ' + time)});

  // The note explains why everything below is disabled; the tabs are still built, so the sheet
  // looks the same otherwise.
  if (awaitsSync_) {
    auto* note = new QLabel(t.awaitsSync.pick(arabic), this);
    note->setObjectName(u"followUpAwaitsSync"_s);
    note->setWordWrap(true);
    applyTextStyle(note, TextRole::bodyMedium, ColorRole::onSurface);
    note->setStyleSheet(
        u"#followUpAwaitsSync { background: %1; border: 1px solid %2;"
        u" border-radius: 10px; padding: 10px; }"_s.arg(
            styleSheetColor(withOpacity(kFollowUpOrange, 0.12)),
            styleSheetColor(withOpacity(kFollowUpOrange, 0.5))));
    column->addWidget(note);
  }

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(u"followUpTabs"_s);
  tabs_->setDocumentMode(true);
  tabs_->setStyleSheet(u"QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }"_s.arg(
      styleSheetColor(kFollowUpBlue)));
  tabs_->addTab(buildCallLogTab(), t.callLog.pick(arabic));
  tabs_->addTab(buildWhatsAppTab(), t.whatsApp.pick(arabic));
  tabs_->addTab(buildRescheduleTab(), t.reschedule.pick(arabic));
  tabs_->addTab(buildNoShowTab(), t.noShow.pick(arabic));
  column->addWidget(tabs_, 1);
  // Not only a reset: this first call brings awaitsSync_ to the buttons. It dereferences
  // reschedule_ and noShow_, which the last two tabs create.
  setSubmitting(false);
}

// A whole-width button with its own label and arrow laid out inside. It carries the finished
// request body, so a click needs nothing more from the tab, and it joins options_ to be disabled
// along with the others.
QPushButton* AppointmentFollowUpSheet::optionCard(const QString& objectName, const QString& label,
                                                  const QColor& colour, Json body,
                                                  QWidget* parent) {
  auto* card = new QPushButton(parent);
  card->setObjectName(objectName);
  // In a QDialog, Enter can press an auto-default button; a card that posts at once must not be
  // reached that way.
  card->setAutoDefault(false);
  card->setCursor(Qt::PointingHandCursor);
  card->setMinimumHeight(52);
  card->setAccessibleName(label);
  // The rule is bound to the card's object name, so each card keeps its own colour. The background
  // falls from 10% to 4% opacity when the card is disabled.
  card->setStyleSheet(
      u"QPushButton#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"
      u"QPushButton#%1:disabled { background: %4; }"_s.arg(
          objectName, styleSheetColor(withOpacity(colour, 0.10)),
          styleSheetColor(withOpacity(colour, 0.30)), styleSheetColor(withOpacity(colour, 0.04))));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 8, 16, 8);
  auto* text = new QLabel(label, card);
  text->setObjectName(u"optionLabel"_s);
  text->setFont(interfaceFont(14, QFont::Bold));
  text->setStyleSheet(u"color: %1; background: transparent;"_s.arg(styleSheetColor(colour)));
  // Mouse events pass through the label to the button beneath, so a click on the text counts as a
  // click on the card.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(text, 1);
  auto* arrow = new QLabel(card);
  const bool rtl = isArabic();
  // The arrow points onward in reading direction, which is to the left in Arabic.
  arrow->setPixmap(materialIconPixmap(rtl ? u"arrow_back_ios" : u"arrow_forward_ios", colour, 16,
                                      devicePixelRatioF()));
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(arrow);
  // The lambda keeps its own body and hands over a copy on each click, so the card can be used
  // again after a failed post.
  connect(card, &QPushButton::clicked, this,
          [this, body = std::move(body)] { fireAndForget(runFollowUpAction(body)); });
  options_.push_back(card);
  return card;
}

QWidget* AppointmentFollowUpSheet::buildCallLogTab() {
  const FollowUpTexts& t = followUpTexts();
  const bool arabic = isArabic();
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 14, 0, 0);
  column->setSpacing(10);
  column->addWidget(followUpLine(u"callLogPrompt"_s, t.callPrompt.pick(arabic), page));
  for (const FollowUpOption& option : t.callOutcomes) {
    // For the first card this gives {"action": "call_log", "outcome": "confirmed"}.
    column->addWidget(optionCard(u"callLog_"_s + QLatin1String(option.value),
                                 option.label.pick(arabic), option.colour,
                                 Json{{"action", "call_log"}, {"outcome", option.value}}, page));
  }
  column->addStretch(1);
  return page;
}

// Built like the call tab, but with templates. The sheet writes no message itself: when the reply
// carries a link, runFollowUpAction() opens it.
QWidget* AppointmentFollowUpSheet::buildWhatsAppTab() {
  const FollowUpTexts& t = followUpTexts();
  const bool arabic = isArabic();
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 14, 0, 0);
  column->setSpacing(10);
  column->addWidget(followUpLine(u"whatsAppPrompt"_s, t.whatsAppPrompt.pick(arabic), page));
  for (const FollowUpOption& option : t.templates) {
    // The reminder card posts {"action": "whatsapp_outreach", "template_type": "reminder"}.
    column->addWidget(optionCard(
        u"whatsApp_"_s + QLatin1String(option.value), option.label.pick(arabic), option.colour,
        Json{{"action", "whatsapp_outreach"}, {"template_type", option.value}}, page));
  }
  column->addStretch(1);
  return page;
}

// Unlike the cards, whose bodies are fixed, this tab collects a date, a time and a reason, and
// builds its body only when the confirm button is clicked.
QWidget* AppointmentFollowUpSheet::buildRescheduleTab() {
  const FollowUpTexts& t = followUpTexts();
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 14, 0, 0);
  column->setSpacing(10);
  // Makes a button that looks like a form row: icon, caption and current value. The value label
  // starts empty; showNewDateAndTime() fills it.
  const auto pickerRow = [&](const QString& objectName, const QString& icon, const QString& label) {
    auto* row = new QPushButton(page);
    row->setObjectName(objectName);
    row->setAutoDefault(false);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(52);
    row->setAccessibleName(label);
    // %1 is the object name, %2 the outline, %3 the surface and %4 the hover tint; the numbers do
    // not follow their order in the text.
    row->setStyleSheet(
        u"QPushButton#%1 { background: %3; border: 1px solid %2; border-radius: 12px; }"
        u"QPushButton#%1:hover { background: %4; }"_s.arg(
            objectName, styleSheetColor(theme.colors.outline),
            styleSheetColor(theme.colors.surface),
            styleSheetColor(withOpacity(kFollowUpBlue, 0.06))));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 6, 14, 6);
    auto* glyph = new QLabel(row);
    glyph->setPixmap(materialIconPixmap(icon, kFollowUpBlue, 22, devicePixelRatioF()));
    line->addWidget(glyph);
    auto* caption = new QLabel(label, row);
    applyTextStyle(caption, TextRole::bodyMedium, ColorRole::subdued);
    line->addWidget(caption, 1);
    auto* value = new QLabel(row);
    // showNewDateAndTime() finds the label by this name inside its row, so the name must stay the
    // same in both places.
    value->setObjectName(u"value"_s);
    value->setFont(interfaceFont(15, QFont::Bold));
    value->setLayoutDirection(Qt::LeftToRight);
    line->addWidget(value);
    for (QLabel* part : {glyph, caption, value}) {
      part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    column->addWidget(row);
    return row;
  };
  dateRow_ = pickerRow(u"rescheduleDate"_s, u"calendar_month"_s, t.newDate.pick(arabic));
  connect(dateRow_, &QPushButton::clicked, this, &AppointmentFollowUpSheet::pickNewDate);
  timeRow_ = pickerRow(u"rescheduleTime"_s, u"schedule"_s, t.newTime.pick(arabic));
  connect(timeRow_, &QPushButton::clicked, this, &AppointmentFollowUpSheet::pickNewTime);
  // The rows join the cards in options_, so no picker can be opened from them during a post or for
  // a booking that awaits sync.
  options_.push_back(dateRow_);
  options_.push_back(timeRow_);
  column->addWidget(
      followUpLine(u"rescheduleReasonLabel"_s, t.rescheduleReason.pick(arabic), page));
  rescheduleReason_ = followUpField(u"rescheduleReason"_s, t.rescheduleReasonStart,
                                    t.rescheduleReason.pick(arabic), page);
  column->addWidget(rescheduleReason_);
  reschedule_ = new SheetActionButton(u"send"_s, t.confirmReschedule.pick(arabic), kFollowUpBlue,
                                      Qt::white, page);
  reschedule_->setObjectName(u"rescheduleConfirm"_s);
  // Reads newDate_, newTime_ and the reason at the click, so the latest picks are sent. The
  // patterns are fixed whatever the interface language: half past four in the afternoon goes out
  // as "16:30". An emptied reason is sent as an empty text.
  connect(reschedule_, &QPushButton::clicked, this, [this] {
    Json body = Json::object();
    body["action"] = "reschedule";
    body["new_date"] = toStd(newDate_.toString(u"yyyy-MM-dd"_s));
    body["new_time"] = toStd(newTime_.toString(u"HH:mm"_s));
    body["reschedule_reason"] = toStd(rescheduleReason_->text().trimmed());
    fireAndForget(runFollowUpAction(std::move(body)));
  });
  column->addWidget(reschedule_);
  column->addStretch(1);
  // Needs both rows, so it comes after they are built.
  showNewDateAndTime();
  return page;
}

// The warning stands above the button because the confirm button posts at once, with no further
// question.
QWidget* AppointmentFollowUpSheet::buildNoShowTab() {
  const FollowUpTexts& t = followUpTexts();
  const bool arabic = isArabic();
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 14, 0, 0);
  column->setSpacing(10);
  auto* warning = new QLabel(t.noShowWarning.pick(arabic), page);
  warning->setObjectName(u"noShowWarning"_s);
  warning->setWordWrap(true);
  warning->setFont(interfaceFont(14, QFont::DemiBold));
  setTextColor(warning, kFollowUpRed);
  warning->setStyleSheet(
      u"#noShowWarning { background: %1; border: 1px solid %2;"
      u" border-radius: 12px; padding: 12px; }"_s.arg(
          styleSheetColor(withOpacity(kFollowUpRed, 0.08)),
          styleSheetColor(withOpacity(kFollowUpRed, 0.30))));
  column->addWidget(warning);
  column->addWidget(followUpLine(u"noShowReasonLabel"_s, t.noShowReason.pick(arabic), page));
  noShowReason_ =
      followUpField(u"noShowReason"_s, t.noShowReasonStart, t.noShowReason.pick(arabic), page);
  column->addWidget(noShowReason_);
  noShow_ = new SheetActionButton(u"person_off"_s, t.confirmNoShow.pick(arabic), kFollowUpRed,
                                  Qt::white, page);
  noShow_->setObjectName(u"noShowConfirm"_s);
  connect(noShow_, &QPushButton::clicked, this, [this] {
    // The reason goes under "reason" here, while a reschedule uses "reschedule_reason".
    Json body = Json::object();
    body["action"] = "mark_no_show";
    body["reason"] = toStd(noShowReason_->text().trimmed());
    fireAndForget(runFollowUpAction(std::move(body)));
  });
  column->addWidget(noShow_);
  column->addStretch(1);
  return page;
}

void AppointmentFollowUpSheet::showNewDateAndTime() {
  // dateRow_ stands for both rows: buildRescheduleTab() creates the two before calling this, so
  // timeRow_ needs no check of its own.
  if (!dateRow_) return;
  // Each value starts at the interface's edge, whole.
  const QString code = isArabic() ? u"ar"_s : u"en"_s;
  dateRow_->findChild<QLabel*>(u"value"_s)
      ->setText(lineText(leftToRightIsolated(newDate_.toString(u"yyyy-MM-dd"_s)), code));
  // Only the display follows the language's short time format; the posted time is formatted
  // separately as HH:mm.
  const QLocale locale(isArabic() ? QLocale::Arabic : QLocale::English);
  timeRow_->findChild<QLabel*>(u"value"_s)
      ->setText(lineText(locale.toString(newTime_, QLocale::ShortFormat), code));
}

// Runs the picker in a coroutine, because the sheet may be closed while the user is choosing. The
// day takes effect in newDate_ and in the row's label, and nothing is posted until the confirm
// button is clicked.
void AppointmentFollowUpSheet::pickNewDate() {
  if (submitting_) return;
  QPointer<AppointmentFollowUpSheet> self(this);
  // The starting day and today are copied in, so they do not depend on the sheet while the picker
  // is open.
  launch([self, initial = newDate_, first = today_]() -> QCoro::Task<> {
    // The picker's range runs from the day the sheet was opened to 60 days later, so today can be
    // chosen although tomorrow is suggested.
    const QDate last = first.addDays(60);
    QWidget* context = self;
    const std::optional<QDate> day = co_await pickDate(context, initial, first, last);
    // No day means that nothing was chosen, and the previous one stays.
    if (!self || !day) co_return;
    self->newDate_ = *day;
    self->showNewDateAndTime();
  });
}

// Works as pickNewDate() does, but without a range: the time is not compared with the present,
// even when the chosen day is today.
void AppointmentFollowUpSheet::pickNewTime() {
  if (submitting_) return;
  QPointer<AppointmentFollowUpSheet> self(this);
  launch([self, initial = newTime_]() -> QCoro::Task<> {
    QWidget* context = self;
    const std::optional<QTime> time = co_await pickTime(context, initial);
    if (!self || !time) co_return;
    self->newTime_ = *time;
    self->showNewDateAndTime();
  });
}

// The one switch for all buttons. They are enabled only when no post runs and the booking has
// reached the server; a booking that awaits sync is thus disabled without looking busy.
void AppointmentFollowUpSheet::setSubmitting(bool submitting) {
  submitting_ = submitting;
  const bool enabled = !submitting && !awaitsSync_;
  for (QPushButton* option : options_) option->setEnabled(enabled);
  reschedule_->setBusy(submitting);
  noShow_->setBusy(submitting);
  // Set after setBusy(), so that the combined condition has the last word on whether the buttons
  // can be pressed.
  reschedule_->setEnabled(enabled);
  noShow_->setEnabled(enabled);
}

// Posts one follow-up and shows how it went. Each wait may outlast the sheet, so what is needed
// later is copied beforehand and the sheet is checked again after each wait before its members are
// used.
QCoro::Task<> AppointmentFollowUpSheet::runFollowUpAction(Json body) {
  // Guards the action itself as well as the buttons. As submitting_ is set before the first wait,
  // a second click meanwhile ends here and posts nothing.
  if (submitting_ || awaitsSync_) co_return;
  setSubmitting(true);
  QPointer<AppointmentFollowUpSheet> self(this);
  // Own copies for the request: the shared pointer keeps the repository alive should the sheet be
  // deleted before the reply.
  const std::shared_ptr<ReceptionRepository> repository = deps_.repository;
  const qint64 appointmentId = appointmentId_;
  // Read before the wait, so the fallback and the final message are in one language even if it
  // changes meanwhile.
  const bool arabic = isArabicCode(currentLanguageCode());
  const QString fallback = followUpTexts().failed.pick(arabic);
  Json reply;
  std::exception_ptr failure;
  try {
    reply = co_await repository->postFollowUp(appointmentId, std::move(body), fallback);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A sheet that is gone or no longer shown gets neither the message nor the signal.
    if (!self || !stillShown()) co_return;
    // The mapped message in its Arabic form whatever the interface language.
    showErrorMessage(this, u"Error: "_s + netErrorMessage(failure, true));
    // Enables the buttons again, so the same action can be tried once more with the texts still in
    // the fields.
    setSubmitting(false);
    Q_EMIT actionFinished(false);
    co_return;
  }
  const QString link = textOr(member(reply, "data"), "wa_url");
  // openExternalUrl opens only http(s), "tel:" and the chat link, and logs a
  // refused address without its query; nothing here logs it.
  if (!link.isEmpty()) co_await openExternalUrl(link);
  // Checked here and not before the link, so that the chat still opens when the sheet was closed
  // during the post. Everything below uses the sheet.
  if (!self || !stillShown()) co_return;
  // A missing message gives an empty text and so the general success text; a message that is not a
  // text is shown in its text form.
  const Json& said = member(reply, "message");
  const QString message = said.is_null() ? QString() : textFormQ(said);
  // Shown on the window and not on the sheet, as the error is, because the sheet closes below.
  QWidget* window = this->window();
  showSuccessMessage(window, message.isEmpty() ? followUpTexts().done.pick(arabic) : message);
  // Here notifier() may build one, unlike the peek() in the constructor. The reload is not
  // awaited, so the sheet closes without waiting for it.
  ReceptionNotifier* desk = deps_.desk ? deps_.desk : &receptionProvider().notifier();
  fireAndForget(desk->refreshAll());
  DoctorDashboardNotifier* dashboard =
      deps_.dashboard ? deps_.dashboard : doctorDashboardProvider().peek();
  // The dashboard is reloaded only when one exists already; none is built for this.
  if (dashboard) fireAndForget(dashboard->loadDashboard());
  setSubmitting(false);
  Q_EMIT actionFinished(true);
  // Closing comes last, after the buttons are reset and the signal is out, so nothing touches the
  // sheet afterwards.
  BottomSheet::closeWith(this);
}

// These callers give no doctor's name, so the heading shows "Physician" after the prefix. The
// dependencies are left at their defaults, which makes the constructor use the application's own
// repository, clock and desk.
void openFollowUpBookingSheet(QWidget* context, qint64 appointmentId, const QString& patientName,
                              const QString& date, const QString& time) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  options.heightFactor = 0.85;
  BottomSheet::open(
      context, new AppointmentFollowUpSheet(appointmentId, patientName, u"Physician"_s, date, time),
      options);
}

// The entry for callers that hold only named arguments. The four keys must match the ones the
// caller filled in, spelling and case included.
void openFollowUpBookingSheet(QWidget* context, const DialogArguments& arguments) {
  openFollowUpBookingSheet(context, arguments.integer(u"appointmentId"_s),
                           arguments.text(u"patientName"_s), arguments.text(u"date"_s),
                           arguments.text(u"time"_s));
}

}  // namespace hc
