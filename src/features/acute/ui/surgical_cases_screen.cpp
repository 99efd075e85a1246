/*
 * Shows the surgery cases held by the finance notifier as two tabbed lists, planned cases and all
 * others, and opens the operative report of a case. Each state change runs render, which shows the
 * spinner while loading and otherwise splits the cases and hands them to fillPage; that sets a
 * page's rows and chooses between its list and its empty notice. The lists make SurgicalCaseCard
 * widgets through a factory and fill them through bind. listedLanguage_ ties the two halves
 * together: render sets it before filling the pages, and binding reads it for the texts.
 */
#include "features/acute/ui/surgical_cases_screen.h"

#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/ui/theatre_widgets.h"
#include "features/finance/state/finance_notifier.h"
#include "shell/navigation/router.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kCaseGreen(0x16, 0xC6, 0x0C);
const QColor kCaseBlue(0x00, 0x88, 0xFE);
const QColor kCaseOrange(0xFF, 0x98, 0x00);

struct SurgicalCasesTexts {
  Bilingual title{u"العمليات الجراحية والتقارير"_s, u"Surgical Suite & Operative Reports"_s};
  Bilingual planned{u"مخطط لها (Pre-Op)"_s, u"Planned"_s};
  Bilingual completed{u"مكتملة ومؤرشفة"_s, u"Completed"_s};
  Bilingual empty{u"لا توجد حالات جراحية مسجلة."_s, u"No surgical cases found."_s};
  Bilingual report{u"التقرير الجراحي"_s, u"Operative Report"_s};
  Bilingual patient{u"المريض: %1 • %2"_s, u"Patient: %1 • %2"_s};
};

// A case's status on its badge.
constexpr KeyLabel kCaseStatuses[] = {{u"planned", u"مخطط لها", u"PLANNED"},
                                      {u"completed", u"مكتملة", u"COMPLETED"},
                                      {u"cancelled", u"ملغاة", u"CANCELLED"},
                                      {u"in_progress", u"جارية", u"IN PROGRESS"},
                                      {u"postponed", u"مؤجلة", u"POSTPONED"}};

const SurgicalCasesTexts& surgicalCasesTexts() {
  static const SurgicalCasesTexts texts;
  return texts;
}

// The round tinted disc behind a case's mask icon, painted.
class CaseAvatar final : public QWidget {
 public:
  explicit CaseAvatar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"caseAvatar"_s);
    setFixedSize(44, 44);
  }
  void setAccent(const QColor& accent) {
    // accent_ starts as an invalid colour, so the first real accent passes this check. Later binds
    // with the same colour skip the repaint.
    if (accent == accent_) return;
    accent_ = accent;
    setProperty("accent", accent);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accent_, 0.15));
    painter.drawEllipse(rect());
    const QPixmap icon = materialIconPixmap(u"masks", accent_, 24, devicePixelRatioF());
    painter.drawPixmap((width() - 24) / 2, (height() - 24) / 2, icon);
  }

 private:
  QColor accent_;
};

}  // namespace

