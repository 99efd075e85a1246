/*
 * Builds the donor screening form, sends what it holds to the repository and shows the verdict.
 * The constructor lays out the fields and registers their captions; retranslate() later supplies
 * the words, so a language change needs no rebuilt form. A submission runs from form() through
 * donorScreeningPayload(), which either names one invalid field or yields the body for the awaited
 * repository call. The outcome is kept in result_, and showResult() redraws the verdict panel from
 * it, both after a submission and after a language change. submitting_ spans the whole request, so
 * submissions cannot overlap.
 */
#include "features/lab/ui/blood_donor_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/lab_widgets.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/sheet_card.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QColor kBdRed(0xB7, 0x1C, 0x1C);
const QColor kBdGreen(0x16, 0xC6, 0x0C);
// The deferred panel mixes two reds: this one for border, icon and reason, kBdRed for its title.
const QColor kBdTagRed(0xF4, 0x43, 0x36);
const QColor kBdGreenGround(0xE8, 0xFC, 0xE5);
const QColor kBdRedGround(0xFF, 0xEB, 0xEE);
const QColor kBdGrey(0x80, 0x86, 0x8F);

const Bilingual kBdHeading{u"بيانات الفحص السريري للمتبرع"_s, u"Pre-Donation Physical Screening"_s};
// A trailing " *" marks a mandatory field on the form. invalidFieldText() strips exactly that
// suffix when it quotes a caption, so keep the space and star together.
const Bilingual kBdName{u"الاسم الرباعي للمتبرع *"_s, u"Donor Full Name *"_s};
const Bilingual kBdNationalId{u"الرقم الوطني / الهوية *"_s, u"National ID *"_s};
const Bilingual kBdPhone{u"رقم الهاتف *"_s, u"Phone Number *"_s};
const Bilingual kBdGroup{u"الفصيلة ABO/Rh"_s, u"ABO/Rh"_s};
const Bilingual kBdGender{u"الجنس"_s, u"Gender"_s};
const Bilingual kBdMale{u"ذكر"_s, u"Male"_s};
const Bilingual kBdFemale{u"أنثى"_s, u"Female"_s};
const Bilingual kBdBirth{u"تاريخ الميلاد (YYYY-MM-DD) *"_s, u"Date of Birth (YYYY-MM-DD) *"_s};
const Bilingual kBdVitals{u"المؤشرات الحيوية وفحص الدم (Screening Vitals):"_s,
                          u"Pre-Donation Vital Metrics:"_s};
const Bilingual kBdHb{u"الهيموجلوبين (g/dL) *"_s, u"Hb (g/dL) *"_s};
const Bilingual kBdWeight{u"الوزن (كجم) *"_s, u"Weight (kg) *"_s};
const Bilingual kBdSystolic{u"الانقباضي SBP (mmHg)"_s, u"SBP (mmHg)"_s};
const Bilingual kBdDiastolic{u"الانبساطي DBP (mmHg)"_s, u"DBP (mmHg)"_s};
const Bilingual kBdPulse{u"النبض (نبضة/دقيقة)"_s, u"Pulse (bpm)"_s};
const Bilingual kBdSubmit{u"فحص اللياقة واعتماد الوحدة (ISBT-128)"_s,
                          u"EVALUATE & COLLECT ISBT-128 UNIT"_s};
const Bilingual kBdMandatory{u"يرجى تعبئة جميع حقول المتبرع الإلزامية."_s,
                             u"Please fill all mandatory donor fields."_s};
// %1 receives the caption of the refused field, so both languages must keep the placeholder.
const Bilingual kBdInvalid{u"قيمة غير صالحة في الحقل: %1"_s,
                           u"Please enter a valid value for %1."_s};
const Bilingual kBdEligible{u"✅ المتبرع مؤهل وتم إنشاء الوحدة: "_s,
                            u"✅ Donor Eligible & Unit Created: "_s};
