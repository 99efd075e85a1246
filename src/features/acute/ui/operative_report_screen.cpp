/*
 * Shows and edits the operative report of one surgery and publishes it. An OperativeReportNotifier
 * holds the loaded report, the implants and the submission state; each state change reaches
 * render, which picks the loading, error or form page. The form is filled from the report once,
 * after which the widgets hold the user's edits, while the implant list is redrawn from the
 * notifier each time. Publishing checks the required fields, submits a snapshot of the form, then
 * reads the theatre board again to choose the closing message and leaves the screen.
 */
#include "features/acute/ui/operative_report_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/data/theatre_board.h"
#include "features/acute/state/operative_report_notifier.h"
#include "features/acute/ui/implant_entry_dialog.h"
#include "features/acute/ui/theatre_widgets.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kReportGreen(0x16, 0xC6, 0x0C);

QLabel* reportCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setWordWrap(true);
  return label;
}

// Returns a layout the caller must add to another one. The optional captionLabel receives the
// label, for callers that recolour it later.
QVBoxLayout* captionedField(const QString& caption, QWidget* field, QWidget* parent,
                            QLabel** captionLabel = nullptr) {
  auto* box = new QVBoxLayout();
  box->setSpacing(6);
  QLabel* label = reportCaption(caption, parent);
  label->setBuddy(field);
  if (captionLabel) *captionLabel = label;
  box->addWidget(label);
  box->addWidget(field);
  return box;
}

// The label is shown and the value is kept as item data, which form() reads back for the payload.
QComboBox* choiceBox(const QString& objectName, const std::vector<ReportChoice>& choices,
                     QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(objectName);
  box->setMinimumHeight(42);
  for (const ReportChoice& choice : choices) box->addItem(choice.label, choice.value);
  return box;
}

// Selects `value`; a value the list does not know (a newer server's) is
// added as it is, so publishing again keeps it.
void selectChoice(QComboBox* box, const QString& value) {
  // findData gives -1 for an unknown value. In a box of five items the value is then added at
  // index 5, which is the new count of 6 minus 1, and selected.
  int index = box->findData(value);
  if (index < 0) {
    box->addItem(value, value);
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
}

// Makes a text box tall enough for the given number of lines, going by the font it has at this
// moment; longer text scrolls.
QPlainTextEdit* linesField(const QString& objectName, int lines, QWidget* parent) {
  auto* field = new QPlainTextEdit(parent);
  field->setObjectName(objectName);
  field->setTabChangesFocus(true);
  const int line = QFontMetrics(field->font()).lineSpacing();
  // Text height plus document margin and frame on both sides, plus 8 spare pixels. With a line
  // spacing of 16, a margin of 4 and a frame of 1, six lines give 96 + 8 + 2 + 8 = 114.
  field->setFixedHeight(line * lines + 2 * static_cast<int>(field->document()->documentMargin()) +
                        2 * field->frameWidth() + 8);
  return field;
}

QLineEdit* lineField(const QString& objectName, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setMinimumHeight(42);
  return field;
}

}  // namespace

const Bilingual& OperativeReportScreen::publishedAndClosedText() {
  static const Bilingual text{u"\u2705 تم نشر تقرير العملية وإغلاق الحالة."_s,
                              u"\u2705 Operative Report published and case closed."_s};
  return text;
}

const Bilingual& OperativeReportScreen::publishedText() {
  static const Bilingual text{u"\u2705 تم نشر تقرير العملية."_s,
                              u"\u2705 Operative Report published."_s};
  return text;
}

const Bilingual& OperativeReportScreen::publishedStillOpenText() {
  static const Bilingual text{
      u"\u2705 تم نشر تقرير العملية. تبقى الحالة مفتوحة في لوحة العمليات حتى يُسجَّل وقت "
      u"الإغلاق."_s,
      u"\u2705 Operative Report published. The case stays open on the theatre board until its "
      u"closure is recorded."_s};
  return text;
}

