/*
 * Signs in with Google through the system browser, using the authorization-code flow with PKCE and
 * a loopback listener for the reply. signIn() builds an Attempt, starts it and awaits it. The
 * Attempt reduces the flow's signals, the token reply, the timeout and a cancel to one outcome: an
 * account, nothing, or an exception that signIn() rethrows. The first outcome wins and later ones
 * are ignored. The client can reach the running attempt only while its signIn() keeps it alive,
 * which lets a newer sign-in or a sign-out cancel it.
 */
#include "shell/auth/desktop_google_sign_in_client.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/texts/auth_texts.h"
#include "core/json.h"
#include "core/network/error_kinds.h"
#include "core/uuid.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QPointer>

#include <coroutine>

namespace hc {

namespace {

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

AppError signInFailure(const AppText& text) {
  return AppError(ErrorType::unknown, appLocalizations().text(text));
}

}  // namespace

// One run of the authorization-code flow: its own reply handler (the
// loopback listener), flow and network manager, and its outcome.
class DesktopGoogleSignInClient::Attempt : public QObject {
 public:
  Attempt(const Config& config, Clock& clock) {
    // Port 0 lets the system pick a free port; the loopback address accepts connections from this
    // machine only.
    handler_ = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, this);
    handler_->setCallbackText(appLocalizations().text(texts::googleSignInReturn));
    flow_ = new QOAuth2AuthorizationCodeFlow(&network_, this);
    flow_->setReplyHandler(handler_);
    flow_->setClientIdentifier(config.clientId);
    flow_->setAuthorizationUrl(config.authorizationUrl);
    flow_->setAccessTokenUrl(config.tokenUrl);
    flow_->setScope(config.scope);

    // PKCE (S256): the token request proves it comes from whoever asked for
    // the code, so a code caught on its way back is worth nothing.
    const QByteArray verifier = base64Url(secureRandomBytes(32));
    // The hash is taken over the encoded verifier text (32 bytes give 43 characters), not the raw
    // bytes, because the server hashes the code_verifier text it receives.
    const QByteArray challenge =
        base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    // Both values are captured by copy: the token request is made long after this constructor has
    // returned.
    flow_->setModifyParametersFunction(
        [verifier, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* p) {
          if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            p->insert(QStringLiteral("code_challenge"), challenge);
            p->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
          } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            // The reply handler passes the code on still percent-encoded and
            // the request body encodes it again: decode it once here.
            const QString code = p->value(QStringLiteral("code")).toString();
            // replace, not insert: in a multimap an insert would send a second "code". For example
            // "4%2Fab" becomes "4/ab" here; left alone, it would go out as "4%252Fab".
            p->replace(QStringLiteral("code"), QUrl::fromPercentEncoding(code.toUtf8()));
            p->insert(QStringLiteral("code_verifier"), verifier);
          }
        });

    std::function<bool(const QUrl&)> open = config.openBrowser;
    if (!open) open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this, open](const QUrl& url) {
      if (!open(url)) fail(signInFailure(texts::googleBrowserNotOpened));
    });
    connect(flow_, &QAbstractOAuth::granted, this, [this] {
      const QString idToken = flow_->extraTokens().value(QStringLiteral("id_token")).toString();
      if (idToken.isEmpty()) {
        // Signed in, but without the ID token the server needs.
        finish(GoogleAccount{QString(), std::nullopt});
        return;
      }
      finish(GoogleAccount{emailOfIdToken(idToken), idToken});
    });
    connect(flow_, &QAbstractOAuth2::error, this,
            [this](const QString& error, const QString&, const QUrl&) {
              // Declining ends like a cancel or a timeout, with no account and no exception.
              if (error == QLatin1String("access_denied")) {
                finish(std::nullopt);  // the user declined
                return;
              }
              fail(signInFailure(texts::googleSignInNoReply));
            });
    connect(flow_, &QAbstractOAuth::requestFailed, this,
            [this](QAbstractOAuth::Error) { fail(signInFailure(texts::googleSignInNoReply)); });
    // A token reply that the flow cannot use ends it without a signal of its
    // own; the network manager tells.
    const QUrl tokenUrl = config.tokenUrl;
    connect(&network_, &QNetworkAccessManager::finished, this,
            [this, tokenUrl](QNetworkReply* reply) {
              // Only the token endpoint's reply counts; the query is dropped on both sides so that
              // parameters cannot spoil the comparison.
              if (reply->url().adjusted(QUrl::RemoveQuery) != tokenUrl.adjusted(QUrl::RemoveQuery))
                return;
              if (reply->error() != QNetworkReply::NoError) {
                fail(signInFailure(texts::googleSignInNoReply));
                return;
              }
              // The check is queued so that the flow can handle this reply first. If granted or
              // error has ended the attempt by then, nothing happens; otherwise the reply was
              // unusable and the attempt fails.
              QMetaObject::invokeMethod(
                  this,
                  [this] {
                    if (!done_) fail(signInFailure(texts::googleSignInNoReply));
                  },
                  Qt::QueuedConnection);
            });
    // Running out of time is no error: signIn() returns nothing. After an earlier outcome this
    // call has no effect.
    clock.schedule(config.timeout, this, [this] { finish(std::nullopt); });
  }

  bool listening() const { return handler_->isListening(); }
  void start() { flow_->grant(); }
  void cancel() { finish(std::nullopt); }

  bool done() const { return done_; }
  const std::optional<GoogleAccount>& account() const { return account_; }
  const std::exception_ptr& failure() const { return failure_; }

  // co_await attempt.finished(): resumes (from the event loop) once it is done.
  struct Finished {
    Attempt& attempt;
    // The attempt may already be over when it is awaited, for instance when the browser could not
    // be opened during start(). Suspending then would wait forever, since finish() found no waiter
    // to resume.
    bool await_ready() const noexcept { return attempt.done_; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { attempt.waiter_ = handle; }
    void await_resume() const noexcept {}
  };
  Finished finished() { return Finished{*this}; }

 private:
  void finish(std::optional<GoogleAccount> account) {
    if (done_) return;
    done_ = true;
    account_ = std::move(account);
    // Closing the listener frees the port at once, although the attempt lives until signIn() ends.
    handler_->close();
    resumeWaiter();
  }
  void fail(const AppError& error) {
    // finish() has the same guard, but without this one a late error would set failure_ after a
    // success, and signIn() would throw instead of returning the account.
    if (done_) return;
    failure_ = std::make_exception_ptr(error);
    finish(std::nullopt);
  }
  void resumeWaiter() {
    if (!waiter_) return;
    // Clearing waiter_ before the resume is queued ensures that the handle is resumed only once.
    const std::coroutine_handle<> handle = std::exchange(waiter_, nullptr);
    // Resumed from the event loop, never from inside the flow's own signals.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
  }

  QNetworkAccessManager network_;
  QOAuthHttpServerReplyHandler* handler_;
  QOAuth2AuthorizationCodeFlow* flow_;
  bool done_ = false;
  std::optional<GoogleAccount> account_;
  std::exception_ptr failure_;
  std::coroutine_handle<> waiter_;
};

