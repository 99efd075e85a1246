/*
 * Answers the application's REST calls from in-memory state filled with demo users when the server
 * is constructed. A request reaches either an exact route registered in the constructor or the
 * fallback, which tries the areas' patterns in turn. On both of these ways, except for the
 * notification routes, a write carrying an offline id is first looked up among those already
 * applied, and its reply is recorded afterwards. A sync push feeds each mutation back through the
 * same server as a synthetic request, so the direct and the queued form of one write share
 * handlers and duplicate detection. Sign-in stores tokens in maps that bearer() consults on later
 * requests.
 */
#include "dev_server.h"

#include "areas/areas.h"
#include "areas/demo_patients.h"

#include <QRandomGenerator>
#include <QUrl>

#include <optional>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Written both into demoFacility() and into every user's "clinic_id", so the two agree.
const char* const kFacilityId = "demo-facility-1";
const char* const kPartnerId = "demo-partner-1";

// Gives 64 hex digits. The fill count is in 32-bit words, so 8 words cover exactly the 32 bytes;
// the buffer starts uninitialised, and changing one number without the other would leave bytes
// unset or write past the end.
QString randomToken() {
  QByteArray bytes(32, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
  return QString::fromLatin1(bytes.toHex());
}

// The comparison is exact and the list is in upper case, which is why the sign-up handlers
// upper-case the role before addUser() asks here. "DISTRIBUTOR" is not in the list, so such a user
// gets a null partner organization.
bool isPartnerRole(const QString& role) {
  static const QStringList partners = {QStringLiteral("PHARMACY"), QStringLiteral("LABORATORY"),
                                       QStringLiteral("RADIOLOGY"), QStringLiteral("SUPPLIER"),
                                       QStringLiteral("AGGREGATOR")};
  return partners.contains(role);
}

// Turns a role code into a display name: "GOV_QUALITY ASSURANCE" becomes "gov quality assurance",
// then "Gov Quality Assurance". Dropping empty parts guarantees that each word has a first letter
// to raise, even with doubled underscores.
QString titleOf(const QString& role) {
  QStringList words = role.toLower().replace(u'_', u' ').split(u' ', Qt::SkipEmptyParts);
  for (auto& w : words) w[0] = w[0].toUpper();
  return words.join(u' ');
}

// UTC text with milliseconds, so 0 gives "1970-01-01T00:00:00.000Z". syncPull() parses its
// watermark in this same format, so a client can send a server timestamp back as it came.
std::string isoText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// The endpoint of patient inserts: the client queues a patient registered on
// the machine for the push endpoint itself, with the bare patient map.
const char* const kPatientInsertEndpoint = "sync/push/";

QString textOf(const ServerJson& body, const char* key);

// "mutation" or the text of one of its members, for messages.
std::string mutationText(const ServerJson& mutation, const char* key) {
  // value() throws on anything but an object, hence the test first. A missing member and one that
  // is not a string both end as empty text, so a numeric "mutation_id" counts as none.
  const ServerJson value = mutation.is_object() ? mutation.value(key, ServerJson()) : ServerJson();
  return value.is_string() ? value.get<std::string>() : std::string();
}

// The message of a reply that did not apply the write.
std::string refusalOf(const Reply& reply) {
  // Parsing without exceptions yields a discarded value for a body that is not JSON; that is no
  // object, so the text falls back to the status, such as "HTTP 500".
  const ServerJson body = ServerJson::parse(reply.body.toStdString(), nullptr, false);
  if (body.is_object() && body.contains("message") && body["message"].is_string() &&
      !body["message"].get<std::string>().empty())
    return body["message"].get<std::string>();
  return "HTTP " + std::to_string(reply.status);
}

// Whether a reply applied the write: a 2xx status whose body, when it says,
// says "success".
bool applied(const Reply& reply) {
  if (reply.action != Reply::Action::answer || reply.status < 200 || reply.status > 299)
    return false;
  const ServerJson body = ServerJson::parse(reply.body.toStdString(), nullptr, false);
  // A 2xx reply with no body, with a body that is not a JSON object or with no textual "status"
  // still counts as applied. Only a "status" text other than "success" turns a 2xx reply into a
  // refusal.
  if (!body.is_object() || !body.contains("status") || !body["status"].is_string()) return true;
  return body["status"] == "success";
}

// The "email" claim of an ID token, unchecked (demo only).
QString emailOfToken(const QString& idToken) {
  // The token is three parts joined by dots, and the claims are the middle one in the URL-safe
  // Base64 alphabet. Anything malformed gives an empty string, which both callers reject.
  // Lower-casing lets the result be compared directly with the stored googleEmail, which also
  // comes from here.
  const QStringList parts = idToken.split(u'.');
  if (parts.size() != 3) return {};
  const QByteArray payload =
      QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
  const ServerJson claims = ServerJson::parse(payload.toStdString(), nullptr, false);
  if (!claims.is_object() || !claims.contains("email") || !claims["email"].is_string()) return {};
  return QString::fromStdString(claims["email"].get<std::string>()).trimmed().toLower();
}

// Absent members, values that are not strings and bodies that are not objects all read as empty,
// so handlers need a single isEmpty() check. The contains() test must come before body[key],
// because indexing a const object with a missing key is undefined.
QString textOf(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return {};
  return QString::fromStdString(body[key].get<std::string>());
}

// One reply for a missing header, an unknown token and an expired one, since bearer() gives
// nullptr for each of them.
Reply unauthorized() {
  return Reply::error(401,
                      QStringLiteral("Authentication credentials were not provided or expired."));
}

}  // namespace

