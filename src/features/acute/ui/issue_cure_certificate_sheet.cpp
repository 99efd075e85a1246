/*
 * Collects the details of a cure certificate in a bottom sheet and writes them through the
 * specialty clinical repository. The constructor creates the widgets without wording, and
 * retranslate fills in captions, choices and hints for the current language. Choices carry a
 * language-independent value beside their label, and submitCureCertificate sends that value. The
 * submission is a coroutine that can outlast the sheet, so it copies what it needs before waiting
 * and checks guarded pointers afterwards. submitting_ keeps two submissions from one sheet from
 * overlapping.
 */
#include "features/acute/ui/issue_cure_certificate_sheet.h"

#include "core/i18n/display_text.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/acute/state/specialty_care_providers.h"
#include "features/acute/ui/er_ui_parts.h"
#include "features/acute/ui/preset_chip_row.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kSheetGreen(0x16, 0xC6, 0x0C);

// The value is what goes into the request; the label is display text only. Rewording a label is
// harmless, while changing a value changes the data sent.
struct CureChoice {
  const char16_t* value;
  Bilingual label;
};

// The position in this list is also the index in the combo box, which retranslate relies on when
// it renames the items.
const std::vector<CureChoice>& cureClassifications() {
  static const std::vector<CureChoice> choices{
      {u"complete_cure", {u"شفاء سريري تام (Complete Cure)"_s, u"Complete Clinical Cure"_s}},
      {u"radiographic_union",
       {u"التئام عظمي وشعاعي كامل (Radiographic Union)"_s, u"Radiographic Bone Union"_s}},
      {u"pathologic_remission",
       {u"هجوع مرضي كامل (Complete Remission)"_s, u"Complete Pathologic Remission"_s}},
      {u"functional_recovery", {u"استعادة كامل الوظيفة الحركية"_s, u"Full Functional Recovery"_s}},
  };
  return choices;
}

// The number of months is sent as it stands, with 0 for no follow-up.
struct RecallChoice {
  int months;
  Bilingual label;
};

// The constructor preselects an entry by position, so inserting or reordering choices here also
// changes the default unless that index is adjusted.
const std::vector<RecallChoice>& recallChoices() {
  static const std::vector<RecallChoice> choices{
      {0, {u"لا يلزم متابعة (تعافي نهائي)"_s, u"None (Discharged)"_s}},
      {3, {u"بعد 3 أشهر"_s, u"After 3 Months"_s}},
      {6, {u"بعد 6 أشهر"_s, u"After 6 Months"_s}},
      {12, {u"بعد سنة كاملة"_s, u"After 1 Year"_s}},
  };
  return choices;
}

// The chip index selects the entry here, both for the chip's caption and for the text put into the
// evidence field.
const std::vector<Bilingual>& evidencePresets() {
  static const std::vector<Bilingual> presets{
      {u"التئام عظمي وشعاعي كامل بالأشعة السينية"_s,
       u"Complete radiographic bone union confirmed on multi-angle X-ray."_s},
      {u"سلبية الخزعة النسيجية وتحاليل المؤشرات الحيوية"_s,
       u"Negative histological margins and baseline normalized tumor biomarkers."_s},
      {u"استعادة المدى الحركي الكامل وتوازن القوة العضلية"_s,
       u"Full active ROM recovery and symmetrical musculoskeletal power testing."_s},
      {u"فحص مسحة الدم سلبية وخلو من الطفيليات/البكتيريا"_s,
       u"Negative serial blood smears and sterile biological cultures."_s},
  };
  return presets;
}

