/*
 * Builds the form for one ICU hour and keeps it in step with the screen that opened it. Each edit
 * goes straight into the screen's IcuFlowsheetForm, and the commit, which the screen runs, reads
 * the values from there and not from the widgets. Refusals come back the other way: the screen
 * hands them to showRefusals, which shows them on the fields collected during construction. The
 * two pressures also feed the MAP and qSOFA preview. After construction the screen is reached
 * through a QPointer that is tested before each use.
 */
#include "features/acute/ui/icu_flowsheet_entry_sheet.h"

#include "core/bilingual.h"
#include "core/json.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/acute/ui/er_ui_parts.h"
#include "features/acute/ui/icu_flowsheet_screen.h"
#include "features/acute/ui/icu_flowsheet_widgets.h"
#include "features/acute/ui/specialty_widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kCommitRed(0xC6, 0x28, 0x28);

// Each pair holds the Arabic text first and the English second. The %1 in the preview texts takes
// the number or "--", so both languages need it.
struct EntrySheetTexts {
  Bilingual title{u"تسجيل ساعة عناية مركزة جديدة"_s, u"Log ICU Hourly Flowsheet"_s};
  Bilingual pressures{u"1. الضغط الشرياني والتروية"_s, u"1. Arterial Pressure & Vasopressors"_s};
  Bilingual ventilation{u"2. إعدادات التنفس الصناعي"_s, u"2. Mechanical Ventilation"_s};
  Bilingual fluids{u"3. موازنة السوائل بالساعة"_s, u"3. Hourly Intake & Urine Output"_s};
  Bilingual commit{u"حفظ وإدراج السجل الحيوي"_s, u"COMMIT HOURLY TELEMETRY"_s};
  Bilingual close{u"إغلاق"_s, u"Close"_s};
  Bilingual sbp{u"الضغط الشرياني الانقباضي SBP"_s, u"Arterial SBP"_s};
  Bilingual dbp{u"الضغط الشرياني الانبساطي DBP"_s, u"Arterial DBP"_s};
  Bilingual cvp{u"الضغط الوريدي المركزي CVP (cmH2O)"_s, u"CVP (cmH2O)"_s};
  Bilingual noradrenaline{u"نورأدرينالين (mcg/kg/min)"_s, u"Noradrenaline (mcg/kg/min)"_s};
  Bilingual mode{u"نمط التهوية"_s, u"Vent Mode"_s};
  Bilingual fio2{u"نسبة الأكسجين FiO2 (%)"_s, u"FiO2 (%)"_s};
  Bilingual peep{u"ضغط PEEP"_s, u"PEEP"_s};
  Bilingual gcs{u"مقياس غلاسكو GCS (3-15)"_s, u"GCS (3-15)"_s};
  Bilingual fluidsIn{u"السوائل الوريدية الداخلة (mL)"_s, u"IV Fluids In (mL)"_s};
  Bilingual urineOut{u"البول الخارج (mL)"_s, u"Urine Out (mL)"_s};
  Bilingual previewMap{u"متوسط الضغط الشرياني MAP المحسوب: %1 mmHg"_s,
                       u"Calculated MAP: %1 mmHg"_s};
  Bilingual previewQsofa{u"خطر qSOFA: %1/3"_s, u"qSOFA Risk: %1/3"_s};
};

// Built on the first call and then shared, so references to its texts stay good while the sheet is
// being built.
const EntrySheetTexts& entrySheetTexts() {
  static const EntrySheetTexts texts;
  return texts;
}

}  // namespace

// The test asks whether there is a value, not whether it is non-zero, so a pressure of 0 would be
// shown as a number.
QString IcuFlowsheetEntrySheet::previewMapText(std::optional<double> map, bool arabic) {
  return entrySheetTexts().previewMap.pick(arabic).arg(map ? fromStd(realText(*map)) : u"--"_s);
}

// A score of 0 reads "0/3"; only an absent score reads "--".
QString IcuFlowsheetEntrySheet::previewQsofaText(std::optional<int> qsofa, bool arabic) {
  return entrySheetTexts().previewQsofa.pick(arabic).arg(qsofa ? QString::number(*qsofa) : u"--"_s);
}

// The screen calls this on each commit attempt, with an empty list too, which clears the lines
// left by an earlier attempt.
bool IcuFlowsheetEntrySheet::showRefusals(const std::vector<ReadingRefusal>& refusals) {
  return showReadingRefusals(fields_, refusals, arabic_);
}