DesktopGoogleSignInClient::DesktopGoogleSignInClient(Config config, Clock& clock, QObject* parent)
    : QObject(parent), config_(std::move(config)), clock_(clock) {}

DesktopGoogleSignInClient::~DesktopGoogleSignInClient() = default;

QCoro::Task<std::optional<GoogleAccount>> DesktopGoogleSignInClient::signIn() {
  if (config_.clientId.trimmed().isEmpty()) throw signInFailure(texts::googleSignInNotConfigured);
  // The earlier signIn() call then returns nothing, so at most one attempt is open per client.
  if (auto previous = current_.lock()) previous->cancel();

  // The client may be destroyed while the user is in the browser; after the co_await its members
  // may be touched only if this pointer is still set.
  QPointer<DesktopGoogleSignInClient> self(this);
  auto attempt = std::make_shared<Attempt>(config_, clock_);
  // Checked before start(), so no browser page opens whose reply could not come back.
  if (!attempt->listening()) throw signInFailure(texts::googleSignInNoReply);
  current_ = attempt;
  attempt->start();
  Attempt::Finished finished = attempt->finished();
  co_await finished;

  if (attempt->failure()) std::rethrow_exception(attempt->failure());
  std::optional<GoogleAccount> account = attempt->account();
  // A sign-in without an ID token still returns an account, and its empty address replaces the
  // remembered one.
  if (self && account) lastEmail_ = account->email;
  co_return account;
}

QCoro::Task<> DesktopGoogleSignInClient::signOut() {
  // The desktop keeps no Google session of its own: forgetting the account is all.
  if (auto pending = current_.lock()) pending->cancel();
  lastEmail_.clear();
  co_return;
}

// The token must have the form header.payload.signature; the address comes from the payload.
// Whatever cannot be read gives an empty string, so a sign-in does not fail over a missing
// address.
QString emailOfIdToken(const QString& idToken) {
  const QStringList parts = idToken.split(u'.');
  if (parts.size() != 3) return {};
  // With the abort option a stray character makes decoding fail instead of being skipped.
  const auto decoded = QByteArray::fromBase64Encoding(
      parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  const std::optional<Json> claims =
      tryParseJson(std::string_view(decoded.decoded.constData(), decoded.decoded.size()));
  if (!claims || !claims->is_object()) return {};
  const Json& email = member(*claims, "email");
  return email.is_string() ? fromStd(email.get_ref<const std::string&>()) : QString();
}

}  // namespace hc