// The order fixes the demo users' ids, counted from 1: LABORATORY is 1, DOCTOR is 8 and SUPERUSER
// is 22, so the first account that signs up gets 23. Inserting a role in the middle shifts the ids
// and phone numbers of those after it.
const std::vector<QString>& DevServer::demoRoles() {
  static const std::vector<QString> roles = {
      QStringLiteral("LABORATORY"),
      QStringLiteral("LAB_TECH"),
      QStringLiteral("PHARMACY"),
      QStringLiteral("RADIOLOGY"),
      QStringLiteral("SUPPLIER"),
      QStringLiteral("AGGREGATOR"),
      QStringLiteral("SURGEON"),
      QStringLiteral("DOCTOR"),
      QStringLiteral("HOSPITAL_ADMIN"),
      QStringLiteral("RECEPTIONIST"),
      QStringLiteral("CASHIER"),
      QStringLiteral("ACCOUNTANT"),
      QStringLiteral("NURSE"),
      QStringLiteral("IPD_MANAGER"),
      QStringLiteral("PATIENT"),
      QStringLiteral("DISTRIBUTOR"),
      QStringLiteral("SUPERVISOR_DISTRIBUTOR"),
      QStringLiteral("GOV_MOH"),
      QStringLiteral("GOV_SBDMA"),
      QStringLiteral("GOV_QUALITY ASSURANCE"),
      QStringLiteral("STUDENT"),
      QStringLiteral("SUPERUSER"),
  };
  return roles;
}

ServerJson DevServer::demoFacility() {
  return {{"id", kFacilityId}, {"name", "Demo Facility"}, {"facility_type", "hospital"}};
}

// server_ reads options_.port while it is being constructed, which works because options_ is
// declared before server_ in the class. Members are initialised in declaration order, whatever
// order this list has.
DevServer::DevServer(DevServerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), server_(options_.port) {
  server_.setSigningKey(options_.signingKey);

  for (const QString& role : demoRoles()) {
    // The replacement matters for "GOV_QUALITY ASSURANCE", which holds a blank. The name must be
    // lower case, because login() lower-cases what was typed before comparing.
    const QString username = role.toLower().replace(u' ', u'_');
    const bool doctor = role == QLatin1String("DOCTOR") || role == QLatin1String("SURGEON");
    // The arguments are built before addUser() advances nextId_, so the phone number ends in the
    // id that this user is about to get: DOCTOR, with id 8, has "700000008".
    addUser(username, role,
            {{"email", (username + QStringLiteral("@demo.invalid")).toStdString()},
             {"full_name", ("Demo " + titleOf(role)).toStdString()},
             {"bio", doctor ? "Demo practitioner" : ""},
             {"consultation_fee", doctor ? 5000 : 0},
             {"experience_years", doctor ? 8 : 0},
             {"phone_number",
              QStringLiteral("7000000%1").arg(nextId_, 2, 10, QLatin1Char('0')).toStdString()}});
  }

  route("POST", QStringLiteral("/api/token/"), &DevServer::login);
  route("POST", QStringLiteral("/api/token/refresh/"), &DevServer::refresh);
  route("GET", QStringLiteral("/api/profile/"), &DevServer::profile);
  route("POST", QStringLiteral("/api/auth/register/"), &DevServer::registerUser);
  route("POST", QStringLiteral("/api/auth/google/"), &DevServer::googleSignIn);
  route("POST", QStringLiteral("/api/auth/google/register/"), &DevServer::googleRegister);
  route("POST", QStringLiteral("/api/sync/push/"), &DevServer::syncPush);
  route("GET", QStringLiteral("/api/sync/pull/"), &DevServer::syncPull);
  route("GET", QStringLiteral("/api/sync/bootstrap/"), &DevServer::syncBootstrap);
  route("GET", QStringLiteral("/api/patients/search/"), &DevServer::patientSearch);
  serveNotifications();
  // Takes the same steps as route() for paths without a fixed route: repeat check, handler, then
  // recording. A 404 is logged too, but it is never remembered as an applied write, because
  // applied() wants a 2xx status.
  server_.setFallback([this](const ReceivedRequest& r) {
    if (std::optional<Reply> repeat = repeatedWrite(r)) return *repeat;
    std::optional<Reply> matched = servePattern(r);
    const Reply reply =
        matched ? *matched
                : Reply::error(404, QStringLiteral("Not available on the development server."));
    noteAnswered(r, reply);
    return reply;
  });
  // Patterns added from here on still take effect, because the fallback set above walks
  // patternRoutes_ when a request arrives, not when it is installed.
  addAreaDemos(*this);
}

