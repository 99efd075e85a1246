/*
 * Builds a sheet with one input form per calculator, sends the chosen form's values to a
 * repository and lists the reply. The forms write into one shared CdsInputs as the user edits, so
 * a value typed on one form also appears on another form with the same field. Picking a calculator
 * refreshes the shared fields, then turns to its page. A run copies its type and parameters, waits
 * in a coroutine, and touches the sheet again only if it is still shown.
 */
#include "features/acute/ui/cds_calculators_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "shell/widgets/ui/message_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kCdsAccent(0x0D, 0x94, 0x88);
const QColor kCdsResultGreen(0x16, 0xA3, 0x4A);

// The points in captions such as (+1) are only text for the doctor; nothing here adds them up.
const Bilingual kCdsResultHeading{u"النتيجة المحسوبة بالدليل:"_s, u"Computed Evidence Result:"_s};
const Bilingual kCdsAgeYears{u"العمر (سنوات)"_s, u"Age (Years)"_s};
const Bilingual kCdsAge{u"العمر"_s, u"Age"_s};
const Bilingual kCdsSex{u"الجنس"_s, u"Sex"_s};
const Bilingual kCdsHeartFailure{u"قصور القلب الاحتقاني (+1)"_s,
                                 u"Congestive Heart Failure (+1)"_s};
const Bilingual kCdsHypertension{u"ارتفاع ضغط الدم (+1)"_s, u"Hypertension (+1)"_s};
const Bilingual kCdsDiabetes{u"داء السكري (+1)"_s, u"Diabetes Mellitus (+1)"_s};
const Bilingual kCdsStroke{u"سكتة / نوبة إقفارية عابرة / انصمام سابق (+2)"_s,
                           u"Prior Stroke / TIA / TE (+2)"_s};
const Bilingual kCdsVascular{u"مرض وعائي (احتشاء، مرض شرياني طرفي) (+1)"_s,
                             u"Vascular Disease (MI, PAD) (+1)"_s};
const Bilingual kCdsSerumCreatinine{u"كرياتينين المصل (mg/dL)"_s, u"Serum Creatinine (mg/dL)"_s};
const Bilingual kCdsBilirubin{u"البيليروبين (mg/dL)"_s, u"Bilirubin (mg/dL)"_s};
const Bilingual kCdsInr{u"INR"_s, u"INR"_s};
const Bilingual kCdsCreatinine{u"الكرياتينين (mg/dL)"_s, u"Creatinine (mg/dL)"_s};
const Bilingual kCdsSodium{u"الصوديوم (mEq/L)"_s, u"Sodium (mEq/L)"_s};
const Bilingual kCdsWeight{u"الوزن (kg)"_s, u"Weight (kg)"_s};
const Bilingual kCdsHeight{u"الطول (cm)"_s, u"Height (cm)"_s};
const Bilingual kCdsTitle{u"حاسبة القرارات السريرية المبنية على الدليل"_s,
                          u"Clinical Risk & Staging Engines (CDS)"_s};
const Bilingual kCdsEngineCaption{u"خوارزمية الحساب"_s, u"Clinical Calculation Engine"_s};
const Bilingual kCdsRun{u"تنفيذ الحساب الفوري"_s, u"RUN ALGORITHM"_s};

// The field label above its input.
QVBoxLayout* cdsCaptioned(QWidget* parent, const QString& caption, QWidget* field) {
  // The layout has no parent yet, so the caller must add it to another layout or set it on a
  // widget, which then owns it.
  auto* box = new QVBoxLayout();
  box->setSpacing(6);
  auto* label = new QLabel(caption, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setBuddy(field);
  box->addWidget(label);
  box->addWidget(field);
  return box;
}

}  // namespace