const Bilingual& OperativeReportScreen::requiredFieldsText() {
  static const Bilingual text{u"أكمل الحقول المطلوبة (*) قبل النشر."_s,
                              u"Fill in the required fields (*) before publishing."_s};
  return text;
}

// Gives three answers: true or false when the case is on the board, depending on whether its
// closure time is recorded, and no value when the id is not positive or the board does not list
// the case. Callers must keep "not listed" apart from "still open".
std::optional<bool> surgeryClosedOnBoard(const std::optional<Json>& board, qint64 caseId) {
  if (caseId <= 0) return std::nullopt;
  for (const OtActiveCase& surgery : otBoardCases(board)) {
    if (surgery.surgeryCaseId == caseId) return surgery.isRecorded(ot_milestone::closureTime);
  }
  return std::nullopt;
}

// Builds all three pages before it attaches the notifier, because render writes to widgets on
// them. A notifier or operations object passed in is used in place of the shared one.
OperativeReportScreen::OperativeReportScreen(Router& router, qint64 caseId, const QString& caseName,
                                             OperativeReportNotifier* notifier,
                                             HospitalOperationsNotifier* operations,
                                             QWidget* parent)
    : QWidget(parent), router_(router), caseId_(caseId), operations_(operations) {
  setObjectName(u"operativeReportScreen"_s);
  installWheelGuard();
  // The report's texts are English whatever the language.
  setLayoutDirection(Qt::LeftToRight);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  QLabel* title = nullptr;
  root->addWidget(theatreAppBar(this, router, u"operativeReportTitle"_s, &title));
  title->setText(u"Op Report: "_s + caseName);

  // One page shows at a time, and render decides which.
  body_ = new QStackedWidget(this);
  loadingPage_ = new QWidget(body_);
  loadingPage_->setObjectName(u"operativeReportLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  loadingColumn->addWidget(new ProgressSpinner(currentTheme().colors.primary, 36, loadingPage_), 0,
                           Qt::AlignCenter);
  body_->addWidget(loadingPage_);

  errorPage_ = new QWidget(body_);
  errorPage_->setObjectName(u"operativeReportError"_s);
  auto* errorColumn = new QVBoxLayout(errorPage_);
  errorColumn->addStretch(1);
  auto* errorIcon = new QLabel(errorPage_);
  errorIcon->setPixmap(
      materialIconPixmap(u"cloud_off", currentTheme().colors.subdued, 56, devicePixelRatioF()));
  errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
  errorText_ = new QLabel(errorPage_);
  errorText_->setObjectName(u"operativeReportErrorText"_s);
  errorText_->setWordWrap(true);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setFont(interfaceFont(15));
  errorColumn->addWidget(errorText_);
  auto* note = new QLabel(
      u"The report could not be read, so it cannot be published yet: publishing now could "
      u"overwrite the stored report."_s,
      errorPage_);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignCenter);
  applyTextStyle(note, TextRole::bodySmall, ColorRole::subdued);
  errorColumn->addWidget(note);
  auto* retry = new QPushButton(materialIcon(u"refresh", currentTheme().colors.primary), u"Retry"_s,
                                errorPage_);
  retry->setObjectName(u"operativeReportRetry"_s);
  styleAsOutlinedButton(retry);
  connect(retry, &QPushButton::clicked, this, [this] {
    // notifier_ is assigned further down, but this runs only on a click, after construction is
    // complete. The test covers a notifier that has gone since.
    if (notifier_) fireAndForget(notifier_->loadReport());
  });
  errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
  errorColumn->addStretch(2);
  body_->addWidget(errorPage_);

  formPage_ = buildForm();
  body_->addWidget(formPage_);
  root->addWidget(body_, 1);

  // Without a notifier from the caller, the shared collection supplies the one for this case.
  notifier_ = notifier ? notifier : &operativeReports().watch(caseId, this);
  connect(notifier_, &OperativeReportNotifier::stateChanged, this, &OperativeReportScreen::render);
  // The signal reports later changes only, so the present state is drawn once by hand. Without
  // this call, a report that had already loaded would not appear until something changed.
  render(notifier_->state());
}

