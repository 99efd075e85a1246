/*
 * Shows one requisition's cumulative report as a stack of three pages: a spinner, a failure text
 * and the scrolling report. The constructor builds the pages, and a callback after the first frame
 * starts loadCumulativeReport(), which stores the reply, clears loading_ and calls render().
 * render() picks the page from loading_ and report_ alone, so both must be set before it runs. A
 * language change calls render() again, and that rebuilds the report from the stored JSON without
 * a second request. buildReport() hands each department to buildDepartment(), which hands each row
 * to buildResultLine().
 */
#include "features/lab/ui/cumulative_report_screen.h"

#include "core/async.h"
#include "core/edition_profile.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/lis_report_repository.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Fixed colours, not taken from the theme. Red marks flagged results and the blood type, green the
// "N" results and the validation badge.
const QColor kReportBlue(0x00, 0x88, 0xFE);
const QColor kReportGreen(0x16, 0xC6, 0x0C);
const QColor kReportRed(0xD6, 0x3B, 0x3B);
const QColor kReportGrey(0x80, 0x86, 0x8F);

// Ends in a space because the report id is joined straight on; kReferencePrefix does the same for
// the range.
const Bilingual kReportReference{u"مرجع التقرير: "_s, u"Report Reference: "_s};
const Bilingual kValidatedBadge{u"معتمد CLIA / CAP"_s, u"CLIA / CAP VALIDATED"_s};
const Bilingual kDemographicsTitle{u"بيانات المريض والطبيب المحيل"_s,
                                   u"Patient & Ordering Clinician Demographics"_s};
// The four demographics labels end at the colon: half() in buildReport() adds the space before the
// value.
const Bilingual kPatientLabel{u"المريض:"_s, u"Patient:"_s};
const Bilingual kGenderAgeLabel{u"الجنس/العمر:"_s, u"Gender/Age:"_s};
const Bilingual kDoctorLabel{u"الطبيب:"_s, u"Doctor:"_s};
const Bilingual kBloodTypeLabel{u"فصيلة الدم:"_s, u"Blood Type:"_s};
const Bilingual kResultsHeading{u"النتائج المخبرية المفصلة حسب الأقسام:"_s,
                                u"Analytical Results by Department:"_s};
const Bilingual kReferencePrefix{u"المرجع: "_s, u"Ref: "_s};

// The result flags the report marks; in English the server's own words
// ("flag_display") are shown when it sends them.
constexpr KeyLabel kReportFlags[] = {
    {u"N", u"طبيعي", u"Normal"},
    {u"H", u"مرتفع", u"High"},
    {u"L", u"منخفض", u"Low"},
    {u"HH", u"حرج مرتفع", u"Panic High"},
    {u"LL", u"حرج منخفض", u"Panic Low"},
    {u"D", u"فشل فحص الدلتا", u"Delta"},
    {u"A", u"غير طبيعي", u"Abnormal"},
};

// Wrapping lets a long server text grow downwards instead of forcing the page wider.
QLabel* reportLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  alignToStart(label);
  return label;
}

QWidget* reportCard(const QString& objectName, QWidget* parent) {
  auto* card = new QWidget(parent);
  card->setObjectName(objectName);
  // Has the widget paint its background through the style, which a background set by a style sheet
  // relies on.
  card->setAttribute(Qt::WA_StyledBackground, true);
  styleAsCard(card);
  return card;
}

QLabel* reportBadge(const QString& objectName, const QString& text, const QColor& color,
                    QWidget* parent) {
  auto* badge = new QLabel(text, parent);
  badge->setObjectName(objectName);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFont(interfaceFont(11, QFont::Bold));
  // The style sheet below uses the argument, not this property; the property leaves the plain
  // colour readable on the widget without parsing the sheet.
  badge->setProperty("badgeColor", color);
  // Text and ground share one colour, the ground at 12 % opacity, so a new badge colour needs no
  // second value.
  badge->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 6px;"
      u" padding: 3px 8px; }"_s.arg(styleSheetColor(color),
                                    styleSheetColor(withOpacity(color, 0.12))));
  return badge;
}

}  // namespace

