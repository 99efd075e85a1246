/*
 * Builds a form for one hourly ICU row, checks what was typed and posts it. The constructor
 * collects eight text readings in fields_, whose order ties captions, grid cells and refusals
 * together. On submit, form() reads the widgets back, icuTelemetryPayload turns the texts into a
 * body and a list of refusals, and the body is posted only if the refusal check passes. The
 * request runs as a coroutine that the dialog may not outlive, so it works on its own copies and
 * reaches the dialog through a guarded pointer once the reply is in.
 */
#include "features/acute/ui/icu_telemetry_dialog.h"

#include "core/i18n/display_text.h"
#include "core/i18n/line_start.h"
#include "features/acute/state/admission_patient.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/acute/ui/er_ui_parts.h"
#include "features/acute/ui/specialty_widgets.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kTelemetryRed(0xD3, 0x2F, 0x2F);

struct TelemetryTexts {
  Bilingual title{u"تسجيل القياسات السريرية للعناية (ICU)"_s, u"Log Hourly ICU Telemetry"_s};
  Bilingual record{u"حفظ وتحديث المؤشرات الحيوية"_s, u"RECORD ICU FLOWSHEET"_s};
  Bilingual close{u"إغلاق"_s, u"Close"_s};
  Bilingual patient{u"المريض: %1"_s, u"Patient: %1"_s};
  // Matched to fields_ by index alone, so these must stay in the order of the reading() calls in
  // the constructor; swapping two here would put a caption over the wrong field.
  Bilingual captions[8] = {{u"الضغط الشرياني الانقباضي SBP"_s, u"Arterial SBP"_s},
                           {u"الضغط الشرياني الانبساطي DBP"_s, u"Arterial DBP"_s},
                           {u"الضغط الوريدي المركزي CVP (cmH2O)"_s, u"CVP (cmH2O)"_s},
                           {u"مقياس غلاسكو GCS (3-15)"_s, u"GCS Score (3-15)"_s},
                           {u"نسبة الأكسجين FiO2 %"_s, u"FiO2 %"_s},
                           {u"ضغط PEEP"_s, u"PEEP"_s},
                           {u"السوائل الوريدية الداخلة (mL)"_s, u"IV Fluids In (mL)"_s},
                           {u"البول الخارج (mL)"_s, u"Urine Out (mL)"_s}};
  Bilingual mode{u"نمط التهوية"_s, u"Vent Mode"_s};
};

// True as well when the widget sits in no sheet, so a dialog hosted on its own still gets its
// outcome.
bool telemetrySheetShown(QWidget* widget) {
  BottomSheet* sheet = BottomSheet::of(widget);
  return !sheet || sheet->isOpen();
}

}  // namespace

const Bilingual& IcuTelemetryDialog::recordedText() {
  static const Bilingual text{u"✅ سُجلت قراءات العناية للساعة ومؤشر qSOFA!"_s,
                              u"✅ Hourly ICU telemetry & qSOFA score recorded!"_s};
  return text;
}

// Ends in a space because the error text is appended directly to it.
const Bilingual& IcuTelemetryDialog::failedPrefix() {
  static const Bilingual text{u"تعذر الحفظ: "_s, u"Submission failed: "_s};
  return text;
}