// The reference points into users_ and holds only until the next addUser(), since a growing vector
// moves its elements. Callers must finish with it before another user is added; the same goes for
// pointers from bearer().
DemoUser& DevServer::addUser(const QString& username, const QString& role, ServerJson details) {
  const long long id = nextId_++;
  ServerJson profile = {
      {"id", id},
      {"username", username.toStdString()},
      {"email", ""},
      {"role", role.toStdString()},
      {"full_name", ""},
      {"bio", ""},
      {"consultation_fee", 0},
      {"experience_years", 0},
      {"missing_fields", ServerJson::array()},
      {"phone_code", "+967"},
      {"phone_number", nullptr},
      {"clinic_id", kFacilityId},
      {"clinic_facility_type", "hospital"},
      {"partner_organization_id", isPartnerRole(role) ? ServerJson(kPartnerId) : ServerJson()},
      {"profile_picture", nullptr},
      {"doctor_stamp", nullptr},
  };
  // The caller's details win over the defaults: a sign-up that sends its own dial code replaces
  // "+967", while fields it leaves out keep a value, so later readers such as bootstrapData() find
  // them present.
  for (const auto& [key, value] : details.items()) profile[key] = value;
  // The two empty fields are the password and the Google e-mail. An empty password makes login()
  // expect the shared demo password, and an empty googleEmail means that no Google sign-in is
  // linked.
  users_.push_back({id, username, role, std::move(profile), {}, {}});
  return users_.back();
}

ServerJson DevServer::signInData(const DemoUser& user) {
  ServerJson data = issueTokens(user.id);
  data["user_profile"] = user.profile;
  data["server_timestamp"] = QDateTime::currentMSecsSinceEpoch();
  return data;
}

// The repeat check has to run before the handler, or a write delivered twice would change state
// twice. Recording comes after it, because only the finished reply tells whether the write was
// applied.
void DevServer::route(const QByteArray& method, const QString& path,
                      Reply (DevServer::*handler)(const ReceivedRequest&)) {
  server_.on(method, path, [this, handler](const ReceivedRequest& r) {
    if (std::optional<Reply> repeat = repeatedWrite(r)) return *repeat;
    Reply reply = (this->*handler)(r);
    noteAnswered(r, reply);
    return reply;
  });
}

// Method and path are part of the key, so one offline id used on two endpoints counts as two
// writes. The query is left out. A pushed write is given its payload as the body and the direct
// request's path, which makes its key equal to that of the direct request.
std::optional<std::string> DevServer::writeKey(const ReceivedRequest& request) {
  if (request.method.toUpper() == "GET") return std::nullopt;
  const ServerJson body = request.json();
  if (!body.is_object() || !body.contains("offline_id") || !body["offline_id"].is_string() ||
      body["offline_id"].get<std::string>().empty())
    return std::nullopt;
  return request.method.toUpper().toStdString() + ' ' + request.path.toStdString() + ' ' +
         body["offline_id"].get<std::string>();
}

// Refused writes are not remembered, so the client may correct or retry them under the same
// offline id. emplace() leaves an existing entry alone, which keeps the first answer as the one
// repeated.
void DevServer::noteAnswered(const ReceivedRequest& request, const Reply& reply) {
  // A write that carries an offline id is applied once: the same write pushed
  // later (its direct answer was lost) is a repeat.
  if (const auto key = writeKey(request); key && applied(reply))
    appliedWrites_.emplace(*key, reply);
  Q_EMIT requestLogged(QStringLiteral("%1 %2 -> %3")
                           .arg(QString::fromLatin1(request.method), request.path)
                           .arg(reply.status));
}

std::optional<Reply> DevServer::repeatedWrite(const ReceivedRequest& request) {
  const auto key = writeKey(request);
  if (!key) return std::nullopt;
  const auto found = appliedWrites_.find(*key);
  // A write that was refused earlier is not in the map either, so it goes to its handler again.
  if (found == appliedWrites_.end()) return std::nullopt;
  Q_EMIT requestLogged(QStringLiteral("%1 %2 -> %3 (a repeat, not applied again)")
                           .arg(QString::fromLatin1(request.method), request.path)
                           .arg(found->second.status));
  return found->second;
}

