/*
 * Builds the app bar and a two-page stack once, in the constructor, and after that redraws only
 * the second page. Each state from the portal notifier goes through render, which shows the
 * spinner or empties content_ and fills it again from top to bottom with what the build methods
 * return. No card keeps a pointer into the record: what a click needs is copied into its handler,
 * so the notifier may replace the record while the cards are on screen. The language is read once
 * at construction and holds for the life of the screen.
 */
#include "features/patient/ui/patient_dashboard_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "features/patient/state/patient_portal_notifier.h"
#include "features/patient/ui/external_report_upload_sheet.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/notifications/ui/notification_bell.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Accents fixed in code rather than taken from currentTheme(), so a theme change does not alter
// them.
const QColor kDashboardBlue{0x00, 0x88, 0xFE};
const QColor kDashboardRed{0xD6, 0x3B, 0x3B};
const QColor kDashboardGreen{0x16, 0xC6, 0x0C};
const QColor kDashboardPurple{0x8E, 0x44, 0xAD};
const QColor kDashboardOrange{0xF5, 0x7C, 0x00};

namespace dashboard_text {
// The trailing space is part of the text, because the name is appended directly after it.
const Bilingual welcome{u"مرحباً، "_s, u"Welcome, "_s};
// Split in two so that the amount can stand between the halves, which carry the spaces around it:
// 1200 reads "You have an outstanding balance of 1200.0 YER."
const Bilingual balanceBefore{u"يوجد رصيد مستحق بقيمة "_s,
                              u"You have an outstanding balance of "_s};
const Bilingual balanceAfter{u" ريال."_s, u" YER."_s};
const Bilingual upcoming{u"الموعد القادم"_s, u"UPCOMING APPOINTMENT"_s};
const Bilingual join{u"دخول العيادة الافتراضية (Telemed)"_s, u"JOIN VIRTUAL CLINIC"_s};
const Bilingual feeling{u"كيف تشعر اليوم؟"_s, u"How are you feeling today?"_s};
const Bilingual invite{u"احجز استشارة مع نخبة الأطباء المتخصصين مباشرة من هاتفك."_s,
                       u"Book a consultation with top specialists directly from your phone."_s};
const Bilingual bookAppointment{u"احجز موعداً الآن"_s, u"BOOK APPOINTMENT"_s};
const Bilingual book{u"حجز موعد"_s, u"Book"_s};
const Bilingual upload{u"رفع ملف"_s, u"Upload"_s};
const Bilingual support{u"الدعم"_s, u"Support"_s};
const Bilingual timeline{u"سجلي الطبي"_s, u"My Clinical Timeline"_s};
const Bilingual prescriptions{u"وصفات طبية نشطة"_s, u"Active Prescriptions"_s};
const Bilingual lab{u"أحدث تقرير مختبر"_s, u"Latest Lab Report"_s};
const Bilingual radiology{u"أحدث تقرير أشعة"_s, u"Latest Radiology Scan"_s};
const Bilingual pastVisits{u"الزيارات السابقة"_s, u"Past Visits"_s};
const Bilingual record{u"الملف"_s, u"Record"_s};
const Bilingual noHistory{u"لا يوجد سجل طبي متاح بعد."_s, u"No medical history available yet."_s};
}  // namespace dashboard_text

// The parent must not be null: its device pixel ratio decides the resolution of the pixmap, which
// keeps the icon sharp on scaled displays.
QLabel* dashboardIcon(const char16_t* icon, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(materialIconPixmap(icon, colour, size, parent->devicePixelRatioF()));
  // Mouse events pass the icon by and go to the widget under it, such as the tile or quick action
  // that holds it.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QLabel* dashboardHeading(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(interfaceFont(18, QFont::Bold));
  return label;
}

// A flat, rounded button for the cards. The icon may be null, as for the booking invitation, which
// shows text alone. The minimum height is only a default that a caller may lower afterwards, as
// buildPastVisit does.
QPushButton* dashboardButton(const QString& name, const QString& text, const char16_t* icon,
                             const QColor& background, const QColor& foreground, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(46);
  button->setFont(interfaceFont(14, QFont::Bold));
  if (icon) button->setIcon(materialIcon(icon, foreground));
  button->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: none;"
      " border-radius: 12px; padding: 0 14px; }"_s.arg(styleSheetColor(background),
                                                       styleSheetColor(foreground)));
  return button;
}

}  // namespace