// type_ must be set here: pickType() is connected only after the picker is filled, so it does not
// hear the picker's own move to index 0. front() needs a non-empty list of types.
CdsCalculatorsDialog::CdsCalculatorsDialog(QWidget* parent)
    : SheetCard(isArabicUi(), parent), type_(cdsCalculationTypes().front().value) {
  setObjectName(u"cdsCalculatorsDialog"_s);
  const bool arabic = isArabic();
  QVBoxLayout* column = buildCard({u"calculate"_s, kCdsAccent, kCdsTitle.pick(arabic), {}});

  typePicker_ = new QComboBox(this);
  typePicker_->setObjectName(u"cdsTypePicker"_s);
  typePicker_->setMinimumHeight(44);
  for (const CdsCalculationType& type : cdsCalculationTypes()) {
    typePicker_->addItem(arabic ? type.labelAr : type.label, type.value);
  }
  column->addLayout(cdsCaptioned(this, kCdsEngineCaption.pick(arabic), typePicker_));

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(u"cdsInputPages"_s);
  // Pages are added in the order of the picker's entries, because pickType() uses the picker's
  // index as the page index. The picker must exist by now, since fields built here connect to it.
  for (const CdsCalculationType& type : cdsCalculationTypes()) {
    pages_->addWidget(buildPage(type.value));
  }
  column->addWidget(pages_);
  // Connected after the pages are built: Qt calls slots in the order of connection, so the fields
  // take over the shared values before pickType() brings their page to the front.
  connect(typePicker_, &QComboBox::currentIndexChanged, this, &CdsCalculatorsDialog::pickType);

  run_ = new SheetActionButton(u"play_arrow"_s, kCdsRun.pick(arabic), kCdsAccent, Qt::white, this);
  run_->setObjectName(u"cdsRunButton"_s);
  connect(run_, &QPushButton::clicked, this, &CdsCalculatorsDialog::calculateClinicalScore);
  column->addWidget(run_);

  auto* card = new QFrame(this);
  card->setObjectName(u"cdsResultCard"_s);
  card->setStyleSheet(
      u"QFrame#cdsResultCard { background: %1; border: 1px solid %2;"
      u" border-radius: 12px; }"_s.arg(styleSheetColor(withOpacity(kCdsResultGreen, 0.08)),
                                       styleSheetColor(withOpacity(kCdsResultGreen, 0.35))));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(16, 14, 16, 14);
  cardColumn->setSpacing(6);
  auto* heading = new QHBoxLayout();
  heading->setSpacing(8);
  auto* tick = new QLabel(card);
  tick->setPixmap(materialIconPixmap(u"check_circle", kCdsResultGreen, 20, devicePixelRatioF()));
  heading->addWidget(tick);
  auto* headingText = new QLabel(kCdsResultHeading.pick(arabic), card);
  headingText->setFont(interfaceFont(14, QFont::Bold));
  headingText->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kCdsResultGreen)));
  heading->addWidget(headingText, 1);
  cardColumn->addLayout(heading);
  resultLines_ = new QVBoxLayout();
  resultLines_->setSpacing(4);
  cardColumn->addLayout(resultLines_);
  resultCard_ = card;
  resultCard_->setVisible(false);
  column->addWidget(resultCard_);
  column->addStretch(1);
}

