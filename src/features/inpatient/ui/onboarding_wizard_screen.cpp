/*
 * Shows one OnboardingNotifier as a scrolling page and turns button clicks into calls on it. The
 * constructor builds what lasts: the app bar, and a stack holding a spinner and the page. render()
 * then rebuilds the whole page content from the notifier's state, on every stateChanged and every
 * retranslate(). Clicks change nothing on the page directly: they start a task on the notifier,
 * whose next state brings back new counts, the busy flag and messages. showMessages() takes those
 * messages out of the notifier as it shows them.
 */
#include "features/inpatient/ui/onboarding_wizard_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/notifier_holders.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/onboarding_notifier.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace hc {

namespace {

// Runs a wizard step whose outcome the notifier's state tells.
void startOnboardingStep(QCoro::Task<bool> step) {
  // The task is handed over as a parameter, not a capture: a coroutine keeps its parameters in its
  // own frame, while captures live in the lambda object, here a temporary that is gone once this
  // statement ends. The bool result is dropped, since success and error texts reach the screen
  // through the notifier's state.
  fireAndForget([](QCoro::Task<bool> running) -> QCoro::Task<> {
    co_await std::move(running);
  }(std::move(step)));
}

using namespace Qt::StringLiterals;

// Each pair holds the Arabic text first and the English second; pick() chooses between them
// whenever the texts are set, so a language change needs no new constants.
const Bilingual kWizardTitle{u"مرشد تهيئة المستشفى المتكامل (Turnkey Wizard)"_s,
                             u"Hospital Turnkey Onboarding Engine"_s};
const Bilingual kWizardRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kWizardMenu{u"القائمة"_s, u"Menu"_s};
const Bilingual kWizardReadiness{u"مؤشر الجاهزية التشغيلية للمستشفى"_s,
                                 u"Pre-Flight Readiness Index"_s};
const Bilingual kWizardReady{u"جاهز للتشغيل الحي الكامل"_s, u"100% Ready for Live Go-Live"_s};
const Bilingual kWizardPending{u"يتطلب استكمال المتطلبات الأساسية"_s,
                               u"Pending Core Pillars Setup"_s};
const Bilingual kWizardIssues{u"الملاحظات الحرجة المطلوبة:"_s, u"Critical Action Items:"_s};
const Bilingual kWizardPillars{u"أركان التأسيس الخمسة للمستشفى"_s,
                               u"The 5 Core Infrastructure Pillars"_s};
const Bilingual kWizardBundles{u"استيراد باقات التخصصات الطبية الجاهزة (1-Click)"_s,
                               u"Turnkey Specialty Clinical Bundles"_s};
const Bilingual kWizardSandbox{u"بيئة المحاكاة والتدريب السريري (Sandbox)"_s,
                               u"Staff Training Sandbox Simulator"_s};
const Bilingual kWizardSandboxLine{
    u"يمكنك توليد 5 مرضى تجريبيين مع سجلات طوارئ، تنويم، وفواتير لتدريب طاقم الاستقبال والتمريض."_s,
    u"Seed simulated patients, active ER triage cases, and IPD admissions for onboarding drills."_s};
const Bilingual kWizardSeed{u"توليد بيانات تجريبية"_s, u"SEED TRAINING DATA"_s};
const Bilingual kWizardPurge{u"تصفية التجريبي"_s, u"Purge Sandbox"_s};
// The key goes unchanged to importSpecialtyBundle() and the label is only for display, so a label
// may be reworded freely but a key may not. The chips appear in the order of this table.
const struct {
  const char16_t* key;
  Bilingual label;
} kWizardBundleChips[] = {
    {u"cardiology", {u"القلب والقسطرة"_s, u"Cardiology Suite"_s}},
    {u"orthopedics", {u"العظام والمفاصل"_s, u"Orthopedics Center"_s}},
    {u"general_surgery", {u"الجراحة العامة"_s, u"General Surgery"_s}},
    {u"obgyn", {u"النساء والولادة"_s, u"Maternity & OB/GYN"_s}},
    {u"emergency", {u"طب الطوارئ ER"_s, u"Emergency Medicine"_s}},
};
const QColor kWizardRed(0xFF, 0x52, 0x52);
const QColor kWizardDark(0x0F, 0x17, 0x2A);

// The score as a ring filled to score / 100, the score in its centre.
class ReadinessGauge : public QWidget {
 public:
  // Score and colour are fixed for the life of the gauge; render() makes a new gauge instead of
  // updating this one.
  ReadinessGauge(qint64 score, QColor colour, QWidget* parent)
      : QWidget(parent), score_(score), colour_(std::move(colour)) {
    setObjectName(u"onboardingGauge"_s);
    setFixedSize(96, 96);
    // The percentage is painted, not held in a label, so assistive tools can read it only through
    // this name.
    setAccessibleName(QString::number(score_) + u'%');
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the stroke: a 9 px pen reaches 4.5 px to either side of its path,
    // so a ring drawn on the edge of the widget would be cut off. Of the 96 px, 80 remain for the
    // ring's diameter.
    const QRectF ring = QRectF(rect()).adjusted(8, 8, -8, -8);
    painter.setPen(QPen(withOpacity(colour_, 0.18), 9));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colour_, 9, Qt::SolidLine, Qt::RoundCap));
    // Only the arc is limited to 0 to 100: a score of 120 would draw a full ring, yet the text in
    // the centre would still read 120%.
    const double fraction = std::clamp(static_cast<double>(score_) / 100.0, 0.0, 1.0);
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. 90 * 16
    // therefore starts at the top, and the negative span runs clockwise: a score of 75 gives 0.75
    // * 360 * 16 = 4320, passed as -4320, which is three quarters of the ring.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(fraction * 360 * 16));
    painter.setPen(colour_);
    painter.setFont(figuresFont(20, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(score_) + u'%');
  }

