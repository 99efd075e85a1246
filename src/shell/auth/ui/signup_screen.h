#pragma once
// The "/signup" page: a new user picks a role the edition offers, names the
// facility for roles that run one, gives a name, a phone (the login name) and
// a password, and registers through SignupNotifier.
//
// At 900 pixels and wider the edition's brand panel stands beside the form.
// The screen reports where the user wants to go through its signals; the
// route's factory turns them into navigation.
//
// Object names for tests: "roleCard_<ROLE>", "roleGroup<N>Header",
// "workspaceSection", "organisationField", "specialtyBox",
// "identityTitle", "firstNameField", "lastNameField", "emailField",
// "dialCodeButton", "phoneField", "signupPasswordField",
// "confirmPasswordField", "<name>Error", "passwordVisibilityToggle" and
// "confirmVisibilityToggle" (actions), "submitButton", "signInLink",
// "backButton", "brandPanel".

#include "shell/auth/signup_notifier.h"
#include "shell/widgets/dial_codes.h"

#include <QAbstractButton>
#include <QWidget>

#include <map>
#include <optional>

class QAction;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace hc {

class BrandPanel;
class BusyButton;
class FormField;
class LinkLabel;

// One role card: an icon above a label, filled while selected.
class SignupRoleChip : public QAbstractButton {
  Q_OBJECT
 public:
  SignupRoleChip(QString role, QString icon, QWidget* parent = nullptr);
  const QString& role() const { return role_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString role_;
  QString icon_;
};

class SignupScreen : public QWidget {
  Q_OBJECT
 public:
  // `notifier` must outlive the screen.
  explicit SignupScreen(SignupNotifier& notifier, QWidget* parent = nullptr);

  static constexpr int kWideLayoutWidth = 900;
  bool isWideLayout() const { return wide_; }
  const QString& selectedRole() const { return role_; }
  const DialCountry& selectedCountry() const { return country_; }
  // The roles whose cards are shown, in display order.
  QStringList shownRoles() const;

 Q_SIGNALS:
  // The back arrow: close this page.
  void backRequested();
  // "Sign In": make "/login" the current location.
  void signInRequested();
  // The registration succeeded and the state was reset: make "/" the
  // current location.
  void registered();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildForm();
  void buildBrandPanel();
  void applyLayout(bool wide);
  void retranslate();
  void selectRole(const QString& role);
  void setCountry(const DialCountry& country);
  void togglePasswordsShown();
  void updatePasswordToggles();
  void submit();
  void onStateChanged(const SignupState& state);

  SignupNotifier& notifier_;
  std::optional<SignupState> previous_;
  QString role_;
  QString specialty_;
  DialCountry country_;
  bool passwordsObscured_ = true;
  bool wide_ = false;
  bool layoutApplied_ = false;

  BrandPanel* brand_ = nullptr;
  QLabel* brandTitle_ = nullptr;
  QLabel* brandDescription_ = nullptr;
  QLabel* brandLines_[3] = {};
  QBoxLayout* holderRow_ = nullptr;
  QWidget* form_ = nullptr;
  QToolButton* back_ = nullptr;
  QLabel* wideTitle_ = nullptr;
  QWidget* narrowHeader_ = nullptr;
  QLabel* narrowTitle_ = nullptr;
  QLabel* narrowSubtitle_ = nullptr;
  QLabel* registeringAs_ = nullptr;
  std::map<int, QLabel*> groupHeaders_;
  std::map<int, QWidget*> groups_;
  std::map<QString, SignupRoleChip*> chips_;
  QWidget* workspace_ = nullptr;
  QLabel* workspaceTitle_ = nullptr;
  FormField* organisation_ = nullptr;
  QWidget* specialtyRow_ = nullptr;
  QLabel* specialtyLabel_ = nullptr;
  QComboBox* specialtyBox_ = nullptr;
  QLabel* identityTitle_ = nullptr;
  FormField* firstName_ = nullptr;
  FormField* lastName_ = nullptr;
  FormField* email_ = nullptr;
  QPushButton* dialButton_ = nullptr;
  FormField* phone_ = nullptr;
  FormField* password_ = nullptr;
  FormField* confirm_ = nullptr;
  QAction* passwordToggle_ = nullptr;
  QAction* confirmToggle_ = nullptr;
  BusyButton* submit_ = nullptr;
  QLabel* haveAccount_ = nullptr;
  LinkLabel* signInLink_ = nullptr;
};

}  // namespace hc