// Adds a new pair without touching earlier ones, so one user can hold several sessions at once.
// The access token stores an absolute expiry: with the default lifetime of 900 seconds it is now
// plus 900000 ms. The refresh token has no expiry and is valid until used.
ServerJson DevServer::issueTokens(long long userId) {
  const QString access = randomToken();
  const QString refresh = randomToken();
  accessTokens_[access] = {userId, QDateTime::currentMSecsSinceEpoch() +
                                       std::chrono::milliseconds(options_.accessLifetime).count()};
  refreshTokens_[refresh] = userId;
  return {{"access", access.toStdString()}, {"refresh", refresh.toStdString()}};
}

const DemoUser* DevServer::bearer(const ReceivedRequest& request) const {
  const QByteArray header = request.header("Authorization");
  if (!header.startsWith("Bearer ")) return nullptr;
  // 7 is the length of "Bearer ", blank included; the prefix is matched with exact case.
  auto it = accessTokens_.find(QString::fromLatin1(header.mid(7)));
  // A token still works in the very millisecond it expires and fails from the next one on.
  if (it == accessTokens_.end() || it->second.expiresAtMs < QDateTime::currentMSecsSinceEpoch())
    return nullptr;
  for (const auto& u : users_)
    if (u.id == it->second.userId) return &u;
  return nullptr;
}

Reply DevServer::login(const ReceivedRequest& request) {
  const ServerJson body = request.json();
  // " Doctor " finds the user "doctor", as stored names are lower case. The password below is
  // compared exactly as sent.
  const QString username =
      QString::fromStdString(body.is_object() ? body.value("username", "") : "")
          .trimmed()
          .toLower();
  const QString password =
      QString::fromStdString(body.is_object() ? body.value("password", "") : "");
  for (const auto& user : users_) {
    // An account's own password replaces the shared one; it does not work beside it.
    const QString& expected = user.password.isEmpty() ? options_.password : user.password;
    if (user.username != username || password != expected) continue;
    return Reply::success(signInData(user), QStringLiteral("Signed in."));
  }
  // An unknown name and a wrong password give the same answer.
  return Reply::error(401, QStringLiteral("No active account found with the given credentials"));
}

Reply DevServer::refresh(const ReceivedRequest& request) {
  const ServerJson body = request.json();
  const QString token = QString::fromStdString(body.is_object() ? body.value("refresh", "") : "");
  auto it = refreshTokens_.find(token);
  if (it == refreshTokens_.end())
    return Reply::error(401, QStringLiteral("Token is invalid or expired"));
  // Copied out first, because erasing the entry invalidates the iterator. A second use of the same
  // token then fails the lookup above with 401, and the client must go on with the refresh token
  // from the new pair.
  const long long userId = it->second;
  refreshTokens_.erase(it);  // each refresh token serves once
  return Reply::success(issueTokens(userId));
}

Reply DevServer::profile(const ReceivedRequest& request) {
  const DemoUser* user = bearer(request);
  if (!user) return unauthorized();
  return Reply::success(user->profile);
}

Reply DevServer::registerUser(const ReceivedRequest& request) {
  const ServerJson body = request.json();
  QString phone = textOf(body, "phone");
  phone.remove(u' ').remove(u'-');
  const QString code = textOf(body, "phone_code");
  const QString password = textOf(body, "password");
  const QString role = textOf(body, "role").trimmed().toUpper();
  if (phone.isEmpty() || code.isEmpty() || password.isEmpty() || role.isEmpty())
    return Reply::error(400, QStringLiteral("Phone, dial code, password and role are required."));
  // With code "+967" and phone "0770 123-456" the name is "+967770123456", while the profile keeps
  // "0770123456". Only one leading 0 is dropped. Both spellings of a number thus lead to the same
  // name, and the duplicate check below catches the second sign-up.
  const QString username = (code + (phone.startsWith(u'0') ? phone.mid(1) : phone)).toLower();
  for (const auto& user : users_)
    if (user.username == username)
      return Reply::error(400, QStringLiteral("A user with this phone number already exists."));
  const QString fullName =
      (textOf(body, "first_name") + u' ' + textOf(body, "last_name")).trimmed();
  DemoUser& user = addUser(username, role,
                           {{"email", textOf(body, "email").toStdString()},
                            {"full_name", fullName.toStdString()},
                            {"phone_code", code.toStdString()},
                            {"phone_number", phone.toStdString()}});
  // Set after addUser(), which leaves it empty; without this line login() would compare against
  // the shared demo password instead.
  user.password = password;
  ServerJson data = issueTokens(user.id);
  data["user_profile"] = user.profile;
  return Reply::success(data, QStringLiteral("Account created."));
}