// `screen` must not be null, since its form, direction and commit state are read here. Both
// pressure fields have to exist before the first updatePreview, which reads them.
IcuFlowsheetEntrySheet::IcuFlowsheetEntrySheet(IcuFlowsheetScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"icuFlowsheetEntrySheet"_s);
  const EntrySheetTexts& t = entrySheetTexts();
  // The language is taken from the screen's layout direction and kept, so the sheet stays in the
  // language it was opened in, including later previews and refusals.
  const bool arabic = screen->layoutDirection() == Qt::RightToLeft;
  arabic_ = arabic;
  IcuFlowsheetForm& form = screen->form();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(14);

  auto* header = new QHBoxLayout();
  auto* title = new QLabel(t.title.pick(arabic), this);
  title->setObjectName(u"icuEntrySheetTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  header->addWidget(title, 1);
  QToolButton* close = erSheetCloseButton(this, u"icuEntrySheetClose"_s);
  close->setToolTip(t.close.pick(arabic));
  header->addWidget(close);
  column->addLayout(header);

  auto* preview = new QFrame(this);
  preview->setObjectName(u"icuPreviewBox"_s);
  // QLabel is itself a QFrame, so the selector names this box; a bare QFrame rule would draw the
  // border around both labels too.
  preview->setStyleSheet(
      u"QFrame#icuPreviewBox { background: %1; border: 1px solid %2;"
      u" border-radius: 12px; }"_s.arg(styleSheetColor(withOpacity(kIcuBalanceBlue, 0.08)),
                                       styleSheetColor(withOpacity(kIcuBalanceBlue, 0.3))));
  auto* previewRow = new QHBoxLayout(preview);
  previewRow->setContentsMargins(14, 10, 14, 10);
  previewMap_ = new QLabel(preview);
  previewMap_->setObjectName(u"icuPreviewMap"_s);
  previewMap_->setFont(interfaceFont(14, QFont::Bold));
  previewRow->addWidget(previewMap_);
  previewRow->addStretch(1);
  previewQsofa_ = new QLabel(preview);
  previewQsofa_->setObjectName(u"icuPreviewQsofa"_s);
  previewQsofa_->setFont(interfaceFont(14, QFont::Bold));
  previewRow->addWidget(previewQsofa_);
  column->addWidget(preview);

  // Each field edits its text in the screen's form; an empty field shows the
  // usual reading as its placeholder and sends nothing.
  const IcuFlowsheetForm& usual = icuFlowsheetPlaceholders();
  // `text` picks one member of the form, used alike for the placeholder, the starting value and
  // the later writes. The captured references serve only calls made during construction; the
  // connected slot outlives them and so goes through screen_.
  const auto field = [this, &form, &usual](const char* key, const QString& name,
                                           QString IcuFlowsheetForm::*text) {
    ReadingField reading = readingField(this, key, name, usual.*text);
    // Set before the connection is made, so filling in the earlier value does not write it back to
    // the form.
    reading.edit->setText(form.*text);
    connect(reading.edit, &QLineEdit::textChanged, this, [this, text](const QString& value) {
      if (screen_) screen_->form().*text = value;
    });
    // A field left out of this list would get no refusal line from showRefusals.
    fields_.push_back(reading);
    return reading;
  };
  // Lays the refusal line out together with its edit, so a reason appears next to the reading it
  // belongs to.
  const auto captioned = [this](const QString& caption, const ReadingField& reading) {
    return captionedField(this, caption, reading.edit, reading.refusal);
  };

  column->addWidget(sheetSectionTitle(this, t.pressures.pick(arabic), u"icuSectionPressures"_s));
  auto* pressures = new QHBoxLayout();
  pressures->setSpacing(10);
  // These two are made ahead of their captions because the preview needs their edits as well; the
  // other fields are made in place.
  const ReadingField sbp = field("arterial_line_sbp", u"icuSbpField"_s, &IcuFlowsheetForm::sbp);
  const ReadingField dbp = field("arterial_line_dbp", u"icuDbpField"_s, &IcuFlowsheetForm::dbp);
  sbp_ = sbp.edit;
  dbp_ = dbp.edit;
  pressures->addLayout(captioned(t.sbp.pick(arabic), sbp), 1);
  pressures->addLayout(captioned(t.dbp.pick(arabic), dbp), 1);
  pressures->addLayout(
      captioned(t.cvp.pick(arabic),
                field("central_venous_pressure_cvp", u"icuCvpField"_s, &IcuFlowsheetForm::cvp)),
      1);
  column->addLayout(pressures);
  column->addLayout(captioned(t.noradrenaline.pick(arabic),
                              field("vasopressor_noradrenaline_mcg_kg_min", u"icuNoradField"_s,
                                    &IcuFlowsheetForm::noradrenaline)));

  column->addWidget(
      sheetSectionTitle(this, t.ventilation.pick(arabic), u"icuSectionVentilation"_s));
  auto* mode = new QComboBox(this);
  mode->setObjectName(u"icuModeChoice"_s);
  mode->setMinimumHeight(44);
  // The label follows the language while the item's data holds the mode's value, so the form gets
  // the same string in both languages.
  for (const VentilatorModeChoice& choice : flowsheetVentilatorModes()) {
    mode->addItem(arabic ? choice.labelAr : choice.label, choice.value);
  }
  // findData answers -1 for a mode that is not in the list, and max turns that into 0, the first
  // entry. The slot is connected after this line, so choosing the starting entry does not touch
  // the form.
  mode->setCurrentIndex(std::max(0, mode->findData(form.ventilatorMode)));
  connect(mode, &QComboBox::currentIndexChanged, this, [this, mode] {
    if (screen_) screen_->form().ventilatorMode = mode->currentData().toString();
  });
  column->addLayout(captionedField(this, t.mode.pick(arabic), mode));
  auto* ventilation = new QHBoxLayout();
  ventilation->setSpacing(10);
  ventilation->addLayout(captioned(t.fio2.pick(arabic), field("fio2_percentage", u"icuFio2Field"_s,
                                                              &IcuFlowsheetForm::fio2)),
                         1);
  ventilation->addLayout(captioned(t.peep.pick(arabic),
                                   field("peep_cmh2o", u"icuPeepField"_s, &IcuFlowsheetForm::peep)),
                         1);
  ventilation->addLayout(
      captioned(t.gcs.pick(arabic), field("gcs_score", u"icuGcsField"_s, &IcuFlowsheetForm::gcs)),
      1);
  column->addLayout(ventilation);

  column->addWidget(sheetSectionTitle(this, t.fluids.pick(arabic), u"icuSectionFluids"_s));
  auto* fluids = new QHBoxLayout();
  fluids->setSpacing(10);
  fluids->addLayout(
      captioned(t.fluidsIn.pick(arabic), field("hourly_iv_fluids_in_ml", u"icuFluidsInField"_s,
                                               &IcuFlowsheetForm::ivFluidsIn)),
      1);
  fluids->addLayout(
      captioned(t.urineOut.pick(arabic), field("hourly_urine_output_ml", u"icuUrineOutField"_s,
                                               &IcuFlowsheetForm::urineOut)),
      1);
  column->addLayout(fluids);

  commit_ = new SheetSubmitButton(u"icuCommitButton"_s, kCommitRed, QString(),
                                  t.commit.pick(arabic), this);
  // A sheet can be closed and opened again while a post is still running, so the button starts
  // from the screen's present state and then follows committingChanged.
  commit_->setBusy(screen->isCommitting());
  // The click leaves the sheet open. The screen closes it once the entry is stored, so a refused
  // or failed commit keeps the fields in view.
  connect(commit_, &QPushButton::clicked, this, [this] {
    if (screen_) screen_->commitIcuFlowsheetEntry();
  });
  // The button is the receiver, so the connection ends when the sheet is destroyed, though the
  // screen lives on.
  connect(screen, &IcuFlowsheetScreen::committingChanged, commit_, &SheetSubmitButton::setBusy);
  column->addWidget(commit_);

  connect(sbp_, &QLineEdit::textChanged, this, &IcuFlowsheetEntrySheet::updatePreview);
  connect(dbp_, &QLineEdit::textChanged, this, &IcuFlowsheetEntrySheet::updatePreview);
  // The fields were filled before these connections existed, so a sheet opened with pressures
  // already typed needs this first call to show their preview.
  updatePreview();
}

// Works from the typed text, not the placeholders, so the usual readings shown in empty fields do
// not enter the result.
void IcuFlowsheetEntrySheet::updatePreview() {
  const IcuPressurePreview preview = icuPressurePreview(sbp_->text(), dbp_->text());
  previewMap_->setText(previewMapText(preview.meanArterialPressure, arabic_));
  previewQsofa_->setText(previewQsofaText(preview.qsofa, arabic_));
  // An absent score counts as 0 here and keeps the normal text colour; from 1 upward the text
  // turns orange.
  const QColor qsofaColor =
      preview.qsofa.value_or(0) > 0 ? kIcuBalanceOrange : currentTheme().colors.onSurface;
  previewQsofa_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(qsofaColor)));
}

}  // namespace hc
