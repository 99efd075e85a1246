/*
 * Builds the form that takes a new patient's name, phone, gender, age and address, and hands them
 * as one JSON object to the callback given at construction. The constructor creates the widgets
 * without label texts; retranslate fills these in the current language and is registered with
 * followLanguage for that. The submit button and the Return key both lead to
 * submitExtendedRegistration, which checks name and phone, shows what is wrong under the field, or
 * builds the object and calls the callback. The submit button's enabled state doubles as the busy
 * flag that setBusy switches. The chosen country is kept beside the widgets and goes into the
 * phone when the form is submitted.
 */
#include "features/reception/ui/extended_registration_form.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/typed_entry.h"
#include "features/reception/data/patient_phone.h"
#include "shell/widgets/ui/dial_code_picker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The button's three states derive from this colour: as it is, darker(110) under the mouse and
// lighter(140) while disabled.
const QColor kRegisterBlue(0x00, 0x88, 0xFE);

// Each pair holds the Arabic text first, then the English. The asterisk marks the two entries that
// submitting insists on, name and phone.
const Bilingual kRegisterName{u"الاسم الكامل المزدوج *"_s, u"Full Name *"_s};
const Bilingual kRegisterPhone{u"رقم الهاتف *"_s, u"Phone Number *"_s};
const Bilingual kRegisterGender{u"الجنس"_s, u"Gender"_s};
const Bilingual kRegisterMale{u"ذكور"_s, u"Male"_s};
const Bilingual kRegisterFemale{u"إناث"_s, u"Female"_s};
const Bilingual kRegisterAge{u"العمر (بالسنوات)"_s, u"Age (Years)"_s};
const Bilingual kRegisterAddress{u"عنوان السكن بالتفصيل"_s, u"Home Address"_s};
const Bilingual kRegisterSubmit{u"تسجيل المريض وحفظه"_s, u"REGISTER PATIENT"_s};
const Bilingual kRegisterNameRequired{u"الرجاء إدخال الاسم"_s, u"Full name is required"_s};
const Bilingual kRegisterPhoneRequired{u"رقم الهاتف مطلوب"_s, u"Phone is required"_s};
const Bilingual kRegisterCountry{u"رمز الدولة"_s, u"Country code"_s};

QLabel* registerLabel(const QString& objectName, QWidget* parent,
                      TextRole role = TextRole::labelLarge,
                      ColorRole colour = ColorRole::onSurface) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  applyTextStyle(label, role, colour);
  return label;
}

// The minimum height of 42 matches the country button and the gender box, so that controls sharing
// a row line up.
QLineEdit* registerField(const QString& objectName, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setMinimumHeight(42);
  return field;
}

}  // namespace