Reply DevServer::googleSignIn(const ReceivedRequest& request) {
  const QString email = emailOfToken(textOf(request.json(), "idToken"));
  // This check also protects the loop below: users without a linked Google account have an empty
  // googleEmail, and an empty address would match the first of them.
  if (email.isEmpty()) return Reply::error(400, QStringLiteral("Invalid Google token."));
  for (const auto& user : users_)
    if (user.googleEmail == email)
      return Reply::success(signInData(user), QStringLiteral("Signed in."));
  // An unknown address is no error: the reply is a 200 without tokens, and no user is created
  // until googleRegister() is called with a phone and a role.
  return Reply::json(200, {{"status", "success"},
                           {"requires_phone", true},
                           {"message", "Phone number required to complete sign-up."}});
}

Reply DevServer::googleRegister(const ReceivedRequest& request) {
  const ServerJson body = request.json();
  const QString email = emailOfToken(textOf(body, "idToken"));
  const QString phone = textOf(body, "phone").trimmed();
  const QString role = textOf(body, "role").trimmed().toUpper();
  if (email.isEmpty()) return Reply::error(400, QStringLiteral("Invalid Google token."));
  if (phone.isEmpty() || role.isEmpty())
    return Reply::error(400, QStringLiteral("Phone and role are required."));
  for (const auto& user : users_)
    if (user.googleEmail == email)
      return Reply::error(400, QStringLiteral("This Google account is already registered."));
  DemoUser& user = addUser(email, role,
                           {{"email", email.toStdString()},
                            {"phone_code", textOf(body, "phone_code").toStdString()},
                            {"phone_number", phone.toStdString()}});
  // addUser() leaves this empty. It is what googleSignIn() searches, and what the duplicate check
  // above relies on to refuse a second registration.
  user.googleEmail = email;
  ServerJson data = issueTokens(user.id);
  data["user_profile"] = user.profile;
  return Reply::success(data, QStringLiteral("Account created."));
}

// A signed-in push answers 200 even when mutations fail; each outcome stands in its own result. A
// body without a "mutations" array gives an empty result list.
Reply DevServer::syncPush(const ReceivedRequest& request) {
  if (!bearer(request)) return unauthorized();
  ServerJson results = ServerJson::array();
  const ServerJson body = request.json();
  if (body.is_object() && body.contains("mutations") && body["mutations"].is_array()) {
    // In the order sent: a write may name a record an earlier one created.
    for (const auto& m : body["mutations"]) {
      // Echoed back exactly as sent, whatever its type, and null when absent, so the client can
      // pair each result with its mutation. Duplicate detection in applyPushed() uses it only when
      // it is text.
      const ServerJson id = m.is_object() ? m.value("mutation_id", ServerJson()) : ServerJson();
      ServerJson result = applyPushed(request, m);
      result["mutation_id"] = id;
      results.push_back(std::move(result));
    }
  }
  return Reply::json(200, {{"status", "success"}, {"results", results}});
}

