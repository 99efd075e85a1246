/*
 * Draws the doctor's working day: profile banner, greeting with connection state, day bar, four
 * totals, patient worklist and side column. The build methods create the widgets once; the render
 * methods write the notifier's state into them on each stateChanged, and retranslate runs them
 * again for a new language. User actions go the other way, to the notifier, the router or a
 * launcher, and what they change comes back as state. Resizing rearranges the same widgets into
 * one of three layouts. statusChanging_ holds the visits whose status write is running, which
 * locks their status actions.
 */
#include "features/practice/ui/doctor_dashboard_screen.h"

#include "core/async.h"
#include "core/i18n/language.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/number_format.h"
#include "core/offline/connection_status.h"
#include "core/offline/ui/connection_indicator.h"
#include "core/print/a4_document_printer.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/ui/referrals_card.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <array>
#include <tuple>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kDashboardBlue{0x00, 0x88, 0xFE};
const QColor kDashboardOrange{0xF9, 0x73, 0x16};
const QColor kDashboardGreen{0x16, 0xC6, 0x0C};
const QColor kDashboardPurple{0x8B, 0x5C, 0xF6};
const QColor kWaitingOrange{0xFF, 0x98, 0x00};
const QColor kScheduledGrey{0x9E, 0x9E, 0x9E};
const QColor kClosedRed{0xD6, 0x3B, 0x3B};

// The two "above" limits are exclusive and the "from" limit is inclusive: a width of 1080 is still
// medium, 1081 is wide and 768 is narrow, while a width of 620 already puts the greeting in one
// row.
constexpr int kWideAbove = 1080;
constexpr int kMediumAbove = 768;
constexpr int kGreetingRowFrom = 620;
// Fourteen chips starting three days before today reach from today - 3 to today + 10.
constexpr int kChipDays = 14;
constexpr int kChipsBeforeToday = 3;

namespace dash_text {
const Bilingual title{u"مركز القيادة السريرية"_s, u"Clinical Command Center"_s};
const Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual menu{u"القائمة"_s, u"Menu"_s};
const Bilingual consultant{u"الطبيب الاستشاري"_s, u"Consultant"_s};
const Bilingual bannerTitle{u"ملفك الشخصي غير مكتمل!"_s, u"Your profile is incomplete!"_s};
const Bilingual bannerLine{u"المرضى يفضلون الأطباء بملفات مكتملة."_s,
                           u"Patients prefer verified profiles."_s};
const Bilingual completeNow{u"إكمال الآن"_s, u"Complete Now"_s};
const Bilingual dismiss{u"إخفاء مؤقت"_s, u"Dismiss"_s};
const Bilingual welcome{u"مرحباً، د."_s, u"Welcome, Dr."_s};
const Bilingual station{u"العيادة جاهزة ومتصلة بالشبكة"_s, u"Clinical Station Active & Synced"_s};
const Bilingual stationOffline{u"العيادة تعمل دون اتصال: تُحفظ التغييرات على هذا الجهاز"_s,
                               u"Clinical Station Offline: changes are kept on this device"_s};
// Both languages must keep the %1; renderStation puts the number of waiting writes there.
const Bilingual stationSyncing{u"العيادة تزامن التغييرات المعلّقة (%1)"_s,
                               u"Clinical Station Syncing %1 waiting changes"_s};
const Bilingual addReceptionist{u"إضافة موظف استقبال"_s, u"Add Receptionist"_s};
const Bilingual bookingLink{u"رابط الحجز"_s, u"Booking Link"_s};
const Bilingual linkCopied{u"تم نسخ رابط الحجز المباشر!"_s, u"Direct Booking Link Copied!"_s};
const Bilingual today{u"اليوم"_s, u"Today"_s};
const Bilingual pickDate{u"اختيار تاريخ محدد"_s, u"Pick Date"_s};
const Bilingual previousDay{u"اليوم السابق"_s, u"Previous day"_s};
const Bilingual nextDay{u"اليوم التالي"_s, u"Next day"_s};
const Bilingual totalToday{u"إجمالي اليوم"_s, u"Total Today"_s};
const Bilingual waitingNow{u"في الانتظار"_s, u"Waiting Now"_s};
const Bilingual examined{u"تم الكشف"_s, u"Examined"_s};
const Bilingual revenue{u"الإيرادات"_s, u"Revenue"_s};
const Bilingual worklist{u"طابور المرضى النشطين"_s, u"Active Patient Worklist"_s};
// The %1 takes the length of the worklist in renderWorklist.
const Bilingual patients{u"%1 مرضى"_s, u"%1 Patients"_s};
const Bilingual queueEmpty{u"قائمة الانتظار فارغة. لا يوجد مرضى حالياً."_s,
                           u"Queue is empty. No patients waiting right now."_s};
const Bilingual inSession{u"في العيادة"_s, u"In Session"_s};
const Bilingual waiting{u"ينتظر"_s, u"Waiting"_s};
const Bilingual scheduled{u"مجدول"_s, u"Scheduled"_s};
const Bilingual completed{u"مكتمل"_s, u"Completed"_s};
const Bilingual cancelled{u"ملغى"_s, u"Cancelled"_s};
const Bilingual noShowStatus{u"لم يحضر"_s, u"No-Show"_s};
const Bilingual resume{u"متابعة"_s, u"Resume"_s};
const Bilingual examine{u"كشف"_s, u"Examine"_s};
const Bilingual callIn{u"إدخال للطبيب"_s, u"Call In"_s};
const Bilingual profile{u"الملف"_s, u"Profile"_s};
const Bilingual noShow{u"إلغاء / عدم حضور"_s, u"Mark No-Show"_s};
const Bilingual actions{u"إجراءات"_s, u"Actions"_s};
const Bilingual pendingSync{u"بانتظار المزامنة"_s, u"Pending sync"_s};
const Bilingual labs{u"المختبر"_s, u"Labs"_s};
const Bilingual imaging{u"الأشعة"_s, u"Imaging"_s};
const Bilingual noReports{u"لا توجد فحوصات مخبرية."_s, u"No recent diagnostic reports."_s};
const Bilingual week{u"مواعيد الأسبوع القادم"_s, u"Upcoming Week Schedule"_s};
const Bilingual noData{u"لا توجد بيانات للعرض."_s, u"No data found."_s};
}  // namespace dash_text

QString lang() {
  return currentLanguageCode();
}

QToolButton* dashBarButton(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* button = makeAppBarButton(objectName, 22, parent);
  button->setIcon(materialIcon(icon, Qt::white));
  return button;
}

// The card is returned without a parent; the layout it is added to gives it one.
QWidget* dashCard(const QString& objectName) {
  auto* card = new QFrame;
  card->setObjectName(objectName);
  styleAsCard(card);
  return card;
}

// The pixmap is drawn for the parent's device pixel ratio so that it stays sharp on dense screens;
// without a parent the ratio is 1.
QLabel* iconLabel(const QString& icon, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(materialIconPixmap(icon, color, size, parent ? parent->devicePixelRatioF() : 1));
  return label;
}

