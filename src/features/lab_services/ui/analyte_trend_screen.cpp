/*
 * Shows a patient's past results for one analyte on one of three stacked pages: busy, empty or
 * filled. loadAnalyteTrend() stores its outcome in trend_ and loading_, and render() chooses the
 * page from these two and builds the cards anew. A language change calls render() on the stored
 * reply, so it needs no new request. The first load is put off until after the first frame.
 */
#include "features/lab_services/ui/analyte_trend_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kTrendBar(0x1E, 0x3A, 0x8A);
const QColor kTrendRed(0xF4, 0x43, 0x36);

const Bilingual kTrendTitle{u"المنحنى التراكمي للمؤشر الحيوي"_s,
                            u"Longitudinal Biomarker Trend Chart"_s};
const Bilingual kNoTrend{u"لا توجد بيانات تاريخية كافية لهذا الفحص."_s,
                         u"No historical data found."_s};
const Bilingual kTrendPatient{u"المريض: "_s, u"Patient: "_s};
const Bilingual kTrendUnit{u" • الوحدة: "_s, u" • Unit: "_s};
const Bilingual kTrendLatest{u"الأحدث"_s, u"Latest"_s};
const Bilingual kTrendAverage{u"المتوسط"_s, u"Average"_s};
const Bilingual kTrendLowest{u"الأدنى"_s, u"Lowest"_s};
const Bilingual kTrendHighest{u"الأعلى"_s, u"Highest"_s};
const Bilingual kTimelineHeading{u"القيم الزمنية المسجلة:"_s, u"Historical Timeline Points:"_s};
const Bilingual kTrendDate{u"التاريخ: "_s, u"Date: "_s};

// The reply's own text form of `key`; "null" when missing.
QString trendValue(const Json& object, std::string_view key) {
  return textFormQ(member(object, key));
}

// The pixmap is allocated in device pixels and then given its ratio, so the drawing below works in
// logical units. At ratio 2 it holds 80 x 80 pixels, yet the circle is still drawn as 40 x 40.
QPixmap historyBadge(qreal ratio) {
  constexpr int kSize = 40;
  QPixmap picture(QSize(kSize, kSize) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(kTrendBar, 0.12));
  painter.drawEllipse(QRectF(0, 0, kSize, kSize));
  // An offset of 9 centres the 22-wide icon in the 40-wide circle: (40 - 22) / 2 = 9.
  painter.drawPixmap(QPointF(9, 9), materialIconPixmap(u"history", kTrendBar, 22, ratio));
  return picture;
}

}  // namespace

TrendStatTile::TrendStatTile(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"trendStatTile"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  auto* caption = new QLabel(label, this);
  caption->setObjectName(u"trendStatLabel"_s);
  caption->setAlignment(Qt::AlignCenter);
  caption->setFont(interfaceFont(11));
  caption->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.subdued)));
  column->addWidget(caption);
  auto* figure = new QLabel(value, this);
  figure->setObjectName(u"trendStatValue"_s);
  figure->setAlignment(Qt::AlignCenter);
  figure->setFont(figuresFont(16, QFont::Bold));
  column->addWidget(figure);
}

// Only the count is read, not the timeline itself. A count that does not read as a number is
// treated as no points, while a count of 3 passes whatever the timeline holds.
bool trendHasPoints(const Json& trend) {
  const std::optional<double> count = readNumber(member(trend, "datapoints_count"));
  return count && *count != 0.0;
}

AnalyteTrendScreen::AnalyteTrendScreen(std::shared_ptr<LabServicesRepository> repository,
                                       QString patientId, QString analyteCode, QWidget* parent)
    : QWidget(parent),
      repository_(std::move(repository)),
      patientId_(std::move(patientId)),
      analyteCode_(analyteCode.isEmpty() ? u"HBA1C"_s : std::move(analyteCode)) {
  setObjectName(u"analyteTrendScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(makeLabServicesBar(u"trend"_s, kTrendBar, this));
  column->addWidget(bar_->bar);
  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"trendLoading"_s, kTrendBar, body_);
  body_->addWidget(loadingPage_);
  // trendColumn_ is handed over here to be set, as nothing else in the class assigns it; render()
  // later fills it with the cards.
  trendPage_ = scrollingListPage(trendColumn_, u"trendPage"_s, QMargins(16, 16, 16, 24), 10);
  body_->addWidget(trendPage_);
  auto* empty = new EmptyStatePage(u"trendEmpty"_s, u"trendEmptyText"_s, 12, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"show_chart", currentTheme().colors.subdued, 64, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  // Registered after the pages are built, because the callback uses the bar, the empty text and,
  // through render(), each of the pages.
  followLanguage(this, [this] {
    const QString code = currentLanguageCode();
    bar_->title->setText(kTrendTitle.pick(code));
    emptyText_->setText(kNoTrend.pick(code));
    render();
  });
  // Until this runs loading_ keeps its initial true, so a render() before the request shows the
  // busy page and not the no-data text.
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadAnalyteTrend());
  });
}

// Defined where LabServicesBar is a complete type: the unique_ptr to it could not be destroyed
// from the header, which only declares the struct.
AnalyteTrendScreen::~AnalyteTrendScreen() = default;

