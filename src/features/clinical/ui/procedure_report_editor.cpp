/*
 * Edits the report of one procedure, starting from the texts of a normal study, then saves it and
 * sends it to print. The constructor builds three stacked pages and starts loadReport(), which
 * lays the stored values over the starting texts and opens the form, or the retry page when there
 * was no usable answer. saveReport() works only from the form, so starting texts cannot replace a
 * stored report that failed to load. The field table, the ReportField values and inputs_ share one
 * index order, measurements first. Both coroutines check that the editor still exists before they
 * touch it after an await.
 */
#include "features/clinical/ui/procedure_report_editor.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/network/path_segment.h"
#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/ui/clinical_sheet_parts.h"
#include "features/clinical/ui/procedure_report_pdf.h"
#include "shell/print/print_document_action.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kReportAccent(0x0D, 0x47, 0xA1);

// `key` is the JSON name exchanged with the server and also the end of the input's object name.
// `label` stays empty for the three text sections, whose labels are separate constants below.
struct ReportFieldDesign {
  const char* key;
  Bilingual startingText;  // a normal study, in the sheet's language
  Bilingual label;         // the measurements' labels
};

// The order is part of the contract: ReportField values are cast to indexes into this table, the
// measurements must come first, and LVEF must stay at index 0 because that index alone gets the
// percent unit.
const std::array<ReportFieldDesign, kReportFieldCount>& reportFieldDesigns() {
  static const std::array<ReportFieldDesign, kReportFieldCount> designs{{
      {"LVEF", {u"60"_s, u"60"_s}, {u"LVEF (%)"_s, u"LVEF (%)"_s}},
      {"LVEDD", {u"48"_s, u"48"_s}, {u"LVEDD (mm)"_s, u"LVEDD (mm)"_s}},
      {"LVESD", {u"32"_s, u"32"_s}, {u"LVESD (mm)"_s, u"LVESD (mm)"_s}},
      {"IVS", {u"10"_s, u"10"_s}, {u"IVS (mm)"_s, u"IVS (mm)"_s}},
      {"PW", {u"10"_s, u"10"_s}, {u"PW (mm)"_s, u"PW (mm)"_s}},
      {"LA", {u"36"_s, u"36"_s}, {u"LA (mm)"_s, u"LA (mm)"_s}},
      {"Aorta", {u"30"_s, u"30"_s}, {u"الأبهر (mm)"_s, u"Aorta (mm)"_s}},
      {"findings",
       {u"حجم البطين الأيسر ووظيفته الانقباضية الكلية طبيعيان (LVEF ~ 60%). لا توجد اضطرابات "
        u"موضعية في حركة الجدار. شكل الصمامات طبيعي دون تضيق أو قلس ملحوظ. التامور وقطر الوريد "
        u"الأجوف السفلي طبيعيان."_s,
        u"Normal left ventricular size and global systolic function (LVEF ~ 60%). No regional "
        u"wall motion abnormalities detected. Normal valvular morphology without stenosis or "
        u"significant regurgitation. Normal pericardium and IVC caliber."_s},
       {}},
      {"conclusion",
       {u"تخطيط صدى القلب عبر الصدر أثناء الراحة طبيعي (LVEF 60%)."_s,
        u"Normal Resting Transthoracic Echocardiogram (LVEF 60%)."_s},
       {}},
      {"recommendations",
       {u"الاستمرار في الرعاية السريرية المعتادة، والمتابعة الدورية حسب الحاجة."_s,
        u"Continue standard clinical management. Routine surveillance follow-up as indicated."_s},
       {}},
  }};
  return designs;
}

const Bilingual kEditorTitle{u"تحرير تقرير: "_s, u"Edit report: "_s};
const Bilingual kMetricsCaption{u"القياسات الفنية التخصصية (الإيكو والموجات فوق الصوتية):"_s,
                                u"Specialist measurements (ECHO / Ultrasound Metrics):"_s};
const Bilingual kFindingsLabel{u"المشاهدات السريرية *"_s, u"Clinical Findings *"_s};
const Bilingual kConclusionLabel{u"الخلاصة والتشخيص النهائي *"_s,
                                 u"Impression & Final Diagnosis *"_s};
const Bilingual kRecommendationsLabel{u"التوصيات وخطة المتابعة"_s,
                                      u"Recommendations & Follow-up Plan"_s};
const Bilingual kSaveReport{u"حفظ التقرير واعتماده للطباعة A4"_s,
                            u"Save and approve the report for A4 printing"_s};