// Two checks guard against double application: the mutation id, remembered for this push path, and
// the offline id, shared with direct requests. A mutation with neither is applied each time it
// arrives.
ServerJson DevServer::applyPushed(const ReceivedRequest& push, const ServerJson& mutation) {
  const auto failed = [](const std::string& error) {
    return ServerJson{{"status", "FAILED"}, {"error", error}};
  };
  const auto settled = [](const char* status) {
    return ServerJson{{"status", status}, {"error", nullptr}};
  };
  const std::string id = mutationText(mutation, "mutation_id");
  // A mutation that arrives again (its reply was lost) is not applied twice.
  if (!id.empty() && committedMutations_.count(id) > 0) return settled("IGNORED_IDEMPOTENT");
  const std::string endpoint = mutationText(mutation, "endpoint");
  const std::string method = mutationText(mutation, "method");
  const ServerJson payload =
      mutation.is_object() ? mutation.value("payload", ServerJson()) : ServerJson();
  if (endpoint.empty() || method.empty()) {
    return failed(
        "The mutation names no endpoint and method; this server applies pushed writes as the "
        "requests they stand for.");
  }
  if (!payload.is_object()) return failed("The mutation's payload is not an object.");

  ServerJson result;
  // Any query is cut off before comparing. This endpoint has to be caught here: dispatched like
  // the others, it would come back into syncPush() with a patient map in place of a batch.
  if (QString::fromStdString(endpoint).section(u'?', 0, 0) ==
      QLatin1String(kPatientInsertEndpoint)) {
    if (!payload.contains("patient_id")) return failed("The patient insert names no patient_id.");
    // The commit time is what syncPull() compares with the client's watermark. The row is stored
    // before the listeners run, and they run in the order they were added.
    pushedPatients_.push_back({QDateTime::currentMSecsSinceEpoch(), payload});
    for (const auto& listener : patientListeners_) listener(payload);
    Q_EMIT requestLogged(
        QStringLiteral("pushed patient %1 -> COMMITTED").arg(textOf(payload, "patient_id")));
    result = settled("COMMITTED");
  } else {
    // The request the write stands for, under the pusher's session.
    const QUrl url(server_.baseUrl() + QStringLiteral("/api/") + QString::fromStdString(endpoint),
                   QUrl::TolerantMode);
    ReceivedRequest write;
    write.method = QByteArray::fromStdString(method).toUpper();
    // Both forms are needed: servePattern() splits the encoded path, so that "%2F" stays inside
    // its segment, while writeKey() uses the decoded one.
    write.rawPath = url.path(QUrl::FullyEncoded).toUtf8();
    write.path = QUrl::fromPercentEncoding(write.rawPath);
    write.query = url.query(QUrl::FullyEncoded).toUtf8();
    // Copying the headers carries over Authorization, so the handler sees the user who pushed.
    // Content-Length describes the whole batch and is replaced below by the size of this payload.
    for (const auto& [name, value] : push.headers) {
      if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
        write.headers.emplace_back(name, value);
    }
    write.body = QByteArray::fromStdString(payload.dump());
    write.headers.emplace_back("Content-Length", QByteArray::number(write.body.size()));
    // Checked here although the dispatched request would be checked as well: that path would hand
    // back the remembered successful reply, and the result would read "COMMITTED" instead of
    // "IGNORED_IDEMPOTENT".
    if (const auto key = writeKey(write); key && appliedWrites_.count(*key) > 0) {
      result = settled("IGNORED_IDEMPOTENT");
    } else {
      Q_EMIT requestLogged(QStringLiteral("pushed mutation %1:").arg(QString::fromStdString(id)));
      const Reply reply = server_.dispatch(write);
      // Returning here skips the insert at the end, so a refused mutation can be pushed again
      // under the same id and be tried afresh.
      if (!applied(reply)) return failed(refusalOf(reply));
      result = settled("COMMITTED");
    }
  }
  // Reached after a patient insert, an applied write or one recognised by its offline id. All
  // three are settled, and the next arrival stops at the first check.
  if (!id.empty()) committedMutations_.insert(id);
  return result;
}

Reply DevServer::syncPull(const ReceivedRequest& request) {
  if (!bearer(request)) return unauthorized();
  // Taken before the rows are read, so a patient committed after this moment has a time no earlier
  // than the timestamp returned and is included in the next pull.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Without a readable watermark every pushed patient is a change.
  const QDateTime since =
      QDateTime::fromString(request.queryItem(QStringLiteral("last_synced_at")), Qt::ISODateWithMs);
  ServerJson delta = ServerJson::object();
  for (const auto& p : pushedPatients_) {
    // The comparison is strict: with a watermark ending in 05.250, a row from 05.249 is skipped
    // and one from 05.250 is sent. A row from the same millisecond may thus arrive twice, but is
    // not lost.
    if (since.isValid() && p.committedAtMs < since.toMSecsSinceEpoch()) continue;
    // The "patients" key comes into being with the first row, as push_back() turns a null value
    // into an array. With no changes the delta stays an empty object.
    delta["patients"].push_back(p.row);
  }
  return Reply::json(200, {{"status", "success"},
                           {"delta", delta},
                           {"tombstones", ServerJson::object()},
                           {"server_timestamp", isoText(now)}});
}