QString patientBalanceText(const Money& amount) {
  // The 'g' format drops trailing zeros, and 15 significant digits hide the binary rounding of a
  // double, so 0.1 prints as "0.1" and 1200.75 as "1200.75".
  QString text = QString::number(amount.toDouble(), 'g', 15);
  // A whole amount comes out without a point and gets one decimal: "1200" becomes "1200.0". From
  // 1e15 on the format switches to an exponent ("1e+15"), where an added ".0" would spoil the
  // number, so that form is left as it is.
  if (!text.contains(u'.') && !text.contains(u'e')) text += u".0"_s;
  return text;
}

// The result points into record.appointments, so it is valid only while that record lives
// unchanged; null means no row matched. Dates are not compared: for the statuses completed,
// waiting, scheduled it returns the second row, even if the third is earlier.
const DossierAppointmentRow* upcomingAppointment(const MyHealthRecord& record) {
  for (const DossierAppointmentRow& row : record.appointments) {
    if (row.status == u"scheduled" || row.status == u"waiting" || row.status == u"with_doctor")
      return &row;
  }
  return nullptr;
}

// portal_ takes its address from the stored deps_, not from the parameter, which has been moved
// from by then; this needs deps_ declared before portal_ in the class. Being a QPointer, portal_
// turns null when the notifier is destroyed, which the reference inside deps_ cannot show, so
// handlers that run later test portal_.
PatientDashboardScreen::PatientDashboardScreen(Router& router, Dependencies deps, QWidget* parent)
    : QWidget(parent),
      router_(router),
      deps_(std::move(deps)),
      portal_(&deps_.portal),
      arabic_(isArabicUi()) {
  setObjectName(u"patientDashboardScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ColouredAppBar top = makeColouredAppBar(u"patientDashboardBar"_s, kDashboardBlue, this);
  QToolButton* drawer = makeAppBarButton(u"drawerButton"_s, 22, top.bar);
  drawer->setIcon(materialIcon(u"menu", Qt::white));
  // The shell is looked up at the click, because the screen may not have been placed in one yet
  // during construction. Outside a shell the press does nothing.
  connect(drawer, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  top.row->addWidget(drawer);
  greeting_ = makeAppBarTitle(u"patientDashboardGreeting"_s, top.bar);
  top.row->addWidget(greeting_, 1);
  top.row->addWidget(new NotificationBell(router_, deps_.centre, top.bar));
  column->addWidget(top.bar);

  // The order of the two addWidget calls is fixed: the spinner must be page 0 and the content page
  // 1, since render and shownPage use these numbers.
  pages_ = new QStackedWidget(this);
  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  auto* spinner = new ProgressSpinner(kDashboardBlue, 36, loading);
  spinner->setObjectName(u"patientDashboardProgress"_s);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loading);
  // content_ is null until this call sets it to the page's column, so render must not run before
  // this point.
  QScrollArea* scroll =
      scrollingListPage(content_, u"patientDashboardContent"_s, {20, 20, 20, 20}, 16);
  // The pull waits for the record's load.
  auto* pull = new PullToRefresh(
      scroll,
      [portal = portal_]() -> QCoro::Task<> {
        // The closure holds its own QPointer, which goes null with the notifier; a pull after that
        // ends at once.
        if (portal) co_await portal->loadMyHealthRecord();
      },
      pages_);
  pull->setShortcutScope(this);
  pull->setIndicatorColor(kDashboardBlue);
  pages_->addWidget(pull);
  column->addWidget(pages_, 1);

  refreshGreeting();
  // Connected before any load starts, so no change is missed. The direct render call that follows
  // draws the state the notifier already holds, for which no signal would come; a record loaded
  // earlier therefore appears immediately.
  connect(portal_, &PatientPortalNotifier::stateChanged, this,
          [this](const PatientPortalState& state) { render(state); });
  render(portal_->state());
  // The load waits until the page has been painted, and portal_ is tested then because the
  // notifier may have gone in between. Nothing awaits the task: its outcome reaches the screen
  // through stateChanged.
  runAfterFirstFrame(this, [this] {
    if (portal_) fireAndForget(portal_->loadMyHealthRecord());
  });
}

// Reads the stack itself instead of a separate flag, so the answer cannot drift from what render
// last chose.
QString PatientDashboardScreen::shownPage() const {
  return pages_->currentIndex() == 0 ? u"loading"_s : u"content"_s;
}

void PatientDashboardScreen::refreshGreeting() {
  // An empty std::function throws when called, so a missing user source is treated like an unknown
  // user.
  const std::optional<UserProfile> user = deps_.user ? deps_.user() : std::nullopt;
  const QString fullName = user ? user->fullName.trimmed() : QString();
  // Takes the text before the first space. The name was trimmed above because a leading space
  // would make that first section empty: "  Amal B" gives "Amal". Without a user only the welcome
  // text remains.
  greeting_->setText(dashboard_text::welcome.pick(arabic_) + fullName.section(u' ', 0, 0));
}

// Redraws the body from one state. It is the only place that fills content_, and it keeps nothing
// from the previous drawing, so the widgets made here must not be held on to elsewhere.
void PatientDashboardScreen::render(const PatientPortalState& state) {
  // The old cards stay in content_ while the spinner page covers them; they are replaced when a
  // state arrives that is no longer loading.
  if (state.isLoading) {
    pages_->setCurrentIndex(0);
    return;
  }
  pages_->setCurrentIndex(1);
  // Without this, each new state would add another set of cards below the last.
  clearLayout(content_);
  QWidget* host = content_->parentWidget();
  // The record can be absent although nothing is loading. The page then still offers the booking
  // invitation and the quick actions, with the empty-history note below them.
  const std::optional<MyHealthRecord>& record = state.healthRecord;
  // The comparison is strict, so a balance equal to or below a default Money shows no notice.
  if (record && record->unpaidBalance > Money()) content_->addWidget(buildBalance(*record));
  content_->addWidget(buildAppointmentCard(record ? upcomingAppointment(*record) : nullptr));
  content_->addWidget(buildQuickActions());
  content_->addWidget(
      dashboardHeading(dashboard_text::timeline.pick(arabic_), u"patientTimelineHeading"_s, host));
  // One entry in any of the four lists is enough, and an appointment counts whatever its status.
  // This is also the null check for the rest of the method: past the early return below, record is
  // dereferenced without further tests.
  const bool hasHistory =
      record && (!record->appointments.empty() || !record->prescriptions.empty() ||
                 !record->labResults.empty() || !record->radiologyReports.empty());
  if (!hasHistory) {
    content_->addWidget(buildEmptyHistory());
    // The stretch takes up spare height so that the cards stay together at the top.
    content_->addStretch(1);
    return;
  }
  if (!record->prescriptions.empty()) {
    // Copied, not referenced, because the click comes after this state may have been replaced.
    const DossierMedicationRow first = record->prescriptions.front();
    content_->addWidget(buildTimelineTile(
        u"patientTilePrescriptions"_s, dashboard_text::prescriptions.pick(arabic_),
        first.medicationName, kDashboardGreen, [this, first] {
          router_.push(u"/public/medications/"_s +
                       pathSegment(QString::number(first.medicationId)));
        }));
  }
  if (!record->labResults.empty()) {
    // The caption says "Latest", yet no dates are compared here: the tile relies on the record
    // listing its newest result first. The radiology tile does the same.
    const DossierLabRow first = record->labResults.front();
    content_->addWidget(
        buildTimelineTile(u"patientTileLab"_s, dashboard_text::lab.pick(arabic_), first.serviceName,
                          kDashboardPurple, [this, first] {
                            // Stays an invalid QVariant when the row has no report file. The
                            // viewer route is opened all the same, just without a "reportUrl"
                            // entry.
                            QVariant extra;
                            if (first.reportFile)
                              extra = QVariantMap{{u"reportUrl"_s, *first.reportFile}};
                            router_.push(u"/lab/viewer"_s, extra);
                          }));
  }
  if (!record->radiologyReports.empty()) {
    const DossierRadiologyRow first = record->radiologyReports.front();
    // Unlike the laboratory tile, this one passes the report's id in the path and no extra: id 42
    // opens "/radiology/viewer/42".
    content_->addWidget(buildTimelineTile(
        u"patientTileRadiology"_s, dashboard_text::radiology.pick(arabic_), first.serviceName,
        kDashboardOrange, [this, first] {
          router_.push(u"/radiology/viewer/"_s + pathSegment(QString::number(first.id)));
        }));
  }
  content_->addWidget(dashboardHeading(dashboard_text::pastVisits.pick(arabic_),
                                       u"patientPastVisitsHeading"_s, host));
  // Only an exact "completed" is listed. An appointment with another status appears on the page
  // only if upcomingAppointment picked it, so a second scheduled one is not shown.
  for (const DossierAppointmentRow& row : record->appointments) {
    if (row.status == u"completed") content_->addWidget(buildPastVisit(row));
  }
  content_->addStretch(1);
}

// Like the other build methods, returns a widget without a parent. Adding it to content_ gives it
// one, so the caller must put the result into the layout or own it.
QWidget* PatientDashboardScreen::buildBalance(const MyHealthRecord& record) {
  auto* card = new QFrame;
  card->setObjectName(u"patientBalanceNotice"_s);
  // The object name in the selector keeps the border on the card itself. QLabel derives from
  // QFrame, so a plain QFrame rule would also frame the icon and the text inside.
  card->setStyleSheet(
      u"QFrame#patientBalanceNotice { background: %1; border: 1px solid %2;"
      " border-radius: 12px; }"_s.arg(styleSheetRgba(kDashboardRed, 0.08),
                                      styleSheetColor(kDashboardRed)));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 12, 14, 12);
  row->addWidget(dashboardIcon(u"warning", kDashboardRed, 22, card));
  auto* text = new QLabel(dashboard_text::balanceBefore.pick(arabic_) +
                              patientBalanceText(record.unpaidBalance) +
                              dashboard_text::balanceAfter.pick(arabic_),
                          card);
  text->setObjectName(u"patientBalanceText"_s);
  text->setWordWrap(true);
  text->setFont(interfaceFont(14, QFont::Bold));
  text->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kDashboardRed)));
  row->addWidget(text, 1);
  return card;
}

