#pragma once
// The one-time login of an account the supervisor's actions created (a
// sub-distributor it hired, a facility administrator it onboarded): the name,
// the role title, the login and the password, shown once.
//
// A click outside does not close it: only Close, which runs `onClose` (the
// screen drops the credentials and texts it showed) and closes the dialog.
// WhatsApp opens the chat with the login as the number and the Arabic
// message of supervisorCredentialsMessage(); the dialog stays open.
//
// The message carries the password: it goes only to openWhatsAppChat, which
// logs the number alone; nothing here logs it.
//
//   openSupervisorCredentialsDialog(this, credentials, roleTitle, [this] { forget(); });

#include "features/partners/data/turnkey_records.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace hc {

class CentredDialog;

// The Arabic message shared with the new account's owner (always Arabic).
QString supervisorCredentialsMessage(const ProvisionedCredentials& credentials);

class SupervisorCredentialsDialog : public QWidget {
  Q_OBJECT
 public:
  SupervisorCredentialsDialog(ProvisionedCredentials credentials, const QString& roleTitle,
                              std::function<void()> onClose, QWidget* parent = nullptr);

  const ProvisionedCredentials& credentials() const { return credentials_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProvisionedCredentials credentials_;
  std::function<void()> onClose_;
};

CentredDialog* openSupervisorCredentialsDialog(QWidget* context, ProvisionedCredentials credentials,
                                               const QString& roleTitle,
                                               std::function<void()> onClose);

}  // namespace hc
