/*
 * Asks for the account password in a dialog and gives it to a coroutine, without a nested event
 * loop. installDesktopDeviceAuthentication() registers promptPasswordInDialog() with the device
 * authenticator; each prompt opens a new dialog, waits on DialogEnd, reads the password if the
 * dialog was accepted and deletes it. Cancelling, or losing the dialog early, gives an empty
 * optional.
 */
#include "shell/auth/ui/password_prompt_dialog.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/texts/auth_texts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace hc {

namespace {

// Awaits the end of a dialog: its result, or Rejected when the dialog is
// destroyed first. Resumes from the event loop.
class DialogEnd {
 public:
  explicit DialogEnd(QDialog* dialog) : dialog_(dialog) {}
  // A dialog that is already gone does not suspend the coroutine; the result stays Rejected.
  bool await_ready() const noexcept { return dialog_.isNull(); }
  void await_suspend(std::coroutine_handle<> handle) {
    // Shared by both connections, since the coroutine may be resumed only once. Deleting the
    // dialog after `finished` also emits `destroyed`; that late call sees true and returns before
    // it touches this object, which may no longer exist.
    auto resumed = std::make_shared<bool>(false);
    auto resumeOnce = [this, handle, resumed](int result) {
      if (*resumed) return;
      *resumed = true;
      result_ = result;
      handle.resume();
    };
    // Queued, because the resumed coroutine deletes the dialog and must not do so inside the
    // dialog's own signal. The context is qApp, so the queued call survives the dialog.
    QObject::connect(dialog_, &QDialog::finished, qApp, resumeOnce, Qt::QueuedConnection);
    QObject::connect(
        dialog_, &QObject::destroyed, qApp, [resumeOnce] { resumeOnce(QDialog::Rejected); },
        Qt::QueuedConnection);
  }
  int await_resume() const noexcept { return result_; }

 private:
  QPointer<QDialog> dialog_;
  int result_ = QDialog::Rejected;
};

}  // namespace

PasswordPromptDialog::PasswordPromptDialog(const PasswordPromptRequest& request, QWidget* parent)
    : QDialog(parent) {
  const AppLocalizations& t = appLocalizations();
  setObjectName(QStringLiteral("passwordPromptDialog"));
  setWindowTitle(t.text(texts::deviceAuthTitle));
  setModal(true);

  auto* reason = new QLabel(request.reason, this);
  reason->setObjectName(QStringLiteral("passwordPromptReason"));
  reason->setWordWrap(true);
  auto* message = new QLabel(t.text(texts::deviceAuthPrompt).arg(request.loginName), this);
  message->setObjectName(QStringLiteral("passwordPromptMessage"));
  message->setWordWrap(true);

  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("passwordPromptField"));
  field_->setEchoMode(QLineEdit::Password);
  field_->setPlaceholderText(t.text(texts::deviceAuthPassword));
  field_->setAccessibleName(t.text(texts::deviceAuthPassword));

  auto* error = new QLabel(t.text(texts::deviceAuthWrongPassword), this);
  error->setObjectName(QStringLiteral("passwordPromptError"));
  error->setWordWrap(true);
  error->setStyleSheet(QStringLiteral("color: #c62828;"));
  // Shown only when the request repeats a failed attempt.
  error->setVisible(request.retry);

  confirm_ = new QPushButton(t.text(texts::deviceAuthConfirm), this);
  confirm_->setObjectName(QStringLiteral("passwordPromptConfirm"));
  confirm_->setDefault(true);
  // An empty password cannot be confirmed, by click or by Enter; spaces do count as text.
  confirm_->setEnabled(false);
  auto* cancel = new QPushButton(t.text(texts::deviceAuthCancel), this);
  cancel->setObjectName(QStringLiteral("passwordPromptCancel"));

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(reason);
  layout->addWidget(message);
  layout->addWidget(field_);
  layout->addWidget(error);
  layout->addLayout(buttons);

  connect(field_, &QLineEdit::textChanged, this,
          [this](const QString& text) { confirm_->setEnabled(!text.isEmpty()); });
  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  field_->setFocus();
}

QString PasswordPromptDialog::password() const {
  return field_->text();
}

// Takes the request by value, so the coroutine owns its copy across the suspension.
QCoro::Task<std::optional<QString>> promptPasswordInDialog(PasswordPromptRequest request) {
  QPointer<PasswordPromptDialog> dialog =
      new PasswordPromptDialog(request, QApplication::activeWindow());
  dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->open();
  DialogEnd end(dialog);
  const int result = co_await end;
  std::optional<QString> password;
  // The dialog may have been destroyed with its parent window during the wait; the QPointer is
  // then null and no password is returned.
  if (dialog) {
    if (result == QDialog::Accepted) password = dialog->password();
    delete dialog.data();
  }
  co_return password;
}

void installDesktopDeviceAuthentication(SessionManager& session, store::Zorel& store) {
  setDeviceAuthenticator(std::make_shared<PasswordDeviceAuthenticator>(
      session, OfflineCredentialStore(store), &promptPasswordInDialog));
}

}  // namespace hc