 private:
  qint64 score_;
  QColor colour_;
};

}  // namespace

// Tested from the highest limit down, with both limits inclusive: 80 is green, 79 and 50 are
// amber, 49 is red.
QColor readinessScoreColour(qint64 score) {
  if (score >= 80) return {0x16, 0xC6, 0x0C};
  if (score >= 50) return {0xFF, 0xD7, 0x40};
  return kWizardRed;
}

// The notifier is kept as a reference, so one passed in must outlive the screen. With null the
// screen watches the application's notifier, using itself as the watcher.
OnboardingWizardScreen::OnboardingWizardScreen(OnboardingNotifier* onboarding, QWidget* parent)
    : QWidget(parent), onboarding_(onboarding ? *onboarding : onboardingProvider().watch(this)) {
  setObjectName(u"onboardingWizardScreen"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName(u"onboardingBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  auto barButton = [bar, &theme](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, theme.components.appBarActionIcon));
    button->setIconSize(QSize(22, 22));
    return button;
  };
  menu_ = barButton(u"drawerButton"_s, u"menu"_s);
  // The shell is looked up at each click, not stored, so the button follows the screen if it is
  // placed elsewhere; outside a shell the click does nothing.
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  // Hidden at first because the screen may not yet sit inside a shell while it is being
  // constructed; the check after the first frame decides.
  menu_->setVisible(false);
  barRow->addWidget(menu_);
  title_ = new QLabel(bar);
  title_->setObjectName(u"onboardingTitle"_s);
  // With the width hint ignored, a long title cannot force the bar wider than the window; the
  // label just takes the space the two buttons leave.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = barButton(u"onboardingRefresh"_s, u"refresh"_s);
  // This button belongs to the bar and is not in actions_, so render() neither rebuilds nor
  // disables it.
  connect(refresh_, &QToolButton::clicked, this,
          [this] { fireAndForget(onboarding_.loadOnboarding()); });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  // The order in which pages are added matters: render() selects index 0 for the spinner and index
  // 1 for the scrolling page.
  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  loading->setObjectName(u"onboardingLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, loading), 0,
                           Qt::AlignCenter);
  body_->addWidget(loading);
  // Made without a parent because the scroll area takes ownership in setWidget().
  page_ = new QWidget;
  page_->setObjectName(u"onboardingPage"_s);
  column_ = new QVBoxLayout(page_);
  column_->setContentsMargins(20, 20, 20, 20);
  column_->setSpacing(14);
  auto* scroll = new QScrollArea(body_);
  scroll->setWidget(page_);
  // The page follows the width of the viewport, which lets its labels wrap; with the horizontal
  // scroll bar off, anything wider would be out of reach.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  // The screen is the context object of this connection, so Qt drops it when the screen is
  // destroyed, even if the notifier lives on.
  connect(&onboarding_, &OnboardingNotifier::stateChanged, this, [this] {
    showMessages();
    render();
  });
  followLanguage(this, [this] { retranslate(); });
  // Picks up a message that was already in the state before the connection was made, for which no
  // further signal need come.
  showMessages();
  // By now the screen has its place in the widget tree, so the menu button is shown only if there
  // is a drawer to open.
  runAfterFirstFrame(this, [this] { menu_->setVisible(AppShell::enclosing(this) != nullptr); });
}

void OnboardingWizardScreen::showMessages() {
  const OnboardingState& state = onboarding_.state();
  if (!state.errorMessage && !state.successMessage) return;
  // An error before a success; each is dropped once shown.
  const std::optional<QString> error = state.errorMessage;
  // Both texts are copied because `state` refers to the notifier's own state, which
  // clearMessages() empties.
  const std::optional<QString> success = state.successMessage;
  // Cleared before anything is shown: should this call emit stateChanged, the nested
  // showMessages() finds no message and returns, so nothing appears twice.
  onboarding_.clearMessages();
  if (error) showErrorMessage(this, *error, kMessageDuration);
  if (success) showSuccessMessage(this, *success, kMessageDuration);
}

// The bar outlives every render, so its texts are replaced here. The texts of the page are picked
// while it is built, so the page has to be rendered again.
void OnboardingWizardScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kWizardTitle.pick(code));
  refresh_->setToolTip(kWizardRefresh.pick(code));
  refresh_->setAccessibleName(kWizardRefresh.pick(code));
  menu_->setToolTip(kWizardMenu.pick(code));
  render();
}