// Creates the form from top to bottom and returns its scroll area. The order matters: required_
// must be complete before the loop that connects its fields, and fill at the end needs all the
// inputs to exist.
QWidget* OperativeReportScreen::buildForm() {
  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(u"operativeReportForm"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Has no parent yet; scroll->setWidget below takes ownership.
  auto* form = new QWidget();
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(20, 20, 20, 32);
  column->setSpacing(14);

  // Adds a numbered heading and a rule to the end of the column, with an optional control at the
  // right of the heading.
  const auto section = [form, column](const QString& text, QWidget* trailing = nullptr) {
    auto* row = new QHBoxLayout();
    auto* heading = new QLabel(text, form);
    heading->setFont(interfaceFont(17, QFont::Bold));
    row->addWidget(heading, 1);
    if (trailing) row->addWidget(trailing);
    column->addSpacing(8);
    column->addLayout(row);
    auto* rule = new QFrame(form);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
    column->addWidget(rule);
  };

  section(u"1. Surgical Diagnoses & Procedure"_s);
  // A field marked "*" and its caption, checked before a publish.
  const auto required = [this, form, column](const QString& caption, QWidget* field) {
    QLabel* label = nullptr;
    column->addLayout(captionedField(caption, field, form, &label));
    required_.push_back({field, label});
  };
  preOp_ = lineField(u"preOpDiagnosisField"_s, form);
  required(u"Pre-Operative Diagnosis *"_s, preOp_);
  postOp_ = lineField(u"postOpDiagnosisField"_s, form);
  required(u"Post-Operative Diagnosis *"_s, postOp_);
  procedure_ = lineField(u"procedurePerformedField"_s, form);
  required(u"Procedure Performed *"_s, procedure_);

  section(u"2. Anesthesia & Clinical Risk"_s);
  asa_ = choiceBox(u"asaStatusChoice"_s, asaStatusChoices(), form);
  required(u"ASA Physical Status *"_s, asa_);
  auto* choices = new QHBoxLayout();
  choices->setSpacing(12);
  anesthesia_ = choiceBox(u"anesthesiaTypeChoice"_s, anesthesiaTypeChoices(), form);
  choices->addLayout(captionedField(u"Anesthesia Type"_s, anesthesia_, form), 1);
  wound_ = choiceBox(u"woundClassChoice"_s, woundClassChoices(), form);
  choices->addLayout(captionedField(u"Wound Classification"_s, wound_, form), 1);
  column->addLayout(choices);
  emergency_ = new QCheckBox(u"Emergency Modifier (E)"_s, form);
  emergency_->setObjectName(u"emergencySwitch"_s);
  column->addWidget(emergency_);

  section(u"3. Intra-Op Metrics"_s);
  auto* metrics = new QHBoxLayout();
  metrics->setSpacing(12);
  bloodLoss_ = lineField(u"bloodLossField"_s, form);
  // Only a hint for on-screen keyboards: other characters can still be typed, and form() passes
  // the text on unchanged.
  bloodLoss_->setInputMethodHints(Qt::ImhDigitsOnly);
  metrics->addLayout(captionedField(u"EBL (mL)"_s, bloodLoss_, form), 1);
  fluids_ = lineField(u"fluidsField"_s, form);
  fluids_->setInputMethodHints(Qt::ImhDigitsOnly);
  metrics->addLayout(captionedField(u"IV Fluids (mL)"_s, fluids_, form), 1);
  column->addLayout(metrics);
  specimen_ = new QCheckBox(u"Specimen Sent to Pathology"_s, form);
  specimen_->setObjectName(u"specimenSwitch"_s);
  column->addWidget(specimen_);

  // Created before its section because the heading row takes it as the trailing control.
  auto* add = new QToolButton(form);
  add->setObjectName(u"addImplantButton"_s);
  add->setAutoRaise(true);
  add->setIcon(materialIcon(u"add_circle", currentTheme().colors.primary));
  add->setIconSize(QSize(26, 26));
  add->setToolTip(u"Record Intra-Op Implant / Device"_s);
  add->setAccessibleName(add->toolTip());
  add->setCursor(Qt::PointingHandCursor);
  connect(add, &QToolButton::clicked, this, [this] {
    // The callback holds a guarded pointer to the notifier instead of this screen, so an implant
    // confirmed after the notifier is gone is dropped without touching freed memory.
    QPointer<OperativeReportNotifier> notifier = notifier_;
    openImplantEntryDialog(this, [notifier](const Json& implant) {
      if (notifier) notifier->addImplant(implant);
    });
  });
  section(u"4. Intra-Op Implants & Hardware"_s, add);
  // Stays empty here; renderImplants fills it. It has to be part of the form's layout, since
  // renderImplants asks it for the parent of the new cards.
  implantList_ = new QVBoxLayout();
  implantList_->setSpacing(8);
  column->addLayout(implantList_);

  section(u"5. Operative Technique & Findings"_s);
  findings_ = linesField(u"findingsField"_s, 6, form);
  required(u"Surgical Findings *"_s, findings_);
  technique_ = linesField(u"techniqueField"_s, 10, form);
  required(u"Operative Technique Narrative *"_s, technique_);
  recovery_ = linesField(u"recoveryPlanField"_s, 6, form);
  required(u"Post-Op / PACU Recovery Plan *"_s, recovery_);
  // Lets a red caption clear as soon as its text is typed. Before the first publish attempt the
  // slot returns at once.
  for (const auto& [field, caption] : required_) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
      connect(line, &QLineEdit::textChanged, this, &OperativeReportScreen::markMissingFields);
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(field)) {
      connect(lines, &QPlainTextEdit::textChanged, this, &OperativeReportScreen::markMissingFields);
    }
  }

  requiredNote_ = new QLabel(form);
  requiredNote_->setObjectName(u"requiredFieldsNote"_s);
  requiredNote_->setWordWrap(true);
  applyTextStyle(requiredNote_, TextRole::bodyMedium, ColorRole::error);
  requiredNote_->hide();

  // Carries no text itself: icon, label and spinner lie on top as children so that render can swap
  // them, and the accessible name stands in for the missing text.
  publish_ = new QPushButton(form);
  publish_->setObjectName(u"publishReportButton"_s);
  publish_->setAccessibleName(u"PUBLISH OPERATIVE REPORT"_s);
  publish_->setCursor(Qt::PointingHandCursor);
  // Keeps Enter in a line field from publishing the report should the screen ever sit inside a
  // QDialog.
  publish_->setAutoDefault(false);
  publish_->setStyleSheet(
      u"QPushButton { background: %1; border: none; border-radius: 12px; min-height: 52px;"
      u" max-height: 52px; }"
      u"QPushButton:hover, QPushButton:focus { background: %2; }"
      u"QPushButton:disabled { background: %3; }"_s.arg(
          styleSheetColor(kReportGreen), styleSheetColor(kReportGreen.darker(112)),
          styleSheetColor(withOpacity(kReportGreen, 0.5))));
  auto* content = new QHBoxLayout(publish_);
  content->setContentsMargins(12, 0, 12, 0);
  content->setSpacing(8);
  content->addStretch(1);
  auto* icon = new QLabel(publish_);
  icon->setObjectName(u"publishReportIcon"_s);
  icon->setPixmap(materialIconPixmap(u"check_circle", Qt::white, 22, devicePixelRatioF()));
  // Passes pointer events through to the button, so the icon does not become a dead spot in it.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(icon);
  publishLabel_ = new QLabel(u"PUBLISH OPERATIVE REPORT"_s, publish_);
  publishLabel_->setFont(interfaceFont(15, QFont::Bold));
  publishLabel_->setStyleSheet(u"color: white; background: transparent;"_s);
  publishLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(publishLabel_);
  publishSpinner_ = new ProgressSpinner(Qt::white, 22, publish_);
  publishSpinner_->setObjectName(u"publishReportSpinner"_s);
  content->addWidget(publishSpinner_);
  content->addStretch(1);
  connect(publish_, &QPushButton::clicked, this, &OperativeReportScreen::publishOperativeReport);
  column->addSpacing(12);
  column->addWidget(requiredNote_);
  column->addWidget(publish_);
  column->addStretch(1);

  // Set once the layout is complete; the scroll area then owns the form and resizes it to its own
  // width.
  scroll->setWidget(form);
  formScroll_ = scroll;
  // Gives the widgets the defaults of an empty OperativeReportForm until render puts in the loaded
  // report.
  fill(OperativeReportForm{});
  return scroll;
}

