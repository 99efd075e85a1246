/*
 * Shows a patient's full dossier under a blue app bar with four tabs, and offers calling, chatting
 * and resetting portal credentials. The constructor builds the frame once; after that render()
 * follows the notifier's state and switches the body between spinner, message and dossier. The
 * overview tab is rebuilt on each such pass, while fillLists() describes the other three tabs as
 * light DossierLine entries that buildLine() turns into cards when a row is bound. Those entries
 * hold only a kind and an index into shownDossier_, so the stored dossier, the rows and
 * dossierEpoch_ have to change together. A language change goes through retranslate(), which ends
 * in render().
 */
#include "features/practice/ui/patient_dossier_screen.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/icon_label_badge.h"
#include "shell/widgets/ui/insurance_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/round_icon_action.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Fixed tints that do not follow the theme. They tell sections apart: purple for laboratory work,
// dark orange for scans, green for medication and the two contact actions, and light blue for the
// special note among the alerts.
const QColor kDossierBlue{0x00, 0x88, 0xFE};
const QColor kDossierGreen{0x2E, 0x7D, 0x32};
const QColor kDossierAmber{0xFF, 0xB3, 0x00};
const QColor kDossierRed{0xD3, 0x2F, 0x2F};
const QColor kDossierAlertFill{0xFF, 0xEB, 0xEE};
const QColor kDossierOrange{0xE6, 0x51, 0x00};
const QColor kDossierLightBlue{0x03, 0x9B, 0xE5};
const QColor kDossierPurple{0x8E, 0x24, 0xAA};
const QColor kDossierScanOrange{0xF5, 0x7C, 0x00};
const QColor kDossierGrey{0x75, 0x75, 0x75};

namespace dossier_text {
// Arabic comes first in each pair and English second; pick() chooses by language code. Texts
// ending in a space or a slash are joined directly to a value, so their spacing is part of the
// layout.
const Bilingual overview{u"نظرة عامة"_s, u"Overview"_s};
const Bilingual timeline{u"السجل الزمني"_s, u"Timeline"_s};
const Bilingual diagnostics{u"التشخيصات"_s, u"Diagnostics"_s};
const Bilingual meds{u"الأدوية"_s, u"Meds"_s};
const Bilingual back{u"رجوع"_s, u"Back"_s};
const Bilingual phone{u"رقم الهاتف: "_s, u"Phone: "_s};
const Bilingual call{u"اتصال"_s, u"Call"_s};
const Bilingual chat{u"محادثة"_s, u"Chat"_s};
const Bilingual reset{u"إعادة تعيين بيانات البوابة"_s, u"Reset portal credentials"_s};
const Bilingual alerts{u"تنبيهات السلامة"_s, u"SAFETY ALERTS"_s};
const Bilingual allergies{u"• الحساسية: "_s, u"• Allergies: "_s};
const Bilingual chronic{u"• أمراض مزمنة: "_s, u"• Chronic: "_s};
const Bilingual note{u"• ملاحظة: "_s, u"• Note: "_s};
const Bilingual demographics{u"البيانات الديموغرافية"_s, u"Demographics"_s};
const Bilingual ageGender{u"العمر / الجنس"_s, u"Age / Gender"_s};
const Bilingual years{u" سنة / "_s, u" Yrs / "_s};
const Bilingual dob{u"تاريخ الميلاد"_s, u"DOB"_s};
const Bilingual nationalId{u"الهوية الوطنية"_s, u"National ID"_s};
const Bilingual address{u"العنوان"_s, u"Address"_s};
const Bilingual governorate{u"المحافظة"_s, u"Governorate"_s};
const Bilingual doctor{u"د. "_s, u"Dr. "_s};
const Bilingual openRecord{u"فتح السجل"_s, u"Open Record"_s};
const Bilingual noEncounters{u"لم يتم تسجيل أي لقاءات طبية بعد."_s,
                             u"No medical encounters logged yet."_s};
const Bilingual labReports{u"تقارير المختبر"_s, u"Laboratory Reports"_s};
const Bilingual noLabs{u"لا توجد بيانات اختبارات."_s, u"No laboratory test data available."_s};
const Bilingual radiology{u"تقارير الأشعة"_s, u"Radiology & PACS"_s};
const Bilingual noScans{u"لا توجد بيانات أشعة."_s, u"No radiology scan data available."_s};
const Bilingual status{u"الحالة: "_s, u"Status: "_s};
const Bilingual openReport{u"فتح التقرير"_s, u"Open report"_s};
const Bilingual openScan{u"عرض الصور"_s, u"View images"_s};
const Bilingual dose{u"الجرعة: "_s, u"Dose: "_s};
const Bilingual noMeds{u"لم يتم تسجيل تاريخ وصفات."_s, u"No prescription history logged."_s};
}  // namespace dossier_text