const Bilingual kBdDeferred{u"🚨 تم تأجيل المتبرع: "_s, u"🚨 Donor Deferred: "_s};
const Bilingual kBdError{u"خطأ: "_s, u"Error: "_s};
const Bilingual kBdConfirmed{u"تم تأكيد أهلية المتبرع"_s, u"DONOR ELIGIBILITY CONFIRMED"_s};
const Bilingual kBdDeferredTitle{u"تم تأجيل المتبرع"_s, u"DONOR DEFERRED"_s};
const Bilingual kBdUnitDin{u"رقم الوحدة ISBT-128 (DIN): "_s, u"Unit ISBT-128 DIN: "_s};
const Bilingual kBdGroupLine{u"فصيلة الدم: "_s, u"Blood Group: "_s};
const Bilingual kBdStatusLine{u" | الحالة: "_s, u" | Status: "_s};
const Bilingual kBdReason{u"السبب: "_s, u"Reason: "_s};

// The order is the picker's order, and the first entry is what a new form has selected, because a
// combo box selects the first item it is given.
const char* const kBdGroups[] = {"O+", "O-", "A+", "A-", "B+", "B-", "AB+", "AB-"};

// An absent value and an empty one both become "--", so a line of the verdict never ends in
// nothing.
QString bdFact(const std::optional<QString>& value) {
  return value && !value->isEmpty() ? *value : u"--"_s;
}

QLineEdit* bdField(const QString& objectName, const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setMinimumHeight(40);
  return field;
}

}  // namespace

const Bilingual& BloodDonorScreen::titleText() {
  static const Bilingual text{u"بوابة فحص وقبول المتبرعين بالدم"_s,
                              u"Blood Donor Registry & Eligibility"_s};
  return text;
}

// Builds the refusal from the field's own caption, so the message matches the form. For the weight
// in English, "Weight (kg) *" becomes "Weight (kg)" and the text reads "Please enter a valid value
// for Weight (kg)." A blank name takes the general mandatory message instead, and none gives an
// empty string. Any other DonorField has to set name in the switch, since it is dereferenced right
// after.
QString BloodDonorScreen::invalidFieldText(DonorField field, bool arabic) {
  const Bilingual* name = nullptr;
  switch (field) {
    case DonorField::none: return {};
    case DonorField::name: return kBdMandatory.pick(arabic);
    case DonorField::dateOfBirth: name = &kBdBirth; break;
    case DonorField::haemoglobin: name = &kBdHb; break;
    case DonorField::weight: name = &kBdWeight; break;
    case DonorField::systolic: name = &kBdSystolic; break;
    case DonorField::diastolic: name = &kBdDiastolic; break;
    case DonorField::pulse: name = &kBdPulse; break;
  }
  QString label = name->pick(arabic);
  // Captions without the mark, such as "SBP (mmHg)", pass through unchanged.
  label.remove(u" *"_s);
  return kBdInvalid.pick(arabic).arg(label);
}

// The label starts without text: it is stored beside its two wordings and retranslate() writes the
// words. captions_ holds a plain pointer, so the label must not be deleted before the screen.
// Headings replace the font set here.
QLabel* BloodDonorScreen::caption(const Bilingual& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  captions_.emplace_back(label, text);
  return label;
}