// Builds the whole form once, in the language and theme current at that moment. The admission id
// comes from the arguments and decides both the patient shown and the path posted to.
IcuTelemetryDialog::IcuTelemetryDialog(const DialogArguments& arguments,
                                       std::shared_ptr<ApiClient> client, QWidget* parent)
    : QWidget(parent),
      client_(client ? std::move(client) : serviceLocator().get<ApiClient>()),
      admissionId_(arguments.integer(u"admissionId"_s)) {
  setObjectName(u"icuTelemetryDialog"_s);
  static const TelemetryTexts t;
  const bool arabic = isArabicUi();
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(420);
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setFixedSize(44, 44);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(materialIconPixmap(u"monitor_heart", kTelemetryRed, 26, devicePixelRatioF()));
  icon->setStyleSheet(u"background: %1; border-radius: 12px;"_s.arg(
      styleSheetColor(withOpacity(kTelemetryRed, 0.12))));
  header->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* title = new QLabel(t.title.pick(arabic), this);
  title->setObjectName(u"icuTelemetryTitle"_s);
  title->setFont(interfaceFont(17, QFont::Bold));
  title->setWordWrap(true);
  texts->addWidget(title);
  // The admission's patient as the ward board names them, else the opener's label.
  QString patientName = admissionPatientName(admissionId_);
  // The label from the arguments counts only when the ward board gives no name. If both are empty
  // the line is hidden, so that no "Patient:" stands without a name.
  if (patientName.isEmpty()) patientName = arguments.text(u"patientLabel"_s).trimmed();
  auto* patient = new QLabel(t.patient.pick(arabic).arg(isolated(patientName)), this);
  patient->setVisible(!patientName.isEmpty());
  patient->setObjectName(u"icuTelemetryPatient"_s);
  patient->setAlignment(lineStartAlignment(arabic) | Qt::AlignVCenter);
  patient->setFont(interfaceFont(13));
  patient->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(theme.colors.subdued)));
  texts->addWidget(patient);
  header->addLayout(texts, 1);
  QToolButton* close = erSheetCloseButton(this, u"icuTelemetryClose"_s);
  close->setToolTip(t.close.pick(arabic));
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(12);
  // Wraps caption, field and refusal line in one cell, aligned to the top so that a refusal
  // opening under one field does not shift its neighbours' inputs down. The mode choice passes no
  // refusal, having no typed text to refuse.
  const auto place = [this, grid](int row, int col, const QString& caption, QWidget* field,
                                  QLabel* refusal = nullptr) {
    auto* cell = new QWidget(this);
    auto* box = captionedField(cell, caption, field, refusal);
    box->setContentsMargins(0, 0, 0, 0);
    cell->setLayout(box);
    grid->addWidget(cell, row, col, Qt::AlignTop);
  };
  // Empty fields show the usual readings as placeholders and send nothing.
  const IcuTelemetryForm& usual = icuTelemetryPlaceholders();
  // Adds the field to fields_ and returns its edit, so each call both registers a reading and
  // fills a member. The member pointer picks the matching placeholder out of the usual readings.
  const auto reading = [this, &usual](const char* key, const QString& name,
                                      QString IcuTelemetryForm::*text) {
    fields_.push_back(readingField(this, key, name, usual.*text));
    return fields_.back().edit;
  };
  // The sequence of these eight calls is the index order of fields_ that the caption loop below
  // relies on.
  sbp_ = reading("arterial_line_sbp", u"telemetrySbpField"_s, &IcuTelemetryForm::sbp);
  dbp_ = reading("arterial_line_dbp", u"telemetryDbpField"_s, &IcuTelemetryForm::dbp);
  cvp_ = reading("central_venous_pressure_cvp", u"telemetryCvpField"_s, &IcuTelemetryForm::cvp);
  gcs_ = reading("gcs_score", u"telemetryGcsField"_s, &IcuTelemetryForm::gcs);
  fio2_ = reading("fio2_percentage", u"telemetryFio2Field"_s, &IcuTelemetryForm::fio2);
  peep_ = reading("peep_cmh2o", u"telemetryPeepField"_s, &IcuTelemetryForm::peep);
  fluidsIn_ =
      reading("hourly_iv_fluids_in_ml", u"telemetryFluidsInField"_s, &IcuTelemetryForm::ivFluidsIn);
  urineOut_ =
      reading("hourly_urine_output_ml", u"telemetryUrineOutField"_s, &IcuTelemetryForm::urineOut);
  mode_ = new QComboBox(this);
  mode_->setObjectName(u"telemetryModeChoice"_s);
  mode_->setMinimumHeight(44);
  for (const VentilatorModeChoice& choice : telemetryVentilatorModes()) {
    mode_->addItem(arabic ? choice.labelAr : choice.label, choice.value);
  }
  // findData gives -1 when the form's default mode is not among the choices; the max turns that
  // into 0, the first choice, so the box does not start blank.
  mode_->setCurrentIndex(std::max(0, mode_->findData(IcuTelemetryForm().ventilatorMode)));
  // Three columns, filled row by row: index 4 (FiO2) lands in row 1, column 1, and index 7 (urine)
  // in row 2, column 1. That leaves row 2, column 2 for the mode choice. A ninth reading would
  // need that cell and a larger bound.
  for (int i = 0; i < 8; ++i) {
    const ReadingField& field = fields_[static_cast<std::size_t>(i)];
    place(i / 3, i % 3, t.captions[i].pick(arabic), field.edit, field.refusal);
  }
  place(2, 2, t.mode.pick(arabic), mode_);
  column->addLayout(grid);

  submit_ = new SheetSubmitButton(u"telemetrySubmitButton"_s, kTelemetryRed, u"save"_s,
                                  t.record.pick(arabic), this);
  connect(submit_, &QPushButton::clicked, this, &IcuTelemetryDialog::submitIcuTelemetry);
  column->addWidget(submit_);
}