// The list pointer is taken by reference so that the caller ends up holding the layout inside the
// page and can refill it later.
QScrollArea* dossierTabPage(QVBoxLayout*& list, const QString& name) {
  return scrollingListPage(list, name, {16, 16, 16, 24}, 12);
}

// Texts start on the reading side of the interface, Latin ones in Arabic too.
Qt::Alignment dossierReadingAlignment() {
  // The direction is read at the time of the call. Labels that outlive a language change need this
  // again, which render() does for the title, the name and the phone number. AlignAbsolute stops
  // QLabel from swapping the sides for right-to-left text.
  return (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
         Qt::AlignAbsolute | Qt::AlignVCenter;
}

// Returns a label without a parent; it gets one when its layout belongs to a widget. An empty name
// leaves the object name unset.
QLabel* dossierLabel(const QString& text, int size, int weight, const QColor& color,
                     const QString& name = {}) {
  auto* label = new QLabel(text);
  label->setAlignment(dossierReadingAlignment());
  if (!name.isEmpty()) label->setObjectName(name);
  label->setFont(interfaceFont(size, weight));
  label->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(color)));
  label->setWordWrap(true);
  return label;
}

QLabel* dossierEmptyText(const QString& text, const QString& name) {
  // Starts from the common label and then overrides its reading-side alignment, since a notice
  // that stands alone is centred.
  QLabel* label = dossierLabel(text, 13, QFont::Normal, kDossierGrey, name);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A card row: an optional leading icon, a title over a subtitle, and an
// optional trailing widget.
QWidget* dossierRowCard(const QString& name, const QString& icon, const QColor& iconColor,
                        const QString& title, const QString& subtitle, QWidget* trailing) {
  // The card has no parent here, so the caller must place it in a layout or a row. Everything
  // added to its layout, the trailing widget included, becomes its child and is deleted with it.
  auto* card = new QWidget;
  card->setObjectName(name);
  styleAsCard(card);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(12);
  // Laboratory and scan rows pass no icon; the text then starts at the card's edge, without an
  // empty gap.
  if (!icon.isEmpty()) {
    auto* glyph = new QLabel(card);
    glyph->setPixmap(materialIconPixmap(icon, iconColor, 24, card->devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignVCenter);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const QColor text = currentTheme().colors.onSurface;
  texts->addWidget(dossierLabel(title, 14, QFont::Bold, text, u"rowTitle"_s));
  texts->addWidget(
      dossierLabel(subtitle, 12, QFont::Normal, currentTheme().colors.subdued, u"rowSubtitle"_s));
  row->addLayout(texts, 1);
  // A null trailing widget is allowed and means a row with nothing to open, as for medication.
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  return card;
}

// The button shows only an icon, so the tip also serves as its accessible name; without it a
// screen reader would have no words for the button.
QToolButton* dossierIconButton(const QString& name, const QString& icon, const QColor& color,
                               const QString& tip) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(24, 24));
  button->setIcon(materialIcon(icon, color));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  return button;
}

}  // namespace

const Bilingual& PatientDossierScreen::notFoundText() {
  // Built once on first use; the reference remains valid for the rest of the program.
  static const Bilingual text{u"لم يتم العثور على الملف."_s, u"Dossier not found."_s};
  return text;
}