// Makes one of two cards: the next appointment with its join button, or the booking invitation
// when upcoming is null. The pointer leads into the current state's record and is read only during
// this call.
QWidget* PatientDashboardScreen::buildAppointmentCard(const DossierAppointmentRow* upcoming) {
  auto* card = new QFrame;
  card->setObjectName(u"patientAppointmentCard"_s);
  // darker(140) divides the colour's HSV value by 1.4, here from 254 to about 181, for the far
  // corner of the gradient. The QLabel rule turns the card's labels white, while its button brings
  // a style sheet of its own.
  card->setStyleSheet(
      u"QFrame#patientAppointmentCard { border-radius: 16px; background: qlineargradient("
      "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); } QLabel { color: white; }"_s.arg(
          styleSheetColor(kDashboardBlue), styleSheetColor(kDashboardBlue.darker(140))));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  if (upcoming) {
    auto* badge = new QLabel(dashboard_text::upcoming.pick(arabic_), card);
    badge->setObjectName(u"patientUpcomingBadge"_s);
    badge->setFont(interfaceFont(11, QFont::Bold));
    column->addWidget(badge, 0, Qt::AlignLeading);
    auto* doctor = new QLabel(u"Dr. "_s + upcoming->doctorName, card);
    doctor->setObjectName(u"patientUpcomingDoctor"_s);
    doctor->setWordWrap(true);
    // Caps a long name at two lines. The font is built here for measuring because the label
    // receives its own only in the next statement.
    doctor->setMaximumHeight(2 * QFontMetrics(interfaceFont(20, QFont::Bold)).lineSpacing());
    doctor->setFont(interfaceFont(20, QFont::Bold));
    column->addWidget(doctor);
    auto* when = new QHBoxLayout;
    when->addWidget(dashboardIcon(u"calendar_today", Qt::white, 16, card));
    auto* date = new QLabel(upcoming->date, card);
    date->setObjectName(u"patientUpcomingDate"_s);
    when->addWidget(date);
    when->addSpacing(16);
    when->addWidget(dashboardIcon(u"access_time", Qt::white, 16, card));
    auto* time = new QLabel(upcoming->time, card);
    time->setObjectName(u"patientUpcomingTime"_s);
    when->addWidget(time);
    when->addStretch(1);
    column->addLayout(when);
    QPushButton* join =
        dashboardButton(u"patientJoinVirtualClinic"_s, dashboard_text::join.pick(arabic_),
                        u"videocam", kDashboardGreen, Qt::white, card);
    // The id is copied because upcoming may no longer be valid when the button is clicked.
    const qint64 appointmentId = upcoming->appointmentId;
    connect(join, &QPushButton::clicked, this, [this, appointmentId] {
      router_.push(u"/telemedicine/"_s + pathSegment(QString::number(appointmentId)));
    });
    column->addWidget(join);
    return card;
  }
  auto* feeling = new QLabel(dashboard_text::feeling.pick(arabic_), card);
  feeling->setObjectName(u"patientFeeling"_s);
  feeling->setFont(interfaceFont(20, QFont::Bold));
  column->addWidget(feeling);
  auto* invite = new QLabel(dashboard_text::invite.pick(arabic_), card);
  invite->setWordWrap(true);
  column->addWidget(invite);
  QPushButton* book =
      dashboardButton(u"patientBookAppointment"_s, dashboard_text::bookAppointment.pick(arabic_),
                      nullptr, Qt::white, kDashboardBlue, card);
  connect(book, &QPushButton::clicked, this, [this] { router_.push(u"/patient/book"_s); });
  column->addWidget(book, 0, Qt::AlignLeading);
  return card;
}