ExtendedRegistrationForm::ExtendedRegistrationForm(OnSubmit onSubmit, QWidget* parent)
    : QWidget(parent), onSubmit_(std::move(onSubmit)), country_(defaultDialCountry()) {
  setObjectName(u"extendedRegistrationForm"_s);
  const Theme& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new QWidget(this);
  box->setObjectName(u"registrationBox"_s);
  // Has the style sheet's border painted on a plain QWidget; the "#registrationBox" selector keeps
  // that border off the child widgets.
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(u"#registrationBox { border: 1px solid %1; border-radius: 16px; }"_s.arg(
      theme.colors.outline.name()));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(6);

  nameLabel_ = registerLabel(u"nameLabel"_s, box);
  column->addWidget(nameLabel_);
  name_ = registerField(u"registerFullName"_s, box);
  column->addWidget(name_);
  nameError_ = registerLabel(u"nameError"_s, box, TextRole::bodySmall, ColorRole::error);
  // A hidden label takes no room in the layout, so the column closes up until there is an error to
  // show.
  nameError_->hide();
  column->addWidget(nameError_);

  phoneLabel_ = registerLabel(u"phoneLabel"_s, box);
  column->addWidget(phoneLabel_);
  auto* phoneRow = new QHBoxLayout;
  phoneRow->setSpacing(8);
  countryButton_ = new QToolButton(box);
  countryButton_->setObjectName(u"registerCountry"_s);
  countryButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  countryButton_->setLayoutDirection(Qt::LeftToRight);  // "🇾🇪 +967" reads left to right
  countryButton_->setCursor(Qt::PointingHandCursor);
  countryButton_->setMinimumHeight(42);
  countryButton_->setStyleSheet(
      u"QToolButton { border: 1px solid %1; border-radius: 10px; padding: 4px 10px; }"_s.arg(
          theme.colors.outline.name()));
  connect(countryButton_, &QToolButton::clicked, this,
          &ExtendedRegistrationForm::openCountryCodePicker);
  phoneRow->addWidget(countryButton_);
  phone_ = registerField(u"registerPhone"_s, box);
  // The hint only steers an on-screen keyboard and rejects nothing, so the text is still checked
  // on submit.
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phoneRow->addWidget(phone_, 1);
  column->addLayout(phoneRow);
  phoneError_ = registerLabel(u"phoneError"_s, box, TextRole::bodySmall, ColorRole::error);
  phoneError_->hide();
  column->addWidget(phoneError_);

  auto* pair = new QGridLayout;
  pair->setHorizontalSpacing(12);
  pair->setVerticalSpacing(6);
  genderLabel_ = registerLabel(u"genderLabel"_s, box);
  pair->addWidget(genderLabel_, 0, 0);
  gender_ = new QComboBox(box);
  gender_->setObjectName(u"registerGender"_s);
  gender_->setMinimumHeight(42);
  // "M" and "F" are the values sent; the visible texts come from retranslate, which relies on this
  // order (0 male, 1 female). The first item added to an empty box becomes current, so "M" is
  // preselected.
  gender_->addItem(QString(), u"M"_s);
  gender_->addItem(QString(), u"F"_s);
  pair->addWidget(gender_, 1, 0);
  ageLabel_ = registerLabel(u"ageLabel"_s, box);
  pair->addWidget(ageLabel_, 0, 1);
  age_ = registerField(u"registerAge"_s, box);
  age_->setInputMethodHints(Qt::ImhDigitsOnly);
  pair->addWidget(age_, 1, 1);
  pair->setColumnStretch(0, 1);
  pair->setColumnStretch(1, 1);
  column->addLayout(pair);

  addressLabel_ = registerLabel(u"addressLabel"_s, box);
  column->addWidget(addressLabel_);
  address_ = registerField(u"registerAddress"_s, box);
  column->addWidget(address_);
  column->addSpacing(8);

  submit_ = new QPushButton(box);
  submit_->setObjectName(u"registerSubmit"_s);
  // Return in a field already submits through returnPressed. Inside a dialog, an auto-default
  // button would be clicked by the same key press as well.
  submit_->setAutoDefault(false);
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setIcon(materialIcon(u"person_add", Qt::white));
  submit_->setFont(interfaceFont(15, QFont::Bold));
  submit_->setMinimumHeight(50);
  submit_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
      u"QPushButton:hover { background: %2; } QPushButton:disabled { background: %3; }"_s.arg(
          kRegisterBlue.name(), kRegisterBlue.darker(110).name(),
          kRegisterBlue.lighter(140).name()));
  connect(submit_, &QPushButton::clicked, this,
          &ExtendedRegistrationForm::submitExtendedRegistration);
  for (QLineEdit* field : {name_, phone_, age_, address_}) {
    connect(field, &QLineEdit::returnPressed, this,
            &ExtendedRegistrationForm::submitExtendedRegistration);
  }
  column->addWidget(submit_);
  outer->addWidget(box);

  // The country text does not depend on the language, so it is set here and not in retranslate.
  // The language hook comes last because retranslate dereferences the labels and fields built
  // above.
  showCountry();
  followLanguage(this, [this] { retranslate(); });
}

// Reads the item's data, not its text, so the result stays "M" or "F" in either language.
QString ExtendedRegistrationForm::gender() const {
  return gender_->currentData().toString();
}