// Builds the form for one type. The last branch has no test of its own, so a type added to the
// list gets the weight and height form until it has a branch here.
QWidget* CdsCalculatorsDialog::buildPage(const QString& type) {
  auto* page = new QWidget(this);
  page->setObjectName(u"cdsPage_"_s + type);
  auto* form = new QVBoxLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(12);
  const auto pair = [form](QWidget* first, QWidget* second) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    form->addLayout(row);
  };
  const bool arabic = isArabic();
  if (type == u"CHA2DS2_VASC") {
    pair(textInput(page, u"age"_s, kCdsAgeYears.pick(arabic), &CdsInputs::age), sexPicker(page));
    form->addWidget(
        flagInput(page, kCdsHeartFailure.pick(arabic), &CdsInputs::congestiveHeartFailure));
    form->addWidget(flagInput(page, kCdsHypertension.pick(arabic), &CdsInputs::hypertension));
    form->addWidget(flagInput(page, kCdsDiabetes.pick(arabic), &CdsInputs::diabetes));
    form->addWidget(flagInput(page, kCdsStroke.pick(arabic), &CdsInputs::strokeTia));
    form->addWidget(flagInput(page, kCdsVascular.pick(arabic), &CdsInputs::vascularDisease));
  } else if (type == u"CKD_EPI") {
    pair(textInput(page, u"creatinine"_s, kCdsSerumCreatinine.pick(arabic), &CdsInputs::creatinine),
         textInput(page, u"age"_s, kCdsAge.pick(arabic), &CdsInputs::age));
    // The sex goes into the request: it is shown where it is sent.
    form->addWidget(sexPicker(page));
  } else if (type == u"MELD_NA") {
    pair(textInput(page, u"bilirubin"_s, kCdsBilirubin.pick(arabic), &CdsInputs::bilirubin),
         textInput(page, u"inr"_s, kCdsInr.pick(arabic), &CdsInputs::inr));
    pair(textInput(page, u"creatinine"_s, kCdsCreatinine.pick(arabic), &CdsInputs::creatinine),
         textInput(page, u"sodium"_s, kCdsSodium.pick(arabic), &CdsInputs::sodium));
  } else {
    pair(textInput(page, u"weight"_s, kCdsWeight.pick(arabic), &CdsInputs::weight),
         textInput(page, u"height"_s, kCdsHeight.pick(arabic), &CdsInputs::height));
  }
  form->addStretch(1);
  return page;
}

// Makes a captioned line edit bound to one member of inputs_, for writing as well as reading back.
// For example, 70 typed as the age on the CHA2DS2_VASC form goes to inputs_.age, and the CKD_EPI
// form's age field shows it once the type changes.
QWidget* CdsCalculatorsDialog::textInput(QWidget* page, const QString& name, const QString& caption,
                                         QString CdsInputs::*member) {
  auto* holder = new QWidget(page);
  auto* edit = new QLineEdit(inputs_.*member, holder);
  // "cds_age", "cds_creatinine" ...: one per form, found through the page.
  edit->setObjectName(u"cds_"_s + name);
  edit->setMinimumHeight(44);
  edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  edit->setLayoutDirection(Qt::LeftToRight);
  // textEdited fires for the user's typing but not for setText(), so the refresh below does not
  // write back into inputs_.
  connect(edit, &QLineEdit::textEdited, this,
          [this, member](const QString& text) { inputs_.*member = text; });
  // Brings in a value typed on another form. Equal text is left alone, because setText() would
  // move the cursor and clear the undo history.
  connect(typePicker_, &QComboBox::currentIndexChanged, edit, [this, edit, member] {
    if (edit->text() != inputs_.*member) edit->setText(inputs_.*member);
  });
  auto* box = cdsCaptioned(holder, caption, edit);
  box->setContentsMargins(0, 0, 0, 0);
  holder->setLayout(box);
  return holder;
}

QWidget* CdsCalculatorsDialog::sexPicker(QWidget* page) {
  auto* holder = new QWidget(page);
  auto* picker = new QComboBox(holder);
  picker->setObjectName(u"cdsSexPicker"_s);
  picker->setMinimumHeight(44);
  const QString code = isArabic() ? u"ar"_s : u"en"_s;
  picker->addItem(genderLabel(u"M", code), u"M"_s);
  picker->addItem(genderLabel(u"F", code), u"F"_s);
  // findData() gives -1 for a value that is neither M nor F, which leaves the picker with nothing
  // selected.
  picker->setCurrentIndex(picker->findData(inputs_.sex));
  // activated fires only for the user's choice, not for the setCurrentIndex() refresh below.
  connect(picker, &QComboBox::activated, this,
          [this, picker](int index) { inputs_.sex = picker->itemData(index).toString(); });
  connect(typePicker_, &QComboBox::currentIndexChanged, picker,
          [this, picker] { picker->setCurrentIndex(picker->findData(inputs_.sex)); });
  auto* box = cdsCaptioned(holder, kCdsSex.pick(isArabic()), picker);
  box->setContentsMargins(0, 0, 0, 0);
  holder->setLayout(box);
  return holder;
}