// One case's card, bound to whichever case scrolls into its place.
class SurgicalCaseCard final : public AppCard {
 public:
  explicit SurgicalCaseCard(std::function<void(const SurgeryCase&)> openReport)
      : AppCard(new QWidget) {
    const Theme& theme = currentTheme();
    QWidget* inner = child();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    avatar_ = new CaseAvatar(inner);
    top->addWidget(avatar_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = new QLabel(inner);
    name_->setObjectName(u"caseName"_s);
    name_->setFont(interfaceFont(16, QFont::Bold));
    name_->setWordWrap(true);
    texts->addWidget(name_);
    people_ = new QLabel(inner);
    people_->setObjectName(u"casePeople"_s);
    people_->setWordWrap(true);
    applyTextStyle(people_, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(people_);
    top->addLayout(texts, 1);
    badge_ = new PillLabel(inner);
    badge_->setObjectName(u"caseStatusBadge"_s);
    badge_->setFont(interfaceFont(11, QFont::Bold));
    badge_->setRadius(8);
    badge_->setContentsMargins(8, 3, 8, 3);
    top->addWidget(badge_, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(6);
    auto* calendar = new QLabel(inner);
    calendar->setPixmap(
        materialIconPixmap(u"calendar_today", theme.colors.subdued, 16, devicePixelRatioF()));
    bottom->addWidget(calendar);
    date_ = new QLabel(inner);
    date_->setObjectName(u"caseDate"_s);
    applyTextStyle(date_, TextRole::bodySmall, ColorRole::subdued);
    bottom->addWidget(date_, 1);
    report_ = new QPushButton(materialIcon(u"description", theme.colors.primary), QString(), inner);
    report_->setObjectName(u"operativeReportButton"_s);
    report_->setCursor(Qt::PointingHandCursor);
    styleAsOutlinedButton(report_);
    // The handler reads shown_ at click time, so a card that has been bound to another case since
    // it was built opens the report of the case now on it.
    connect(report_, &QPushButton::clicked, this,
            [this, openReport = std::move(openReport)] { openReport(shown_); });
    bottom->addWidget(report_);
    column->addLayout(bottom);
  }

  // The same card can show one case after another, so everything that depends on the case or the
  // language must be set here on each call; a part set only for some statuses would keep the
  // previous case's look.
  void bind(const SurgeryCase& surgery, const QString& code) {
    shown_ = surgery;
    const bool done = surgery.status == u"completed"_s;
    setObjectName(u"surgicalCaseCard_%1"_s.arg(surgery.id));
    avatar_->setAccent(done ? kCaseGreen : kCaseBlue);
    name_->setText(surgery.name);
    // Both names go into one arg call, so a percent sign followed by a digit in the first name is
    // not taken for the place of the second.
    people_->setText(surgicalCasesTexts().patient.pick(code).arg(
        isolated(surgery.patient.fullName), doctorTitleName(surgery.surgeonName, code)));
    const QColor badgeColor = done ? kCaseGreen : kCaseOrange;
    badge_->setProperty("accent", badgeColor);
    badge_->setColours(badgeColor, withOpacity(badgeColor, 0.15));
    const QString status = keyLabel(kCaseStatuses, surgery.status, code);
    badge_->setText(isArabicCode(code) ? status : status.toUpper());
    date_->setText(formatServerDateText(surgery.dateOfSurgery));
    report_->setText(surgicalCasesTexts().report.pick(code));
  }

 private:
  SurgeryCase shown_;
  CaseAvatar* avatar_;
  QLabel* name_;
  QLabel* people_;
  PillLabel* badge_;
  QLabel* date_;
  QPushButton* report_;
};

namespace {

// A tab's page: the cases as a lazily built list, or the empty notice.
SurgicalCasesScreen::CasesPage makeCasesPage(const QString& objectName, QWidget* parent) {
  SurgicalCasesScreen::CasesPage page;
  page.rows = new RowListModel<SurgeryCase>(
      [](const SurgeryCase& surgery) { return QString::number(surgery.id); }, parent);
  // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  page.list = new LazyListView(content);
  page.list->setObjectName(objectName + u"List"_s);
  column->addWidget(page.list);
  page.empty = new QWidget(content);
  auto* emptyColumn = new QVBoxLayout(page.empty);
  // One part of the free height goes above the notice and two below: with 300 pixels to spare, 100
  // above and 200 below, so it sits over the middle.
  emptyColumn->addStretch(1);
  auto* icon = new QLabel(page.empty);
  icon->setPixmap(materialIconPixmap(u"biotech", currentTheme().colors.subdued, 72,
                                     content->devicePixelRatioF()));
  emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
  page.emptyText = new QLabel(page.empty);
  // Both pages use this object name, so a lookup has to start from one page's scroll area.
  page.emptyText->setObjectName(u"surgicalCasesEmpty"_s);
  page.emptyText->setAlignment(Qt::AlignCenter);
  applyTextStyle(page.emptyText, TextRole::titleMedium, ColorRole::subdued);
  emptyColumn->addWidget(page.emptyText);
  emptyColumn->addStretch(2);
  column->addWidget(page.empty, 1);
  page.scroll = new QScrollArea(parent);
  page.scroll->setObjectName(objectName);
  page.scroll->setWidgetResizable(true);
  page.scroll->setFrameShape(QFrame::NoFrame);
  page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page.scroll->setWidget(content);
  return page;
}

}  // namespace

SurgicalCasesScreen::SurgicalCasesScreen(Router& router, FinanceNotifier* notifier, QWidget* parent)
    : QWidget(parent), router_(router) {
  setObjectName(u"surgicalCasesScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(theatreAppBar(this, router, u"surgicalCasesTitle"_s, &title_));

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"surgicalCasesTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(true);
  // The texts come from retranslate. Tab 0 is planned and tab 1 completed; the Tab values used as
  // indexes and the order in which the pages are added below must agree with this.
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  tabs_->setFont(interfaceFont(14, QFont::DemiBold));
  root->addWidget(tabs_);

  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"surgicalCasesLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(currentTheme().colors.primary, 36, loading_), 0,
                           Qt::AlignCenter);
  body_->addWidget(loading_);
  pages_ = new QStackedWidget(body_);
  planned_ = makeCasesPage(u"plannedCasesPage"_s, pages_);
  completed_ = makeCasesPage(u"completedCasesPage"_s, pages_);
  for (CasesPage* page : {&planned_, &completed_}) {
    RowListModel<SurgeryCase>* rows = page->rows;
    // The first function makes an empty card, the second fills it for a row. The cast holds
    // because this list gets its cards from the first.
    page->list->setModel(
        rows,
        [this] {
          return new SurgicalCaseCard([this](const SurgeryCase& surgery) { openReport(surgery); });
        },
        [this, rows](QWidget* card, int index) {
          static_cast<SurgicalCaseCard*>(card)->bind(rows->at(index), listedLanguage_);
        });
    pages_->addWidget(page->scroll);
  }
  body_->addWidget(pages_);
  root->addWidget(body_, 1);
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

  notifier_ = notifier ? notifier : &financeProvider().watch(this);
  connect(notifier_, &FinanceNotifier::stateChanged, this, &SurgicalCasesScreen::render);
  // The constructor does not call render itself, so the titles come from this callback and the
  // rows from it or from stateChanged. notifier_ is set before, so the callback has a state to
  // draw.
  followLanguage(this, [this] {
    retranslate();
    if (notifier_) render(notifier_->state());
  });
}

QWidget* SurgicalCasesScreen::page(Tab tab) const {
  return tab == planned ? planned_.scroll : completed_.scroll;
}

// Covers only the frame. The cards and the empty notices take their language in render, so a
// language change needs both calls.
void SurgicalCasesScreen::retranslate() {
  const SurgicalCasesTexts& t = surgicalCasesTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  tabs_->setTabText(planned, t.planned.pick(code));
  tabs_->setTabText(completed, t.completed.pick(code));
}

void SurgicalCasesScreen::render(const FinanceState& state) {
  // While loading, the rows and listedLanguage_ stay as they were. If the language goes from ar to
  // en meanwhile, the next full render still sees the difference and relabels the cards.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
    return;
  }
  // Everything that is not planned goes to the second page, in the order of the state: planned,
  // cancelled, completed, postponed gives one planned case and three others.
  std::vector<SurgeryCase> plannedCases;
  std::vector<SurgeryCase> otherCases;
  for (const SurgeryCase& surgery : state.surgeryCases) {
    (surgery.status == u"planned"_s ? plannedCases : otherCases).push_back(surgery);
  }
  const QString code = currentLanguageCode();
  const bool relabel = code != listedLanguage_;
  // Set before the pages are filled, since bind and the empty notice read it; relabel has to be
  // worked out first, while the old value is still there.
  listedLanguage_ = code;
  fillPage(planned_, std::move(plannedCases), relabel);
  fillPage(completed_, std::move(otherCases), relabel);
  body_->setCurrentWidget(pages_);
}

void SurgicalCasesScreen::fillPage(CasesPage& page, std::vector<SurgeryCase> cases, bool relabel) {
  // cases is moved into the model below, so both emptiness checks have to come before setRows.
  page.empty->setVisible(cases.empty());
  page.list->setVisible(!cases.empty());
  page.emptyText->setText(surgicalCasesTexts().empty.pick(listedLanguage_));
  page.rows->setRows(std::move(cases));
  // A language change alone leaves the rows the same, so cards on show are bound again to get new
  // texts. This comes after setRows, so they read the new rows.
  if (relabel) page.list->rebindAll();
}

void SurgicalCasesScreen::openReport(const SurgeryCase& surgery) {
  // Case 42 opens /doctor/surgeries/42/operative-report; its name travels beside the path in the
  // map.
  router_.push(u"/doctor/surgeries/%1/operative-report"_s.arg(surgery.id),
               QVariantMap{{u"caseName"_s, surgery.name}});
}

}  // namespace hc