BloodDonorScreen::BloodDonorScreen(std::shared_ptr<LisServicesRepository> repository, Clock& clock,
                                   Router* router, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), clock_(clock) {
  setObjectName(u"bloodDonorScreen"_s);
  installWheelGuard();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new LabAppBar(router, kBdRed, this);
  column->addWidget(bar_);

  QVBoxLayout* page = nullptr;
  // scrollingListPage() hands back the page's layout through its first argument, which is why page
  // is read only after this call.
  column->addWidget(scrollingListPage(page, u"donorPage"_s, {16, 16, 16, 24}, 16), 1);
  QWidget* pageWidget = page->parentWidget();
  auto* card = new QWidget(pageWidget);
  card->setObjectName(u"donorFormCard"_s);
  card->setAttribute(Qt::WA_StyledBackground, true);
  styleAsCard(card);
  auto* form = new QVBoxLayout(card);
  form->setContentsMargins(18, 16, 18, 18);
  form->setSpacing(10);
  auto* headingRow = new QHBoxLayout();
  auto* heart = new QLabel(card);
  heart->setFixedSize(40, 40);
  heart->setAlignment(Qt::AlignCenter);
  heart->setPixmap(materialIconPixmap(u"favorite", Qt::white, 22, devicePixelRatioF()));
  // A radius of half the label's 40 pixels turns the square into a disc.
  heart->setStyleSheet(u"background: %1; border-radius: 20px;"_s.arg(styleSheetColor(kBdRed)));
  headingRow->addWidget(heart);
  QLabel* heading = caption(kBdHeading, card);
  heading->setFont(interfaceFont(17, QFont::Bold));
  headingRow->addWidget(heading, 1);
  form->addLayout(headingRow);
  auto* divider = new QFrame(card);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  form->addWidget(divider);

  // Stacks a registered caption over its field. The returned layout has no parent yet, so the
  // caller must add it to another layout, which then owns it.
  const auto labelled = [this, card](const Bilingual& label, QWidget* field) {
    auto* box = new QVBoxLayout();
    box->setSpacing(4);
    box->addWidget(caption(label, card));
    box->addWidget(field);
    return box;
  };
  name_ = bdField(u"donorNameField"_s, {}, card);
  name_->addAction(materialIcon(u"person", kBdGrey), QLineEdit::LeadingPosition);
  form->addLayout(labelled(kBdName, name_));
  auto* identity = new QHBoxLayout();
  identity->setSpacing(12);
  nationalId_ = bdField(u"donorNationalIdField"_s, {}, card);
  phone_ = bdField(u"donorPhoneField"_s, {}, card);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  identity->addLayout(labelled(kBdNationalId, nationalId_), 1);
  identity->addLayout(labelled(kBdPhone, phone_), 1);
  form->addLayout(identity);
  auto* pickers = new QHBoxLayout();
  pickers->setSpacing(12);
  bloodGroup_ = new QComboBox(card);
  bloodGroup_->setObjectName(u"donorBloodGroupPicker"_s);
  // The picker takes focus by Tab or click, but not by the mouse wheel.
  bloodGroup_->setFocusPolicy(Qt::StrongFocus);
  bloodGroup_->setMinimumHeight(40);
  // Each group reads left to right ("O+") beside Arabic words too.
  for (const char* group : kBdGroups) {
    const QString value = QString::fromLatin1(group);
    // The shown text is wrapped in the invisible marks U+2066 and U+2069, while the item's data
    // keeps the bare "O+". form() reads the data, so the marks never reach the payload.
    bloodGroup_->addItem(QChar(0x2066) + value + QChar(0x2069), value);
  }
  gender_ = new QComboBox(card);
  gender_->setObjectName(u"donorGenderPicker"_s);
  gender_->setFocusPolicy(Qt::StrongFocus);
  gender_->setMinimumHeight(40);
  // The shown words are empty until retranslate() sets them by index: 0 must stay "M" and 1 "F",
  // or the words and the value sent would disagree.
  gender_->addItem(QString(), u"M"_s);
  gender_->addItem(QString(), u"F"_s);
  birth_ = bdField(u"donorBirthField"_s, u"1995-05-15"_s, card);
  // Keeps the date's year-month-day order when the rest of the form runs right to left.
  birth_->setLayoutDirection(Qt::LeftToRight);
  pickers->addLayout(labelled(kBdGroup, bloodGroup_), 1);
  pickers->addLayout(labelled(kBdGender, gender_), 1);
  pickers->addLayout(labelled(kBdBirth, birth_), 1);
  form->addLayout(pickers);
  QLabel* vitals = caption(kBdVitals, card);
  vitals->setFont(interfaceFont(14, QFont::Bold));
  form->addWidget(vitals);
  auto* metrics = new QHBoxLayout();
  metrics->setSpacing(10);
  // The vital signs start filled in, like the date of birth, so a field the user leaves alone is
  // submitted with the value given here.
  haemoglobin_ = bdField(u"donorHbField"_s, u"14.2"_s, card);
  weight_ = bdField(u"donorWeightField"_s, u"72.0"_s, card);
  systolic_ = bdField(u"donorSystolicField"_s, u"120"_s, card);
  diastolic_ = bdField(u"donorDiastolicField"_s, u"80"_s, card);
  pulse_ = bdField(u"donorPulseField"_s, u"72"_s, card);
  // These hints shape an on-screen keyboard and do not filter what is typed. Other text can still
  // arrive, and donorScreeningPayload() decides whether it reads.
  for (QLineEdit* number : {haemoglobin_, weight_})
    number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  for (QLineEdit* number : {systolic_, diastolic_, pulse_})
    number->setInputMethodHints(Qt::ImhDigitsOnly);
  metrics->addLayout(labelled(kBdHb, haemoglobin_), 1);
  metrics->addLayout(labelled(kBdWeight, weight_), 1);
  metrics->addLayout(labelled(kBdSystolic, systolic_), 1);
  metrics->addLayout(labelled(kBdDiastolic, diastolic_), 1);
  metrics->addLayout(labelled(kBdPulse, pulse_), 1);
  form->addLayout(metrics);
  submit_ = new SheetActionButton(u"how_to_reg"_s, QString(), kBdRed, Qt::white, card);
  submit_->setObjectName(u"donorSubmitButton"_s);
  submit_->setFixedHeight(52);
  // A click handler cannot await, so the coroutine is started and left to finish by itself.
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(submitDonorScreening()); });
  form->addSpacing(4);
  form->addWidget(submit_);
  page->addWidget(card);
  // An empty place under the card for the verdict panel. It has to be added to the page before
  // showResult() runs with a result, because the panel takes its parent widget from this layout.
  resultSlot_ = new QVBoxLayout();
  page->addLayout(resultSlot_);
  page->addStretch(1);

  // Comes last because retranslate() uses the bar, the captions, the gender picker and the button,
  // which must all exist by then.
  followLanguage(this, [this] { retranslate(); });
}

