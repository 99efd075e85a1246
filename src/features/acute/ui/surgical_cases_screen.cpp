#include "features/acute/ui/surgical_cases_screen.h"

#include "core/bilingual.h"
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
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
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
};

const SurgicalCasesTexts& surgicalCasesTexts() {
  static const SurgicalCasesTexts texts;
  return texts;
}

QScrollArea* casesPage(const QString& objectName, QWidget* parent) {
  auto* page = new QScrollArea(parent);
  page->setObjectName(objectName);
  page->setWidgetResizable(true);
  page->setFrameShape(QFrame::NoFrame);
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
  planned_ = casesPage(u"plannedCasesPage"_s, pages_);
  completed_ = casesPage(u"completedCasesPage"_s, pages_);
  pages_->addWidget(planned_);
  pages_->addWidget(completed_);
  body_->addWidget(pages_);
  root->addWidget(body_, 1);
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

  notifier_ = notifier ? notifier : &financeProvider().watch(this);
  connect(notifier_, &FinanceNotifier::stateChanged, this, &SurgicalCasesScreen::render);
  followLanguage(this, [this] {
    retranslate();
    if (notifier_) render(notifier_->state());
  });
}

QWidget* SurgicalCasesScreen::page(Tab tab) const {
  return tab == planned ? static_cast<QWidget*>(planned_) : completed_;
}

void SurgicalCasesScreen::retranslate() {
  const SurgicalCasesTexts& t = surgicalCasesTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  tabs_->setTabText(planned, t.planned.pick(code));
  tabs_->setTabText(completed, t.completed.pick(code));
}

void SurgicalCasesScreen::render(const FinanceState& state) {
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
    return;
  }
  std::vector<const SurgeryCase*> plannedCases;
  std::vector<const SurgeryCase*> otherCases;
  for (const SurgeryCase& surgery : state.surgeryCases) {
    (surgery.status == u"planned"_s ? plannedCases : otherCases).push_back(&surgery);
  }
  fillPage(planned_, plannedCases);
  fillPage(completed_, otherCases);
  body_->setCurrentWidget(pages_);
}

void SurgicalCasesScreen::fillPage(QScrollArea* page,
                                   const std::vector<const SurgeryCase*>& cases) {
  const QString code = currentLanguageCode();
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  if (cases.empty()) {
    column->addStretch(1);
    auto* icon = new QLabel(content);
    icon->setPixmap(
        materialIconPixmap(u"biotech", currentTheme().colors.subdued, 72, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* empty = new QLabel(surgicalCasesTexts().empty.pick(code), content);
    empty->setObjectName(u"surgicalCasesEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    applyTextStyle(empty, TextRole::titleMedium, ColorRole::subdued);
    column->addWidget(empty);
    column->addStretch(2);
  } else {
    for (const SurgeryCase* surgery : cases) column->addWidget(caseCard(*surgery, content));
    column->addStretch(1);
  }
  page->setWidget(content);  // deletes the previous content
}

QWidget* SurgicalCasesScreen::caseCard(const SurgeryCase& surgery, QWidget* parent) {
  const Theme& theme = currentTheme();
  const bool done = surgery.status == u"completed"_s;
  auto* inner = new QWidget();
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(10);

  auto* top = new QHBoxLayout();
  top->setSpacing(12);
  auto* avatar = new QLabel(inner);
  avatar->setFixedSize(44, 44);
  avatar->setAlignment(Qt::AlignCenter);
  const QColor avatarColor = done ? kCaseGreen : kCaseBlue;
  avatar->setPixmap(materialIconPixmap(u"masks", avatarColor, 24, devicePixelRatioF()));
  avatar->setStyleSheet(u"background: %1; border-radius: 22px;"_s.arg(
      styleSheetColor(withOpacity(avatarColor, 0.15))));
  avatar->setObjectName(u"caseAvatar"_s);
  avatar->setProperty("accent", avatarColor);
  top->addWidget(avatar, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* name = new QLabel(surgery.name, inner);
  name->setObjectName(u"caseName"_s);
  name->setFont(interfaceFont(16, QFont::Bold));
  name->setWordWrap(true);
  texts->addWidget(name);
  auto* people = new QLabel(
      u"Patient: "_s + surgery.patient.fullName + u" \u2022 Dr. "_s + surgery.surgeonName, inner);
  people->setObjectName(u"casePeople"_s);
  people->setWordWrap(true);
  applyTextStyle(people, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(people);
  top->addLayout(texts, 1);
  const QColor badgeColor = done ? kCaseGreen : kCaseOrange;
  auto* badge = new QLabel(surgery.status.toUpper(), inner);
  badge->setObjectName(u"caseStatusBadge"_s);
  badge->setProperty("accent", badgeColor);
  badge->setFont(interfaceFont(11, QFont::Bold));
  badge->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 3px 8px;"_s.arg(
      styleSheetColor(badgeColor), styleSheetColor(withOpacity(badgeColor, 0.15))));
  top->addWidget(badge, 0, Qt::AlignTop);
  column->addLayout(top);

  auto* bottom = new QHBoxLayout();
  bottom->setSpacing(6);
  auto* calendar = new QLabel(inner);
  calendar->setPixmap(
      materialIconPixmap(u"calendar_today", theme.colors.subdued, 16, devicePixelRatioF()));
  bottom->addWidget(calendar);
  auto* date = new QLabel(surgery.dateOfSurgery, inner);
  date->setObjectName(u"caseDate"_s);
  applyTextStyle(date, TextRole::bodySmall, ColorRole::subdued);
  bottom->addWidget(date, 1);
  auto* report = new QPushButton(materialIcon(u"description", theme.colors.primary),
                                 surgicalCasesTexts().report.pick(currentLanguageCode()), inner);
  report->setObjectName(u"operativeReportButton"_s);
  report->setCursor(Qt::PointingHandCursor);
  styleAsOutlinedButton(report);
  connect(report, &QPushButton::clicked, this, [this, surgery] { openReport(surgery); });
  bottom->addWidget(report);
  column->addLayout(bottom);

  auto* card = new AppCard(inner, parent);
  card->setObjectName(u"surgicalCaseCard_%1"_s.arg(surgery.id));
  return card;
}

void SurgicalCasesScreen::openReport(const SurgeryCase& surgery) {
  router_.push(u"/doctor/surgeries/%1/operative-report"_s.arg(surgery.id),
               QVariantMap{{u"caseName"_s, surgery.name}});
}

}  // namespace hc