// Built at the first call and kept for the life of the program, so callers may hold on to the
// reference.
const Bilingual& CumulativeReportScreen::titleText() {
  static const Bilingual text{u"التقرير التراكمي الموحد (Synoptic Report)"_s,
                              u"Cumulative Synoptic Report"_s};
  return text;
}

const Bilingual& CumulativeReportScreen::failureText() {
  static const Bilingual text{u"تعذر تجميع التقرير التراكمي."_s,
                              u"Failed to compile cumulative report."_s};
  return text;
}

CumulativeReportScreen::CumulativeReportScreen(qint64 requisitionId,
                                               std::shared_ptr<LisReportRepository> repository,
                                               Router* router, QWidget* parent)
    : QWidget(parent), requisitionId_(requisitionId), repository_(std::move(repository)) {
  setObjectName(u"cumulativeReportScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new LabAppBar(router, kReportBlue, this);
  column->addWidget(bar_);

  // The order of the addWidget() calls on body_ fixes the page numbers that render() uses: 0
  // loading, 1 failure, 2 report. A page inserted between them would shift those numbers.
  body_ = new QStackedWidget(this);
  auto* loadingPage = new QWidget(body_);
  loadingPage->setObjectName(u"reportLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  loadingColumn->addWidget(new ProgressSpinner(kReportBlue, 40, loadingPage), 0, Qt::AlignCenter);
  body_->addWidget(loadingPage);

  auto* failurePage = new QWidget(body_);
  auto* failureColumn = new QVBoxLayout(failurePage);
  failure_ = new QLabel(failurePage);
  failure_->setObjectName(u"reportFailure"_s);
  failure_->setAlignment(Qt::AlignCenter);
  failure_->setWordWrap(true);
  applyTextStyle(failure_, TextRole::titleMedium);
  failureColumn->addWidget(failure_);
  body_->addWidget(failurePage);

  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(u"reportScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  reportPage_ = new QWidget(scroll);
  auto* pageColumn = new QVBoxLayout(reportPage_);
  pageColumn->setContentsMargins(16, 16, 16, 16);
  // Takes up the spare height below the report, so a short one stays at the top. render() inserts
  // the view at index 0, before this stretch.
  pageColumn->addStretch(1);
  scroll->setWidget(reportPage_);
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  // A requisition id below 1 names no requisition: nothing to load.
  if (requisitionId_ < 1) loading_ = false;
  // The bar title and the failure text get their words only in this callback. loading_ is settled
  // before it is registered, so for requisition id 0 its render() finds neither a load under way
  // nor a report and picks the failure page.
  followLanguage(this, [this] {
    const QString code = currentLanguageCode();
    bar_->setTitle(titleText().pick(code));
    failure_->setText(failureText().pick(code));
    render();
  });
  // The test of loading_ keeps an id below 1 from sending a request, since the constructor has
  // already cleared the flag for it.
  runAfterFirstFrame(this, [this] {
    if (loading_) fireAndForget(loadCumulativeReport());
  });
}

// The screen can be destroyed while this coroutine waits for the reply. Everything needed across
// the wait is therefore held in locals, and members are touched again only after the check of
// self.
QCoro::Task<> CumulativeReportScreen::loadCumulativeReport() {
  QPointer<CumulativeReportScreen> self(this);
  // A shared_ptr copy of its own keeps the repository alive until the call ends, even if the
  // screen and its repository_ go first.
  const auto repository = repository_;
  // Stays empty when the call throws, and render() reads an empty report as the failure.
  std::optional<Json> report;
  try {
    report = co_await repository->getCumulativeReport(requisitionId_);
  } catch (...) {
    // The failure text says it all; nothing is logged or shown besides.
  }
  // QPointer turns null when the screen is destroyed; going on would then write to freed members.
  if (!self) co_return;
  // Both members change before render(), which would otherwise stay on the spinner or show the
  // failure page for a report that did arrive.
  self->report_ = std::move(report);
  self->loading_ = false;
  self->render();
}

// Checks loading_ first, because report_ is empty while loading as well as after a failure; the
// other order would show the failure text during the fetch.
void CumulativeReportScreen::render() {
  if (loading_) {
    body_->setCurrentIndex(0);
    return;
  }
  if (!report_) {
    body_->setCurrentIndex(1);
    return;
  }
  // deleteLater() waits for the event loop, so the old view is still in the layout when the new
  // one goes in. Hiding it first keeps the two from showing together.
  if (reportView_) {
    reportView_->hide();
    reportView_->deleteLater();
  }
  // Texts are picked while the widgets are built, so a new language needs a whole new view and not
  // just a repaint.
  reportView_ = buildReport(*report_);
  // The cast relies on the constructor giving reportPage_ a QVBoxLayout; layout() returns the base
  // type, which has no insertWidget().
  static_cast<QVBoxLayout*>(reportPage_->layout())->insertWidget(0, reportView_);
  body_->setCurrentIndex(2);
}

// Every widget made here sits somewhere below `view`, so render() discards the whole report by
// deleting that one widget.
QWidget* CumulativeReportScreen::buildReport(const Json& report) {
  const QString code = currentLanguageCode();
  auto* view = new QWidget(reportPage_);
  view->setObjectName(u"reportView"_s);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  // Header: the edition and the report's reference, the validation badge.
  auto* header = reportCard(u"reportHeader"_s, view);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(18, 14, 18, 14);
  auto* headerTexts = new QVBoxLayout();
  // The edition's name is the English one in both languages.
  auto* edition = reportLabel(u"editionName"_s, EditionProfile::current().nameEn, header);
  edition->setFont(interfaceFont(18, QFont::Bold));
  headerTexts->addWidget(edition);
  auto* reference =
      reportLabel(u"reportReference"_s,
                  kReportReference.pick(code) + isolatedText(textOr(report, "report_id")), header);
  reference->setFont(figuresFont(12));
  setTextColor(reference, kReportGrey);
  headerTexts->addWidget(reference);
  headerRow->addLayout(headerTexts, 1);
  headerRow->addWidget(
      reportBadge(u"validatedBadge"_s, kValidatedBadge.pick(code), kReportGreen, header), 0,
      Qt::AlignVCenter);
  column->addWidget(header);

  // Demographics: two rows of two halves.
  const Json& patient = member(report, "patient");
  const Json& physician = member(report, "ordering_physician");
  auto* demographics = reportCard(u"demographicsCard"_s, view);
  auto* demoColumn = new QVBoxLayout(demographics);
  demoColumn->setContentsMargins(18, 14, 18, 14);
  demoColumn->setSpacing(10);
  auto* demoTitle =
      reportLabel(u"demographicsTitle"_s, kDemographicsTitle.pick(code), demographics);
  applyTextStyle(demoTitle, TextRole::titleMedium);
  demoColumn->addWidget(demoTitle);
  // Returns the label so that the caller can restyle it: the patient and blood type lines replace
  // the regular font with a bold one. `code` is captured by reference, so the lambda must not
  // outlive this function.
  const auto half = [demographics, &code](const char* name, const Bilingual& label,
                                          const QString& value) {
    auto* line = reportLabel(QLatin1String(name), label.pick(code) + u' ' + isolatedText(value),
                             demographics);
    line->setFont(interfaceFont(14));
    return line;
  };
  auto* firstRow = new QHBoxLayout();
  auto* patientLine = half("patientLine", kPatientLabel, textOr(patient, "full_name"));
  patientLine->setFont(interfaceFont(14, QFont::Bold));
  // Both halves of a row get stretch 1, which shares the spare width equally between them.
  firstRow->addWidget(patientLine, 1);
  firstRow->addWidget(
      half("genderAgeLine", kGenderAgeLabel,
           genderLabel(textOr(patient, "gender"), code) + u" / "_s + textOr(patient, "age")),
      1);
  demoColumn->addLayout(firstRow);
  auto* secondRow = new QHBoxLayout();
  secondRow->addWidget(half("doctorLine", kDoctorLabel, textOr(physician, "name")), 1);
  auto* bloodLine = half("bloodTypeLine", kBloodTypeLabel, textOr(patient, "blood_group"));
  bloodLine->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(bloodLine, kReportRed);
  secondRow->addWidget(bloodLine, 1);
  demoColumn->addLayout(secondRow);
  column->addWidget(demographics);

  auto* heading = reportLabel(u"resultsHeading"_s, kResultsHeading.pick(code), view);
  applyTextStyle(heading, TextRole::titleMedium);
  column->addWidget(heading);

  // One card per department, in the server's order.
  const Json& departments = member(report, "analytical_results_by_department");
  // Without an object the report ends after the heading. An array must not get through: items()
  // would hand out its indices "0", "1" as department names.
  if (departments.is_object()) {
    for (const auto& [name, rows] : departments.items()) {
      column->addWidget(buildDepartment(fromStd(name), rows, view));
    }
  }
  return view;
}

// An empty list still gives a card, with the title and the divider but no result lines.
QWidget* CumulativeReportScreen::buildDepartment(const QString& name, const Json& rows,
                                                 QWidget* parent) {
  auto* card = reportCard(u"departmentCard"_s, parent);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 14, 18, 14);
  column->setSpacing(8);
  auto* title = reportLabel(u"departmentTitle"_s, name, card);
  title->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(title, kReportBlue);
  column->addWidget(title);
  auto* divider = new QFrame(card);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(divider);
  // The server sends a list; anything else has no lines.
  if (rows.is_array()) {
    // Elements that are not objects are skipped one by one, so a stray value does not cost the
    // department its other rows.
    for (const Json& row : rows) {
      if (row.is_object()) column->addWidget(buildResultLine(row, card));
    }
  }
  return card;
}

QWidget* CumulativeReportScreen::buildResultLine(const Json& row, QWidget* parent) {
  const QString code = currentLanguageCode();
  // Anything but "N" is flagged, an absent flag too.
  const Json& flag = member(row, "flag");
  // is_string() has to come first, since get_ref() throws on another type. The match is exact: "N"
  // gives false, while "H", "n" or a number gives true.
  const bool flagged = !(flag.is_string() && flag.get_ref<const std::string&>() == "N");
  auto* line = new QWidget(parent);
  line->setObjectName(u"resultLine"_s);
  auto* cells = new QHBoxLayout(line);
  cells->setContentsMargins(0, 4, 0, 4);
  cells->setSpacing(10);
  // The three text columns share the width 3 : 2 : 2 whatever their texts.
  const auto cell = [line](const QString& name, const QString& text) {
    QLabel* label = reportLabel(name, text, line);
    // Ignored takes the text's own width out of the layout's reckoning, so the stretch passed to
    // addWidget() decides the cell's width.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
  };
  auto* analyte = cell(u"lineAnalyte"_s, textOr(row, "analyte_name"));
  analyte->setFont(interfaceFont(14, QFont::DemiBold));
  cells->addWidget(analyte, 3);
  auto* value =
      reportLabel(u"lineValue"_s, textOr(row, "value") + u' ' + textOr(row, "unit"), line);
  value->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(value, flagged ? kReportRed : currentTheme().colors.onSurface);
  cells->addWidget(value, 2);
  auto* range = cell(u"lineRange"_s,
                     kReferencePrefix.pick(code) + isolatedText(textOr(row, "reference_range")));
  range->setFont(interfaceFont(12));
  setTextColor(range, kReportGrey);
  cells->addWidget(range, 2);
  // The badges line up in a column of their own at the end.
  auto* badgeCell = new QWidget(line);
  // The same fixed width in every row makes the badges start from one common edge; the stretch
  // below pushes a narrow badge to the end of the cell.
  badgeCell->setFixedWidth(120);
  auto* badgeRow = new QHBoxLayout(badgeCell);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  badgeRow->addStretch(1);
  const QString flagKey = textOr(row, "flag");
  const QString display = textOr(row, "flag_display");
  // Arabic takes the label from kReportFlags; other languages take the server's text unless it is
  // empty. With flag "HH" and display "Critical", English shows "Critical"; with an empty display
  // it shows "Panic High".
  const QString flagText =
      code == u"ar"_s || display.isEmpty() ? keyLabel(kReportFlags, flagKey, code) : display;
  // The badge's colour follows `flagged` and not its text, so a row without a flag gets a red
  // badge whatever the label says.
  badgeRow->addWidget(
      reportBadge(u"lineFlag"_s, flagText, flagged ? kReportRed : kReportGreen, badgeCell));
  cells->addWidget(badgeCell, 0, Qt::AlignVCenter);
  return line;
}

}  // namespace hc
