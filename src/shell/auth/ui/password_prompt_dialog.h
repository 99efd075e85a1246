#pragma once
// The modal dialog in which the desktop user re-enters their password to
// confirm a sensitive action or unlock a saved session.
//
// Object names: "passwordPromptDialog", its message "passwordPromptMessage",
// the field "passwordPromptField", the wrong-password note
// "passwordPromptError" (shown on a retry), and the buttons
// "passwordPromptConfirm" and "passwordPromptCancel". Enter confirms, Escape
// cancels; Confirm stays disabled while the field is empty.

#include "shell/auth/password_device_authenticator.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

class PasswordPromptDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PasswordPromptDialog(const PasswordPromptRequest& request, QWidget* parent = nullptr);
  QString password() const;

 private:
  QLineEdit* field_;
  QPushButton* confirm_;
};

// Shows the dialog window-modal over the active window and gives the typed
// password, or nullopt when it was cancelled or closed.
QCoro::Task<std::optional<QString>> promptPasswordInDialog(PasswordPromptRequest request);

// Registers the password dialog as this process's device authentication,
// checking against the offline credentials in `store`.
void installDesktopDeviceAuthentication(SessionManager& session, store::Zorel& store);

}  // namespace hc
