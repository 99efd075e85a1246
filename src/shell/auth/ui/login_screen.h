#pragma once
// The "/login" page: sign in with a login name and password or a Google
// account, ask support for a password reset, move on to sign-up, and finish a
// Google sign-up that still needs a phone and a role.
//
// The screen holds no sign-in state: loading, errors and the completion
// trigger come from AuthNotifier's state, and a successful sign-in is left to
// the router (the new state moves the user on). At 900 pixels and wider the
// edition's brand panel stands beside the form; narrower, the form is alone.
//
// Object names for tests: "loginNameField", "passwordField",
// "loginNameError", "passwordError", "passwordVisibilityToggle" (an action),
// "forgotPasswordButton", "signInButton", "googleButton", "registerLink",
// "brandPanel"; the recovery sheet "recoveryField", "recoveryButton"; the
// completion dialog "completionDialog", "completionRole", "completionPhone",
// "completionCancel", "completionSubmit".

#include "core/bilingual.h"
#include "shell/auth/auth_state.h"

#include <QWidget>

#include <optional>

class QAction;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace hc {

class AuthNotifier;
class BrandPanel;
class BusyButton;
class EditionLogo;
class FormField;
class LanguageSwitch;
class LinkLabel;

class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  // `auth` must outlive the screen.
  explicit LoginScreen(AuthNotifier& auth, QWidget* parent = nullptr);

  // The width from which the brand panel is shown.
  static constexpr int kWideLayoutWidth = 900;
  bool isWideLayout() const { return wide_; }

  // Shown in the message bar when the recovery sheet's request cannot go
  // out: no support phone number is configured, or neither the messaging
  // application nor a browser opened.
  static const Bilingual& noSupportPhoneText();
  static const Bilingual& couldNotOpenChatText();
  // Shown above the fields after the server refused the last session
  // (SessionManager::endedByServer).
  static const Bilingual& sessionEndedText();

 Q_SIGNALS:
  // Fires when the user asks to register ("/signup" goes on top).
  void signUpRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildBrandPanel();
  void buildForm(QWidget* form);
  void applyLayout(bool wide);
  void retranslate();
  void showSessionEnd();
  void render(const AuthState& state);
  void onStateChanged(const AuthState& state);
  void submit();
  void togglePasswordShown();
  void updatePasswordToggle();
  void openRecoverySheet();
  void openCompletionDialog();

  AuthNotifier& auth_;
  std::optional<AuthState> previous_;
  bool wide_ = false;
  bool layoutApplied_ = false;
  bool passwordObscured_ = true;

  BrandPanel* brand_ = nullptr;
  QLabel* brandTitle_ = nullptr;
  QLabel* brandTagline_ = nullptr;
  QLabel* brandFeatures_[3] = {};
  QScrollArea* formArea_ = nullptr;
  QWidget* formHolder_ = nullptr;
  QWidget* form_ = nullptr;
  QBoxLayout* holderRow_ = nullptr;
  LanguageSwitch* formSwitch_ = nullptr;
  EditionLogo* formLogo_ = nullptr;
  QLabel* editionName_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* sessionEnded_ = nullptr;
  FormField* loginName_ = nullptr;
  FormField* password_ = nullptr;
  QAction* passwordToggle_ = nullptr;
  LinkLabel* forgotButton_ = nullptr;
  BusyButton* signInButton_ = nullptr;
  QLabel* orLabel_ = nullptr;
  QPushButton* googleButton_ = nullptr;
  QLabel* noAccount_ = nullptr;
  LinkLabel* registerLink_ = nullptr;
};

}  // namespace hc