// Overwrites all inputs, including anything typed, so render calls it only once. Setting the texts
// also fires the textChanged connections, which is harmless while checkedOnce_ is false.
void OperativeReportScreen::fill(const OperativeReportForm& form) {
  preOp_->setText(form.preOpDiagnosis);
  postOp_->setText(form.postOpDiagnosis);
  procedure_->setText(form.procedurePerformed);
  selectChoice(asa_, form.asaStatus);
  selectChoice(anesthesia_, form.anesthesiaType);
  selectChoice(wound_, form.woundClass);
  emergency_->setChecked(form.isEmergency);
  bloodLoss_->setText(form.bloodLoss);
  fluids_->setText(form.fluids);
  specimen_->setChecked(form.specimenSentToPathology);
  findings_->setPlainText(form.findings);
  technique_->setPlainText(form.technique);
  recovery_->setPlainText(form.recoveryPlan);
}

// The reverse of fill: choices come from the item data, not the visible label, and texts are taken
// as typed, without trimming. A new field has to be added to both methods.
OperativeReportForm OperativeReportScreen::form() const {
  OperativeReportForm form;
  form.preOpDiagnosis = preOp_->text();
  form.postOpDiagnosis = postOp_->text();
  form.procedurePerformed = procedure_->text();
  form.asaStatus = asa_->currentData().toString();
  form.isEmergency = emergency_->isChecked();
  form.anesthesiaType = anesthesia_->currentData().toString();
  form.woundClass = wound_->currentData().toString();
  form.bloodLoss = bloodLoss_->text();
  form.fluids = fluids_->text();
  form.specimenSentToPathology = specimen_->isChecked();
  form.findings = findings_->toPlainText();
  form.technique = technique_->toPlainText();
  form.recoveryPlan = recovery_->toPlainText();
  return form;
}