// Rebuilds the page from nothing, so no widget in column_ may be kept across calls, and neither
// may a pointer taken from actionButtons().
void OnboardingWizardScreen::render() {
  const OnboardingState& state = onboarding_.state();
  body_->setCurrentIndex(state.isLoading ? 0 : 1);
  const QString code = currentLanguageCode();
  const Theme& theme = currentTheme();
  clearLayout(column_);
  // Emptied together with the layout, or it would still list the buttons of the previous pass.
  actions_.clear();
  // Every button that starts an action on the page comes from here, which is what ties it to
  // isBusy and enters it in actions_. In order these are the four pillars (0 to 3), the five chips
  // (4 to 8), then seed (9) and purge (10).
  const auto actionButton = [this, &state](const QString& name, const QString& text,
                                           QWidget* parent, std::function<void()> run) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    // Set once per button; it stays right because a change of isBusy arrives as stateChanged,
    // which builds new buttons.
    button->setEnabled(!state.isBusy);
    connect(button, &QPushButton::clicked, this, std::move(run));
    actions_.push_back(button);
    return button;
  };
  const auto heading = [this, &theme](const QString& text) {
    auto* label = new QLabel(text, page_);
    label->setObjectName(u"onboardingHeading"_s);
    applyTextStyle(label, TextRole::titleMedium);
    label->setWordWrap(true);
    column_->addWidget(label);
    (void)theme;
  };

  // Readiness.
  const ReadinessReport report = state.readiness.value_or(ReadinessReport{});
  // Without a readiness report the card is still drawn, from a default ReadinessReport. The one
  // colour serves the border, the status line and the gauge, so they always agree.
  const QColor scoreColour = readinessScoreColour(report.readinessScore);
  auto* card = new QWidget(page_);
  card->setObjectName(u"onboardingReadiness"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  // The rule names the card's id so that the border and background stay on the card; without a
  // selector the labels inside would inherit them.
  card->setStyleSheet(
      u"#onboardingReadiness { background: %1; border: 2px solid %2;"
      u" border-radius: 16px; }"_s.arg(theme.colors.surface.name(), scoreColour.name()));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(18, 16, 18, 16);
  auto* top = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  auto* readinessTitle = new QLabel(kWizardReadiness.pick(code), card);
  applyTextStyle(readinessTitle, TextRole::titleMedium);
  readinessTitle->setWordWrap(true);
  texts->addWidget(readinessTitle);
  // The wording follows isReady while the colour follows the score; the two are separate fields of
  // the report.
  auto* readyLine = new QLabel((report.isReady ? kWizardReady : kWizardPending).pick(code), card);
  readyLine->setObjectName(u"onboardingReadyLine"_s);
  readyLine->setWordWrap(true);
  readyLine->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(readyLine, scoreColour);
  texts->addWidget(readyLine);
  texts->addStretch(1);
  top->addLayout(texts, 1);
  top->addWidget(new ReadinessGauge(report.readinessScore, scoreColour, card));
  cardColumn->addLayout(top);
  // With no open issues the separator and the heading are left out too.
  if (!report.issues.isEmpty()) {
    auto* rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    cardColumn->addWidget(rule);
    auto* issuesHeading = new QLabel(kWizardIssues.pick(code), card);
    issuesHeading->setObjectName(u"onboardingIssuesHeading"_s);
    issuesHeading->setFont(interfaceFont(14, QFont::Bold));
    setTextColor(issuesHeading, kWizardRed);
    cardColumn->addWidget(issuesHeading);
    // Issue texts are shown as the report carries them; they have no second language to pick from
    // here.
    for (const QString& issue : report.issues) {
      auto* row = new QHBoxLayout;
      auto* icon = new QLabel(card);
      // Rendered for the screen's pixel ratio so the icon stays sharp on high-density displays.
      icon->setPixmap(materialIconPixmap(u"cancel", kWizardRed, 18, devicePixelRatioF()));
      row->addWidget(icon, 0, Qt::AlignTop);
      auto* text = new QLabel(issue, card);
      text->setObjectName(u"onboardingIssue"_s);
      text->setWordWrap(true);
      applyTextStyle(text, TextRole::bodyMedium);
      row->addWidget(text, 1);
      cardColumn->addLayout(row);
    }
  }
  column_->addWidget(card);

  // Pillars.
  heading(kWizardPillars.pick(code));
  // Without a snapshot the rows are still shown, with the counts of a default PillarSummary.
  const PillarSummary summary = state.snapshot ? state.snapshot->summary : PillarSummary{};
  const auto n = [](qint64 value) { return QString::number(value); };
  // Built anew on each render because the subtitles contain the current counts. Both languages are
  // composed for every row and pick() then takes one.
  const struct {
    Bilingual title;
    Bilingual subtitle;
    Bilingual button;
    const char16_t* icon;
    std::function<void()> run;
  } pillars[] = {
      {{u"1. الأقسام والأجنحة والأسرة والعمليات"_s, u"1. Departments, Wards & Beds"_s},
       {n(summary.departments) + u" أقسام • "_s + n(summary.wards) + u" أجنحة • "_s +
            n(summary.beds) + u" أسرّة • "_s + n(summary.theatres) + u" غرف عمليات"_s,
        n(summary.departments) + u" Depts • "_s + n(summary.wards) + u" Wards • "_s +
            n(summary.beds) + u" Beds • "_s + n(summary.theatres) + u" OTs"_s},
       {u"تثبيت الأقسام الافتراضية"_s, u"Deploy Standard Presets"_s},
       u"domain",
       [this] { startOnboardingStep(onboarding_.presetInfrastructure()); }},
      {{u"2. الكادر الطبي والتمريضي والمحاسبين"_s, u"2. Medical & Clinical Staff Roster"_s},
       {n(summary.doctors) + u" أطباء • "_s + n(summary.supportStaff) + u" من الكادر المساند"_s,
        n(summary.doctors) + u" Doctors • "_s + n(summary.supportStaff) + u" Support Personnel"_s},
       {u"توليد الكادر النموذجي"_s, u"Provision Standard Staff"_s},
       u"groups",
       [this] { startOnboardingStep(onboarding_.presetStaff()); }},
      {{u"3. الصيدلية الداخلية والمخزون"_s, u"3. Inpatient Pharmacy Inventory"_s},
       {n(summary.inventoryItems) + u" مستحضرات في المخزون"_s,
        n(summary.inventoryItems) + u" Formulations Stocked"_s},
       {u"فتح الكتالوج والمخزون"_s, u"Manage Inventory"_s},
       u"medication",
       [this] { startOnboardingStep(onboarding_.importSpecialtyBundle(u"emergency"_s)); }},
      {{u"4. باقات العمليات والتعرفة المالية"_s, u"4. Surgical Packages & Waterfall Splits"_s},
       {n(summary.packages) + u" باقات جراحية متوازنة"_s,
        n(summary.packages) + u" Balanced Surgical Packages"_s},
       {u"إدارة الباقات والتسعير"_s, u"Manage Packages"_s},
       u"inventory_2",
       [this] { startOnboardingStep(onboarding_.importSpecialtyBundle(u"general_surgery"_s)); }},
  };
  for (const auto& pillar : pillars) {
    auto* row = new QWidget(page_);
    row->setObjectName(u"onboardingPillar"_s);
    styleAsCard(row);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(14, 12, 14, 12);
    rowLayout->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the alpha in the colour's name; the plain name() would drop it and give an
    // opaque disc. A radius of 20 on a 40 px square makes a circle.
    icon->setStyleSheet(u"background: %1; border-radius: 20px;"_s.arg(
        withOpacity(theme.colors.primary, 0.12).name(QColor::HexArgb)));
    icon->setPixmap(materialIconPixmap(QString::fromUtf16(pillar.icon), theme.colors.primary, 22,
                                       devicePixelRatioF()));
    rowLayout->addWidget(icon);
    auto* rowTexts = new QVBoxLayout;
    auto* title = new QLabel(pillar.title.pick(code), row);
    title->setWordWrap(true);
    applyTextStyle(title, TextRole::titleSmall);
    rowTexts->addWidget(title);
    auto* subtitle = new QLabel(pillar.subtitle.pick(code), row);
    subtitle->setObjectName(u"onboardingPillarCounts"_s);
    subtitle->setWordWrap(true);
    applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
    rowTexts->addWidget(subtitle);
    rowLayout->addLayout(rowTexts, 1);
    // `run` is copied into the button's connection, so the click still works after the local table
    // is gone.
    auto* button =
        actionButton(u"onboardingPillarAction"_s, pillar.button.pick(code), row, pillar.run);
    rowLayout->addWidget(button);
    column_->addWidget(row);
  }

  // Specialty bundles.
  heading(kWizardBundles.pick(code));
  auto* chips = new QWidget(page_);
  auto* flow = new FlowLayout(chips, 8);
  for (const auto& chip : kWizardBundleChips) {
    // An owned string that the click handler captures by value, as the handler runs long after
    // this loop has ended.
    const QString key = QString::fromUtf16(chip.key);
    auto* button = actionButton(u"onboardingBundle"_s, chip.label.pick(code), chips, [this, key] {
      startOnboardingStep(onboarding_.importSpecialtyBundle(key));
    });
    // The disabled state needs its own rule: the colours set for QPushButton would otherwise apply
    // to it as well, and a busy chip would look active.
    button->setStyleSheet(
        u"QPushButton { border: 1px solid %1; border-radius: 16px;"
        u" padding: 6px 14px; color: %1; background: %2; }"
        u"QPushButton:disabled { color: %3; border-color: %3; }"_s.arg(
            theme.colors.primary.name(),
            withOpacity(theme.colors.primary, 0.08).name(QColor::HexArgb),
            theme.colors.subdued.name()));
    flow->addWidget(button);
  }
  column_->addWidget(chips);

  // Training sandbox.
  auto* sandbox = new QWidget(page_);
  sandbox->setObjectName(u"onboardingSandbox"_s);
  sandbox->setAttribute(Qt::WA_StyledBackground);
  // This panel is dark in every theme, so the texts on it get fixed light colours instead of theme
  // ones.
  sandbox->setStyleSheet(
      u"#onboardingSandbox { background: %1; border-radius: 16px; }"_s.arg(kWizardDark.name()));
  auto* sandboxColumn = new QVBoxLayout(sandbox);
  sandboxColumn->setContentsMargins(18, 16, 18, 16);
  auto* sandboxTitle = new QLabel(kWizardSandbox.pick(code), sandbox);
  sandboxTitle->setWordWrap(true);
  sandboxTitle->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(sandboxTitle, Qt::white);
  sandboxColumn->addWidget(sandboxTitle);
  auto* sandboxLine = new QLabel(kWizardSandboxLine.pick(code), sandbox);
  sandboxLine->setWordWrap(true);
  sandboxLine->setFont(interfaceFont(13, QFont::Normal));
  setTextColor(sandboxLine, QColor(0xCB, 0xD5, 0xE1));
  sandboxColumn->addWidget(sandboxLine);
  auto* sandboxRow = new QHBoxLayout;
  // Seeding and purging report back like the other actions, through the notifier's state; nothing
  // waits for the task here.
  auto* seed = actionButton(u"onboardingSeed"_s, kWizardSeed.pick(code), sandbox,
                            [this] { fireAndForget(onboarding_.seedTrainingSandbox()); });
  seed->setIcon(materialIcon(u"play_arrow", Qt::white));
  seed->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 10px; padding: 8px 14px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          theme.colors.primary.name(),
          withOpacity(theme.colors.primary, 0.4).name(QColor::HexArgb)));
  sandboxRow->addWidget(seed, 1);
  auto* purge = actionButton(u"onboardingPurge"_s, kWizardPurge.pick(code), sandbox,
                             [this] { fireAndForget(onboarding_.purgeTrainingSandbox()); });
  purge->setIcon(materialIcon(u"cleaning_services", kWizardRed));
  purge->setStyleSheet(
      u"QPushButton { background: transparent; color: %1; border: 1px solid %1;"
      u" border-radius: 10px; padding: 8px 14px; }"
      u"QPushButton:disabled { color: %2; border-color: %2; }"_s.arg(
          kWizardRed.name(), withOpacity(kWizardRed, 0.4).name(QColor::HexArgb)));
  // The same stretch as the seed button, so the two share the row equally.
  sandboxRow->addWidget(purge, 1);
  sandboxColumn->addLayout(sandboxRow);
  column_->addWidget(sandbox);
  // Must stay the last item: it takes up spare height, so that on a tall window the cards keep to
  // the top instead of spreading out.
  column_->addStretch(1);
}

}  // namespace hc