PatientDossierScreen::PatientDossierScreen(QString patientId, Router* router,
                                           PatientDossierNotifier* notifier, QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)), router_(router) {
  setObjectName(u"patientDossierScreen"_s);
  // Passes the member, since the parameter has already been moved from. A notifier handed in by
  // the caller takes precedence over the one from the provider.
  notifier_ = notifier ? notifier : &patientDossierProvider().watch(patientId_, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The blue app bar: back, the name, then the tabs along its bottom.
  auto* bar = new QWidget(this);
  bar->setObjectName(u"dossierAppBar"_s);
  bar->setAttribute(Qt::WA_StyledBackground, true);
  bar->setStyleSheet(u"#dossierAppBar { background: %1; }"_s.arg(styleSheetColor(kDossierBlue)));
  auto* barColumn = new QVBoxLayout(bar);
  barColumn->setContentsMargins(8, 0, 8, 0);
  barColumn->setSpacing(0);
  auto* barRow = new QHBoxLayout;
  back_ = new QToolButton(bar);
  back_->setObjectName(u"backButton"_s);
  back_->setAutoRaise(true);
  back_->setCursor(Qt::PointingHandCursor);
  back_->setIconSize(QSize(22, 22));
  // The router is checked at the time of the click, because it may be gone before the screen is.
  connect(back_, &QToolButton::clicked, this, [this] {
    if (router_) router_->pop();
  });
  barRow->addWidget(back_);
  title_ = makeAppBarTitle(u"dossierTitle"_s, bar);
  barRow->addWidget(title_, 1);
  // The row gets a wrapper so that its height can be fixed at 56 pixels apart from the tabs.
  // setLayout() moves the back button and the title, created as children of the bar, over to the
  // wrapper.
  auto* barTop = new QWidget(bar);
  barTop->setFixedHeight(56);
  barTop->setLayout(barRow);
  barRow->setContentsMargins(0, 0, 0, 0);
  barColumn->addWidget(barTop);
  tabBar_ = new QTabBar(bar);
  tabBar_->setObjectName(u"dossierTabs"_s);
  tabBar_->setExpanding(true);
  tabBar_->setDrawBase(false);
  // The tabs start without text; retranslate() fills them in by index, so their number and order
  // must match the indexes there and the pages added to tabs_.
  for (int i = 0; i < 4; ++i) tabBar_->addTab(QString());
  tabBar_->setStyleSheet(
      u"QTabBar::tab { color: rgba(255,255,255,0.75); background: transparent; border: none;"
      u" padding: 10px 12px; font-weight: 600; }"
      u" QTabBar::tab:selected { color: white; border-bottom: 3px solid white; }"_s);
  barColumn->addWidget(tabBar_);
  column->addWidget(bar);

  // render() addresses these pages by number, so the order in which they are added is fixed: 0 is
  // the spinner, 1 the message and 2 the dossier.
  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  loading->setObjectName(u"dossierLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(kDossierBlue, 36, loading), 0, Qt::AlignCenter);
  body_->addWidget(loading);
  // One label serves both the state's error and the "not found" text; render() sets it just before
  // showing the page.
  message_ = new QLabel(body_);
  message_->setObjectName(u"dossierMessage"_s);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setContentsMargins(24, 24, 24, 24);
  applyTextStyle(message_, TextRole::bodyLarge);
  body_->addWidget(message_);

  auto* page = new QWidget(body_);
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(0);
  header_ = new QWidget(page);
  header_->setObjectName(u"dossierHeader"_s);
  header_->setAttribute(Qt::WA_StyledBackground, true);
  header_->setStyleSheet(
      u"#dossierHeader { background: %1; }"_s.arg(styleSheetColor(kDossierBlue)));
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(16, 12, 16, 16);
  headerRow->setSpacing(12);
  avatar_ = new QLabel(header_);
  avatar_->setObjectName(u"dossierAvatar"_s);
  avatar_->setFixedSize(48, 48);
  avatar_->setAlignment(Qt::AlignCenter);
  avatar_->setFont(interfaceFont(20, QFont::Bold));
  avatar_->setStyleSheet(u"QLabel { background: white; color: %1; border-radius: 24px; }"_s.arg(
      styleSheetColor(kDossierBlue)));
  headerRow->addWidget(avatar_);
  auto* identity = new QVBoxLayout;
  identity->setSpacing(2);
  // Created empty and kept for the life of the screen. render() only replaces their text, unlike
  // the overview, whose widgets are made anew.
  name_ = dossierLabel({}, 16, QFont::Bold, Qt::white, u"dossierName"_s);
  phone_ = dossierLabel({}, 13, QFont::Normal, QColor(255, 255, 255, 220), u"dossierPhone"_s);
  identity->addWidget(name_);
  identity->addWidget(phone_);
  headerRow->addLayout(identity, 1);
  // The actions sit on a white pill so their tints read on the blue band.
  auto* actions = new QWidget(header_);
  actions->setObjectName(u"dossierActions"_s);
  actions->setAttribute(Qt::WA_StyledBackground, true);
  actions->setStyleSheet(u"#dossierActions { background: white; border-radius: 26px; }"_s);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(6, 6, 6, 6);
  actionRow->setSpacing(6);
  // The phone number is read at the click, so a refreshed dossier is used at once. It is passed to
  // the coroutine as a parameter and not captured: parameters are copied into the coroutine's
  // frame, while captures live in the lambda, a temporary that is gone before a suspended
  // coroutine resumes.
  call_ = new RoundIconAction(u"call"_s, kDossierGreen, [this] {
    if (!notifier_ || !notifier_->state().dossier) return;
    fireAndForget([](QString phone) -> QCoro::Task<> {
      co_await openPhoneDialer(std::move(phone));
    }(notifier_->state().dossier->phone));
  });
  call_->setObjectName(u"callAction"_s);
  // Works like the call action above, including the number passed as a parameter, but opens a
  // WhatsApp chat.
  chat_ = new RoundIconAction(u"chat"_s, kDossierGreen, [this] {
    if (!notifier_ || !notifier_->state().dossier) return;
    fireAndForget([](QString phone) -> QCoro::Task<> {
      co_await openWhatsAppChat(std::move(phone));
    }(notifier_->state().dossier->phone));
  });
  chat_->setObjectName(u"chatAction"_s);
  reset_ = new RoundIconAction(u"vpn_key"_s, kDossierAmber, [this] { runReset(); });
  reset_->setObjectName(u"resetAction"_s);
  for (RoundIconAction* action : {call_, chat_, reset_}) actionRow->addWidget(action);
  headerRow->addWidget(actions, 0, Qt::AlignVCenter);
  pageColumn->addWidget(header_);

  // Has to exist before lineTab() is called, because that method appends its page to this stack.
  tabs_ = new QStackedWidget(page);
  tabs_->setObjectName(u"dossierTabViews"_s);
  // The overview must be page 0, and the three calls that follow add pages 1 to 3 in the order of
  // the tab bar.
  tabs_->addWidget(dossierTabPage(overview_, u"overviewTab"_s));
  timeline_ = lineTab(u"timelineTab"_s);
  diagnostics_ = lineTab(u"diagnosticsTab"_s);
  meds_ = lineTab(u"medsTab"_s);
  pageColumn->addWidget(tabs_, 1);
  // The tab's index is used directly as the page's index, with no table between them. Inserting a
  // tab therefore means inserting a page at the same position.
  connect(tabBar_, &QTabBar::currentChanged, tabs_, &QStackedWidget::setCurrentIndex);
  body_->addWidget(page);
  column->addWidget(body_, 1);

  // The connections use this screen as context, so Qt drops them when the screen is destroyed and
  // neither lambda can run on a dead object.
  connect(notifier_, &PatientDossierNotifier::stateChanged, this, [this] { render(); });
  connect(notifier_, &PatientDossierNotifier::resettingChanged, this,
          [this](bool resetting) { reset_->setEnabled(!resetting); });
  // The signal reports changes only. A notifier that was already resetting when the screen opened
  // would otherwise leave the button enabled.
  reset_->setEnabled(!notifier_->isResetting());
  // Stays last: retranslate() touches the bar, the tabs and the actions and, through render(), the
  // header and all four pages, so each of them must exist before it can run.
  followLanguage(this, [this] { retranslate(); });
}

// Sets the texts and icons that belong to the frame. Texts that are mixed with patient data are
// left to the render() call at the end.
void PatientDossierScreen::retranslate() {
  const QString code = currentLanguageCode();
  // "Back" points towards the side where reading starts, so the arrow is turned round for
  // right-to-left languages.
  back_->setIcon(materialIcon(isRightToLeft() ? u"arrow_forward" : u"arrow_back", Qt::white));
  back_->setToolTip(dossier_text::back.pick(code));
  tabBar_->setTabText(0, dossier_text::overview.pick(code));
  tabBar_->setTabText(1, dossier_text::timeline.pick(code));
  tabBar_->setTabText(2, dossier_text::diagnostics.pick(code));
  tabBar_->setTabText(3, dossier_text::meds.pick(code));
  call_->setToolTip(dossier_text::call.pick(code));
  chat_->setToolTip(dossier_text::chat.pick(code));
  reset_->setToolTip(dossier_text::reset.pick(code));
  // Needed even if the dossier is the same: the overview, the phone line and the lists contain
  // translated text. fillLists() notices the new language by itself.
  render();
}

// Brings the whole screen in line with the notifier's current state. It may be called at any time
// and as often as needed; without a notifier the last view simply stays.
void PatientDossierScreen::render() {
  if (!notifier_) return;
  const PatientDossierState& state = notifier_->state();
  // Checked on each pass, because whether there is a page to return to can change while the screen
  // is open.
  back_->setVisible(router_ && router_->canPop());
  // The tabs are shown only together with a dossier; over the spinner or the message they would
  // switch pages that cannot be seen.
  const bool shown = !state.isLoading && state.dossier;
  tabBar_->setVisible(shown);
  // Returns before the tabs are touched, so the lists keep their lines during a reload. If the
  // same dossier comes back, fillLists() has nothing to do.
  if (state.isLoading) {
    title_->clear();
    body_->setCurrentIndex(0);
    return;
  }
  // An error is shown only when there is no dossier. With a dossier present, its error is not
  // looked at and the data stays on screen.
  if (!state.dossier) {
    title_->clear();
    message_->setText(state.error.value_or(notFoundText().pick(currentLanguageCode())));
    body_->setCurrentIndex(1);
    return;
  }
  const PatientDossier& dossier = *state.dossier;
  const QString code = currentLanguageCode();
  title_->setText(dossier.fullName);
  // These labels were aligned for the direction in force when they were made. Setting the
  // alignment again moves them to the proper side after a language change.
  for (QLabel* label : {title_, name_, phone_}) label->setAlignment(dossierReadingAlignment());
  // The first letter in upper case, so "mona" gives "M"; an empty name gives "P".
  avatar_->setText(dossier.fullName.isEmpty() ? u"P"_s : dossier.fullName.left(1).toUpper());
  name_->setText(dossier.fullName);
  phone_->setText(dossier_text::phone.pick(code) + dossier.phone);
  // Both are filled before the page is shown. The overview is rebuilt each time, while the lists
  // are skipped if neither dossier nor language has changed.
  fillOverview(dossier);
  fillLists(dossier);
  body_->setCurrentIndex(2);
}

void PatientDossierScreen::fillOverview(const PatientDossier& dossier) {
  const QString code = currentLanguageCode();
  // Removes the previous cards and the closing stretch. Without this, each pass would add another
  // set below the old one.
  clearLayout(overview_);
  // One of the three texts is enough for the card to appear, and each line is tested again below.
  // With only a special note, the card has the heading and the note line and nothing else.
  if (!dossier.allergies.isEmpty() || !dossier.chronicConditions.isEmpty() ||
      !dossier.specialNotes.isEmpty()) {
    auto* card = new QWidget;
    card->setObjectName(u"safetyAlertsCard"_s);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(
        u"#safetyAlertsCard { background: %1; border: 1px solid %2;"
        u" border-radius: 12px; }"_s.arg(styleSheetColor(kDossierAlertFill),
                                         styleSheetColor(kDossierRed)));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(14, 12, 14, 12);
    lines->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(materialIconPixmap(u"warning", kDossierRed, 20, devicePixelRatioF()));
    head->addWidget(icon);
    head->addWidget(dossierLabel(dossier_text::alerts.pick(code), 14, QFont::Bold, kDossierRed), 1);
    lines->addLayout(head);
    if (!dossier.allergies.isEmpty()) {
      lines->addWidget(dossierLabel(dossier_text::allergies.pick(code) + dossier.allergies, 13,
                                    QFont::Bold, kDossierRed, u"alertAllergies"_s));
    }
    if (!dossier.chronicConditions.isEmpty()) {
      lines->addWidget(dossierLabel(dossier_text::chronic.pick(code) + dossier.chronicConditions,
                                    13, QFont::Bold, kDossierOrange, u"alertChronic"_s));
    }
    if (!dossier.specialNotes.isEmpty()) {
      lines->addWidget(dossierLabel(dossier_text::note.pick(code) + dossier.specialNotes, 13,
                                    QFont::Bold, kDossierLightBlue, u"alertNote"_s));
    }
    overview_->addWidget(card);
  }
  // Insurance is optional and leaves no placeholder. Its position comes from the order of the
  // calls: after the alerts and before the demographics.
  if (dossier.insurance) overview_->addWidget(new InsuranceCard(dossier.insurance->toCardMap()));

  auto* card = new QWidget;
  card->setObjectName(u"demographicsCard"_s);
  styleAsCard(card);
  auto* lines = new QVBoxLayout(card);
  lines->setContentsMargins(16, 14, 16, 14);
  lines->setSpacing(8);
  const QColor text = currentTheme().colors.onSurface;
  lines->addWidget(dossierLabel(dossier_text::demographics.pick(code), 15, QFont::Bold, text));
  auto* rule = new QFrame(card);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  lines->addWidget(rule);
  // Captures by reference, which is fine because it is called only within this method. The object
  // name is given to the value label, so the value can be found by name.
  auto addRow = [&](const QString& name, const Bilingual& label, const QString& value) {
    auto* row = new QHBoxLayout;
    row->addWidget(
        dossierLabel(label.pick(code), 13, QFont::Normal, currentTheme().colors.subdued));
    row->addStretch(1);
    QLabel* shown = dossierLabel(value, 13, QFont::DemiBold, text, name);
    // Undoes the wrapping set by dossierLabel(): the stretch before it pushes the value to the far
    // edge, where it stays on one line.
    shown->setWordWrap(false);
    shown->setAlignment(
        (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) |
        Qt::AlignAbsolute | Qt::AlignVCenter);
    row->addWidget(shown);
    lines->addLayout(row);
  };
  // Stands in for values that are absent. A value that is present but empty is not replaced and
  // shows as a blank.
  const QString none = u"--"_s;
  // An age of "42" in English gives "42 Yrs / " plus the gender label; without an age the text
  // starts with "N/A Yrs / ".
  addRow(u"demographicAgeGender"_s, dossier_text::ageGender,
         dossier.age.value_or(u"N/A"_s) + dossier_text::years.pick(code) +
             genderLabel(dossier.genderDisplay.value_or(QString()), code));
  addRow(u"demographicDob"_s, dossier_text::dob, dossier.dateOfBirth.value_or(none));
  addRow(u"demographicNationalId"_s, dossier_text::nationalId, dossier.nationalId.value_or(none));
  addRow(u"demographicAddress"_s, dossier_text::address, dossier.address.value_or(none));
  addRow(u"demographicGovernorate"_s, dossier_text::governorate,
         dossier.governorate.value_or(none));
  overview_->addWidget(card);
  // Absorbs the spare height, so the cards keep their natural size at the top of the page.
  overview_->addStretch(1);
}

// Creates the model for one tab, connects it to a list view and appends the page to tabs_, so the
// order of the calls decides the tab. The model belongs to the screen and is returned so that
// fillLists() can set its rows.
PatientDossierScreen::LineModel* PatientDossierScreen::lineTab(const QString& name) {
  auto* lines = new LineModel(
      [](const DossierLine& line) {
        // The key is made of kind and position, for example "3:12" for kind value 3 and index 12.
        // It names a place and not a record: after a refresh the same key may stand for other
        // data, which is why the epoch is needed below.
        return QString::number(static_cast<int>(line.kind)) + u':' + QString::number(line.index);
      },
      this);
  auto* list = new LazyListView;
  list->setPadding({16, 16, 16, 24});
  // The first function makes an empty slot and the second fills a slot for a given index. The
  // static_cast in the second relies on the first creating nothing but CardSlot widgets.
  list->setModel(
      lines, [] { return new CardSlot; },
      [this, lines](QWidget* row, int index) {
        const DossierLine& line = lines->at(index);
        // Mixes the row's key with the epoch, so the same line has one stamp within a fill and
        // another after the next. The multiplier is odd, so two different epochs never yield the
        // same product and an unchanged key still gets a new stamp.
        const std::size_t stamp =
            qHash(lines->rowKey(index)) ^ (dossierEpoch_ * 0x9E3779B97F4A7C15ULL);
        static_cast<CardSlot*>(row)->show(stamp, [this, &line] { return buildLine(line); });
      });
  tabs_->addWidget(lazyListPage(list, name));
  return lines;
}

// Replaces the content of the three list tabs in one go. The steps depend on their order: first
// the stored dossier and language, then the epoch, then the rows, and the rebinding last.
void PatientDossierScreen::fillLists(const PatientDossier& dossier) {
  const QString code = currentLanguageCode();
  // Skips the work when nothing visible has changed, so repeated state signals do not rebuild the
  // cards. The epoch test forces the first fill, even if the dossier happens to equal the initial
  // value of shownDossier_.
  if (dossier == shownDossier_ && code == shownLanguage_ && dossierEpoch_ > 0) return;
  // A copy of its own, because cards are built later, while scrolling, when the notifier's state
  // may already be different. It has to be stored before setRows(), since buildLine() reads from
  // it.
  shownDossier_ = dossier;
  shownLanguage_ = code;
  ++dossierEpoch_;
  // Makes one line for each record, with indexes from 0 to count - 1, so each index is valid for
  // the list whose size was passed in.
  const auto linesOf = [](LineKind kind, std::size_t count) {
    std::vector<DossierLine> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) lines.push_back({kind, static_cast<int>(i)});
    return lines;
  };
  // An empty list gets a single notice line instead. Notice and badge lines need no index, as
  // buildLine() reads it only for lines that stand for a record.
  std::vector<DossierLine> timeline = linesOf(LineKind::encounter, dossier.appointments.size());
  if (timeline.empty()) timeline.push_back({LineKind::noEncounters});
  // Two sections share this tab, and both badges are present even without records. Two lab orders
  // and no scans give five lines: lab badge, lab 0, lab 1, scan badge, and the notice that there
  // are no scans.
  std::vector<DossierLine> diagnostics{{LineKind::labBadge}};
  for (const DossierLine& line : linesOf(LineKind::lab, dossier.labOrders.size()))
    diagnostics.push_back(line);
  if (dossier.labOrders.empty()) diagnostics.push_back({LineKind::noLabs});
  diagnostics.push_back({LineKind::scanBadge});
  for (const DossierLine& line : linesOf(LineKind::scan, dossier.radiologyOrders.size()))
    diagnostics.push_back(line);
  if (dossier.radiologyOrders.empty()) diagnostics.push_back({LineKind::noScans});
  std::vector<DossierLine> meds = linesOf(LineKind::medication, dossier.prescriptions.size());
  if (meds.empty()) meds.push_back({LineKind::noMedications});
  // Lines that stay in place are built again for the new dossier.
  timeline_->setRows(std::move(timeline));
  diagnostics_->setRows(std::move(diagnostics));
  meds_->setRows(std::move(meds));
  // The lists are not kept as members; they are found through the tab stack that lineTab() added
  // them to.
  for (LazyListView* list : tabs_->findChildren<LazyListView*>()) list->rebindAll();
}

// Builds the widget for one line from the stored copy of the dossier and returns it without a
// parent; the slot that asked for it takes it from there.
QWidget* PatientDossierScreen::buildLine(const DossierLine& line) {
  const QString code = currentLanguageCode();
  const PatientDossier& dossier = shownDossier_;
  // Has no range check of its own. It relies on the lines and shownDossier_ coming from the same
  // fill, so a line left over from another dossier must not reach it.
  const auto at = [&line](const auto& rows) -> const auto& {
    return rows[static_cast<std::size_t>(line.index)];
  };
  switch (line.kind) {
    case LineKind::encounter: {
      const DossierAppointmentRow& row = at(dossier.appointments);
      auto* open = new QPushButton(materialIcon(u"folder_open", kDossierBlue),
                                   dossier_text::openRecord.pick(code));
      open->setObjectName(u"openRecordButton"_s);
      open->setCursor(Qt::PointingHandCursor);
      styleAsOutlinedButton(open);
      // The id is copied for the handler, because the row belongs to shownDossier_, which the next
      // fill overwrites while the button may still exist.
      const qint64 id = row.id;
      connect(open, &QPushButton::clicked, this,
              [this, id] { push(u"/doctor/workspace/"_s + pathSegment(QString::number(id))); });
      return dossierRowCard(u"encounterCard"_s, u"event_note"_s, kDossierBlue,
                            dossier_text::doctor.pick(code) + row.doctorName,
                            row.date + u" • "_s + row.status, open);
    }
    case LineKind::noEncounters:
      return dossierEmptyText(dossier_text::noEncounters.pick(code), u"noEncountersText"_s);
    case LineKind::labBadge: {
      // The badge carries the number of orders, so the section shows its size, or a zero, before
      // the rows are reached.
      auto* badge = new IconLabelBadge(dossier_text::labReports.pick(code), u"science"_s,
                                       kDossierPurple, static_cast<int>(dossier.labOrders.size()));
      badge->setObjectName(u"labBadge"_s);
      return badge;
    }
    case LineKind::lab: {
      const DossierLabRow& lab = at(dossier.labOrders);
      QToolButton* pdf = nullptr;
      // The button exists only if there is a report file; otherwise pdf stays null and the card
      // has no trailing widget. The address travels as the route's extra value and not as part of
      // the path, so it needs no escaping.
      if (lab.reportFile) {
        pdf = dossierIconButton(u"labReportButton"_s, u"picture_as_pdf"_s, kDossierPurple,
                                dossier_text::openReport.pick(code));
        const QString address = *lab.reportFile;
        connect(pdf, &QToolButton::clicked, this,
                [this, address] { push(u"/lab/viewer"_s, address); });
      }
      return dossierRowCard(u"labCard"_s, {}, {}, lab.serviceName,
                            dossier_text::status.pick(code) + lab.status, pdf);
    }
    case LineKind::noLabs:
      return dossierEmptyText(dossier_text::noLabs.pick(code), u"noLabsText"_s);
    case LineKind::scanBadge: {
      auto* badge =
          new IconLabelBadge(dossier_text::radiology.pick(code), u"document_scanner"_s,
                             kDossierScanOrange, static_cast<int>(dossier.radiologyOrders.size()));
      badge->setObjectName(u"radiologyBadge"_s);
      return badge;
    }
    case LineKind::scan: {
      const DossierRadiologyRow& scan = at(dossier.radiologyOrders);
      QToolButton* view = nullptr;
      // The comparison ignores case, so "Completed" and "COMPLETED" both offer the viewer. For any
      // other status the card shows just the name and the status.
      if (scan.status.toLower() == u"completed") {
        view = dossierIconButton(u"radiologyViewerButton"_s, u"visibility"_s, kDossierScanOrange,
                                 dossier_text::openScan.pick(code));
        const qint64 id = scan.id;
        connect(view, &QToolButton::clicked, this,
                [this, id] { push(u"/radiology/viewer/"_s + pathSegment(QString::number(id))); });
      }
      return dossierRowCard(u"radiologyCard"_s, {}, {}, scan.serviceName,
                            dossier_text::status.pick(code) + scan.status, view);
    }
    case LineKind::noScans:
      return dossierEmptyText(dossier_text::noScans.pick(code), u"noScansText"_s);
    case LineKind::medication: {
      const DossierMedicationRow& med = at(dossier.prescriptions);
      return dossierRowCard(u"medicationCard"_s, u"medication"_s, kDossierGreen, med.medicationName,
                            dossier_text::dose.pick(code) + med.dose, nullptr);
    }
    case LineKind::noMedications:
      return dossierEmptyText(dossier_text::noMeds.pick(code), u"noMedsText"_s);
  }
  // Reached only if the kind matches none of the cases above. A new kind of line needs its own
  // case, or its row gets no widget.
  return nullptr;
}

// All navigation from the cards passes through here, so the check for a router that has gone is
// made in one place.
void PatientDossierScreen::push(const QString& location, const QVariant& extra) {
  if (router_) router_->push(location, extra);
}

void PatientDossierScreen::runReset() {
  // Refuses a second reset while one is running. The button is disabled during that time as well,
  // but this check does not depend on the signal having arrived.
  if (!notifier_ || notifier_->isResetting()) return;
  // The reset can outlast the screen. The guarded pointer turns null when the screen is destroyed,
  // which is what the test after the wait relies on.
  QPointer<PatientDossierScreen> self(this);
  QPointer<PatientDossierNotifier> notifier = notifier_;
  launch([self, notifier]() -> QCoro::Task<> {
    const std::optional<QString> failure = co_await notifier->resetPortalCredentials();
    // Only a failure is reported, and only if the screen still exists. An empty result means
    // success and shows nothing here.
    if (self && failure) showErrorMessage(self, *failure);
  });
}

}  // namespace hc