const Bilingual kRetry{u"إعادة المحاولة"_s, u"Retry"_s};
// Sent as the report's title whatever the language of the sheet, so it carries both languages.
const QString kReportTitle = u"Transthoracic Echocardiogram Report (تقرير فحص إيكو القلب)"_s;

QString reportPath(qint64 procedureId) {
  return u"doctor/procedures/"_s + pathSegment(QString::number(procedureId)) + u"/report/"_s;
}
QString printDataPath(qint64 procedureId) {
  return u"doctor/procedures/"_s + pathSegment(QString::number(procedureId)) + u"/print-data/"_s;
}

// Decides two things for a field: whether its input is a QLineEdit or a QPlainTextEdit, and
// whether its value lives under "structured_metrics" or at the top level of the report.
bool isMetric(std::size_t index) {
  return index < kReportMetricCount;
}

}  // namespace

const char* reportFieldKey(ReportField field) {
  return reportFieldDesigns()[static_cast<std::size_t>(field)].key;
}

QString reportFieldStartingText(ReportField field, bool arabic) {
  return reportFieldDesigns()[static_cast<std::size_t>(field)].startingText.pick(arabic);
}

// Measurements go into "structured_metrics" with their unit added, so "60" becomes "LVEF": "60%"
// and "48" becomes "LVEDD": "48 mm". The text sections go to the top level, trimmed.
Json reportPayload(const ReportTexts& texts) {
  Json metrics = Json::object();
  for (std::size_t i = 0; i < kReportMetricCount; ++i) {
    const QString unit = i == 0 ? u"%"_s : u" mm"_s;
    metrics[reportFieldDesigns()[i].key] = toStd(texts[i] + unit);
  }
  Json payload = Json::object();
  payload["title"] = toStd(kReportTitle);
  for (std::size_t i = kReportMetricCount; i < kReportFieldCount; ++i)
    payload[reportFieldDesigns()[i].key] = toStd(texts[i].trimmed());
  payload["structured_metrics"] = std::move(metrics);
  return payload;
}

// The reverse of reportPayload(), laid over `texts`: a field the report lacks keeps the text
// passed in, so a partly filled report still gives a complete form.
ReportTexts applyStoredReport(ReportTexts texts, const Json& report) {
  const Json& metrics = member(report, "structured_metrics");
  for (std::size_t i = 0; i < kReportFieldCount; ++i) {
    const char* key = reportFieldDesigns()[i].key;
    if (!isMetric(i)) {
      // An empty stored section counts as missing and does not blank the field.
      if (const QString stored = textOr(report, key); !stored.isEmpty()) texts[i] = stored;
      continue;
    }
    if (!metrics.is_object() || member(metrics, key).is_null()) continue;
    QString value = textFormQ(member(metrics, key));
    // Takes off the unit that reportPayload() adds, space included: "48 mm" is shown as "48" and
    // saved as "48 mm" again. The units in both functions must change together, or each save would
    // add another one.
    value.remove(i == 0 ? u"%"_s : u" mm"_s);
    texts[i] = value;
  }
  return texts;
}

const Bilingual& ProcedureReportEditor::loadFailedText() {
  static const Bilingual text{
      u"تعذر تحميل التقرير المحفوظ من الخادم. لا يمكن الحفظ قبل تحميله."_s,
      u"The stored report could not be loaded from the server. It cannot be saved until it is loaded."_s};
  return text;
}

const Bilingual& ProcedureReportEditor::saveFailedPrefix() {
  static const Bilingual text{u"خطأ في حفظ واعتماد التقرير: "_s,
                              u"Error saving and approving the report: "_s};
  return text;
}