void ExtendedRegistrationForm::retranslate() {
  const QString code = currentLanguageCode();
  nameLabel_->setText(kRegisterName.pick(code));
  name_->setAccessibleName(kRegisterName.pick(code));
  phoneLabel_->setText(kRegisterPhone.pick(code));
  phone_->setAccessibleName(kRegisterPhone.pick(code));
  countryButton_->setAccessibleName(kRegisterCountry.pick(code));
  genderLabel_->setText(kRegisterGender.pick(code));
  gender_->setAccessibleName(kRegisterGender.pick(code));
  gender_->setItemText(0, kRegisterMale.pick(code));
  gender_->setItemText(1, kRegisterFemale.pick(code));
  ageLabel_->setText(kRegisterAge.pick(code));
  age_->setAccessibleName(kRegisterAge.pick(code));
  addressLabel_->setText(kRegisterAddress.pick(code));
  address_->setAccessibleName(kRegisterAddress.pick(code));
  submit_->setText(kRegisterSubmit.pick(code));
  // isVisibleTo(this) ignores whether the form itself is on screen, so an error that is showing
  // gets translated even while the form is hidden. phoneRefusal_ keeps both languages of the last
  // refusal for this.
  if (nameError_->isVisibleTo(this)) nameError_->setText(kRegisterNameRequired.pick(code));
  if (phoneError_->isVisibleTo(this)) phoneError_->setText(phoneRefusal_.pick(code));
}

void ExtendedRegistrationForm::showCountry() {
  countryButton_->setText(country_.flag + u' ' + country_.code + u" ▾"_s);
}

void ExtendedRegistrationForm::openCountryCodePicker() {
  // The picker answers later, when the form may already be gone; the guarded pointer turns that
  // answer into a no-op.
  QPointer<ExtendedRegistrationForm> self(this);
  DialCodePicker::open(this, DialCodeVariant::registration, [self](const DialCountry& country) {
    if (!self) return;
    self->country_ = country;
    self->showCountry();
  });
}

// Only the button is disabled and the fields stay editable; Return is stopped by the check at the
// top of submitExtendedRegistration.
void ExtendedRegistrationForm::setBusy(bool busy) {
  submit_->setEnabled(!busy);
}

void ExtendedRegistrationForm::submitExtendedRegistration() {
  // A field's returnPressed still arrives while the button is disabled, so the busy state has to
  // be tested here too.
  if (!submit_->isEnabled()) return;
  const QString code = currentLanguageCode();
  const bool nameMissing = name_->text().trimmed().isEmpty();
  // A phone takes digits, blanks and one leading "+": "05x1234" is refused.
  const QString typedPhone = phone_->text();
  // Blank is tested first, so an empty phone is reported as required and not as invalid. An
  // accepted phone leaves an empty pair, which also wipes the refusal of an earlier attempt.
  phoneRefusal_ = isBlankEntry(typedPhone)    ? kRegisterPhoneRequired
                  : !isPhoneEntry(typedPhone) ? entry_texts::phoneInvalid
                                              : Bilingual{};
  // The English half alone decides, whatever language is shown, so a refusal must have a non-empty
  // English text.
  const bool phoneRefused = !phoneRefusal_.en.isEmpty();
  // Both labels are updated on every attempt: two mistakes show together, and a corrected one
  // disappears.
  nameError_->setText(kRegisterNameRequired.pick(code));
  nameError_->setVisible(nameMissing);
  phoneError_->setText(phoneRefusal_.pick(code));
  phoneError_->setVisible(phoneRefused);
  // Focus goes to the name when both are refused, as it is the upper field. Nothing typed is lost.
  if (nameMissing || phoneRefused) {
    (nameMissing ? name_ : phone_)->setFocus(Qt::OtherFocusReason);
    return;
  }
  const PatientPhone phone = patientPhone(phone_->text(), country_.code);
  Json patient = Json::object();
  // All values are sent as strings, the age included: " 34 " becomes "34" and an empty age "".
  patient["full_name"] = toStd(name_->text().trimmed());
  patient["phone"] = toStd(phone.full);
  patient["phone_code"] = toStd(phone.code);
  patient["phone_number"] = toStd(phone.number);
  patient["gender"] = toStd(gender());
  patient["age"] = toStd(age_->text().trimmed());
  patient["address"] = toStd(address_->text().trimmed());
  // The callback may destroy the form, for example by closing the dialog around it, so the fields
  // are touched only if it still exists.
  QPointer<ExtendedRegistrationForm> self(this);
  if (onSubmit_) onSubmit_(patient);
  if (!self) return;
  // Gender and country keep their selection for the next patient; only the typed texts are
  // cleared, also when no callback was given.
  for (QLineEdit* field : {name_, phone_, age_, address_}) field->clear();
}

}  // namespace hc
