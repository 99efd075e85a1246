#pragma once
// The dialog that hands a newly deployed facility's first administrator
// login to the partner, once: the owner's name, the username and the
// temporary password, each with a copy button, and the share through the
// messaging chat. It does not close on a click outside; Close clears the
// credentials in the notifier and then runs `onClosed` (the deploy wizard
// leaves). Share opens the chat with the username as the number and stays.
//
//   CentredDialog::open(this, new DeploymentCredentialsDialog(credentials, brand, subdomain,
//                                                            notifier, [this] { leave(); }),
//                       {.dismissible = false});
//
// The message carries the password: it goes only to openWhatsAppChat, which
// logs the number alone; nothing here logs it.

#include "core/app_settings.h"
#include "features/partners/data/turnkey_records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace hc {

class TurnkeyNotifier;

// The address the new facility signs in at: "https://<subdomain>.<deployed
// sites domain>" for a subdomain that is not blank, else the central web
// application's sign-in page ("<central web url>/accounts/login/").
QString deployedFacilityLink(const QString& subdomain, const AppSettings& settings);

// The Arabic message shared with the client (always Arabic).
QString deploymentCredentialsMessage(const ProvisionedCredentials& credentials,
                                     const QString& brandName, const QString& subdomain,
                                     const AppSettings& settings);

class DeploymentCredentialsDialog : public QWidget {
  Q_OBJECT
 public:
  // `brandName` and `subdomain` are read when the message is built (the
  // wizard's fields, which may still change behind the dialog).
  DeploymentCredentialsDialog(ProvisionedCredentials credentials,
                              std::function<QString()> brandName,
                              std::function<QString()> subdomain, TurnkeyNotifier* notifier,
                              std::function<void()> onClosed, QWidget* parent = nullptr);

  const ProvisionedCredentials& credentials() const { return credentials_; }
  QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* credentialRow(const QString& objectName, const QString& label, const QString& value);

  ProvisionedCredentials credentials_;
  std::function<QString()> brandName_;
  std::function<QString()> subdomain_;
  QPointer<TurnkeyNotifier> notifier_;
  std::function<void()> onClosed_;
};

}  // namespace hc