struct IssueSheetTexts {
  Bilingual title{u"إصدار شهادة شفاء وتعافي موثقة"_s, u"Issue Verifiable Cure Certificate"_s};
  Bilingual patient{u"المريض:"_s, u"Patient:"_s};
  Bilingual unnamed{u"غير مسمى"_s, u"Unnamed"_s};
  Bilingual diagnosis{u"المرض أو الإصابة المتعافى منها *"_s,
                      u"Pathological Diagnosis / Condition *"_s};
  Bilingual diagnosisHint{u"مثال: كسر عظم الفخذ، شفاء تام من الركود"_s,
                          u"e.g. Femur Fracture, Hepatitis Remission"_s};
  Bilingual classification{u"تصنيف ومستوى التعافي السريري *"_s, u"Curative Classification *"_s};
  Bilingual presets{u"نماذج أدلة الإثبات السريرية والمخبرية:"_s, u"Objective Evidence Presets:"_s};
  Bilingual evidence{u"الأدلة المخبرية والشعاعية المثبتة للشفاء *"_s,
                     u"Objective Clinical / Imaging Proof *"_s};
  Bilingual evidenceHint{u"اكتب نتائج الأشعة، الخزعة، أو المؤشرات الحيوية..."_s,
                         u"Document lab results, biopsy findings, X-ray union..."_s};
  Bilingual recall{u"موعد فحص المتابعة والترصد الوقائي"_s, u"Surveillance Recall Interval"_s};
  Bilingual seal{u"اعتماد وختم الشهادة الرقمية (SHA-256)"_s, u"SEAL & ISSUE CURE CERTIFICATE"_s};
  Bilingual missing{u"يرجى تدوين التشخيص والأدلة السريرية المثبتة"_s,
                    u"Please provide diagnosis and objective evidence."_s};
  Bilingual sealed{u"✅ تم إصدار وختم شهادة التعافي المعتمدة رقمياً (SHA-256)!"_s,
                   u"✅ Cryptographically sealed cure certificate issued!"_s};
};

const IssueSheetTexts& issueSheetTexts() {
  static const IssueSheetTexts texts;
  return texts;
}

// Makes a caption without text; retranslate supplies the wording, so a new caption needs a line
// there too.
QLabel* issueSheetCaption(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

}  // namespace

IssueCureCertificateSheet::IssueCureCertificateSheet(const QString& patientId,
                                                     const QString& patientName, QWidget* parent)
    : QWidget(parent), patientId_(patientId), patientName_(patientName) {
  setObjectName(u"issueCureCertificateSheet"_s);
  // The widget's own background is transparent because paintEvent draws the card.
  setAttribute(Qt::WA_TranslucentBackground);
  QVBoxLayout* column = erScrollingSheetColumn(this);
  column->setContentsMargins(24, 0, 24, 24);
  column->setSpacing(10);

  auto* header = new QHBoxLayout();
  header->setSpacing(10);
  auto* medal = new QLabel(this);
  medal->setPixmap(materialIconPixmap(u"workspace_premium", kSheetGreen, 30, devicePixelRatioF()));
  header->addWidget(medal);
  // The heading helper hands back its two labels through the pointer arguments, and retranslate
  // later writes the title and the patient line into them.
  header->addLayout(erSheetHeading(this, u"issueCure"_s, &title_, &patientLine_), 1);
  header->addWidget(erSheetCloseButton(this, u"issueCureClose"_s), 0, Qt::AlignTop);
  column->addLayout(header);

  diagnosisLabel_ = issueSheetCaption(this);
  column->addWidget(diagnosisLabel_);
  diagnosis_ = new QLineEdit(this);
  diagnosis_->setObjectName(u"cureDiagnosis"_s);
  diagnosisLabel_->setBuddy(diagnosis_);
  column->addWidget(diagnosis_);

  classificationLabel_ = issueSheetCaption(this);
  column->addWidget(classificationLabel_);
  classification_ = new QComboBox(this);
  classification_->setObjectName(u"cureClassification"_s);
  for (const CureChoice& choice : cureClassifications()) {
    // The item starts with an empty label and holds the value as item data. Since the submission
    // reads the data, the result is the same in both languages.
    classification_->addItem(QString(), QString::fromUtf16(choice.value));
  }
  classificationLabel_->setBuddy(classification_);
  column->addWidget(classification_);

  presetsLabel_ = issueSheetCaption(this);
  column->addWidget(presetsLabel_);
  // The row reports the index of the pressed chip, which applyPreset uses directly as a position
  // in evidencePresets.
  presets_ = new PresetChipRow(
      u"curePreset"_s, static_cast<int>(evidencePresets().size()),
      [this](int i) { applyPreset(i); }, this);
  column->addWidget(presets_);

  evidenceLabel_ = issueSheetCaption(this);
  column->addWidget(evidenceLabel_);
  evidence_ = new QPlainTextEdit(this);
  evidence_->setObjectName(u"cureEvidence"_s);
  evidence_->setFixedHeight(96);
  evidence_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control instead of typing a tab character, so the form can be walked
  // through by keyboard.
  evidence_->setTabChangesFocus(true);
  evidenceLabel_->setBuddy(evidence_);
  column->addWidget(evidence_);

  recallLabel_ = issueSheetCaption(this);
  column->addWidget(recallLabel_);
  recall_ = new QComboBox(this);
  recall_->setObjectName(u"cureRecall"_s);
  for (const RecallChoice& choice : recallChoices()) recall_->addItem(QString(), choice.months);
  recall_->setCurrentIndex(2);  // 6 months
  recallLabel_->setBuddy(recall_);
  column->addWidget(recall_);

  seal_ = new ErBusyButton(kSheetGreen, u"verified"_s, 52, this);
  seal_->setObjectName(u"cureSealButton"_s);
  connect(seal_, &QPushButton::clicked, this, [this] { fireAndForget(submitCureCertificate()); });
  column->addSpacing(6);
  column->addWidget(seal_);

  // Registered last because retranslate uses the labels, boxes, chips and button created above;
  // running it earlier would reach uninitialised pointers.
  followLanguage(this, [this] { retranslate(); });
}