// Rewrites the words in place and leaves typed text and selections alone. The verdict panel is the
// exception: showResult() builds it again from result_.
void BloodDonorScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->setTitle(titleText().pick(code));
  for (const auto& [label, text] : captions_) {
    label->setText(text.pick(code));
    alignToStart(label);
  }
  gender_->setItemText(0, kBdMale.pick(code));
  gender_->setItemText(1, kBdFemale.pick(code));
  // The button's words (its one label without a picture).
  for (auto* label : submit_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label->pixmap().isNull()) label->setText(kBdSubmit.pick(code));
  }
  // The visible words sit in a child label, so the button needs its own name for screen readers.
  submit_->setAccessibleName(kBdSubmit.pick(code));
  showResult();
}

// Copies the fields as typed, without trimming or parsing. The two pickers give their item data
// ("O+", "M"), which stays the same in both languages.
DonorScreeningForm BloodDonorScreen::form() const {
  DonorScreeningForm form;
  form.fullName = name_->text();
  form.nationalId = nationalId_->text();
  form.phone = phone_->text();
  form.bloodGroup = bloodGroup_->currentData().toString();
  form.gender = gender_->currentData().toString();
  form.dateOfBirth = birth_->text();
  form.haemoglobin = haemoglobin_->text();
  form.weight = weight_->text();
  form.systolic = systolic_->text();
  form.diastolic = diastolic_->text();
  form.pulse = pulse_->text();
  return form;
}

// Validates, sends, then reports. The language of the messages is fixed at the start, so a switch
// during the request changes the panel but not the message that follows.
QCoro::Task<> BloodDonorScreen::submitDonorScreening() {
  // A call made while a request is running ends here without a message and sends nothing.
  if (submitting_) co_return;
  const bool arabic = isArabicUi();
  DonorPayload payload = donorScreeningPayload(form(), clock_.nowMs());
  if (payload.invalid != DonorField::none) {
    showErrorMessage(this, invalidFieldText(payload.invalid, arabic));
    co_return;
  }
  // The screen may be destroyed while the request is awaited. The guarded pointer reveals that
  // afterwards, and the local copy of the repository keeps it alive for the call.
  QPointer<BloodDonorScreen> self(this);
  const auto repository = repository_;
  submitting_ = true;
  submit_->setBusy(true);
  // The previous donor's verdict goes before the new request starts. If the request then fails, no
  // panel is left that could be taken for its answer.
  result_.reset();
  showResult();
  std::optional<DonorScreeningResult> result;
  std::exception_ptr failure;
  try {
    result = co_await repository->screenDonor(std::move(payload.body));
  } catch (...) {
    // The exception is carried out of the handler, so success and failure both pass the check for
    // a destroyed screen before anything is shown.
    failure = std::current_exception();
  }
  // No member may be touched between the await and this line; afterwards they are reached through
  // self.
  if (!self) co_return;
  self->submitting_ = false;
  self->submit_->setBusy(false);
  if (!result) {
    // The shared error text in Arabic, as the laboratory's blood bank reads it.
    showErrorMessage(self, kBdError.pick(arabic) + netErrorMessage(failure));
    co_return;
  }
  // Stored before showResult(), which reads only result_. A deferral is also a result and gets its
  // panel; only a failed request leaves result_ empty.
  self->result_ = std::move(result);
  self->showResult();
  if (self->result_->isAccepted()) {
    showMessage(self,
                successMessage(kBdEligible.pick(arabic) + bdFact(self->result_->isbtDin), 5s));
  } else {
    showMessage(self, errorMessage(kBdDeferred.pick(arabic) + bdFact(self->result_->reason), 5s));
  }
}

