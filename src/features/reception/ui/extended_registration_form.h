#pragma once
// The full registration form of the Register & Book tab: name, phone with an
// international dial code, gender, age and address.
//
//   auto* form = new ExtendedRegistrationForm([this](const Json& patient) { register(patient); });
//
// "REGISTER PATIENT" checks the two required fields and that the phone is
// digits, blanks and one leading "+" only (errors under them),
// hands the patient map to `onSubmit` without waiting for the owner's work
// and clears the four text fields; gender and country stay for the next
// patient. The map: "full_name", "phone" (code and number), "phone_code",
// "phone_number" (patientPhone, patient_phone.h), "gender" ("M" or "F"),
// "age" and "address", all trimmed texts. The dial-code box opens the
// registration list of DialCodePicker (openCountryCodePicker). The owner
// disables the button (setBusy) while its write runs.

#include "core/bilingual.h"
#include "core/json.h"
#include "shell/widgets/dial_codes.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace hc {

class ExtendedRegistrationForm : public QWidget {
  Q_OBJECT
 public:
  using OnSubmit = std::function<void(const Json& patient)>;

  explicit ExtendedRegistrationForm(OnSubmit onSubmit, QWidget* parent = nullptr);

  // The button's action.
  void submitExtendedRegistration();
  // The dial-code picker (80 % of the window high); a chosen country becomes
  // the selection, a dismissed sheet keeps it.
  void openCountryCodePicker();

  // Disables "REGISTER PATIENT" while the owner's write runs.
  void setBusy(bool busy);

  const DialCountry& selectedCountry() const { return country_; }
  QString gender() const;

 private:
  void retranslate();
  void showCountry();

  OnSubmit onSubmit_;
  DialCountry country_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QLabel* nameError_;
  QToolButton* countryButton_;
  QLabel* phoneLabel_;
  QLineEdit* phone_;
  QLabel* phoneError_;
  Bilingual phoneRefusal_;  // what phoneError_ says; empty while the phone passes
  QLabel* genderLabel_;
  QComboBox* gender_;
  QLabel* ageLabel_;
  QLineEdit* age_;
  QLabel* addressLabel_;
  QLineEdit* address_;
  QPushButton* submit_;
};

}  // namespace hc