// Changes wording only. Typed text, selected indexes and item data stay, so switching language in
// the middle of the form loses no input; evidence already inserted from a preset also keeps its
// old language.
void IssueCureCertificateSheet::retranslate() {
  const IssueSheetTexts& t = issueSheetTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  // A name made only of spaces counts as missing and shows the "unnamed" text. Otherwise the name
  // is shown untrimmed.
  patientLine_->setText(
      t.patient.pick(code) + u" "_s +
      (patientName_.trimmed().isEmpty() ? t.unnamed.pick(code) : isolated(patientName_)));
  diagnosisLabel_->setText(t.diagnosis.pick(code));
  diagnosis_->setPlaceholderText(t.diagnosisHint.pick(code));
  classificationLabel_->setText(t.classification.pick(code));
  // Indexing the table by combo position is valid because the constructor added exactly one item
  // per entry, in the same order.
  for (int i = 0; i < classification_->count(); ++i) {
    classification_->setItemText(i, cureClassifications()[i].label.pick(code));
  }
  presetsLabel_->setText(t.presets.pick(code));
  for (int i = 0; i < static_cast<int>(evidencePresets().size()); ++i) {
    presets_->setChipText(i, evidencePresets()[i].pick(code));
  }
  evidenceLabel_->setText(t.evidence.pick(code));
  evidence_->setPlaceholderText(t.evidenceHint.pick(code));
  recallLabel_->setText(t.recall.pick(code));
  for (int i = 0; i < recall_->count(); ++i) {
    recall_->setItemText(i, recallChoices()[i].label.pick(code));
  }
  seal_->setLabel(t.seal.pick(code));
}

// setPlainText replaces the whole content and resets the undo history, so text typed before cannot
// be brought back with undo. The index is not checked and must lie within the preset list.
void IssueCureCertificateSheet::applyPreset(int index) {
  evidence_->setPlainText(evidencePresets()[index].pick(currentLanguageCode()));
}

