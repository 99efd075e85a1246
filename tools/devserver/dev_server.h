#pragma once
// The development server: the loopback REST server with demo data of its own,
// for running the application by hand against 127.0.0.1.
//
// A demo facility, one user per role (login name: the role in lower case with
// "_" for blanks, e.g. "doctor", "gov_quality_assurance"; one shared demo
// password), the token and refresh endpoints, the profile, and the sync
// endpoints: a push applies every mutation as the request it stands for, the
// bootstrap hands out demo catalogues, wards, beds, doctors and patients, and
// a pull returns the
// patients pushed since the watermark it is given; "patients/search/" finds
// the same patients. Sign-up ("auth/register/") adds a user signed in under
// the dial code and the phone without its leading 0, with the password given. Google sign-in
// ("auth/google/") reads the "email" claim of the ID token without checking
// its signature (demo only): a known e-mail signs in, an unknown one asks
// for a phone ("requires_phone"), which "auth/google/register/" completes. Access tokens
// expire after a set time so that the refresh path can be tried by hand.
// "notifications/" lists a few demo notifications of each user, read and
// unread; "notifications/<id>/read/" and {"action": "mark_all_read"} mark
// them read for that user.
//
// This file and dev_server.cpp hold the core and shell endpoints. Each
// feature area serves its own endpoints and demo records from its own file,
// areas/<area>.cpp, through serve() and serveSignedIn(). A write the client
// queued offline arrives in a "sync/push/" batch naming the endpoint and
// method of its direct request; the push hands it to the same handler, so an
// area serves each write once, whichever way it comes.

#include "support/loopback_server.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hc::devserver {

using test::ServerJson;

struct DemoUser {
  long long id;
  QString username;
  QString role;
  ServerJson profile;   // the user object of the sign-in reply and of "profile/"
  QString password;     // a registered user's own; empty: the demo password
  QString googleEmail;  // set for users who signed up with Google
};

struct DevServerOptions {
  quint16 port = 0;  // 0: the OS chooses
  QByteArray signingKey;
  QString password;  // the demo users' password
  std::chrono::seconds accessLifetime{15 * 60};
};

class DevServer : public QObject {
  Q_OBJECT
 public:
  explicit DevServer(DevServerOptions options, QObject* parent = nullptr);

  bool listening() const { return server_.listening(); }
  QString baseUrl() const { return server_.baseUrl(); }
  test::LoopbackServer& server() { return server_; }
  const std::vector<DemoUser>& users() const { return users_; }

  // The demo facility every demo user belongs to.
  static ServerJson demoFacility();
  // The role codes that have a demo user.
  static const std::vector<QString>& demoRoles();
  // The reply body of "sync/bootstrap/" without its "server_timestamp".
  ServerJson bootstrapData() const;

  // --- what the area files (areas/<area>.cpp) build on ---

  // The values of a pattern's ":name" segments, percent-decoded.
  using RouteParams = std::map<QString, QString>;
  using AreaHandler = std::function<test::Reply(const test::ReceivedRequest&, const RouteParams&)>;
  using SignedInHandler = std::function<test::Reply(const test::ReceivedRequest&,
                                                    const RouteParams&, const DemoUser& user)>;

  // Answers `method` on every path that matches `pattern`, such as
  // "/api/appointments/:id/status/": literal segments compare exactly, a
  // ":name" segment takes one segment. Logged like every request. Patterns
  // are tried in the order added, after the fixed routes of this file.
  void serve(const QByteArray& method, const QString& pattern, AreaHandler handler);
  // The same for signed-in requests only; any other gets 401.
  void serveSignedIn(const QByteArray& method, const QString& pattern, SignedInHandler handler);
  // Runs for each patient that a "sync/push/" batch inserts (the client's
  // patient registered on the machine, which has no endpoint of its own).
  void onPatientInsert(std::function<void(const ServerJson& patient)> listener);
  // The signed-in user of a request, or nullptr (expired or unknown token).
  const DemoUser* bearer(const test::ReceivedRequest& request) const;

 Q_SIGNALS:
  // One line per answered request, "POST /api/token/ -> 200".
  void requestLogged(const QString& line);

 private:
  struct Session {
    long long userId;
    qint64 expiresAtMs;
  };

  test::Reply login(const test::ReceivedRequest& request);
  test::Reply refresh(const test::ReceivedRequest& request);
  test::Reply profile(const test::ReceivedRequest& request);
  test::Reply registerUser(const test::ReceivedRequest& request);
  test::Reply googleSignIn(const test::ReceivedRequest& request);
  test::Reply googleRegister(const test::ReceivedRequest& request);
  // A new user with the next id and the given profile fields.
  DemoUser& addUser(const QString& username, const QString& role, ServerJson details);
  // The sign-in reply data of a user: tokens and user object.
  ServerJson signInData(const DemoUser& user);
  test::Reply syncPush(const test::ReceivedRequest& request);
  // Applies one pushed mutation as the request it stands for (its "method"
  // and "endpoint", its payload as the body, under the push's session) and
  // gives its result without the mutation id: "COMMITTED",
  // "IGNORED_IDEMPOTENT" for a mutation id or an offline write already
  // applied, else "FAILED" with the handler's message as "error".
  ServerJson applyPushed(const test::ReceivedRequest& push, const ServerJson& mutation);
  // Logs a request's answer and remembers an applied write's offline id with
  // its answer.
  void noteAnswered(const test::ReceivedRequest& request, const test::Reply& reply);
  // The answer of the write `request` repeats (same method, path and offline
  // id as one applied before), logged; nullopt for a write not seen yet. A
  // direct request whose client gave up waiting can arrive after the outbox
  // pushed the same write (a paused server answers both late): it is answered
  // as the first time, not applied again.
  std::optional<test::Reply> repeatedWrite(const test::ReceivedRequest& request);
  // "<METHOD> <path> <offline_id>" of a write that carries an offline id.
  static std::optional<std::string> writeKey(const test::ReceivedRequest& request);
  test::Reply syncPull(const test::ReceivedRequest& request);
  test::Reply syncBootstrap(const test::ReceivedRequest& request);
  // "patients/search/?q=": the demo and pushed patients whose name, phone or
  // identifier contains the query (the shared patient search field).
  test::Reply patientSearch(const test::ReceivedRequest& request);
  // The notification centre's endpoints and demo notifications.
  void serveNotifications();
  ServerJson issueTokens(long long userId);
  void route(const QByteArray& method, const QString& path,
             test::Reply (DevServer::*handler)(const test::ReceivedRequest&));
  // The reply of the first area route whose pattern matches, if any.
  std::optional<test::Reply> servePattern(const test::ReceivedRequest& request) const;

  // A patient row pushed by a client, with the time it was committed.
  struct PushedPatient {
    qint64 committedAtMs;
    ServerJson row;
  };

  DevServerOptions options_;
  std::vector<PushedPatient> pushedPatients_;
  test::LoopbackServer server_;
  std::vector<DemoUser> users_;
  long long nextId_ = 1;
  std::map<QString, Session> accessTokens_;
  std::map<QString, long long> refreshTokens_;
  std::set<std::string> committedMutations_;                    // mutation ids the push has applied
  std::map<std::string, test::Reply> appliedWrites_;            // writeKey() of the writes applied
  std::map<long long, std::set<long long>> readNotifications_;  // user id -> ids read

  struct PatternRoute {
    QByteArray method;
    QStringList segments;  // of the pattern, without the leading empty one
    AreaHandler handler;
  };
  std::vector<PatternRoute> patternRoutes_;
  std::vector<std::function<void(const ServerJson&)>> patientListeners_;
};

}  // namespace hc::devserver
