#pragma once
// Google sign-in on the desktop: the OAuth 2.0 authorization-code flow of Qt
// Network Authorization in the system browser.
//
// signIn() listens on 127.0.0.1 at a port the system chooses, opens the
// authorization page in the browser and waits for the browser to come back
// to that address. The code is exchanged at the token endpoint with a PKCE
// verifier (no client secret is shipped), and the "id_token" of the token
// reply is the account's ID token. The client identifier is the Google
// sign-in client identifier of the settings; the same identifier is the
// audience the server checks the ID token against.
//
// Outcomes: the account; nullopt when the user declined in the browser
// ("access_denied") or did not finish within the time-out; otherwise a
// failure (AppError with a text in the current language). One sign-in at a
// time: a second signIn() while one is waiting ends the first as cancelled.
// Tokens are never logged. Main thread only.

#include "core/clock.h"
#include "shell/auth/google_sign_in_client.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace hc {

class DesktopGoogleSignInClient final : public QObject, public GoogleSignInClient {
  Q_OBJECT
 public:
  struct Config {
    QString clientId{};
    QUrl authorizationUrl = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrl tokenUrl = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
    // "openid" makes the token reply carry the ID token.
    QString scope = QStringLiteral("openid email profile");
    std::chrono::milliseconds timeout = std::chrono::minutes(5);
    // Opens the authorization page; the system browser when empty. False
    // when it could not be opened.
    std::function<bool(const QUrl&)> openBrowser{};
  };

  explicit DesktopGoogleSignInClient(Config config, Clock& clock = appClock(),
                                     QObject* parent = nullptr);
  ~DesktopGoogleSignInClient() override;

  QCoro::Task<std::optional<GoogleAccount>> signIn() override;
  QCoro::Task<> signOut() override;

  // The e-mail of the last signed-in account; empty after signOut().
  const QString& lastEmail() const { return lastEmail_; }

 private:
  class Attempt;

  Config config_;
  Clock& clock_;
  std::weak_ptr<Attempt> current_;
  QString lastEmail_;
};

// The "email" claim of an ID token (a JWT); empty when it has none or the
// token is not readable. The signature is not checked: the server does that.
QString emailOfIdToken(const QString& idToken);

}  // namespace hc