// Called for each state change, so it must be repeatable without losing edits. Loading is tested
// first, then the lack of an answer; only a state that has answered reaches the form.
void OperativeReportScreen::render(const OperativeReportState& state) {
  if (state.isLoading) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  // Without an answer from the server the form stays out of reach, so an empty form cannot replace
  // a report that does exist.
  if (!state.hasAnswered) {
    errorText_->setText(state.loadError.value_or(QString()));
    body_->setCurrentWidget(errorPage_);
    return;
  }
  // Fills the form on the first answer only. Later changes, such as an added implant or the start
  // of a submission, would otherwise wipe what the user has typed. A missing report is read as an
  // empty object.
  if (!filled_) {
    filled_ = true;
    fill(operativeReportFormFrom(state.report.value_or(Json::object())));
  }
  renderImplants(state.implants);
  // finishing_ covers the time after the submission has ended but the theatre board is still being
  // read, so the button stays disabled through both steps.
  const bool busy = state.isSubmitting || finishing_;
  publish_->setEnabled(!busy);
  publishLabel_->setVisible(!busy);
  // Found by the object name given in buildForm. The result is used without a null test, so the
  // two names have to be changed together.
  publish_->findChild<QLabel*>(u"publishReportIcon"_s)->setVisible(!busy);
  publishSpinner_->setVisible(busy);
  body_->setCurrentWidget(formPage_);
}