// Built anew on each call, so the doctors include users who signed up with one of the two roles
// since the server started. Pushed patients are not part of it; syncPull() and patientSearch() add
// those from their own list.
ServerJson DevServer::bootstrapData() const {
  ServerJson doctors = ServerJson::array();
  for (const auto& u : users_) {
    if (u.role != QLatin1String("DOCTOR") && u.role != QLatin1String("SURGEON")) continue;
    // at() throws on a missing key; addUser() gives every profile both fields.
    doctors.push_back({{"id", u.id},
                       {"full_name", u.profile.at("full_name")},
                       {"role", u.role.toStdString()},
                       {"consultation_fee", u.profile.at("consultation_fee")}});
  }
  // The facility's patients, every one that the areas' demo records name.
  ServerJson patients = ServerJson::array();
  for (const DemoPatientFacts& facts : demoPatientFacts()) {
    ServerJson patient = demoPatientRecord(facts);
    patient.erase("id");
    patients.push_back(std::move(patient));
  }
  // The sample records refer to each other by id: the "ward_id" of each bed must name an entry in
  // "wards", as bed 3 does with ward 2.
  return {
      {"status", "success"},
      {"catalogs",
       {{"medications",
         {{{"id", 1}, {"name", "Paracetamol 500 mg"}, {"form", "tablet"}},
          {{"id", 2}, {"name", "Amoxicillin 250 mg"}, {"form", "capsule"}},
          {{"id", 3}, {"name", "Omeprazole 20 mg"}, {"form", "capsule"}}}},
        {"diagnoses",
         {{{"id", 1}, {"code", "J06.9"}, {"name", "Acute upper respiratory infection"}},
          {{"id", 2}, {"code", "I10"}, {"name", "Essential hypertension"}},
          {{"id", 3}, {"code", "E11.9"}, {"name", "Type 2 diabetes mellitus"}}}},
        {"procedures",
         {{{"id", 1}, {"name", "Wound dressing"}, {"price", 2000}},
          {{"id", 2}, {"name", "ECG"}, {"price", 3500}}}},
        {"packages", {{{"id", 1}, {"name", "General check-up"}, {"price", 15000}}}}}},
      {"infrastructure",
       {{"wards",
         {{{"id", 1}, {"name", "General Ward A"}}, {{"id", 2}, {"name", "Surgical Ward B"}}}},
        {"beds",
         {{{"id", 1}, {"ward_id", 1}, {"label", "A-1"}, {"is_occupied", false}},
          {{"id", 2}, {"ward_id", 1}, {"label", "A-2"}, {"is_occupied", true}},
          {{"id", 3}, {"ward_id", 2}, {"label", "B-1"}, {"is_occupied", false}}}},
        {"doctors", doctors}}},
      {"patients", patients},
  };
}

Reply DevServer::patientSearch(const ReceivedRequest& request) {
  if (!bearer(request)) return unauthorized();
  const QString query = request.queryItem(QStringLiteral("q")).trimmed().toLower();
  ServerJson matches = ServerJson::array();
  // An empty query lists every patient.
  auto consider = [&](const ServerJson& patient) {
    // Returning at the first matching field lists a patient once, even when both name and phone
    // contain the query. The comparison is on lower-case substrings.
    for (const char* key : {"full_name", "phone", "patient_id"}) {
      if (query.isEmpty() || textOf(patient, key).toLower().contains(query)) {
        matches.push_back(patient);
        return;
      }
    }
  };
  // Kept in a named variable because the loop below walks a part of it; a temporary could be
  // destroyed before the loop ran.
  const ServerJson demo = bootstrapData();
  for (const auto& patient : demo["patients"]) consider(patient);
  for (const auto& pushed : pushedPatients_) consider(pushed.row);
  return Reply::success({{"results", matches}, {"count", matches.size()}});
}

Reply DevServer::syncBootstrap(const ReceivedRequest& request) {
  if (!bearer(request)) return unauthorized();
  ServerJson body = bootstrapData();
  // Added here and not in bootstrapData(), whose result patientSearch() and other callers use
  // without a time.
  body["server_timestamp"] = isoText(QDateTime::currentMSecsSinceEpoch());
  return Reply::json(200, body);
}

// --- Notifications ---------------------------------------------------------------