void IcuTelemetryDialog::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

// Returns the texts as typed, unchecked. The mode is the item's stored value, not its label, so it
// does not change with the language.
IcuTelemetryForm IcuTelemetryDialog::form() const {
  IcuTelemetryForm form;
  form.sbp = sbp_->text();
  form.dbp = dbp_->text();
  form.cvp = cvp_->text();
  form.gcs = gcs_->text();
  form.fio2 = fio2_->text();
  form.peep = peep_->text();
  form.ivFluidsIn = fluidsIn_->text();
  form.urineOut = urineOut_->text();
  form.ventilatorMode = mode_->currentData().toString();
  return form;
}

// Sets flag and button together: the flag blocks a second submission, the button shows that one is
// running.
void IcuTelemetryDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  submit_->setBusy(submitting);
}

void IcuTelemetryDialog::submitIcuTelemetry() {
  if (submitting_) return;
  const ReadingsBody draft = icuTelemetryPayload(form());
  // Runs on each attempt, also when the list of refusals is empty. It comes before the busy state,
  // so a refused form stays ready for correction.
  if (!showReadingRefusals(fields_, draft.refusals, isArabicUi())) return;
  setSubmitting(true);
  // Captures copies of the client pointer, path, body and language, so the request does not depend
  // on the dialog staying alive. The QPointer becomes null if the dialog is destroyed meanwhile.
  launch([self = QPointer<IcuTelemetryDialog>(this), client = client_,
          path = icuFlowsheetPath(admissionId_), body = draft.body,
          arabic = isArabicUi()]() -> QCoro::Task<> {
    // Keeps a network error and a reply refused by checkApiReply in one place, so that both leave
    // through the same steps below.
    std::exception_ptr failure;
    try {
      const ApiReply reply = co_await client->post(path, body);
      checkApiReply(reply.body);
    } catch (...) {
      failure = std::current_exception();
    }
    // If the dialog is gone or its sheet has closed, the outcome is dropped: no message appears
    // and submitFinished does not fire, even though the server may have stored the row.
    if (!self || !telemetrySheetShown(self)) co_return;
    // Cleared before the signal, so a listener already sees isSubmitting() as false, while the
    // sheet is still open and the typed texts are in place.
    self->setSubmitting(false);
    Q_EMIT self->submitFinished();
    if (failure) {
      showErrorMessage(self,
                       failedPrefix().pick(arabic) + QString::fromStdString(errorText(failure)));
      co_return;
    }
    // Fetched before closing because the dialog may go away with its sheet; the success message
    // needs a widget that stays, and the pointer is checked in case the window went too.
    const QPointer<QWidget> window = self->window();
    BottomSheet::closeWith(self);
    if (window) showSuccessMessage(window, recordedText().pick(arabic));
  });
}

}  // namespace hc
