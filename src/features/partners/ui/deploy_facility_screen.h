#pragma once
// The deploy wizard ("/b2b/deploy/:type"): the form with which a partner
// deploys a new hospital ("hospital") or solo doctor's clinic (any other
// type), with its branding and its owner's details.
//
// The form is checked when the deploy button is pressed (a required field of
// blanks fails with "Required field"); the body carries all eighteen keys in
// both modes, every text trimmed, the other mode's fields as they stand. The
// button does nothing while a deploy runs.
//
// It listens to the turnkey notifier while shown: new credentials open the
// deployment credentials dialog (whose Close leaves the wizard); a new error
// text is shown on a red bar and the texts are cleared; a deploy kept in the
// outbox (a success text without credentials) is shown in green and the
// wizard leaves, as Close would.

#include "core/json.h"
#include "shell/auth/signup_roles.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace hc {

class Router;
class SheetActionButton;
class TurnkeyNotifier;
struct TurnkeyState;
struct ProvisionedCredentials;

class DeployFacilityScreen : public QWidget {
  Q_OBJECT
 public:
  // Watches turnkeyProvider()'s notifier unless one is given.
  DeployFacilityScreen(Router& router, const QString& type, TurnkeyNotifier* notifier = nullptr,
                       QWidget* parent = nullptr);

  bool isHospital() const { return hospital_; }
  // #0088FE for a hospital, #16C60C for a clinic.
  QColor accent() const { return accent_; }
  QString brandColour() const { return brandColour_; }
  QString specialtyCode() const { return specialtyCode_; }
  QString dialCode() const { return dialCode_; }

  // The body of the form as it stands (all eighteen keys, texts trimmed).
  Json body() const;
  // Checks the form; true when every required field holds more than blanks.
  bool validate();
  // The deploy button's action.
  void submit();

 private:
  struct RequiredField {
    QLineEdit* field;
    QLabel* error;
  };

  void render(const TurnkeyState& state);
  void chooseColour(const QString& colour);
  void setSpecialty(const MedicalSpecialty& specialty);
  void openCredentials(const ProvisionedCredentials& credentials);
  void leave();
  QLineEdit* addField(QWidget* host, QVBoxLayout* column, const QString& objectName,
                      const QString& label, bool required);

  QPointer<Router> router_;
  QPointer<TurnkeyNotifier> notifier_;
  bool hospital_;
  QColor accent_;

  QLineEdit* brandName_ = nullptr;
  QLineEdit* subdomain_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLineEdit* director_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* firstName_ = nullptr;
  QLineEdit* lastName_ = nullptr;
  QLineEdit* arabicName_ = nullptr;
  QLineEdit* fee_ = nullptr;
  QLineEdit* subSpecialties_ = nullptr;
  QPlainTextEdit* bio_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QPushButton* dialBox_ = nullptr;
  QLabel* specialtyLabel_ = nullptr;
  SheetActionButton* submit_ = nullptr;
  std::vector<RequiredField> required_;
  std::vector<QPushButton*> swatches_;

  QString brandColour_;
  QString specialtyCode_;
  QString specialtyText_;
  QString dialCode_ = QStringLiteral("+967");
  QString flag_ = QStringLiteral("🇾🇪");

  // What the listener saw last.
  std::optional<QString> shownError_;
  std::optional<QString> shownSuccess_;
  bool hadCredentials_ = false;
  bool submitting_ = false;
};

}  // namespace hc
