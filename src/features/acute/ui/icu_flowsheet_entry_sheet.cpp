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

struct EntrySheetTexts {
  Bilingual title{u"تسجيل ساعة عناية مركزة جديدة"_s, u"Log ICU Hourly Flowsheet"_s};
  Bilingual pressures{u"1. الضغط الشرياني والتروية"_s, u"1. Arterial Pressure & Vasopressors"_s};
  Bilingual ventilation{u"2. إعدادات التنفس الصناعي"_s, u"2. Mechanical Ventilation"_s};
  Bilingual fluids{u"3. موازنة السوائل بالساعة"_s, u"3. Hourly Intake & Urine Output"_s};
  Bilingual commit{u"حفظ وإدراج السجل الحيوي"_s, u"COMMIT HOURLY TELEMETRY"_s};
  Bilingual close{u"إغلاق"_s, u"Close"_s};
};

}  // namespace

QString IcuFlowsheetEntrySheet::previewMapText(double map) {
  return u"Calculated MAP: "_s + fromStd(realText(map)) + u" mmHg"_s;
}

QString IcuFlowsheetEntrySheet::previewQsofaText(int qsofa) {
  return u"qSOFA Risk: "_s + QString::number(qsofa) + u"/3"_s;
}

IcuFlowsheetEntrySheet::IcuFlowsheetEntrySheet(IcuFlowsheetScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"icuFlowsheetEntrySheet"_s);
  static const EntrySheetTexts t;
  const bool arabic = screen->layoutDirection() == Qt::RightToLeft;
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

  // Each field edits its text in the screen's form.
  const auto field = [this](const QString& name, QString IcuFlowsheetForm::*text) {
    QLineEdit* edit = specialtyNumberField(this, name, screen_->form().*text);
    connect(edit, &QLineEdit::textChanged, this, [this, text](const QString& value) {
      if (screen_) screen_->form().*text = value;
    });
    return edit;
  };

  column->addWidget(sheetSectionTitle(this, t.pressures.pick(arabic), u"icuSectionPressures"_s));
  auto* pressures = new QHBoxLayout();
  pressures->setSpacing(10);
  sbp_ = field(u"icuSbpField"_s, &IcuFlowsheetForm::sbp);
  dbp_ = field(u"icuDbpField"_s, &IcuFlowsheetForm::dbp);
  pressures->addLayout(captionedField(this, u"Arterial SBP"_s, sbp_));
  pressures->addLayout(captionedField(this, u"Arterial DBP"_s, dbp_));
  pressures->addLayout(
      captionedField(this, u"CVP (cmH2O)"_s, field(u"icuCvpField"_s, &IcuFlowsheetForm::cvp)));
  column->addLayout(pressures);
  column->addLayout(captionedField(this, u"Noradrenaline (mcg/kg/min)"_s,
                                   field(u"icuNoradField"_s, &IcuFlowsheetForm::noradrenaline)));

  column->addWidget(
      sheetSectionTitle(this, t.ventilation.pick(arabic), u"icuSectionVentilation"_s));
  auto* mode = new QComboBox(this);
  mode->setObjectName(u"icuModeChoice"_s);
  mode->setMinimumHeight(44);
  for (const VentilatorModeChoice& choice : flowsheetVentilatorModes()) {
    mode->addItem(choice.label, choice.value);
  }
  mode->setCurrentIndex(std::max(0, mode->findData(form.ventilatorMode)));
  connect(mode, &QComboBox::currentIndexChanged, this, [this, mode] {
    if (screen_) screen_->form().ventilatorMode = mode->currentData().toString();
  });
  column->addLayout(captionedField(this, u"Vent Mode"_s, mode));
  auto* ventilation = new QHBoxLayout();
  ventilation->setSpacing(10);
  ventilation->addLayout(
      captionedField(this, u"FiO2 (%)"_s, field(u"icuFio2Field"_s, &IcuFlowsheetForm::fio2)));
  ventilation->addLayout(
      captionedField(this, u"PEEP"_s, field(u"icuPeepField"_s, &IcuFlowsheetForm::peep)));
  ventilation->addLayout(
      captionedField(this, u"GCS (3-15)"_s, field(u"icuGcsField"_s, &IcuFlowsheetForm::gcs)));
  column->addLayout(ventilation);

  column->addWidget(sheetSectionTitle(this, t.fluids.pick(arabic), u"icuSectionFluids"_s));
  auto* fluids = new QHBoxLayout();
  fluids->setSpacing(10);
  fluids->addLayout(captionedField(this, u"IV Fluids In (mL)"_s,
                                   field(u"icuFluidsInField"_s, &IcuFlowsheetForm::ivFluidsIn)));
  fluids->addLayout(captionedField(this, u"Urine Out (mL)"_s,
                                   field(u"icuUrineOutField"_s, &IcuFlowsheetForm::urineOut)));
  column->addLayout(fluids);

  commit_ = new SheetSubmitButton(u"icuCommitButton"_s, kCommitRed, QString(),
                                  t.commit.pick(arabic), this);
  commit_->setBusy(screen->isCommitting());
  connect(commit_, &QPushButton::clicked, this, [this] {
    if (screen_) screen_->commitIcuFlowsheetEntry();
  });
  connect(screen, &IcuFlowsheetScreen::committingChanged, commit_, &SheetSubmitButton::setBusy);
  column->addWidget(commit_);

  connect(sbp_, &QLineEdit::textChanged, this, &IcuFlowsheetEntrySheet::updatePreview);
  connect(dbp_, &QLineEdit::textChanged, this, &IcuFlowsheetEntrySheet::updatePreview);
  updatePreview();
}

void IcuFlowsheetEntrySheet::updatePreview() {
  const IcuPressurePreview preview = icuPressurePreview(sbp_->text(), dbp_->text());
  previewMap_->setText(previewMapText(preview.meanArterialPressure));
  previewQsofa_->setText(previewQsofaText(preview.qsofa));
  const QColor qsofaColor = preview.qsofa > 0 ? kIcuBalanceOrange : currentTheme().colors.onSurface;
  previewQsofa_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(qsofaColor)));
}

}  // namespace hc