// Order matters towards the end: inputs_, body_, save_ and spinner_ must all exist before
// showTexts(), setSaving() and setPhase() run, and the starting texts must be in place before
// loadReport() merges stored values over them.
ProcedureReportEditor::ProcedureReportEditor(qint64 procedureId, qint64 appointmentId,
                                             QString procedureName, bool arabic, Dependencies deps,
                                             QWidget* parent)
    : QWidget(parent),
      procedureId_(procedureId),
      appointmentId_(appointmentId),
      arabic_(arabic),
      deps_(std::move(deps)) {
  setObjectName(u"procedureReportEditor"_s);
  // The widget gets no background of its own; paintEvent() draws the sheet's surface instead.
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 10, 20, 20);
  column->setSpacing(10);
  column->addWidget(makeSheetGrabBar(this), 0, Qt::AlignHCenter);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"description", kReportAccent, 26, devicePixelRatioF()));
  header->addWidget(icon);
  auto* title = new QLabel(kEditorTitle.pick(arabic_) + isolated(procedureName), this);
  title->setObjectName(u"procedureReportTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  header->addWidget(title, 1);
  header->addWidget(makeSheetCloseButton(this, u"procedureReportClose"_s), 0, Qt::AlignTop);
  column->addLayout(header);

  // setPhase() uses the Phase value as the page index, so pages must be added in the order of that
  // enum: loading, load failed, form.
  body_ = new QStackedWidget(this);
  // Loading: only a progress indicator.
  auto* loading = new QWidget(body_);
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addStretch(1);
  loadingLayout->addWidget(new ProgressSpinner(theme.colors.primary, 36, loading), 0,
                           Qt::AlignHCenter);
  loadingLayout->addStretch(1);
  body_->addWidget(loading);

  // The load got no answer: say so, offer a retry.
  auto* failed = new QWidget(body_);
  auto* failedLayout = new QVBoxLayout(failed);
  failedLayout->addStretch(1);
  auto* failedIcon = new QLabel(failed);
  failedIcon->setPixmap(
      materialIconPixmap(u"cloud_off", theme.colors.error, 48, devicePixelRatioF()));
  failedLayout->addWidget(failedIcon, 0, Qt::AlignHCenter);
  auto* failedText = new QLabel(loadFailedText().pick(arabic_), failed);
  failedText->setObjectName(u"procedureReportLoadFailed"_s);
  failedText->setWordWrap(true);
  failedText->setAlignment(Qt::AlignCenter);
  applyTextStyle(failedText, TextRole::bodyLarge);
  failedLayout->addWidget(failedText);
  auto* retry =
      new QPushButton(materialIcon(u"refresh", theme.colors.primary), kRetry.pick(arabic_), failed);
  retry->setObjectName(u"procedureReportRetry"_s);
  retry->setAutoDefault(false);
  styleAsOutlinedButton(retry);
  // loadReport() switches to the loading page first, which hides this button, so it cannot be
  // clicked again while the retry runs.
  connect(retry, &QPushButton::clicked, this, [this] { fireAndForget(loadReport()); });
  failedLayout->addWidget(retry, 0, Qt::AlignHCenter);
  failedLayout->addStretch(1);
  body_->addWidget(failed);

  // The form.
  auto* scroll = new QScrollArea(body_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  scroll->viewport()->setAutoFillBackground(false);
  auto* form = new QWidget(scroll);
  form->setAutoFillBackground(false);
  auto* formLayout = new QVBoxLayout(form);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->setSpacing(10);
  auto* caption = new QLabel(kMetricsCaption.pick(arabic_), form);
  caption->setObjectName(u"procedureReportMetricsCaption"_s);
  caption->setWordWrap(true);
  caption->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(caption, kReportAccent);
  formLayout->addWidget(caption);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  constexpr int kColumns = 4;
  for (std::size_t i = 0; i < kReportMetricCount; ++i) {
    // Every four measurements take two grid rows, labels above inputs. Index 5 gives 5 / 4 * 2 = 2
    // and 5 % 4 = 1: its label is at row 2, column 1, and its input at row 3.
    const int row = static_cast<int>(i) / kColumns * 2;
    const int col = static_cast<int>(i) % kColumns;
    auto* label = new QLabel(reportFieldDesigns()[i].label.pick(arabic_), form);
    applyTextStyle(label, TextRole::labelMedium, ColorRole::subdued);
    grid->addWidget(label, row, col);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(u"reportField_"_s + QLatin1String(reportFieldDesigns()[i].key));
    // Only a hint for on-screen keyboards. There is no validator, so texts() can return something
    // other than a number.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAccessibleName(label->text());
    grid->addWidget(edit, row + 1, col);
    inputs_[i] = edit;
  }
  for (int col = 0; col < kColumns; ++col) grid->setColumnStretch(col, 1);
  formLayout->addLayout(grid);
  // Label and height in lines of each text section. Entry t belongs to field kReportMetricCount +
  // t, so the order must follow the table: findings, conclusion, recommendations.
  const std::array<std::pair<const Bilingual*, int>, 3> textFields{
      {{&kFindingsLabel, 3}, {&kConclusionLabel, 2}, {&kRecommendationsLabel, 2}}};
  for (std::size_t t = 0; t < textFields.size(); ++t) {
    const std::size_t index = kReportMetricCount + t;
    auto* label = new QLabel(textFields[t].first->pick(arabic_), form);
    applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
    formLayout->addWidget(label);
    auto* edit = new QPlainTextEdit(form);
    edit->setObjectName(u"reportField_"_s + QLatin1String(reportFieldDesigns()[index].key));
    // Tab moves on to the next field instead of being typed into the report.
    edit->setTabChangesFocus(true);
    edit->setAccessibleName(label->text());
    // Room for the given number of lines plus 20 px for frame and margins; with a line spacing of
    // 16 px, three lines give 68 px.
    edit->setFixedHeight(textFields[t].second * edit->fontMetrics().lineSpacing() + 20);
    formLayout->addWidget(edit);
    inputs_[index] = edit;
  }
  formLayout->addStretch(1);
  scroll->setWidget(form);
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  save_ = new QPushButton(this);
  save_->setObjectName(u"procedureReportSave"_s);
  save_->setAutoDefault(false);
  save_->setMinimumHeight(50);
  save_->setCursor(Qt::PointingHandCursor);
  save_->setIconSize(QSize(20, 20));
  save_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
      u" font-weight: bold; } QPushButton:disabled { background: %2; }"_s.arg(
          kReportAccent.name(), withOpacity(kReportAccent, 0.45).name(QColor::HexArgb)));
  // A child of the button outside any layout, which is why setSaving() has to place it by hand.
  spinner_ = new ProgressSpinner(Qt::white, 22, save_);
  spinner_->hide();
  connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(saveReport()); });
  column->addWidget(save_);

  ReportTexts starting;
  for (std::size_t i = 0; i < kReportFieldCount; ++i)
    starting[i] = reportFieldDesigns()[i].startingText.pick(arabic_);
  showTexts(starting);
  // Also gives the button its first text and icon, which are set nowhere else.
  setSaving(false);
  setPhase(Phase::loading);
  fireAndForget(loadReport());
}