// A vital's text: whole numbers as they are, reals with their decimals
// (37.0 stays "37.0").
QString realVitalText(double value) {
  // Rounds to two decimals, then drops trailing zeros but keeps one digit after the point: 36.60
  // becomes "36.6", 37.00 becomes "37.0" and 70.25 stays as it is.
  QString text = QString::number(value, 'f', 2);
  while (text.endsWith(u'0') && !text.endsWith(u".0")) text.chop(1);
  return text;
}

// Measurements that are absent give no chip. At most five chips can come out, the number of labels
// a WorklistRow has; a sixth kind would need a larger array there, since bind fills only the
// labels it has.
QStringList vitalChips(const QueueEntry& e) {
  QStringList chips;
  // Blood pressure needs both values: 120 and 80 give "120/80", while one of them alone gives
  // nothing.
  if (e.vitalsSystolicBp && e.vitalsDiastolicBp)
    chips << u"%1/%2"_s.arg(*e.vitalsSystolicBp).arg(*e.vitalsDiastolicBp);
  if (e.vitalsPulseRate) chips << u"%1 bpm"_s.arg(*e.vitalsPulseRate);
  if (e.vitalsTemperature) chips << realVitalText(*e.vitalsTemperature) + u"°C"_s;
  // The second percent sign has no digit after it, so arg() leaves it in the text: 98 gives "98%".
  if (e.vitalsSpo2) chips << u"%1%"_s.arg(*e.vitalsSpo2);
  if (e.vitalsWeightKg) chips << realVitalText(*e.vitalsWeightKg) + u" kg"_s;
  return chips;
}

// How a worklist row shows its visit's status, and what it offers. A visit
// that ended (completed, cancelled, no-show) can no longer be examined,
// called in or marked absent; one in session is resumed. Any other status
// counts as scheduled.
struct VisitStatusLook {
  // Points to one of the dash_text constants, which live as long as the program, so a look may be
  // copied freely.
  const Bilingual* label;
  QColor colour;
  const Bilingual* openAction;  // the row's button; none once the visit ended
  bool callIn;
  bool markNoShow;
};

// The braces follow the field order: label, colour, open action, call in, no-show. A visit already
// with the doctor offers neither of the last two. Waiting and scheduled differ only in label and
// colour.
VisitStatusLook visitStatusLook(const QString& status) {
  if (status == appointment_status::withDoctor) {
    return {&dash_text::inSession, kDashboardBlue, &dash_text::resume, false, false};
  }
  if (status == appointment_status::waiting) {
    return {&dash_text::waiting, kWaitingOrange, &dash_text::examine, true, true};
  }
  if (status == appointment_status::completed) {
    return {&dash_text::completed, kDashboardGreen, nullptr, false, false};
  }
  if (status == appointment_status::cancelled) {
    return {&dash_text::cancelled, kClosedRed, nullptr, false, false};
  }
  if (status == appointment_status::noShow) {
    return {&dash_text::noShowStatus, kClosedRed, nullptr, false, false};
  }
  return {&dash_text::scheduled, kScheduledGrey, &dash_text::examine, true, true};
}