// Throws away the old rows and builds new ones from the given list, so the indexes in names and
// handlers always match the positions in it.
void OperativeReportScreen::renderImplants(const Json& implants) {
  // takeAt returns null once the layout is empty, which ends the loop, and it leaves the item for
  // the caller to delete. The widget goes through deleteLater because this may run inside the
  // click of one of these remove buttons, which must survive until its handler returns.
  while (QLayoutItem* item = implantList_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  QWidget* parent = implantList_->parentWidget();
  const Theme& theme = currentTheme();
  if (implants.empty()) {
    auto* empty = new QLabel(u"No implants logged for this case."_s, parent);
    empty->setObjectName(u"noImplantsText"_s);
    applyTextStyle(empty, TextRole::bodyMedium, ColorRole::subdued);
    implantList_->addWidget(empty);
    return;
  }
  int index = 0;
  for (const Json& implant : implants) {
    auto* card = new QFrame(parent);
    card->setObjectName(u"implantCard_%1"_s.arg(index));
    // The selector names this one card. A plain QFrame rule would also match the labels inside,
    // since QLabel derives from QFrame, and each would get its own border.
    card->setStyleSheet(
        u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
            card->objectName(), styleSheetColor(theme.colors.surface),
            styleSheetColor(theme.colors.faintOutline)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 8, 10);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new QLabel(textOr(implant, "item_name"), card);
    name->setObjectName(u"implantName"_s);
    name->setFont(interfaceFont(15, QFont::Bold));
    texts->addWidget(name);
    auto* detail = new QLabel(
        u"SN: "_s + textOr(implant, "serial_number") + u" | Qty: "_s + textOr(implant, "quantity"),
        card);
    detail->setObjectName(u"implantDetail"_s);
    applyTextStyle(detail, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto* remove = new QToolButton(card);
    remove->setObjectName(u"removeImplantButton_%1"_s.arg(index));
    remove->setAutoRaise(true);
    remove->setIcon(materialIcon(u"delete", theme.colors.error));
    remove->setIconSize(QSize(22, 22));
    remove->setAccessibleName(u"Remove implant"_s);
    remove->setCursor(Qt::PointingHandCursor);
    // The index is copied, so it holds only until the list changes. Removing the first of three
    // implants redraws the others, and those at 1 and 2 become 0 and 1 with new handlers.
    connect(remove, &QToolButton::clicked, this, [this, index] {
      if (notifier_) notifier_->removeImplantAt(index);
    });
    row->addWidget(remove);
    implantList_->addWidget(card);
    ++index;
  }
}

// Lists the empty required fields in form order. Text made only of spaces or line breaks counts as
// empty, and a choice is judged by its stored value rather than its label.
QList<QWidget*> OperativeReportScreen::missingFields() const {
  QList<QWidget*> missing;
  for (const auto& [field, caption] : required_) {
    bool empty = false;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
      empty = line->text().trimmed().isEmpty();
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(field)) {
      empty = lines->toPlainText().trimmed().isEmpty();
    } else if (auto* choice = qobject_cast<QComboBox*>(field)) {
      empty = choice->currentData().toString().isEmpty();
    }
    if (empty) missing << field;
  }
  return missing;
}

void OperativeReportScreen::markMissingFields() {
  // A form nobody has tried to publish shows no red captions; publishOperativeReport sets the flag
  // on the first attempt.
  if (!checkedOnce_) return;
  const QList<QWidget*> missing = missingFields();
  const QColor error = currentTheme().colors.error;
  for (const auto& [field, caption] : required_) {
    const bool isMissing = missing.contains(field);
    field->setProperty("missing", isMissing);
    // An empty style sheet removes the red again and returns the caption to its normal colour.
    caption->setStyleSheet(isMissing ? u"color: %1;"_s.arg(styleSheetColor(error)) : QString());
  }
  // Picked anew at each check, because this note follows the interface language while the rest of
  // the form is English.
  requiredNote_->setText(requiredFieldsText().pick(currentLanguageCode()));
  requiredNote_->setVisible(!missing.isEmpty());
}

// Checks the form at once, then does the sending in a coroutine. After each wait the screen may be
// gone, so everything after one depends on the self test.
void OperativeReportScreen::publishOperativeReport() {
  if (!notifier_) return;
  const OperativeReportState& state = notifier_->state();
  // Covers calls that do not come from the enabled button, and blocks a second publish both during
  // the submission and while the board is being read.
  if (!state.hasAnswered || state.isLoading || state.isSubmitting || finishing_) return;
  // Every field marked "*" first: nothing is sent while one is empty.
  checkedOnce_ = true;
  markMissingFields();
  const QList<QWidget*> missing = missingFields();
  if (!missing.isEmpty()) {
    // The first entry is the topmost empty field, because missingFields keeps the order of
    // required_.
    formScroll_->ensureWidgetVisible(missing.first());
    missing.first()->setFocus(Qt::OtherFocusReason);
    showErrorMessage(this, requiredFieldsText().pick(currentLanguageCode()));
    return;
  }
  // The payload is built here, before anything waits, so edits made during the submission do not
  // change what is sent. The case id is copied as well.
  launch([self = QPointer<OperativeReportScreen>(this), notifier = notifier_, caseId = caseId_,
          payload = operativeReportPayload(form())]() -> QCoro::Task<> {
    const bool published = co_await notifier->submitReport(payload);
    if (!self) co_return;
    // finishing_ has not been set on this path, so a failed submission leaves the screen open with
    // its edits, ready for another attempt.
    if (!published) {
      Q_EMIT self->publishFinished(false);
      if (self->notifier_) {
        showErrorMessage(self, self->notifier_->state().errorMessage.value_or(QString()));
      }
      co_return;
    }
    // "Case closed" only when the theatre board, read again from the
    // server, has the surgery's closure recorded.
    self->finishing_ = true;
    // finishing_ is not part of the notifier's state, so setting it triggers no redraw; without
    // this call the button would come back to life while the board loads.
    if (self->notifier_) self->render(self->notifier_->state());
    // Held as a guarded pointer because the object could be destroyed during the next wait; the
    // test further down then treats the board as unknown.
    QPointer<HospitalOperationsNotifier> operations =
        self->operations_ ? self->operations_.data() : &hospitalOperationsProvider().get();
    co_await operations->loadOtBoard();
    if (!self) co_return;
    // No value here means the closure could not be told, for instance when the board does not list
    // the case. It is not proof that the case is open.
    const std::optional<bool> closed =
        operations ? surgeryClosedOnBoard(operations->state().otBoard, caseId) : std::nullopt;
    self->finishing_ = false;
    Q_EMIT self->publishFinished(true);
    // "!closed" asks whether there is an answer at all, and "*closed" is the answer. No value
    // gives the plain message, true the "case closed" one, and false the one saying the case stays
    // open.
    const Bilingual& text = !closed   ? publishedText()
                            : *closed ? publishedAndClosedText()
                                      : publishedStillOpenText();
    // Shown on the window instead of this screen, because the screen is popped right after and
    // would take the message with it.
    const QPointer<QWidget> window = self->window();
    if (window) showMessage(window, successMessage(text.pick(currentLanguageCode())));
    // If this is the bottom of the navigation stack there is nothing to go back to, so the screen
    // stays.
    if (self->router_.canPop()) self->router_.pop();
  });
}

}  // namespace hc