// Replaces the panel with one that matches result_, or just removes it when there is no result.
// Building it anew each time lets the same code serve a new verdict and a change of language.
void BloodDonorScreen::showResult() {
  if (resultPanel_) {
    // deleteLater() acts only once control is back in the event loop. Hiding the old panel first
    // keeps it from showing beside the new one, and clearing the pointer keeps a later call from
    // touching a deleted widget.
    resultPanel_->hide();
    resultPanel_->deleteLater();
    resultPanel_ = nullptr;
  }
  if (!result_) return;
  const QString code = currentLanguageCode();
  const bool accepted = result_->isAccepted();
  const QColor border = accepted ? kBdGreen : kBdTagRed;
  auto* panel = new QFrame(resultSlot_->parentWidget());
  panel->setObjectName(u"donorResultPanel"_s);
  // The selector names the panel because QLabel is itself a QFrame: a plain "QFrame" rule would
  // draw the border around every label inside too.
  panel->setStyleSheet(
      u"QFrame#donorResultPanel { background: %1; border: 1px solid %2;"
      u" border-radius: 16px; }"_s.arg(styleSheetColor(accepted ? kBdGreenGround : kBdRedGround),
                                       styleSheetColor(border)));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(18, 14, 18, 14);
  column->setSpacing(6);
  auto* titleRow = new QHBoxLayout();
  auto* icon = new QLabel(panel);
  icon->setPixmap(
      materialIconPixmap(accepted ? u"check_circle" : u"block", border, 24, devicePixelRatioF()));
  titleRow->addWidget(icon);
  auto* title = new QLabel(accepted ? kBdConfirmed.pick(code) : kBdDeferredTitle.pick(code), panel);
  title->setObjectName(u"donorResultTitle"_s);
  title->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(title, accepted ? kBdGreen : kBdRed);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  // Adds one wrapped line to the panel and returns its label, so the caller can change font or
  // colour.
  const auto line = [panel, column](const QString& name, const QString& text) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(name);
    label->setWordWrap(true);
    alignToStart(label);
    column->addWidget(label);
    return label;
  };
  if (accepted) {
    QLabel* din =
        line(u"donorResultDin"_s, kBdUnitDin.pick(code) + isolatedText(bdFact(result_->isbtDin)));
    din->setFont(figuresFont(14, QFont::Bold));
    // Group and status share a line and fall back separately: a unit with group "O+" and no status
    // reads "Blood Group: O+ | Status: --" in English.
    line(u"donorResultGroup"_s,
         kBdGroupLine.pick(code) + isolatedText(bdFact(result_->bloodGroup)) +
             kBdStatusLine.pick(code) + isolatedText(bdFact(result_->unitStatus)));
  } else {
    QLabel* reason =
        line(u"donorResultReason"_s, kBdReason.pick(code) + isolatedText(bdFact(result_->reason)));
    reason->setFont(interfaceFont(14, QFont::Bold));
    setTextColor(reason, kBdTagRed);
  }
  resultSlot_->addWidget(panel);
  // Remembered so that the next call can remove this panel.
  resultPanel_ = panel;
}

}  // namespace hc