ProcedureReportEditor::~ProcedureReportEditor() = default;

void ProcedureReportEditor::paintEvent(QPaintEvent* /*event*/) {
  paintSheetSurface(this);
}

// An editor that is not inside a bottom sheet counts as shown for as long as it exists. The
// const_cast is there only for the lookup of the sheet.
bool ProcedureReportEditor::stillShown() const {
  const BottomSheet* sheet = BottomSheet::of(const_cast<ProcedureReportEditor*>(this));
  return !sheet || sheet->isOpen();
}

// The casts are unchecked and rely on the constructor having made a QLineEdit for exactly the
// indexes where isMetric() holds; setText() depends on the same pairing.
ReportTexts ProcedureReportEditor::texts() const {
  ReportTexts texts;
  for (std::size_t i = 0; i < kReportFieldCount; ++i) {
    texts[i] = isMetric(i) ? static_cast<QLineEdit*>(inputs_[i])->text()
                           : static_cast<QPlainTextEdit*>(inputs_[i])->toPlainText();
  }
  return texts;
}

void ProcedureReportEditor::setText(ReportField field, const QString& text) {
  const auto index = static_cast<std::size_t>(field);
  if (isMetric(index)) {
    static_cast<QLineEdit*>(inputs_[index])->setText(text);
  } else {
    static_cast<QPlainTextEdit*>(inputs_[index])->setPlainText(text);
  }
}

void ProcedureReportEditor::showTexts(const ReportTexts& texts) {
  for (std::size_t i = 0; i < kReportFieldCount; ++i)
    setText(static_cast<ReportField>(i), texts[i]);
}

void ProcedureReportEditor::setPhase(Phase phase) {
  phase_ = phase;
  body_->setCurrentIndex(static_cast<int>(phase));
  // The same condition stands in setSaving(), so whichever of phase and saving changes last, the
  // button is enabled only on the form with no save running.
  save_->setEnabled(phase_ == Phase::editing && !saving_);
}

void ProcedureReportEditor::setSaving(bool saving) {
  saving_ = saving;
  save_->setEnabled(phase_ == Phase::editing && !saving_);
  if (saving) {
    save_->setText(QString());
    save_->setIcon(QIcon());
    // Centred with the button's size at this moment, which is known only once it has been laid
    // out; centring at construction would use a wrong size.
    spinner_->move((save_->width() - spinner_->sizeHint().width()) / 2,
                   (save_->height() - spinner_->sizeHint().height()) / 2);
    spinner_->show();
  } else {
    spinner_->hide();
    save_->setText(kSaveReport.pick(arabic_));
    save_->setIcon(materialIcon(u"print", Qt::white));
  }
}