QWidget* PatientDashboardScreen::buildQuickActions() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  // Describes one button. The label can be a reference because the texts live at namespace scope
  // for the whole program.
  struct Action {
    QString name;
    const char16_t* icon;
    const Bilingual& label;
    QColor colour;
    std::function<void()> run;
  };
  const Action actions[] = {
      {u"patientQuickBook"_s, u"calendar_month", dashboard_text::book, kDashboardBlue,
       [this] { router_.push(u"/patient/book"_s); }},
      {u"patientQuickUpload"_s, u"cloud_upload", dashboard_text::upload, kDashboardPurple,
       [this] {
         // The sheet takes the notifier by reference, so the pointer has to be tested before it is
         // dereferenced.
         if (portal_) openExternalReportUploadSheet(this, *portal_);
       }},
      {u"patientQuickSupport"_s, u"support_agent", dashboard_text::support, kDashboardOrange,
       [this] { router_.push(u"/support/tickets"_s); }},
  };
  for (const Action& action : actions) {
    auto* button = new QPushButton(box);
    button->setObjectName(action.name);
    button->setCursor(Qt::PointingHandCursor);
    // A QPushButton sizes itself by its own text and icon, not by a layout placed inside it, so
    // this height is what makes room for the icon and caption. The timeline tile sets one for the
    // same reason.
    button->setMinimumHeight(84);
    // The visible caption is a child label and the button's own text is empty, so assistive tools
    // need the name set here.
    button->setAccessibleName(action.label.pick(arabic_));
    button->setStyleSheet(
        u"QPushButton { background: %1; border: none; border-radius: 14px; }"_s.arg(
            styleSheetRgba(action.colour, 0.1)));
    auto* inner = new QVBoxLayout(button);
    inner->addWidget(dashboardIcon(action.icon, action.colour, 28, button), 0, Qt::AlignCenter);
    auto* label = new QLabel(action.label.pick(arabic_), button);
    label->setFont(interfaceFont(13, QFont::Bold));
    label->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(action.colour)));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(label);
    // The connection stores a copy of the function, so it outlives the local array; with the
    // screen as context it ends when the screen is destroyed.
    connect(button, &QPushButton::clicked, this, action.run);
    row->addWidget(button, 1);
  }
  return box;
}