void DevServer::serveNotifications() {
  struct DemoNotification {
    long long id;
    const char* type;
    const char* message;
    const char* link;
    // Counted back from the time of each request, so a notification of 12 minutes is always 720000
    // ms old in the list, however long the server has run.
    qint64 ageMinutes;
    // Read for every user from the start; the others become read per user through
    // readNotifications_.
    bool readAtFirst;
  };
  // Static, so the handlers below can use the table after this method has returned, without
  // capturing it.
  static const DemoNotification demo[] = {
      {1, "CRITICAL", "Critical value: Potassium 6.8 mmol/L for Mona Hassan",
       "/ar/clinic/doctor/workspace/57", 12, false},
      {2, "WARNING", "Low stock: Amoxicillin 250 mg is below its reorder level",
       "/partners/pharmacy", 95, false},
      {3, "SUCCESS", "نتائج المختبر: صورة الدم الكاملة لأحمد صالح جاهزة", "/doctor/dashboard",
       60 * 5, false},
      {4, "INFO", "Maintenance: the server restarts tonight at 02:00", "", 60 * 24 * 2, true},
      {5, "INFO", "Welcome: your account is ready", "", 60 * 24 * 10, true},
  };
  // These routes are registered directly on server_ and bypass route(), so they have to emit their
  // own log line. The reply passes through unchanged, which lets each return statement wrap its
  // answer.
  auto logged = [this](const ReceivedRequest& r, Reply reply) {
    Q_EMIT requestLogged(
        QStringLiteral("%1 %2 -> %3").arg(QString::fromLatin1(r.method), r.path).arg(reply.status));
    return reply;
  };
  server_.on("GET", QStringLiteral("/api/notifications/"),
             [this, logged](const ReceivedRequest& r) {
               const DemoUser* user = bearer(r);
               if (!user) return logged(r, unauthorized());
               // Indexing creates an empty set for a user who has read nothing yet.
               const std::set<long long>& read = readNotifications_[user->id];
               const qint64 now = QDateTime::currentMSecsSinceEpoch();
               ServerJson items = ServerJson::array();
               for (const DemoNotification& n : demo) {
                 // An empty link in the table is sent as null. The read flag joins the fixed start
                 // state with the user's own set.
                 items.push_back({{"id", n.id},
                                  {"title", ""},
                                  {"message", n.message},
                                  {"notification_type", n.type},
                                  {"link", *n.link ? ServerJson(n.link) : ServerJson()},
                                  {"is_read", n.readAtFirst || read.count(n.id) > 0},
                                  {"created_at", isoText(now - n.ageMinutes * 60 * 1000)}});
               }
               return logged(r, Reply::success(items));
             });
  server_.on(
      "POST", QStringLiteral("/api/notifications/"), [this, logged](const ReceivedRequest& r) {
        const DemoUser* user = bearer(r);
        if (!user) return logged(r, unauthorized());
        if (textOf(r.json(), "action") != QLatin1String("mark_all_read"))
          return logged(r, Reply::error(400, QStringLiteral("Unknown action.")));
        // Inserting an id that is already in the set changes nothing, so repeating the action is
        // harmless.
        for (const DemoNotification& n : demo) readNotifications_[user->id].insert(n.id);
        return logged(r, Reply::success(nullptr, QStringLiteral("All notifications marked read.")));
      });
  // One fixed route per demo notification: "/api/notifications/3/read/" exists, while an id
  // outside the table goes on to the fallback.
  for (const DemoNotification& n : demo) {
    const long long id = n.id;
    server_.on("POST", QStringLiteral("/api/notifications/%1/read/").arg(id),
               [this, logged, id](const ReceivedRequest& r) {
                 const DemoUser* user = bearer(r);
                 if (!user) return logged(r, unauthorized());
                 readNotifications_[user->id].insert(id);
                 return logged(r, Reply::success(nullptr));
               });
  }
}

// --- the area files' routes ---

void DevServer::serve(const QByteArray& method, const QString& pattern, AreaHandler handler) {
  // "/api/appointments/:id/status/" becomes "api", "appointments", ":id", "status" and an empty
  // last segment. That last one stands for the trailing slash, so a request without the slash has
  // four segments instead of five and does not match.
  QString path = pattern.startsWith(u'/') ? pattern.mid(1) : pattern;
  patternRoutes_.push_back({method.toUpper(), path.split(u'/'), std::move(handler)});
}

// The user is looked up on each request, so an expired token is refused before the handler runs.
// The reference passed on points into users_ and is meant for the duration of the call.
void DevServer::serveSignedIn(const QByteArray& method, const QString& pattern,
                              SignedInHandler handler) {
  serve(method, pattern,
        [this, handler = std::move(handler)](const ReceivedRequest& r, const RouteParams& params) {
          const DemoUser* user = bearer(r);
          return user ? handler(r, params, *user) : unauthorized();
        });
}

// There is no way to remove a listener, so whatever it captures must stay valid as long as pushes
// can arrive.
void DevServer::onPatientInsert(std::function<void(const ServerJson& patient)> listener) {
  patientListeners_.push_back(std::move(listener));
}

std::optional<Reply> DevServer::servePattern(const ReceivedRequest& request) const {
  // Split as sent, so that an encoded "/" stays inside its segment.
  const QByteArray raw = request.rawPath.startsWith('/') ? request.rawPath.mid(1) : request.rawPath;
  const QList<QByteArray> parts = raw.split('/');
  for (const PatternRoute& route : patternRoutes_) {
    // Comparing the segment counts first keeps the index into route.segments below within range.
    if (route.method != request.method.toUpper() || route.segments.size() != parts.size()) continue;
    RouteParams params;
    bool matches = true;
    for (qsizetype i = 0; i < parts.size() && matches; ++i) {
      // Decoded only after the split: "a%2Fb" arrives as one segment and gives the parameter
      // "a/b".
      const QString part = QUrl::fromPercentEncoding(parts[i]);
      const QString& expected = route.segments[i];
      // An empty segment does not fill a ":name"; it falls to the literal comparison, where ""
      // differs from ":id" and the route is passed over.
      if (expected.startsWith(u':') && !part.isEmpty()) {
        params[expected.mid(1)] = part;
      } else {
        matches = part == expected;
      }
    }
    // The first match wins, so a pattern ending in ":id" that was added earlier hides a later one
    // with a literal in that place. The more specific pattern has to be added first.
    if (matches) return route.handler(request, params);
  }
  return std::nullopt;
}

}  // namespace hc::devserver