// Ends in one of two phases. A stored report, or an answer that there is none, opens the form; a
// failure that is not a server refusal, or data of an unexpected type, opens the retry page.
// loadFinished() follows in both cases, unless the editor is gone.
QCoro::Task<> ProcedureReportEditor::loadReport() {
  QPointer<ProcedureReportEditor> self(this);
  setPhase(Phase::loading);
  const std::shared_ptr<ApiClient> client = deps_.client;
  std::optional<Json> stored;  // the stored report, when the server has one
  bool answered = false;
  try {
    const ApiReply reply = co_await client->get(reportPath(procedureId_));
    // Set before the status is looked at, so a reply with another status than "success" counts as
    // "no stored report" and leaves the starting texts in the form.
    answered = true;
    if (member(reply.body, "status") == "success") {
      const Json& data = member(reply.body, "data");
      if (data.is_object()) {
        stored = data;
      } else if (!data.is_null()) {
        answered = false;  // a report that cannot be read is not "none"
      }
    }
  } catch (...) {
    // A refusal (not found ...) is the server saying it has no report.
    answered = isServerRefusal(std::current_exception());
  }
  if (!self) co_return;
  // Merges over what the inputs hold now, so fields the stored report leaves out keep their
  // starting texts.
  if (stored) showTexts(applyStoredReport(texts(), *stored));
  setPhase(answered ? Phase::editing : Phase::loadFailed);
  Q_EMIT loadFinished();
}

// Posts the report, then fetches the print data and prints it, and last closes the sheet and
// refreshes the visit's workspace. A failed post keeps the sheet open with the typed texts for
// another try; a failed print does not undo the save.
QCoro::Task<> ProcedureReportEditor::saveReport() {
  // Stops a second save while one is running, also when the method is called directly and not
  // through the button.
  if (saving_ || phase_ != Phase::editing) co_return;
  QPointer<ProcedureReportEditor> self(this);
  setSaving(true);
  // Copied before the first await because the editor may be gone when the coroutine resumes, and
  // its members with it. The workspaces pointer does not own its target, so a given holder must
  // outlive the save.
  const bool arabic = arabic_;
  const qint64 procedure = procedureId_;
  const qint64 visit = appointmentId_;
  const std::shared_ptr<ApiClient> client = deps_.client;
  ClinicalWorkspaceHolder* workspaces = deps_.workspaces;
  // Taken before the first await, so typing while the request runs does not change what is sent.
  Json payload = reportPayload(texts());

  // Kept for after the try block, so that the check whether the editor is still there comes before
  // any message is shown.
  std::exception_ptr failure;
  bool printFailed = false;
  try {
    const ApiReply saved = co_await client->post(reportPath(procedure), std::move(payload));
    // A reply that names a status other than "success" turned the report down.
    if (!member(saved.body, "status").is_null()) checkApiReply(saved.body);
    // Has its own try because the report is already stored here: an exception while fetching or
    // printing must be reported as a print problem, not as a failed save.
    try {
      const ApiReply data = co_await client->get(printDataPath(procedure));
      if (member(data.body, "status") == "success" && member(data.body, "data").is_object())
        co_await printProcedureReport(member(data.body, "data"));
    } catch (...) {
      printFailed = true;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // If the sheet was closed meanwhile, the save and print have still run, but there is no message,
  // no workspace refresh and no saveFinished().
  if (!self || !stillShown()) co_return;
  if (failure) {
    setSaving(false);
    showErrorMessage(this, saveFailedPrefix().pick(arabic) + netErrorMessage(failure, arabic));
    Q_EMIT saveFinished(false);
    co_return;
  }
  // Found before the sheet closes, because the print message below needs a widget that stays on
  // screen. QPointer covers the window going away in between.
  QPointer<QWidget> host = parentWidget() ? window() : nullptr;
  ClinicalWorkspaceHolder& holder = workspaces ? *workspaces : clinicalWorkspaceProvider();
  if (BottomSheet::of(this)) BottomSheet::closeWith(this, true);
  // A notifier made now loads the visit as it is made.
  if (ClinicalWorkspaceNotifier* living = holder.peek(visit)) {
    // An existing notifier still holds the visit as it was before the save, so it has to be told
    // to load again.
    fireAndForget(living->loadWorkspace());
  } else {
    holder.read(visit);
  }
  if (printFailed && host) showMessage(host, {printFailedText().pick(arabic), printFailedColor()});
  Q_EMIT saveFinished(true);
}

// Without arguments the name is "Procedure" and the language Arabic. Only the client is supplied;
// when no workspace holder is set, saveReport() falls back to clinicalWorkspaceProvider().
QWidget* buildProcedureReportEditor(const DialogArguments& arguments) {
  return new ProcedureReportEditor(
      arguments.integer(u"procedureId"_s), arguments.integer(u"visitId"_s),
      arguments.text(u"procedure"_s, u"Procedure"_s), arguments.flag(u"arabic"_s, true),
      {.client = serviceLocator().get<ApiClient>()});
}

}  // namespace hc