// One worklist row, bound again to whichever visit it shows.
class WorklistRow final : public AppCard {
 public:
  // Creates the widgets once and leaves nearly all texts to bind. The row is reused for different
  // visits, so nothing about a particular visit may be fixed here.
  WorklistRow() {
    setObjectName(u"worklistRow"_s);
    setMargin({});
    auto* inside = new QWidget;
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    badge = new PillLabel(inside);
    badge->setObjectName(u"queueBadge"_s);
    badge->setFixedSize(44, 44);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setFont(interfaceFont(14, QFont::Bold));
    row->addWidget(badge, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    name = new QLabel(inside);
    name->setObjectName(u"patientName"_s);
    applyTextStyle(name, TextRole::titleSmall);
    nameRow->addWidget(name, 1);
    status = new PillLabel(inside);
    status->setObjectName(u"rowStatus"_s);
    nameRow->addWidget(status);
    texts->addLayout(nameRow);
    meta = new QLabel(inside);
    meta->setObjectName(u"rowMeta"_s);
    applyTextStyle(meta, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(meta);
    allergies = new QLabel(inside);
    allergies->setObjectName(u"rowAllergies"_s);
    setTextColor(allergies, currentTheme().colors.error);
    texts->addWidget(allergies);
    vitalsRow = new QWidget(inside);
    auto* vitals = new QHBoxLayout(vitalsRow);
    vitals->setContentsMargins(0, 0, 0, 0);
    vitals->setSpacing(6);
    // The loop variable is a reference to the array's pointer, so each new label lands in
    // vitalChipLabels. All five are made up front; bind then only shows or hides them.
    for (PillLabel*& chip : vitalChipLabels) {
      chip = new PillLabel(vitalsRow);
      chip->setObjectName(u"vitalChip"_s);
      chip->setColours(kDashboardBlue, withOpacity(kDashboardBlue, 0.12));
      vitals->addWidget(chip);
    }
    vitals->addStretch(1);
    texts->addWidget(vitalsRow);
    pendingHint = new QLabel(inside);
    pendingHint->setObjectName(u"pendingSyncHint"_s);
    applyTextStyle(pendingHint, TextRole::labelSmall, ColorRole::subdued);
    texts->addWidget(pendingHint);
    row->addLayout(texts, 1);

    examine = new QPushButton(inside);
    examine->setObjectName(u"examineButton"_s);
    examine->setCursor(Qt::PointingHandCursor);
    row->addWidget(examine, 0, Qt::AlignVCenter);

    more = new QToolButton(inside);
    more->setObjectName(u"rowMenuButton"_s);
    more->setAutoRaise(true);
    more->setIcon(materialIcon(u"more_vert", currentTheme().colors.subdued));
    more->setPopupMode(QToolButton::InstantPopup);
    // QToolButton does not take ownership of a menu given to setMenu, so the button is made its
    // parent here.
    auto* menu = new QMenu(more);
    menu->setObjectName(u"rowMenu"_s);
    callIn = menu->addAction(QString());
    callIn->setObjectName(u"callInAction"_s);
    profile = menu->addAction(QString());
    profile->setObjectName(u"profileAction"_s);
    whatsApp = menu->addAction(u"WhatsApp"_s);
    whatsApp->setObjectName(u"whatsAppAction"_s);
    // The separator is kept as an action so that bind can hide it together with the no-show entry
    // below it.
    noShowSeparator = menu->addSeparator();
    noShow = menu->addAction(QString());
    noShow->setObjectName(u"noShowAction"_s);
    more->setMenu(menu);
    row->addWidget(more, 0, Qt::AlignVCenter);
    setChild(inside);
  }

  // Shows `visit`; `changing`: its status change is running.
  void bind(const QueueEntry& visit, bool changing, const QString& code) {
    // The copy is what the click handlers from makeWorklistRow read. Since the row may have shown
    // another visit before, each part that depends on the visit must be set or hidden on every
    // call, or the earlier visit would show through.
    entry = visit;
    const bool inSession = visit.status == appointment_status::withDoctor;
    const VisitStatusLook look = visitStatusLook(visit.status);
    const QColor statusColor = look.colour;
    const Bilingual& statusText = *look.label;
    // A visit flagged as offline shows the pending hint, and its examine, call-in and no-show
    // controls are disabled; the profile and WhatsApp entries stay usable.
    const bool local = visit.isOffline;
    setProperty("appointmentId", visit.appointmentId);
    // An empty optional takes back the highlight that an earlier visit in session may have left on
    // this row.
    setColor(inSession ? std::optional<QColor>(withOpacity(kDashboardBlue, 0.06)) : std::nullopt);
    setBorder(inSession ? std::optional<QColor>(kDashboardBlue) : std::nullopt, 2.0);

    badge->setText(u"#%1"_s.arg(visit.queueNumber));
    badge->setColours(Qt::white, statusColor);
    // Names wider than 260 pixels end in an ellipsis; the tooltip always holds the whole name.
    name->setText(name->fontMetrics().elidedText(visit.patient.fullName, Qt::ElideRight, 260));
    name->setToolTip(visit.patient.fullName);
    status->setText(statusText.pick(code));
    status->setColours(statusColor, withOpacity(statusColor, 0.12));
    meta->setText(visit.timeSlot + u" • "_s + visit.patient.phone);
    allergies->setVisible(!visit.patient.allergies.isEmpty());
    if (!visit.patient.allergies.isEmpty()) {
      const QString text = u"⚠️ "_s + visit.patient.allergies;
      allergies->setText(allergies->fontMetrics().elidedText(text, Qt::ElideRight, 320));
      allergies->setToolTip(visit.patient.allergies);
    }
    const QStringList chips = vitalChips(visit);
    vitalsRow->setVisible(!chips.isEmpty());
    // Goes over the labels, not the chips, so that unused labels are hidden: three chips fill
    // labels 0 to 2 and hide 3 and 4.
    for (std::size_t i = 0; i < vitalChipLabels.size(); ++i) {
      const bool shown = static_cast<qsizetype>(i) < chips.size();
      if (shown) vitalChipLabels[i]->setText(chips[static_cast<qsizetype>(i)]);
      vitalChipLabels[i]->setVisible(shown);
    }
    pendingHint->setVisible(local);
    pendingHint->setText(dash_text::pendingSync.pick(code));

    // A visit that has ended has no open action, so the button disappears and its old text does
    // not matter.
    examine->setVisible(look.openAction != nullptr);
    if (look.openAction) examine->setText(look.openAction->pick(code));
    examine->setEnabled(!local);
    examine->setToolTip(local ? dash_text::pendingSync.pick(code) : QString());
    more->setToolTip(dash_text::actions.pick(code));
    callIn->setText(dash_text::callIn.pick(code));
    callIn->setVisible(look.callIn);
    // Disabled while this visit's status write runs; changeStatus tests the same set, so a late
    // click does nothing either.
    callIn->setEnabled(!changing && !local);
    profile->setText(dash_text::profile.pick(code));
    noShow->setText(dash_text::noShow.pick(code));
    noShowSeparator->setVisible(look.markNoShow);
    noShow->setVisible(look.markNoShow);
    noShow->setEnabled(!changing && !local);
  }

  // The visit now shown, replaced by each bind. Handlers must read it when they fire rather than
  // remember an earlier value.
  QueueEntry entry;
  PillLabel* badge;
  QLabel* name;
  PillLabel* status;
  QLabel* meta;
  QLabel* allergies;
  QWidget* vitalsRow;
  std::array<PillLabel*, 5> vitalChipLabels{};
  QLabel* pendingHint;
  QPushButton* examine;
  QToolButton* more;
  QAction* callIn;
  QAction* profile;
  QAction* whatsApp;
  QAction* noShowSeparator;
  QAction* noShow;
};

}  // namespace

// Gives the last word of the full name, so "A B C" becomes "C". A single word is returned whole, a
// blank name gives an empty text, and without a user the general title is used.
QString doctorGreetingName(const std::optional<UserProfile>& user, const QString& languageCode) {
  if (!user) return dash_text::consultant.pick(languageCode);
  const QStringList words =
      user->fullName.trimmed().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  return words.size() >= 2 ? words.last() : user->fullName.trimmed();
}

// The role is compared trimmed and in capitals, so " doctor " counts as DOCTOR. For the two
// medical roles the profile's own flag decides; other roles get no banner. Without a user the
// answer is yes.
bool doctorProfileBannerWanted(const std::optional<UserProfile>& user) {
  if (!user) return true;
  const QString role = user->role.trimmed().toUpper();
  if (role == u"SURGEON"_s || role == u"DOCTOR"_s) return user->isProfileIncomplete;
  return false;
}

// Joins the base without its trailing slashes, the fixed path and the name as one segment: base
// "B//" and name "First Last" give "B/public/doctors/first-last". Each space becomes its own
// hyphen, so two spaces give two.
QString doctorBookingLink(const QString& serverBase, const UserProfile& user) {
  QString base = serverBase;
  while (base.endsWith(u'/')) base.chop(1);
  const QString name = QString(user.fullName).replace(u' ', u'-').toLower();
  QString segment;
  if (!name.isEmpty()) {
    try {
      segment = pathSegment(name);
    } catch (const FormatError&) {
      // Reached when pathSegment refuses the name; each dot is then written in percent form, so
      // ".." becomes "%2E%2E".
      segment = QString(name).replace(u'.', u"%2E"_s);  // "." and ".."
    }
  }
  return base + u"/public/doctors/"_s + segment;
}

// Sets the text for the current language and remembers widget and text, so that retranslate can
// set it again; returning the widget lets calls be nested in the build methods. retranslate
// handles labels and buttons only, so another widget type would keep its first text.
template <typename W>
W* DoctorDashboardScreen::translated(W* widget, Bilingual text) {
  widget->setText(text.pick(lang()));
  // The text is moved away here, so it must have been picked for the widget before.
  fixedTexts_.emplace_back(widget, std::move(text));
  return widget;
}

DoctorDashboardScreen::DoctorDashboardScreen(Dependencies deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      notifier_(&deps_.notifier),
      worklistRows_([](const QueueEntry& entry) {
        // Combines both ids into one text, such as "12/3". The slash keeps 12 and 3 apart from 1
        // and 23.
        return u"%1/%2"_s.arg(entry.appointmentId).arg(entry.id);
      }) {
  setObjectName(u"doctorDashboardScreen"_s);
  // Delays the referral load after a change of day. selectDashboardDate restarts it, so a quick
  // run of day changes ends in one load.
  referralsTimer_ = new ClockTimer(deps_.clock, deps_.referralsDebounce, false, this);
  connect(referralsTimer_, &ClockTimer::timeout, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadReferrals());
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Application bar.
  const auto [bar, barRow] = makeColouredAppBar(u"dashboardBar"_s, kDashboardBlue, this);
  auto* drawer = dashBarButton(u"drawerButton"_s, u"menu"_s, bar);
  connect(drawer, &QToolButton::clicked, this, [this] {
    // The shell is looked up at the click, not while building, because the screen gets its place
    // in the window later. Outside a shell the button does nothing.
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(drawer);
  title_ = makeAppBarTitle(u"dashboardTitle"_s, bar);
  barRow->addWidget(title_, 1);
  refresh_ = dashBarButton(u"refreshButton"_s, u"refresh"_s, bar);
  connect(refresh_, &QToolButton::clicked, this, &DoctorDashboardScreen::refreshAll);
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  // The page.
  auto* content = new QWidget;
  content->setObjectName(u"dashboardContent"_s);
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(16, 16, 16, 0);
  page->setSpacing(16);
  page->addWidget(buildBanner());
  page->addWidget(buildGreeting());
  page->addWidget(buildDayBar());
  page->addWidget(buildTiles());
  auto* main = new QWidget(content);
  // A plain QBoxLayout, because applyLayout has to switch its direction. The worklist is item 0
  // and the side column item 1; the stretch factors are set by these numbers.
  mainArea_ = new QBoxLayout(QBoxLayout::LeftToRight, main);
  mainArea_->setContentsMargins(0, 0, 0, 0);
  mainArea_->setSpacing(16);
  mainArea_->addWidget(buildWorklistCard(), 7, Qt::AlignTop);
  mainArea_->addWidget(buildSideColumn(), 4, Qt::AlignTop);
  page->addWidget(main);
  page->addSpacing(40);
  page->addStretch(1);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"dashboardScroll"_s);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(content);
  auto* pull = new PullToRefresh(
      scroll_,
      [notifier = notifier_]() -> QCoro::Task<> {
        // The lambda holds the notifier, not the screen, and tests it again after the first wait,
        // as it may be gone by then. The two loads run one after the other, so the pull ends only
        // when both are done.
        if (!notifier) co_return;
        co_await notifier->loadDashboard();
        if (notifier) co_await notifier->loadReferrals();
      },
      this);
  pull->setShortcutScope(this);
  pull->setIndicatorColor(kDashboardBlue);
  column->addWidget(pull, 1);

  connect(notifier_, &DoctorDashboardNotifier::stateChanged, this,
          [this](const DoctorDashboardState& state) { render(state); });
  connect(&deps_.auth, &AuthNotifier::stateChanged, this,
          [this](const AuthState& state) { renderUser(state); });
  // retranslate touches widgets from all the build methods as well as connection_, so it is
  // registered only after everything has been built.
  followLanguage(this, [this] { retranslate(); });
  // buildTiles leaves the tiles outside the grid. This call places them and sets layout_ for the
  // current width, before any resize event arrives.
  applyLayout(width());

  // Loading waits until the first frame is drawn. It asks for the day the notifier already has
  // selected, so opening the screen does not jump back to today. The two loads start side by side.
  runAfterFirstFrame(this, [this] {
    if (!notifier_) return;
    fireAndForget(notifier_->loadDashboard(notifier_->state().selectedDate));
    fireAndForget(notifier_->loadReferrals());
  });
}

DoctorDashboardScreen::~DoctorDashboardScreen() {
  // Drops a referral load that is still waiting for its delay when the screen goes away.
  referralsTimer_->stop();
}

QDate DoctorDashboardScreen::today() const {
  // Converted to local time before the date is taken, because the two can differ: 22:30 UTC is
  // already 01:30 of the next day at UTC+3. Day bar, today button and picker range all rely on
  // this date.
  return deps_.clock.now().toLocalTime().date();
}

QDate DoctorDashboardScreen::firstChipDate() const {
  return today().addDays(-kChipsBeforeToday);
}

// Depends on layout_, so applyLayout must set that before it asks for the columns.
int DoctorDashboardScreen::tileColumns() const {
  return layout_ == Layout::narrow ? 2 : 4;
}

QWidget* DoctorDashboardScreen::buildBanner() {
  banner_ = new QFrame;
  banner_->setObjectName(u"profileBanner"_s);
  banner_->setAttribute(Qt::WA_StyledBackground, true);
  // The rule names the object on purpose: QLabel derives from QFrame, so a plain QFrame rule would
  // draw the border around each label in the banner too.
  banner_->setStyleSheet(
      u"QFrame#profileBanner { background: #FFF7ED; border: 1px solid #FDBA74;"
      u" border-radius: 12px; }"_s);
  auto* row = new QHBoxLayout(banner_);
  row->setContentsMargins(14, 10, 8, 10);
  row->setSpacing(12);
  row->addWidget(iconLabel(u"warning_amber"_s, kDashboardOrange, 26, banner_));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  bannerTitle_ = translated(new QLabel(banner_), dash_text::bannerTitle);
  bannerTitle_->setObjectName(u"profileBannerTitle"_s);
  applyTextStyle(bannerTitle_, TextRole::titleSmall);
  texts->addWidget(bannerTitle_);
  bannerLine_ = translated(new QLabel(banner_), dash_text::bannerLine);
  bannerLine_->setWordWrap(true);
  applyTextStyle(bannerLine_, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(bannerLine_);
  row->addLayout(texts, 1);
  completeNow_ = translated(new QPushButton(banner_), dash_text::completeNow);
  completeNow_->setObjectName(u"completeProfileButton"_s);
  completeNow_->setCursor(Qt::PointingHandCursor);
  connect(completeNow_, &QPushButton::clicked, this, &DoctorDashboardScreen::completeProfile);
  row->addWidget(completeNow_);
  dismissBanner_ = new QToolButton(banner_);
  dismissBanner_->setObjectName(u"dismissBannerButton"_s);
  dismissBanner_->setAutoRaise(true);
  dismissBanner_->setIcon(materialIcon(u"close", currentTheme().colors.subdued));
  connect(dismissBanner_, &QToolButton::clicked, this, [this] {
    // renderUser checks this flag, so a later auth state does not bring the banner back after it
    // was dismissed.
    bannerDismissed_ = true;
    banner_->hide();
  });
  row->addWidget(dismissBanner_);
  return banner_;
}

QWidget* DoctorDashboardScreen::buildGreeting() {
  QWidget* card = dashCard(u"greetingCard"_s);
  greetingRow_ = new QBoxLayout(QBoxLayout::LeftToRight, card);
  greetingRow_->setContentsMargins(20, 16, 20, 16);
  greetingRow_->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  welcome_ = new QLabel(card);
  welcome_->setObjectName(u"greetingText"_s);
  applyTextStyle(welcome_, TextRole::titleLarge);
  texts->addWidget(welcome_);
  auto* stationRow = new QHBoxLayout;
  stationRow->setSpacing(6);
  // Only a starting picture; renderStation replaces both icon and line according to the connection
  // state.
  stationIcon_ = iconLabel(u"verified"_s, kDashboardGreen, 16, card);
  stationIcon_->setObjectName(u"stationIcon"_s);
  stationRow->addWidget(stationIcon_);
  stationLine_ = new QLabel(card);
  stationLine_->setObjectName(u"stationLine"_s);
  applyTextStyle(stationLine_, TextRole::bodySmall, ColorRole::subdued);
  stationRow->addWidget(stationLine_, 1);
  // Must exist before the first renderStation, which reads its value without a null check and is
  // also called by retranslate.
  connection_ = new ConnectionStatus(this);
  connect(connection_, &ConnectionStatus::changed, this, &DoctorDashboardScreen::renderStation);
  texts->addLayout(stationRow);
  greetingRow_->addLayout(texts, 1);

  greetingButtons_ = new QBoxLayout(QBoxLayout::LeftToRight);
  greetingButtons_->setSpacing(8);
  addReceptionist_ = translated(new QPushButton(card), dash_text::addReceptionist);
  addReceptionist_->setObjectName(u"addReceptionistButton"_s);
  addReceptionist_->setIcon(materialIcon(u"person_add", currentTheme().colors.onPrimary));
  addReceptionist_->setCursor(Qt::PointingHandCursor);
  connect(addReceptionist_, &QPushButton::clicked, this,
          [this] { openAddReceptionistSheet(this, isArabicUi()); });
  greetingButtons_->addWidget(addReceptionist_, 1);
  bookingLink_ = translated(new QPushButton(card), dash_text::bookingLink);
  bookingLink_->setObjectName(u"bookingLinkButton"_s);
  bookingLink_->setIcon(materialIcon(u"link", kDashboardBlue));
  bookingLink_->setCursor(Qt::PointingHandCursor);
  styleAsOutlinedButton(bookingLink_);
  connect(bookingLink_, &QPushButton::clicked, this, &DoctorDashboardScreen::copyBookingLink);
  greetingButtons_->addWidget(bookingLink_, 1);
  // The labels are never cut: the buttons keep their natural width.
  for (QPushButton* button : {addReceptionist_, bookingLink_})
    button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  greetingRow_->addLayout(greetingButtons_);
  return card;
}

QWidget* DoctorDashboardScreen::buildDayBar() {
  QWidget* card = dashCard(u"dayBar"_s);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(10);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  // Makes a day button without icon or tooltip. The arrows get theirs in retranslate, because
  // their direction depends on the language.
  auto dayButton = [card](const QString& name) {
    auto* button = new QToolButton(card);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    return button;
  };
  previousDay_ = dayButton(u"previousDayButton"_s);
  connect(previousDay_, &QToolButton::clicked, this, [this] {
    // Steps from the day the notifier has selected at the time of the click, so repeated clicks
    // move on from the latest day, whichever control chose it.
    if (notifier_) selectDashboardDate(notifier_->state().selectedDate.addDays(-1));
  });
  row->addWidget(previousDay_);
  dateLabel_ = new QLabel(card);
  dateLabel_->setObjectName(u"selectedDateLabel"_s);
  dateLabel_->setAlignment(Qt::AlignCenter);
  applyTextStyle(dateLabel_, TextRole::titleMedium);
  row->addWidget(dateLabel_, 1);
  nextDay_ = dayButton(u"nextDayButton"_s);
  connect(nextDay_, &QToolButton::clicked, this, [this] {
    if (notifier_) selectDashboardDate(notifier_->state().selectedDate.addDays(1));
  });
  row->addWidget(nextDay_);
  todayButton_ = translated(new QPushButton(card), dash_text::today);
  todayButton_->setObjectName(u"todayButton"_s);
  todayButton_->setFlat(true);
  todayButton_->setCursor(Qt::PointingHandCursor);
  connect(todayButton_, &QPushButton::clicked, this, [this] { selectDashboardDate(today()); });
  row->addWidget(todayButton_);
  pickDate_ = dayButton(u"pickDateButton"_s);
  pickDate_->setIcon(materialIcon(u"calendar_month", kDashboardBlue));
  connect(pickDate_, &QToolButton::clicked, this, &DoctorDashboardScreen::pickDay);
  row->addWidget(pickDate_);
  column->addLayout(row);

  auto* strip = new QScrollArea(card);
  strip->setObjectName(u"dayStrip"_s);
  strip->setFrameShape(QFrame::NoFrame);
  strip->setWidgetResizable(true);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Leaves room for chips 64 high and the margin of 6 below them, with 8 to spare.
  strip->setFixedHeight(78);
  // The host starts empty; renderDayBar fills the chips in and replaces them when the day, the
  // date of today or the language changes.
  auto* chipsHost = new QWidget;
  chips_ = new QHBoxLayout(chipsHost);
  chips_->setContentsMargins(0, 0, 0, 6);
  chips_->setSpacing(8);
  strip->setWidget(chipsHost);
  column->addWidget(strip);
  return card;
}

QWidget* DoctorDashboardScreen::buildTiles() {
  auto* host = new QWidget;
  host->setObjectName(u"totalsTiles"_s);
  tilesGrid_ = new QGridLayout(host);
  tilesGrid_->setContentsMargins(0, 0, 0, 0);
  tilesGrid_->setSpacing(10);
  // The order is fixed: renderTiles writes total, waiting, examined and revenue to positions 0 to
  // 3. A tile inserted in between would shift the numbers under the wrong captions.
  const std::array<std::tuple<QString, Bilingual, QColor, QString>, 4> tiles{{
      {u"tileTotal"_s, dash_text::totalToday, kDashboardBlue, u"groups"_s},
      {u"tileWaiting"_s, dash_text::waitingNow, kDashboardOrange, u"hourglass_top"_s},
      {u"tileExamined"_s, dash_text::examined, kDashboardGreen, u"task_alt"_s},
      {u"tileRevenue"_s, dash_text::revenue, kDashboardPurple, u"payments"_s},
  }};
  for (const auto& [name, label, color, icon] : tiles) {
    auto* tile = new AppCard;
    tile->setObjectName(name);
    tile->setMargin({});
    auto* inside = new QWidget;
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, color, 28, inside));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* value = new QLabel(inside);
    value->setObjectName(u"tileValue"_s);
    value->setFont(interfaceFont(20, QFont::Bold));
    setTextColor(value, color);
    texts->addWidget(value);
    QLabel* caption = translated(new QLabel(inside), label);
    caption->setObjectName(u"tileLabel"_s);
    applyTextStyle(caption, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    tile->setChild(inside);
    // The three lists grow together, so one index names the same tile in each. The tile gets its
    // place in the grid from applyLayout, which knows the number of columns.
    tiles_.push_back(tile);
    tileValues_.push_back(value);
    tileLabels_.push_back(caption);
  }
  return host;
}

QWidget* DoctorDashboardScreen::buildWorklistCard() {
  // Drawn without a shadow effect: its rows are cards with a lift effect of
  // their own, and Qt paints an effect inside another effect's widget wrongly.
  worklistCard_ = new QFrame;
  worklistCard_->setObjectName(u"worklistCard"_s);
  worklistCard_->setAttribute(Qt::WA_StyledBackground, true);
  worklistCard_->setStyleSheet(
      u"QFrame#worklistCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
          currentTheme().colors.surface.name(), currentTheme().colors.faintOutline.name()));
  auto* column = new QVBoxLayout(worklistCard_);
  column->setContentsMargins(16, 14, 16, 16);
  column->setSpacing(12);
  auto* header = new QHBoxLayout;
  worklistTitle_ = translated(new QLabel(worklistCard_), dash_text::worklist);
  worklistTitle_->setObjectName(u"worklistTitle"_s);
  applyTextStyle(worklistTitle_, TextRole::titleMedium);
  header->addWidget(worklistTitle_, 1);
  auto* count = new PillLabel(worklistCard_);
  count->setColours(currentTheme().colors.error, withOpacity(currentTheme().colors.error, 0.12));
  patientCount_ = count;
  patientCount_->setObjectName(u"patientCountPill"_s);
  header->addWidget(patientCount_);
  column->addLayout(header);
  worklistEmpty_ = new QWidget(worklistCard_);
  worklistEmpty_->setObjectName(u"worklistEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(worklistEmpty_);
  emptyColumn->setContentsMargins(0, 24, 0, 24);
  emptyColumn->addWidget(iconLabel(u"event_seat"_s, kScheduledGrey, 40, worklistEmpty_), 0,
                         Qt::AlignCenter);
  QLabel* emptyText = translated(new QLabel(worklistEmpty_), dash_text::queueEmpty);
  emptyText->setObjectName(u"worklistEmptyText"_s);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyText->setWordWrap(true);
  applyTextStyle(emptyText, TextRole::bodyMedium, ColorRole::subdued);
  emptyColumn->addWidget(emptyText);
  column->addWidget(worklistEmpty_);
  worklist_ = new LazyListView(worklistCard_);
  worklist_->setObjectName(u"worklist"_s);
  worklist_->setSpacing(8);
  // The first function makes a blank row, the second fills a row with the visit at an index, so
  // rows can be reused while scrolling. Whether a status write runs is looked up at binding time;
  // a change in statusChanging_ therefore shows only after the row is bound again.
  worklist_->setModel(
      &worklistRows_, [this] { return makeWorklistRow(); },
      [this](QWidget* row, int index) {
        const QueueEntry& entry = worklistRows_.at(index);
        // The cast holds because makeWorklistRow is what creates the rows of this list, and it
        // returns a WorklistRow.
        static_cast<WorklistRow*>(row)->bind(entry, statusChanging_.count(entry.appointmentId) > 0,
                                             lang());
      });
  column->addWidget(worklist_);
  return worklistCard_;
}

QWidget* DoctorDashboardScreen::buildSideColumn() {
  sideColumn_ = new QWidget;
  sideColumn_->setObjectName(u"sideColumn"_s);
  auto* column = new QVBoxLayout(sideColumn_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  QWidget* diagnostics = dashCard(u"diagnosticsCard"_s);
  auto* diagnosticsColumn = new QVBoxLayout(diagnostics);
  diagnosticsColumn->setContentsMargins(12, 12, 12, 12);
  auto* tabs = new QTabWidget(diagnostics);
  tabs->setObjectName(u"diagnosticsTabs"_s);
  tabs->setDocumentMode(true);
  // Both tabs hold the same notice. Their titles are left empty here and set by retranslate, which
  // takes index 0 for labs and 1 for imaging.
  for (int i = 0; i < 2; ++i) {
    auto* empty = translated(new QLabel, dash_text::noReports);
    empty->setObjectName(u"diagnosticsEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(90);
    applyTextStyle(empty, TextRole::bodyMedium, ColorRole::subdued);
    tabs->addTab(empty, QString());
  }
  diagnosticsColumn->addWidget(tabs);
  column->addWidget(diagnostics);

  // The card receives the notifier itself. This screen only starts the referral loads and never
  // reads their result.
  referrals_ = new ReferralsCard(deps_.notifier, sideColumn_);
  column->addWidget(referrals_);

  QWidget* week = dashCard(u"weekCard"_s);
  auto* weekColumn = new QVBoxLayout(week);
  weekColumn->setContentsMargins(16, 14, 16, 16);
  weekColumn->setSpacing(10);
  QLabel* weekTitle = translated(new QLabel(week), dash_text::week);
  applyTextStyle(weekTitle, TextRole::titleSmall);
  weekColumn->addWidget(weekTitle);
  QLabel* weekEmpty = translated(new QLabel(week), dash_text::noData);
  weekEmpty->setObjectName(u"weekEmpty"_s);
  weekEmpty->setAlignment(Qt::AlignCenter);
  applyTextStyle(weekEmpty, TextRole::bodyMedium, ColorRole::subdued);
  weekColumn->addWidget(weekEmpty);
  column->addWidget(week);
  return sideColumn_;
}

// Runs when the connection changes and from retranslate, since its text depends on both. With
// three waiting writes the syncing line reads "Clinical Station Syncing 3 waiting changes". There
// is no default case, so a state added later would leave the previous icon and line standing.
void DoctorDashboardScreen::renderStation() {
  const ConnectionStatusValue& value = connection_->value();
  const QString code = lang();
  switch (value.state) {
    case ConnectionState::online:
      stationIcon_->setPixmap(
          materialIconPixmap(u"verified"_s, kDashboardGreen, 16, devicePixelRatioF()));
      stationLine_->setText(dash_text::station.pick(code));
      break;
    case ConnectionState::offline:
      stationIcon_->setPixmap(materialIconPixmap(
          u"cloud_off"_s, ConnectionIndicator::colourOf(value.state), 16, devicePixelRatioF()));
      stationLine_->setText(dash_text::stationOffline.pick(code));
      break;
    case ConnectionState::syncing:
      stationIcon_->setPixmap(materialIconPixmap(
          u"sync"_s, ConnectionIndicator::colourOf(value.state), 16, devicePixelRatioF()));
      stationLine_->setText(dash_text::stationSyncing.pick(code).arg(value.waitingWrites));
      break;
  }
}

// Sets again whatever depends on the language: first the remembered fixed texts, then titles,
// tooltips and arrows, and finally the parts that mix text with data, through the render methods.
void DoctorDashboardScreen::retranslate() {
  renderStation();
  const QString code = lang();
  for (auto& [widget, text] : fixedTexts_) {
    // A remembered widget that has been destroyed since is skipped.
    if (!widget) continue;
    if (auto* label = qobject_cast<QLabel*>(widget.data())) label->setText(text.pick(code));
    if (auto* button = qobject_cast<QAbstractButton*>(widget.data()))
      button->setText(text.pick(code));
  }
  title_->setText(dash_text::title.pick(code));
  // Measured after the new texts are set, because the size hint follows the text; otherwise a
  // longer label would keep the width of the other language.
  for (QPushButton* button : {addReceptionist_, bookingLink_})
    button->setMinimumWidth(button->sizeHint().width() + 24);
  refresh_->setToolTip(dash_text::refresh.pick(code));
  dismissBanner_->setToolTip(dash_text::dismiss.pick(code));
  pickDate_->setToolTip(dash_text::pickDate.pick(code));
  previousDay_->setToolTip(dash_text::previousDay.pick(code));
  nextDay_->setToolTip(dash_text::nextDay.pick(code));
  // The arrows point back and forward in the reading direction.
  const bool rtl = code == u"ar"_s;
  const QString back = rtl ? u"chevron_right"_s : u"chevron_left"_s;
  const QString forward = rtl ? u"chevron_left"_s : u"chevron_right"_s;
  previousDay_->setIcon(materialIcon(back, kDashboardBlue));
  previousDay_->setProperty("iconName", back);
  nextDay_->setIcon(materialIcon(forward, kDashboardBlue));
  nextDay_->setProperty("iconName", forward);
  for (auto* tabs : findChildren<QTabWidget*>(u"diagnosticsTabs"_s)) {
    tabs->setTabText(0, dash_text::labs.pick(code));
    tabs->setTabText(1, dash_text::imaging.pick(code));
  }
  // The greeting joins a translated word with the user's name, so it is not among the fixed texts
  // and has to be drawn again here.
  renderUser(deps_.auth.state());
  if (notifier_) render(notifier_->state());
  // Row texts are picked inside bind, so the rows must be bound again although no visit has
  // changed.
  worklist_->rebindAll();
}

void DoctorDashboardScreen::renderUser(const AuthState& state) {
  const QString code = lang();
  banner_->setVisible(!bannerDismissed_ && doctorProfileBannerWanted(state.user));
  welcome_->setText(dash_text::welcome.pick(code) + u' ' + doctorGreetingName(state.user, code));
  // The link is made from the user's name, so there is nothing to copy while nobody is signed in.
  bookingLink_->setVisible(state.user.has_value());
}

void DoctorDashboardScreen::render(const DoctorDashboardState& state) {
  renderDayBar(state);
  renderTiles(state);
  renderWorklist(state);
}

void DoctorDashboardScreen::renderDayBar(const DoctorDashboardState& state) {
  const QString code = lang();
  const QDate now = today();
  const DrawnDays drawn{state.selectedDate, now, code};
  // Stops when the selected day, today and the language are the ones last drawn, so a state that
  // only changes visits does not rebuild the chips. Today is part of the comparison, so the first
  // render after midnight moves the strip. Anything else drawn in this method would have to join
  // DrawnDays, or its changes would be missed.
  if (drawnDays_ == drawn) return;
  drawnDays_ = drawn;
  dateLabel_->setText(formatDate(state.selectedDate, kLongDatePattern, code));
  todayButton_->setVisible(state.selectedDate != now);
  clearLayout(chips_);
  const QLocale locale = localeForLanguage(code);
  const QDate first = firstChipDate();
  // The strip is laid around today, not around the selected day. A day picked two months ahead has
  // no chip, and only the label above shows it.
  for (int i = 0; i < kChipDays; ++i) {
    const QDate day = first.addDays(i);
    auto* chip = new QToolButton;
    chip->setObjectName(u"dayChip"_s);
    chip->setProperty("date", day);
    const bool selected = day == state.selectedDate;
    const bool isToday = day == now;
    chip->setProperty("selected", selected);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedSize(54, 64);
    // Two lines: the short weekday above the number of the day, in the language's own locale.
    chip->setText(locale.toString(day, u"ddd"_s) + u'\n' + locale.toString(day, u"d"_s));
    QColor tint = kDashboardBlue;
    tint.setAlphaF(0.10);
    // Selected wins over today, so today gets its tinted look only while another day is selected.
    // The tint is written with its alpha (HexArgb), because the plain colour name would drop the
    // 10 percent opacity and paint it solid.
    const QString style =
        selected ? u"QToolButton { background: %1; color: white; border: none;"
                   u" border-radius: 12px; font-weight: 600; }"_s.arg(kDashboardBlue.name())
        : isToday ? u"QToolButton { background: %1; color: %2; border: 1.5px solid %2;"
                    u" border-radius: 12px; font-weight: 600; }"_s.arg(tint.name(QColor::HexArgb),
                                                                       kDashboardBlue.name())
                  : u"QToolButton { background: transparent; border: 1px solid %1;"
                    u" border-radius: 12px; }"_s.arg(currentTheme().colors.faintOutline.name());
    chip->setStyleSheet(style);
    // The day is captured by value; each chip keeps its own date after the loop has moved on.
    connect(chip, &QToolButton::clicked, this, [this, day] { selectDashboardDate(day); });
    chips_->addWidget(chip);
  }
  chips_->addStretch(1);
}

void DoctorDashboardScreen::renderTiles(const DoctorDashboardState& state) {
  // The positions follow the order of the array in buildTiles.
  const DoctorDayStats& stats = state.dayStats;
  tileValues_[0]->setText(QString::number(stats.totalForDay));
  tileValues_[1]->setText(QString::number(stats.pendingCount));
  tileValues_[2]->setText(QString::number(stats.completedCount));
  tileValues_[3]->setText(formatGrouped(stats.totalRevenue) + u" YER"_s);
}

void DoctorDashboardScreen::renderWorklist(const DoctorDashboardState& state) {
  const QString code = lang();
  // Counts each entry of the day's list whatever its status, so visits that have ended are
  // included.
  patientCount_->setText(
      dash_text::patients.pick(code).arg(static_cast<qint64>(state.appointments.size())));
  // Exactly one of the two is visible: the notice for an empty day or the list.
  worklistEmpty_->setVisible(state.appointments.empty());
  worklist_->setVisible(!state.appointments.empty());
  worklistRows_.setRows(state.appointments);
}

// Connects a new row's controls once. The handlers capture the row and read row->entry when they
// fire, so after the row is bound to another visit they act on the one now shown.
QWidget* DoctorDashboardScreen::makeWorklistRow() {
  auto* row = new WorklistRow;
  connect(row->examine, &QPushButton::clicked, this, [this, row] {
    deps_.router.push(u"/doctor/workspace/"_s +
                      pathSegment(QString::number(row->entry.appointmentId)));
  });
  connect(row->callIn, &QAction::triggered, this,
          [this, row] { changeStatus(row->entry.appointmentId, appointment_status::withDoctor); });
  connect(row->profile, &QAction::triggered, this, [this, row] {
    const QString patientId = row->entry.patient.patientId;
    // Without a patient id there is no page to open, so the entry does nothing.
    if (patientId.isEmpty()) return;
    deps_.router.push(u"/patients/"_s + pathSegment(patientId));
  });
  connect(row->whatsApp, &QAction::triggered, this, [row] {
    launch(
        [phone = row->entry.patient.phone, name = row->entry.patient.fullName]() -> QCoro::Task<> {
          const QString message = u"مرحباً %1، نود تذكيركم بموعدكم الطبي."_s.arg(name);
          co_await openWhatsAppChat(phone, message);
        });
  });
  connect(row->noShow, &QAction::triggered, this,
          [this, row] { changeStatus(row->entry.appointmentId, appointment_status::cancelled); });
  return row;
}

// Runs one status write at a time for each visit, while other visits stay free. The id is entered
// in statusChanging_ and the row bound again before the write starts, which disables the row's
// status actions; the end of the write undoes both.
void DoctorDashboardScreen::changeStatus(qint64 appointmentId, const QString& status) {
  if (!notifier_ || statusChanging_.count(appointmentId) > 0) return;
  statusChanging_.insert(appointmentId);
  rebindVisit(appointmentId);
  launch([self = QPointer<DoctorDashboardScreen>(this), notifier = notifier_, appointmentId,
          status]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const WriteOutcome outcome = co_await notifier->updateAppointmentStatus(appointmentId, status);
    // The screen may have been closed during the write; the write itself is not affected, only
    // what would be shown is skipped.
    if (!self) co_return;
    // Removed before the row is bound again, since bind takes the locked state from this set.
    self->statusChanging_.erase(appointmentId);
    // Nothing to say once posted (the row shows it); queued or refused, say so.
    showWriteReport(self, reportWrite(outcome, Bilingual{}, isArabicUi()));
    if (notifier) self->render(notifier->state());
    // Needed besides render: the lock is not part of the visit's data, so the row has to be told
    // even when the visit is the same as before, for example after a refusal.
    self->rebindVisit(appointmentId);
  });
}

void DoctorDashboardScreen::rebindVisit(qint64 appointmentId) {
  const std::vector<QueueEntry>& rows = worklistRows_.rows();
  // Goes through the whole list without stopping at a hit, so several rows with the same
  // appointment id are all refreshed. An id that has left the list changes nothing.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].appointmentId == appointmentId) worklist_->rebindRow(static_cast<int>(i));
  }
}

// The common path for arrows, chips, today button and picker. The day's data loads at once, while
// the referrals wait for the timer: three quick clicks start three dashboard loads but one
// referral load, after the last click.
void DoctorDashboardScreen::selectDashboardDate(const QDate& date) {
  if (!notifier_ || !date.isValid()) return;
  playHaptic(HapticKind::selectionClick);
  referralsTimer_->stop();
  fireAndForget(notifier_->loadDashboard(date));
  referralsTimer_->start();
}

void DoctorDashboardScreen::pickDay() {
  launch([self = QPointer<DoctorDashboardScreen>(this)]() -> QCoro::Task<> {
    // The screen is held by a QPointer and not by this, because the picker can stay open longer
    // than the screen lives.
    if (!self || !self->notifier_) co_return;
    const QDate initial = self->notifier_->state().selectedDate;
    const QDate now = self->today();
    // The picker is given a year on either side of today, wherever the selected day lies.
    const QDate first = now.addDays(-365);
    const QDate last = now.addDays(365);
    const std::optional<QDate> picked = co_await pickDate(self, initial, first, last);
    // Closing the picker without a choice leaves the selected day alone and loads nothing.
    if (!self || !picked) co_return;
    self->selectDashboardDate(*picked);
  });
}

void DoctorDashboardScreen::copyBookingLink() {
  const std::optional<UserProfile>& user = deps_.auth.state().user;
  if (!user) return;
  // A base given through the dependencies takes precedence; an empty one means the server's own
  // web base.
  const QString base = deps_.serverBase.isEmpty() ? serverWebBase() : deps_.serverBase;
  copyToClipboard(doctorBookingLink(base, *user));
  showSuccessMessage(this, dash_text::linkCopied.pick(lang()));
}

void DoctorDashboardScreen::completeProfile() {
  QPointer<DoctorDashboardScreen> self(this);
  // The callback runs later, when the editing page hands back its result, and the screen may be
  // gone by then, hence the QPointer.
  deps_.router.push(u"/profile/edit"_s, {}, [self](const QVariant&) {
    if (self) fireAndForget(self->deps_.auth.unlockWithBiometrics());
  });
}

// Starts both loads at once and waits for neither, unlike pulling down, which runs them in turn so
// that its indicator knows the end.
void DoctorDashboardScreen::refreshAll() {
  if (!notifier_) return;
  fireAndForget(notifier_->loadDashboard());
  fireAndForget(notifier_->loadReferrals());
}

void DoctorDashboardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout(event->size().width());
}

// Chooses the layout from the width, then places the tiles, the main area and the greeting. It
// only moves existing widgets, so it may run on every resize.
void DoctorDashboardScreen::applyLayout(int width) {
  layout_ = width > kWideAbove     ? Layout::wide
            : width > kMediumAbove ? Layout::medium
                                   : Layout::narrow;
  // Totals: four columns, or two when narrow; tile height from its ratio.
  const int columns = tileColumns();
  // The ratio is tile width to tile height, so a larger number gives flatter tiles.
  const double ratio = layout_ == Layout::wide ? 2.4 : layout_ == Layout::medium ? 2.0 : 1.85;
  // Takes off the page margins of 16 on each side and a gap of 10 between columns. A width of 1200
  // is wide with four columns: 1200 - 32 - 30 = 1138, 284 a tile, and 284 / 2.4 gives a height of
  // 118.
  const int inner = std::max(0, width - 32 - 10 * (columns - 1));
  const int tileHeight = std::max(64, static_cast<int>((inner / columns) / ratio));
  // All tiles leave the grid before they are placed again, so none keeps its cell from the former
  // number of columns.
  for (QWidget* tile : tiles_) tilesGrid_->removeWidget(tile);
  for (int i = 0; i < static_cast<int>(tiles_.size()); ++i) {
    // With the lower limit above, the height stays between 64 and 120: a width of 1400 would give
    // 139 and is cut to 120.
    tiles_[i]->setFixedHeight(std::min(tileHeight, 120));
    // Fills the rows from the start: with two columns tile 3 lands in row 1, column 1, and with
    // four in row 0, column 3.
    tilesGrid_->addWidget(tiles_[i], i / columns, i % columns);
  }
  // Goes over all four columns even when two are used, so that columns 2 and 3 lose the stretch
  // they had and take no share of the width.
  for (int c = 0; c < 4; ++c) tilesGrid_->setColumnStretch(c, c < columns ? 1 : 0);

  // Main area: side by side (7:4 wide, 6:4 medium), or stacked.
  if (layout_ == Layout::narrow) {
    mainArea_->setDirection(QBoxLayout::TopToBottom);
    // Stacked cards need no share of the height, and the empty alignment lets each one take the
    // full width.
    mainArea_->setStretch(0, 0);
    mainArea_->setStretch(1, 0);
    mainArea_->setAlignment(worklistCard_, {});
    mainArea_->setAlignment(sideColumn_, {});
  } else {
    mainArea_->setDirection(QBoxLayout::LeftToRight);
    mainArea_->setStretch(0, layout_ == Layout::wide ? 7 : 6);
    mainArea_->setStretch(1, 4);
    // Aligned to the top, the shorter of the two keeps its own height instead of being stretched
    // to match the taller one.
    mainArea_->setAlignment(worklistCard_, Qt::AlignTop);
    mainArea_->setAlignment(sideColumn_, Qt::AlignTop);
  }

  // Greeting: one row from 620, else the buttons under the texts.
  greetingRow_->setDirection(width >= kGreetingRowFrom ? QBoxLayout::LeftToRight
                                                       : QBoxLayout::TopToBottom);
}

}  // namespace hc
