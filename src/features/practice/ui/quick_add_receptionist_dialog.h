#pragma once
// Quick Add Receptionist: a receptionist account for the doctor's practice
// in one step, the content of a bottom sheet (featureDialogRegistry()'s
// "QuickAddReceptionistDialog" {arabic}, behind openAddReceptionistSheet).
//
// The doctor enters a first name, an optional last name and a mobile number
// (the login, after the dial code); the password is generated when the
// dialog opens and on "Generate". On submit (first name and phone required,
// the password at least 6 characters) the account is created or queued; the
// credentials dialog then shows name, login and password with copy buttons
// and a messaging link. A refusal by the server keeps the form filled and
// shows the server's message; no credentials are shown.
//
// Texts follow the `arabic` flag; "Required", "Min 6 characters", "Login: ",
// "Password: " and the copy confirmations are English in both languages.

#include "core/bilingual.h"
#include "core/json.h"
#include "core/uuid.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hc {

class MyTeamNotifier;
struct MyTeamState;

// The dial codes of the picker: Yemen (first, the default), Saudi Arabia,
// the United Arab Emirates, Egypt, Jordan and Oman.
struct ReceptionistDialCode {
  QString name;
  QString code;
  QString flag;
};
const std::vector<ReceptionistDialCode>& receptionistDialCodes();

// The messaging text that hands the credentials to the new receptionist.
QString receptionistWelcomeMessage(const QString& name, const QString& login,
                                   const QString& password);

class QuickAddReceptionistDialog : public QWidget {
  Q_OBJECT
 public:
  // Without a notifier the dialog watches myTeamProvider()'s.
  explicit QuickAddReceptionistDialog(bool arabic, MyTeamNotifier* notifier = nullptr,
                                      RandomBytesSource random = secureRandomBytes,
                                      QWidget* parent = nullptr);

  bool isArabic() const { return arabic_; }
  // Puts a new password into the password field.
  void generateReceptionistPassword();

 Q_SIGNALS:
  // The create's outcome is in.
  void submissionFinished(bool kept);

 private:
  QString pick(const Bilingual& text) const { return text.pick(arabic_); }
  void render(const MyTeamState& state);
  bool validate();
  void submit();
  QCoro::Task<> create(QString firstName, QString lastName, QString password, QString dialCode,
                       QString phone);
  void showCredentials(const Json& credentials);

  bool arabic_;
  QPointer<MyTeamNotifier> notifier_;
  RandomBytesSource random_;
  bool submitting_ = false;
  QLineEdit* firstName_;
  QLabel* firstNameError_;
  QLineEdit* lastName_;
  QComboBox* dialCode_;
  QLineEdit* phone_;
  QLabel* phoneError_;
  QLineEdit* password_;
  QLabel* passwordError_;
  QToolButton* showPassword_;
  QPushButton* generate_;
  QStackedWidget* submitHost_;
  QPushButton* submit_;
};

// The credentials of a created account; a click outside does not close it.
// "Close" closes it and the quick-add sheet behind it.
class ReceptionistCredentialsDialog : public QWidget {
  Q_OBJECT
 public:
  ReceptionistCredentialsDialog(bool arabic, QString name, QString login, QString password,
                                QWidget* sheet, QWidget* parent = nullptr);

  const QString& name() const { return name_; }
  const QString& login() const { return login_; }
  const QString& password() const { return password_; }

 private:
  QString name_;
  QString login_;
  QString password_;
  QPointer<QWidget> sheet_;
};

}  // namespace hc