// A button used as a container for a caption, a value and an arrow. The name serves twice:
// "patientTileLab" names the tile and "patientTileLabValue" its value label.
QWidget* PatientDashboardScreen::buildTimelineTile(const QString& name, const QString& label,
                                                   const QString& value, const QColor& colour,
                                                   std::function<void()> open) {
  auto* tile = new QPushButton;
  tile->setObjectName(name);
  tile->setCursor(Qt::PointingHandCursor);
  tile->setMinimumHeight(72);
  tile->setAccessibleName(label);
  tile->setStyleSheet(
      u"QPushButton { background: %1; border: 1px solid %2; border-radius: 14px;"
      " text-align: left; }"_s.arg(styleSheetRgba(colour, 0.06), styleSheetRgba(colour, 0.35)));
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(16, 10, 16, 10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* caption = new QLabel(label, tile);
  caption->setFont(interfaceFont(12, QFont::Bold));
  caption->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colour)));
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(caption);
  auto* shown = new QLabel(tile);
  shown->setObjectName(name + u"Value"_s);
  shown->setFont(interfaceFont(15, QFont::Bold));
  shown->setWordWrap(true);
  // Measured from the label's own font, so setFont must come first. Text beyond two lines is cut
  // off, and the tooltip still carries the whole value.
  shown->setMaximumHeight(2 * QFontMetrics(shown->font()).lineSpacing());
  shown->setText(value);
  shown->setToolTip(value);
  shown->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(shown);
  row->addLayout(texts, 1);
  // A right-to-left layout moves the arrow to the other side but does not mirror its picture, so
  // the icon is chosen by language to point away from the text.
  row->addWidget(
      dashboardIcon(arabic_ ? u"arrow_back_ios" : u"arrow_forward_ios", colour, 18, tile));
  connect(tile, &QPushButton::clicked, this, std::move(open));
  return tile;
}