// Runs on the calling thread up to the co_await, then resumes when the write has ended. Code
// before that point may use members freely; code after it has to go through self.
QCoro::Task<> IssueCureCertificateSheet::submitCureCertificate() {
  // Stops a second call while the first is suspended. The flag is set further down, before the
  // first wait, so no other call can slip in between.
  if (submitting_) co_return;
  const IssueSheetTexts& t = issueSheetTexts();
  const bool arabic = currentLanguageCode() == u"ar"_s;
  // Reduced to "ar" or "en" and kept for the success message, which therefore uses the language at
  // the time of sealing even if it changes during the write.
  const QString code = arabic ? u"ar"_s : u"en"_s;
  const QString diagnosis = diagnosis_->text().trimmed();
  const QString evidence = evidence_->toPlainText().trimmed();
  // Both texts are trimmed first, so spaces or line breaks alone do not count as an entry.
  if (diagnosis.isEmpty() || evidence.isEmpty()) {
    showErrorMessage(this, t.missing.pick(code));
    co_return;
  }
  submitting_ = true;
  seal_->setBusy(true);
  playHaptic(HapticKind::mediumImpact);
  Json body = Json::object();
  body["disease_condition_name"] = toStd(diagnosis);
  body["cure_classification"] = toStd(classification_->currentData().toString());
  body["objective_proof_summary"] = toStd(evidence);
  // The item data is the month count itself, not the index: the preselected index 2 sends 6, and
  // index 0 sends 0.
  body["surveillance_recall_months"] = recall_->currentData().toInt();

  // Turns null if the sheet is destroyed during the write, which is how the code after the wait
  // can tell.
  QPointer<IssueCureCertificateSheet> self(this);
  // The screen under the sheet shows the success bar once the sheet is gone.
  QPointer<QWidget> context =
      BottomSheet::of(this) ? BottomSheet::of(this)->parentWidget() : nullptr;
  // A copy for use after the wait, when the member may be gone with the sheet. The reference t
  // needs none, because it points to a static table.
  const QString patientId = patientId_;
  // A named local: GCC 12 destroys a lambda made inside a co_await expression twice.
  std::function<QCoro::Task<WriteOutcome>()> issue =
      [patientId, body = std::move(body)]() mutable -> QCoro::Task<WriteOutcome> {
    // The local shared pointer lives in the coroutine's frame and so keeps the repository alive
    // until the call has finished. The body is moved out on the next statement, so this function
    // can deliver it only once.
    const std::shared_ptr<SpecialtyClinicalRepository> repository =
        specialtyClinicalRepositoryProvider();
    co_return co_await repository->issueCureCertificate(patientId, std::move(body));
  };
  const WriteOutcome outcome = co_await awaitSheetWrite(self.data(), std::move(issue));
  // Anything but a refusal counts as kept, which includes a certificate still waiting to be sent.
  const bool kept = !outcome.isRefused();
  // Done before looking at the sheet, so the patient's list is refreshed even if the sheet was
  // closed during the write.
  if (kept) cureCertificatesProvider().invalidate(patientId);
  // Prefers the screen under the sheet, falls back to the sheet, and is null when both are gone;
  // then no message is shown.
  QWidget* target = context ? context.data() : self.data();
  // The busy state is undone for both results, so after a refusal the user can correct the form
  // and seal again. The sheet closes only when the certificate was kept.
  if (self) {
    submitting_ = false;
    seal_->setBusy(false);
    seal_->setEnabled(true);
    if (kept && BottomSheet::of(self)) BottomSheet::closeWith(self, true);
  }
  if (kept && target) showWriteReport(target, reportWrite(outcome, t.sealed, isArabicCode(code)));
}

// Draws the card that the translucent background leaves out.
void IssueCureCertificateSheet::paintEvent(QPaintEvent*) {
  paintErSheetCard(this);
}

// The transparent option goes together with the sheet's translucent background, leaving the
// visible shape to paintEvent.
void openIssueCureCertificateSheet(QWidget* context, const QString& patientId,
                                   const QString& patientName) {
  playHaptic(HapticKind::lightImpact);
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, new IssueCureCertificateSheet(patientId, patientName), options);
}

}  // namespace hc