// A flag has no refresh on a type change, unlike the other fields: flags appear on the
// CHA2DS2_VASC form alone. One used on a second form would need it.
QWidget* CdsCalculatorsDialog::flagInput(QWidget* page, const QString& caption,
                                         bool CdsInputs::*member) {
  auto* toggle = new QCheckBox(caption, page);
  toggle->setObjectName(u"cdsFlag"_s);
  toggle->setFont(interfaceFont(14));
  toggle->setChecked(inputs_.*member);
  toggle->setMinimumHeight(36);
  connect(toggle, &QCheckBox::toggled, this, [this, member](bool on) { inputs_.*member = on; });
  return toggle;
}

// An index of -1 means the picker has no current entry; the old type and page then stay. result_
// is kept, so the card can still show the previous type's answer.
void CdsCalculatorsDialog::pickType(int index) {
  if (index < 0) return;
  type_ = typePicker_->itemData(index).toString();
  pages_->setCurrentIndex(index);
}

void CdsCalculatorsDialog::calculateClinicalScore() {
  if (calculating_) return;
  setCalculating(true);
  // The old answer goes before the request starts, so a failed run leaves the card hidden instead
  // of showing figures from earlier inputs.
  result_.reset();
  showResult();
  // Type, parameters and language are copied now, so edits made during the wait do not change the
  // running request. The QPointer turns null if the sheet is destroyed meanwhile.
  launch([self = QPointer<CdsCalculatorsDialog>(this), type = type_,
          parameters = cdsParameters(type_, inputs_), arabic = isArabic()]() -> QCoro::Task<> {
    // The exception is stored so that success and failure pass the same check below before the
    // sheet is touched.
    std::exception_ptr failure;
    Json result;
    try {
      const std::shared_ptr<SpecialtyClinicalRepository> repository =
          specialtyClinicalRepositoryProvider();
      result = co_await repository->calculateScore(type, parameters);
    } catch (...) {
      failure = std::current_exception();
    }
    // self is tested first because stillShown() needs a living object. A closed sheet gets neither
    // a message nor calculationFinished().
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      showErrorMessage(self, netErrorMessage(failure, arabic));
    } else {
      self->result_ = std::move(result);
      self->showResult();
    }
    // The busy state ends before the signal, so a listener can start the next run from its slot.
    // The signal also follows a failed run; result_ is empty then.
    self->setCalculating(false);
    Q_EMIT self->calculationFinished();
  });
}

// Rebuilds the lines from result_. takeAt() hands over the layout item but does not delete its
// label, so both are deleted here.
void CdsCalculatorsDialog::showResult() {
  while (QLayoutItem* item = resultLines_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  resultCard_->setVisible(result_.has_value());
  if (!result_) return;
  const QColor ink = currentTheme().colors.onSurface;
  for (const QString& text : cdsResultLines(*result_)) {
    auto* line = new QLabel(text, resultCard_);
    line->setObjectName(u"cdsResultLine"_s);
    line->setFont(figuresFont(14, QFont::DemiBold));
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(ink)));
    // The result is English: it reads from the left in both languages.
    line->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps left as left; without it Qt mirrors the alignment in a right-to-left
    // layout.
    line->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft);
    resultLines_->addWidget(line);
    // A widget created under a parent that is already visible stays hidden until it is shown.
    line->show();
  }
}

void CdsCalculatorsDialog::setCalculating(bool calculating) {
  calculating_ = calculating;
  run_->setBusy(calculating);
}

}  // namespace hc
