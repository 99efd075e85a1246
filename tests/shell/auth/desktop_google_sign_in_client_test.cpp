// The desktop Google sign-in against a fake authorization server on
// loopback: a scripted browser answers the authorization page by calling the
// client's loopback address back, and the loopback server plays the token
// endpoint.

#include "shell/auth/desktop_google_sign_in_client.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/texts/auth_texts.h"
#include "core/network/error_kinds.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace hc {
namespace {

using test::ReceivedRequest;
using test::Reply;
using test::ServerJson;

// Follows the authorization-code flow with PKCE from end to end without leaving the machine.
// signIn hands the authorization address to the fixture's openBrowser, which records it and queues
// a callback carrying the code and the echoed state; the token request that follows is recorded as
// well. Tests pick an outcome by setting the fixture's flags or a canned token reply before they
// call signIn, then compare the recorded requests and the result. The last test needs no server
// and checks how an email is read out of an ID token.
const char kClientId[] = "demo-client.apps.example";
const char kCode[] = "4/0AbC-xyz+1";  // a slash and a plus, as real codes have

// Joins header, payload and signature with dots, the first two as unpadded Base64url. The third
// part is a constant that does not depend on the others, so the token suits code that reads claims
// without verifying them. The email is spliced into the JSON unescaped and must therefore contain
// no quote or backslash.
QString idTokenFor(const char* email) {
  const auto part = [](const QByteArray& json) {
    return QString::fromLatin1(
        json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  return part(R"({"alg":"RS256"})") + u'.' +
         part(QByteArray(R"({"email":")") + email + R"(","sub":"1"})") + u'.' +
         QStringLiteral("c2lnbmF0dXJl");
}

class DesktopGoogleSignInTest : public ::testing::Test {
 protected:
  DesktopGoogleSignInTest() {
    server.setSigningKey({});
    server.on("POST", "/token", [this](const ReceivedRequest& r) { return tokenEndpoint(r); });
  }

  DesktopGoogleSignInClient::Config config() {
    DesktopGoogleSignInClient::Config c;
    c.clientId = QString::fromLatin1(kClientId);
    c.authorizationUrl = QUrl(server.baseUrl() + QStringLiteral("/o/oauth2/v2/auth"));
    c.tokenUrl = QUrl(server.baseUrl() + QStringLiteral("/token"));
    c.openBrowser = [this](const QUrl& url) {
      // Recorded before the flags are looked at, so a test can inspect the address even when the
      // browser is said not to open.
      authorizationUrl = url;
      if (!browserOpens) return false;
      // Queued rather than called directly, so that openBrowser has returned before the callback
      // request is made, as with a real browser.
      if (browserAnswer)
        QMetaObject::invokeMethod(
            qApp, [this] { answer(); }, Qt::QueuedConnection);
      return true;
    };
    return c;
  }

  QString query(const char* name) const {
    return QUrlQuery(authorizationUrl)
        .queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
  }

  // The browser after the user's choice: back to the client's loopback address.
  void answer() {
    // query() decodes the value fully, so it has to be encoded again before it goes back in an
    // address.
    const QByteArray state = QUrl::toPercentEncoding(query("state"));
    const QByteArray params = declines ? "error=access_denied&state=" + state
                                       : "code=" + QUrl::toPercentEncoding(kCode) +
                                             "&state=" + state + "&scope=email%20profile%20openid";
    QUrl callback(query("redirect_uri"));
    // The parameters are already encoded: the code 4/0AbC-xyz+1 has become 4%2F0AbC-xyz%2B1.
    // Strict mode takes them as they are instead of trying to correct them.
    callback.setQuery(QString::fromLatin1(params), QUrl::StrictMode);
    browserReply = browser.get(QNetworkRequest(callback));
  }

  Reply tokenEndpoint(const ReceivedRequest& r) {
    // In a form body a plus stands for a space, which QUrlQuery does not know, so it is rewritten
    // first. A real plus arrives as %2B and is untouched; a client that sent the code's plus
    // unencoded would yield a space here and fail the comparison of the code.
    tokenRequest = QUrlQuery(QString::fromUtf8(r.body).replace(u'+', QStringLiteral("%20")));
    if (tokenReply) return *tokenReply;
    return Reply::json(200, {{"access_token", "g-access"},
                             {"token_type", "Bearer"},
                             {"expires_in", 3599},
                             {"scope", "openid email profile"},
                             {"id_token", idTokenFor("sara@example.com").toStdString()}});
  }

  QString tokenParam(const char* name) const {
    return tokenRequest.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
  }

  test::LoopbackServer server;
  test::FakeClock clock;
  QNetworkAccessManager browser;
  // The network manager is the parent of its replies, so this one is freed together with browser.
  QNetworkReply* browserReply = nullptr;
  QUrl authorizationUrl;
  // These switches are read while signIn runs, so a test sets them beforehand. The defaults
  // describe a sign-in that succeeds.
  bool browserOpens = true;
  bool browserAnswer = true;
  bool declines = false;
  std::optional<Reply> tokenReply;
  QUrlQuery tokenRequest;
};

TEST_F(DesktopGoogleSignInTest, CodeIsExchangedWithPkceAndTheIdTokenComesBack) {
  test::LogCapture log;
  DesktopGoogleSignInClient client(config(), clock);
  const std::optional<GoogleAccount> account = test::await(client.signIn());

  ASSERT_TRUE(account);
  EXPECT_EQ(account->idToken, idTokenFor("sara@example.com"));
  EXPECT_EQ(account->email, QStringLiteral("sara@example.com"));
  EXPECT_EQ(client.lastEmail(), QStringLiteral("sara@example.com"));

  EXPECT_EQ(query("client_id"), QString::fromLatin1(kClientId));
  EXPECT_EQ(query("response_type"), QStringLiteral("code"));
  EXPECT_EQ(query("scope"), QStringLiteral("openid email profile"));
  EXPECT_EQ(query("code_challenge_method"), QStringLiteral("S256"));
  const QUrl redirect(query("redirect_uri"));
  EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
  EXPECT_GT(redirect.port(), 0);

  EXPECT_EQ(tokenParam("grant_type"), QStringLiteral("authorization_code"));
  EXPECT_EQ(tokenParam("code"), QString::fromLatin1(kCode));
  EXPECT_EQ(tokenParam("client_id"), QString::fromLatin1(kClientId));
  EXPECT_EQ(tokenParam("redirect_uri"), query("redirect_uri"));
  // PKCE asks for a verifier of at least 43 characters. The challenge in the browser's address
  // must be the unpadded Base64url of the verifier's SHA-256, so hashing the verifier from the
  // token request ties the two requests together.
  const QByteArray verifier = tokenParam("code_verifier").toLatin1();
  EXPECT_GE(verifier.size(), 43);
  EXPECT_EQ(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
            query("code_challenge").toLatin1());
  // The verifier proves that the exchange comes from whoever began the sign-in, so the form
  // carries no client secret.
  EXPECT_FALSE(tokenRequest.hasQueryItem(QStringLiteral("client_secret")));

  // The browser is told it may go back to the application.
  ASSERT_TRUE(browserReply);
  // The sign-in can complete before the browser has received its whole page, so the reply is
  // awaited separately.
  test::waitUntil([&] { return browserReply->isFinished(); });
  EXPECT_TRUE(QString::fromUtf8(browserReply->readAll())
                  .contains(appLocalizations().text(texts::googleSignInReturn)));
  // The loopback address is closed again.
  QNetworkReply* again = browser.get(QNetworkRequest(redirect));
  test::waitUntil([&] { return again->isFinished(); });
  EXPECT_NE(again->error(), QNetworkReply::NoError);
  again->deleteLater();

  // Neither the access token nor the ID token may reach the log.
  EXPECT_FALSE(log.allText().contains(QStringLiteral("g-access")));
  EXPECT_FALSE(log.allText().contains(idTokenFor("sara@example.com")));

  test::await(client.signOut());
  EXPECT_TRUE(client.lastEmail().isEmpty());
}

TEST_F(DesktopGoogleSignInTest, DecliningInTheBrowserIsACancel) {
  declines = true;
  DesktopGoogleSignInClient client(config(), clock);
  EXPECT_EQ(test::await(client.signIn()), std::nullopt);
  // A refusal brings no code, so there is nothing to exchange and the token endpoint is not
  // called.
  EXPECT_TRUE(server.received("POST", "/token").isEmpty());
}

TEST_F(DesktopGoogleSignInTest, NoAnswerWithinTheTimeoutIsACancel) {
  browserAnswer = false;
  DesktopGoogleSignInClient client(config(), clock);
  auto pending = client.signIn();
  // The sign-in must have got as far as opening the browser before the clock moves; otherwise the
  // timeout might not be running yet.
  test::waitUntil([&] { return !authorizationUrl.isEmpty(); });
  clock.advance(std::chrono::minutes(5));
  EXPECT_EQ(test::await(std::move(pending)), std::nullopt);
}

TEST_F(DesktopGoogleSignInTest, RefusedTokenRequestFails) {
  tokenReply = Reply::json(400, {{"error", "invalid_grant"}});
  DesktopGoogleSignInClient client(config(), clock);
  try {
    test::await(client.signIn());
    ADD_FAILURE() << "no failure";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), appLocalizations().text(texts::googleSignInNoReply));
  }
}

// A successful reply without an ID token is not an error: the account is present but its idToken
// is empty, so callers must check it before use.
TEST_F(DesktopGoogleSignInTest, TokenReplyWithoutAnIdTokenGivesAnAccountWithoutOne) {
  tokenReply = Reply::json(200, {{"access_token", "g-access"}, {"token_type", "Bearer"}});
  DesktopGoogleSignInClient client(config(), clock);
  const auto account = test::await(client.signIn());
  ASSERT_TRUE(account);
  EXPECT_FALSE(account->idToken);
}

TEST_F(DesktopGoogleSignInTest, MissingClientIdOrBrowserFailsWithAText) {
  auto c = config();
  // A client id of nothing but spaces counts as missing. The browser would still open at this
  // point, so the exception is down to the id.
  c.clientId = QStringLiteral("  ");
  DesktopGoogleSignInClient unconfigured(c, clock);
  EXPECT_THROW(test::await(unconfigured.signIn()), AppError);

  browserOpens = false;
  DesktopGoogleSignInClient client(config(), clock);
  try {
    test::await(client.signIn());
    ADD_FAILURE() << "no failure";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), appLocalizations().text(texts::googleBrowserNotOpened));
  }
}

// Input that cannot be read gives an empty string rather than an exception. The first bad value
// has no dots at all; the second has three parts, but its middle one is not Base64url.
TEST(EmailOfIdToken, ReadsTheEmailClaimOrNothing) {
  EXPECT_EQ(emailOfIdToken(idTokenFor("a@b.c")), QStringLiteral("a@b.c"));
  EXPECT_EQ(emailOfIdToken(QStringLiteral("not-a-jwt")), QString());
  EXPECT_EQ(emailOfIdToken(QStringLiteral("a.%%%.c")), QString());
}

}  // namespace
}  // namespace hc