QWidget* PatientDashboardScreen::buildPastVisit(const DossierAppointmentRow& row) {
  // Read while the card is built, so it keeps these colours until render builds it anew.
  const ThemeColors& colors = currentTheme().colors;
  auto* card = new QFrame;
  card->setObjectName(u"patientPastVisit"_s);
  card->setStyleSheet(
      u"QFrame#patientPastVisit { border: 1px solid %1; border-radius: 12px; }"_s.arg(
          styleSheetColor(colors.faintOutline)));
  auto* line = new QHBoxLayout(card);
  line->setContentsMargins(12, 10, 12, 10);
  line->addWidget(dashboardIcon(u"person", colors.subdued, 24, card));
  auto* texts = new QVBoxLayout;
  auto* doctor = new QLabel(card);
  doctor->setObjectName(u"patientPastVisitDoctor"_s);
  doctor->setFont(interfaceFont(14, QFont::Bold));
  // The name is cut with an ellipsis at a fixed 360 pixels, measured in the font set just above,
  // so that order matters.
  doctor->setText(
      doctor->fontMetrics().elidedText(u"Dr. "_s + row.doctorName, Qt::ElideRight, 360));
  texts->addWidget(doctor);
  auto* when = new QLabel(row.date + u" • "_s + row.time, card);
  when->setStyleSheet(u"color: %1;"_s.arg(colors.subdued.name()));
  texts->addWidget(when);
  line->addLayout(texts, 1);
  QPushButton* open =
      dashboardButton(u"patientPastVisitRecord"_s, dashboard_text::record.pick(arabic_),
                      u"folder_open", kDashboardGreen, Qt::white, card);
  // Replaces the 46 that dashboardButton sets, to keep the row low.
  open->setMinimumHeight(36);
  // The workspace route takes an appointment id: the row's own id may be of
  // another kind.
  const qint64 appointmentId = row.appointmentId;
  connect(open, &QPushButton::clicked, this, [this, appointmentId] {
    router_.push(u"/doctor/workspace/"_s + pathSegment(QString::number(appointmentId)));
  });
  line->addWidget(open);
  return card;
}

// Stands in for the tiles and the past visits, both when there is no record and when all four of
// its lists are empty.
QWidget* PatientDashboardScreen::buildEmptyHistory() {
  auto* box = new QWidget;
  box->setObjectName(u"patientEmptyHistory"_s);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 40, 0, 40);
  column->addWidget(dashboardIcon(u"history", currentTheme().colors.subdued, 64, box), 0,
                    Qt::AlignCenter);
  auto* text = new QLabel(dashboard_text::noHistory.pick(arabic_), box);
  text->setFont(interfaceFont(15, QFont::Bold));
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  return box;
}

}  // namespace hc