// Can be called again at any time, since it depends on stored state and starts no request. The
// page is switched last, once its column has been filled.
void AnalyteTrendScreen::render() {
  // Loading comes first, so a trend left from an earlier load is not shown while a new one is on
  // its way.
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  // The order of the two tests matters: trend_ may be empty and must not be dereferenced before
  // the first one.
  if (!trend_ || !trendHasPoints(*trend_)) {
    body_->setCurrentWidget(emptyPage_);
    return;
  }
  const Json& trend = *trend_;
  const bool arabic = isArabicUi();
  // Without clearing, a second run, such as after a language change, would add another set of
  // cards below the first.
  clearLayout(trendColumn_);
  QWidget* host = trendColumn_->parentWidget();
  const QString unit = trendValue(trend, "measurement_unit");

  auto* summary = new QWidget;
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(16, 14, 16, 14);
  summaryColumn->setSpacing(6);
  // With the name "Glucose" and the code "GLU" this reads "Glucose (GLU)". The code is the one in
  // the reply, not the analyteCode_ that was asked for.
  auto* analyte = new QLabel(
      trendValue(trend, "analyte_name") + u" ("_s + trendValue(trend, "analyte_code") + u')',
      summary);
  analyte->setObjectName(u"trendAnalyte"_s);
  analyte->setWordWrap(true);
  analyte->setFont(interfaceFont(17, QFont::Bold));
  summaryColumn->addWidget(analyte);
  auto* patient = new QLabel(kTrendPatient.pick(arabic) + trendValue(trend, "patient_name") +
                                 kTrendUnit.pick(arabic) + unit,
                             summary);
  patient->setObjectName(u"trendPatient"_s);
  patient->setWordWrap(true);
  applyTextStyle(patient, TextRole::bodyMedium, ColorRole::subdued);
  summaryColumn->addWidget(patient);
  const Json& statistics = member(trend, "statistics");
  auto* tiles = new QHBoxLayout;
  // The same stretch of 1 on every tile spreads the row's width evenly between them. The figures
  // are taken from the reply and not worked out from the timeline.
  tiles->addWidget(
      new TrendStatTile(kTrendLatest.pick(arabic), trendValue(statistics, "latest"), summary), 1);
  tiles->addWidget(
      new TrendStatTile(kTrendAverage.pick(arabic), trendValue(statistics, "average"), summary), 1);
  tiles->addWidget(
      new TrendStatTile(kTrendLowest.pick(arabic), trendValue(statistics, "min"), summary), 1);
  tiles->addWidget(
      new TrendStatTile(kTrendHighest.pick(arabic), trendValue(statistics, "max"), summary), 1);
  summaryColumn->addLayout(tiles);
  auto* summaryCard = new AppCard(summary, host);
  summaryCard->setObjectName(u"trendSummary"_s);
  trendColumn_->addWidget(summaryCard);

  auto* heading = new QLabel(kTimelineHeading.pick(arabic), host);
  heading->setObjectName(u"trendTimelineHeading"_s);
  heading->setFont(interfaceFont(15, QFont::Bold));
  trendColumn_->addWidget(heading);

  const Json& timeline = member(trend, "timeline");
  // If the count is set but the timeline is missing or is no array, the page shows the summary and
  // the heading with no cards below.
  if (timeline.is_array()) {
    for (const Json& point : timeline) {
      // This flag decides the chip's colour and object name only; the chip's wording comes
      // separately from "flag_display".
      const bool abnormal = labFlag(point, "is_abnormal");
      const QColor colour = abnormal ? kTrendRed : colours::green;
      auto* content = new QWidget;
      auto* row = new QHBoxLayout(content);
      row->setContentsMargins(14, 10, 16, 10);
      row->setSpacing(12);
      auto* badge = new QLabel(content);
      badge->setPixmap(historyBadge(devicePixelRatioF()));
      row->addWidget(badge);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      // The points carry no unit of their own here, so the trend's single unit is repeated: a
      // value of 6.1 with the unit "%" reads "6.1 %".
      auto* value = new QLabel(trendValue(point, "value") + u' ' + unit, content);
      value->setObjectName(u"trendPointValue"_s);
      value->setFont(interfaceFont(15, QFont::Bold));
      texts->addWidget(value);
      auto* date = new QLabel(kTrendDate.pick(arabic) + trendValue(point, "date"), content);
      date->setObjectName(u"trendPointDate"_s);
      applyTextStyle(date, TextRole::bodyMedium, ColorRole::subdued);
      texts->addWidget(date);
      row->addLayout(texts, 1);
      auto* chip = new PillLabel(textOr(point, "flag_display"), content);
      chip->setObjectName(abnormal ? u"trendFlagAbnormal"_s : u"trendFlagNormal"_s);
      chip->setFont(interfaceFont(12, QFont::Bold));
      chip->setColours(colour, withOpacity(colour, 0.15));
      row->addWidget(chip, 0, Qt::AlignVCenter);
      auto* card = new AppCard(content, host);
      card->setObjectName(u"trendPoint"_s);
      trendColumn_->addWidget(card);
    }
  }
  // Takes up the spare height, so that a short list stays at the top instead of being spread over
  // the page.
  trendColumn_->addStretch(1);
  body_->setCurrentWidget(trendPage_);
}

// The widget may be destroyed while the request is pending. The repository, patient and code are
// therefore copied to locals before the wait, and afterwards members are reached only once `self`
// has been checked.
QCoro::Task<> AnalyteTrendScreen::loadAnalyteTrend() {
  QPointer<AnalyteTrendScreen> self(this);
  std::shared_ptr<LabServicesRepository> repository = repository_;
  const QString patient = patientId_;
  const QString code = analyteCode_;
  loading_ = true;
  render();
  // Stays empty if the request throws, which is how render() learns of a failure.
  std::optional<Json> loaded;
  try {
    loaded = co_await repository->loadAnalyteTrend(patient, code);
  } catch (...) {
    // Every failure shows the no-data text.
  }
  if (!self) co_return;
  // An empty result replaces the old trend as well, so a failed repeat load ends on the empty page
  // and not on earlier results.
  trend_ = std::move(loaded);
  loading_ = false;
  render();
}

}  // namespace hc
