/*
 * Signs users in against the server or, when it cannot be reached, against credentials kept on
 * this device; both ways end in persistSession(), which writes the tokens, tenant, role, user id
 * and profile. A sign-up without a server is queued in the outbox and opens an offline session at
 * once; if the server refuses it later, the next online login finds that in the dead letters. The
 * last part keeps the doctor's team roster in a cache box: changes are written there first, then
 * sent or queued through a write channel, and taken back when refused.
 */
#include "shell/auth/auth_repository.h"

#include "core/app_logger.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/network/server_clock.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/sync_engine.h"
#include "core/offline/sync_queue_record.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "core/storage/json_box.h"
#include "shell/navigation/auth_redirect.h"

namespace hc {

namespace {

// One key for whoever is signed in: persistSession() overwrites the previous user's profile, and
// fetchCurrentUser() refreshes it.
const QString kCurrentUserKey = QStringLiteral("current_user");

// A reply the server did not mark "success", or one without the data asked for.
[[noreturn]] void failWith(const QString& message, ErrorType type = ErrorType::validation) {
  throw AppError(type, message);
}

// The server's "message" of a reply or error body, when it is a map with one.
std::optional<QString> bodyMessage(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  const Json& message = member(body, "message");
  if (message.is_null()) return std::nullopt;
  return textFormQ(message);
}

// The reply's envelope, with "data" as it stands (nullptr when absent).
ApiResponse<const Json*> authEnvelopeOf(const Json& reply) {
  // The data pointer refers into `reply`, so the reply must outlive the envelope.
  return parseApiEnvelope(reply, [](const Json* d) { return d; });
}

// Connection time-out, receive time-out or connection error: the server could
// not be reached.
bool serverUnreachable(const ApiClientError& e) {
  // Anything else counts as an answer, so login() and registerAccount() do not fall back to this
  // device for it.
  switch (e.kind()) {
    case ClientFailureKind::connectionTimeout:
    case ClientFailureKind::receiveTimeout:
    case ClientFailureKind::connectionError: return true;
    default: return false;
  }
}

// The kind the error mapper gives a failed exchange, carrying `message`.
AppError clientFailure(const ApiClientError& e, const QString& message) {
  return AppError(classifyClientError(e).type(), message);
}

JsonBox userProfilesBox(store::Zorel& store) {
  return JsonBox(store.box<store::Value>(auth_boxes::userProfiles));
}

// The login name of a registration: the dial code and the cleaned phone
// without one leading zero.
QString registrationLoginName(const QString& phoneCode, const QString& phone) {
  // "+967" with "0770" gives "+967770"; with "00770" it gives "+9670770", as one zero goes.
  // findRegistrationRefusal() rebuilds the name from a queued payload with this same function, so
  // both sides keep matching.
  return phoneCode + (phone.startsWith(u'0') ? phone.mid(1) : phone);
}

bool isPartnerRole(const QString& role) {
  static const QStringList partners = {QStringLiteral("PHARMACY"), QStringLiteral("LABORATORY"),
                                       QStringLiteral("RADIOLOGY"), QStringLiteral("SUPPLIER"),
                                       QStringLiteral("AGGREGATOR")};
  return partners.contains(normalizeRole(role));
}

}  // namespace

// Has the keys persistSession() requires of a server reply, so both kinds of session take the same
// path. One generated token fills both token fields. The profile is written by userProfileToJson()
// but read back by userProfileFromServer(), so the two must agree on its keys.
Json buildOfflineSession(const UserProfile& user, const UuidGenerator& uuids) {
  const std::string token = kOfflineTokenPrefix + toStd(uuids());
  return Json{{"access", token},
              {"refresh", token},
              {"user_profile", userProfileToJson(user)},
              {"_is_offline_session", true}};
}

// credentials_ is built from deps_, not from the moved-from parameter, so deps_ must stay declared
// before it in the class.
ServerAuthRepository::ServerAuthRepository(Dependencies deps)
    : deps_(std::move(deps)), credentials_(deps_.store, deps_.clock, deps_.random) {}

// A missing stamp leaves the clock offset as it was, and an unreadable one is only logged: neither
// may fail a sign-in.
void ServerAuthRepository::setClockOffsetFrom(const Json& data) {
  const Json& stamp = member(data, "server_timestamp");
  if (stamp.is_null()) return;
  if (const std::optional<long long> ms = readWholeNumber(stamp)) {
    setServerClockOffsetFromServerTime(*ms, deps_.clock);
  } else {
    logWarning(QStringLiteral("Ignored an unreadable server_timestamp: %1").arg(textFormQ(stamp)));
  }
}

QCoro::Task<UserProfile> ServerAuthRepository::signInOffline(UserProfile user) {
  co_return co_await persistSession(buildOfflineSession(user, deps_.uuids));
}

QCoro::Task<UserProfile> ServerAuthRepository::login(QString loginName, QString password) {
  // Known to be offline: no request is tried, and the stored credentials alone decide.
  if (isOffline()) {
    logInfo(QStringLiteral("Offline login attempted for: ") + loginName);
    const std::optional<UserProfile> stored =
        co_await verifyOfflineCredentials(password, loginName);
    // verifyOfflineCredentials() also answers nullopt when the check itself failed, so that case
    // gets the same message as credentials that do not match.
    if (!stored) failWith(auth_messages::offlineNoCredentials, ErrorType::offline);
    co_await deps_.session.saveLoginCredentials(loginName, password);
    co_return co_await signInOffline(*stored);
  }

  // An account registered on this machine that the server refused since:
  // said now, once, and its offline sign-in goes.
  if (const std::optional<QString> refusal = takeRegistrationRefusal(loginName)) {
    const Bilingual text{
        QStringLiteral("رفض الخادم الحساب الذي أُنشئ على هذا الجهاز دون اتصال: %1").arg(*refusal),
        QStringLiteral("The server refused the account created on this device while offline: %1")
            .arg(*refusal)};
    failWith(text.pick(currentLanguageCode()));
  }

  // Bodies are built before the co_await: GCC 12 miscompiles brace-built
  // JSON inside an awaited call.
  Json body = Json::object();
  body["username"] = toStd(loginName);
  body["password"] = toStd(password);
  // The outcome is kept outside the try because the fallback below awaits, which a catch block
  // does not allow. Exceptions other than ApiClientError go straight to the caller.
  std::optional<ApiReply> reply;
  std::optional<ApiClientError> failure;
  try {
    reply = co_await deps_.client.post(QStringLiteral("token/"), std::move(body));
  } catch (const ApiClientError& e) {
    failure = e;
  }

  if (failure) {
    const ApiClientError& e = *failure;
    // The request was tried but found no server: the stored credentials decide. Without a match
    // the original failure is thrown below, under the fallback text unless its body has a message.
    if (serverUnreachable(e)) {
      const std::optional<UserProfile> stored =
          co_await verifyOfflineCredentials(password, loginName);
      if (stored) co_return co_await signInOffline(*stored);
    }
    throw clientFailure(
        e, bodyMessage(e.body()).value_or(auth_messages::invalidCredentialsOrUnreachable));
  }

  const auto envelope = authEnvelopeOf(reply->body);
  // A "success" without data cannot open a session, so it counts as a failed login.
  if (!envelope.isSuccess() || !envelope.data || envelope.data->is_null())
    failWith(envelope.message.isEmpty() ? auth_messages::loginFailed : envelope.message,
             ErrorType::unauthorized);
  const Json data = *envelope.data;
  setClockOffsetFrom(data);
  co_await deps_.session.saveLoginCredentials(loginName, password);
  UserProfile user = co_await persistSession(data);
  // Renews what an offline login checks against. It follows persistSession() because it needs the
  // user read there, and a failure in it does not fail the login.
  co_await storeOfflineCredentials(password, user, loginName);
  co_return user;
}

// Has no offline path: an unreachable server is an error here. An account that lacks a phone can
// be told in an error body or in a successful reply, and both end in incompleteProfile, the text
// AuthNotifier::signInWithGoogle() looks for.
QCoro::Task<UserProfile> ServerAuthRepository::signInWithGoogle(QString idToken) {
  Json body = Json::object();
  body["idToken"] = toStd(idToken);
  std::optional<ApiReply> reply;
  std::optional<ApiClientError> failure;
  try {
    reply = co_await deps_.client.post(QStringLiteral("auth/google/"), std::move(body));
  } catch (const ApiClientError& e) {
    failure = e;
  }

  if (failure) {
    const ApiClientError& e = *failure;
    const Json& errorBody = e.body();
    if (errorBody.is_object()) {
      // Looked at before the message, since a server text thrown in its place would hide the case
      // from the notifier.
      if (member(errorBody, "requires_phone") == Json(true))
        failWith(auth_messages::incompleteProfile);
      if (auto message = bodyMessage(errorBody)) throw clientFailure(e, *message);
    }
    throw clientFailure(e, auth_messages::googleSignInFailed);
  }

  const auto envelope = authEnvelopeOf(reply->body);
  if (!envelope.isSuccess())
    failWith(envelope.message.isEmpty() ? auth_messages::googleAuthFailed : envelope.message,
             ErrorType::unauthorized);
  // In a successful reply the flag sits beside "data", not in it, and is checked before anything
  // is persisted.
  if (member(reply->body, "requires_phone") == Json(true))
    failWith(auth_messages::incompleteProfile);
  // Missing data becomes null, which persistSession() refuses with a FormatError before it writes
  // anything.
  const Json data = envelope.data ? *envelope.data : Json(nullptr);
  setClockOffsetFrom(data);
  co_return co_await persistSession(data);
}

QCoro::Task<UserProfile> ServerAuthRepository::registerWithGoogle(QString idToken, QString phone,
                                                                  QString role) {
  Json body = Json::object();
  body["idToken"] = toStd(idToken);
  // The dial code is fixed for this route, so `phone` is the number without it.
  body["phone_code"] = "+967";
  body["phone"] = toStd(phone);
  body["role"] = toStd(role);
  std::optional<ApiReply> reply;
  std::optional<ApiClientError> failure;
  try {
    reply = co_await deps_.client.post(QStringLiteral("auth/google/register/"), std::move(body));
  } catch (const ApiClientError& e) {
    failure = e;
  }

  if (failure) {
    const ApiClientError& e = *failure;
    throw clientFailure(e, bodyMessage(e.body()).value_or(auth_messages::googleCompletionFailed));
  }

  const auto envelope = authEnvelopeOf(reply->body);
  if (!envelope.isSuccess() || !envelope.data || envelope.data->is_null())
    failWith(envelope.message.isEmpty() ? auth_messages::googleRegistrationFailed
                                        : envelope.message);
  co_return co_await persistSession(*envelope.data);
}

// Builds the request and a local profile before it knows whether the server answers, because both
// the offline check and an unreachable server end in queueRegistration(), which needs the two. One
// offlineId links them: it is the payload's offline_id and the local profile's clinic.
QCoro::Task<UserProfile> ServerAuthRepository::registerAccount(RegistrationRequest r) {
  QString phone = r.phone;
  // "077-12 3" becomes "077123". The payload keeps the leading zero, while the login name drops
  // it: with "+967" it is "+96777123".
  phone.remove(u' ').remove(u'-');
  const QString loginName = registrationLoginName(r.phoneCode, phone);
  const QString offlineId = deps_.uuids();

  Json payload = Json::object();
  payload["role"] = toStd(r.role);
  payload["phone_code"] = toStd(r.phoneCode);
  payload["phone"] = toStd(phone);
  payload["password"] = toStd(r.password);
  payload["first_name"] = toStd(r.firstName);
  payload["last_name"] = toStd(r.lastName);
  payload["email"] = toStd(r.email);
  if (r.specialization && !r.specialization->isEmpty())
    payload["specialization"] = toStd(*r.specialization);
  if (r.organizationName && !r.organizationName->isEmpty())
    payload["organization_name"] = toStd(*r.organizationName);
  payload["offline_id"] = toStd(offlineId);

  UserProfile local;
  // The server has given no id yet, so the current time in milliseconds serves as one.
  local.id = deps_.clock.nowMs();
  local.username = loginName;
  local.email = r.email;
  local.role = r.role;
  // Trimming removes the space left over when one of the names is empty.
  local.fullName = (r.firstName + u' ' + r.lastName).trimmed();
  local.isProfileIncomplete = false;
  local.phoneCode = r.phoneCode;
  local.phoneNumber = phone;
  // Not empty, so persistSession() sets a tenant for the offline session too.
  local.clinicId = offlineId;
  // Every role but HOSPITAL_ADMIN, the partner roles included, gets "clinic".
  local.facilityType = normalizeRole(r.role) == QLatin1String("HOSPITAL_ADMIN")
                           ? QStringLiteral("hospital")
                           : QStringLiteral("clinic");
  if (isPartnerRole(r.role)) local.partnerOrganizationId = offlineId;

  if (isOffline()) {
    logWarning(
        QStringLiteral("Offline registration initiated for: %1 (%2)").arg(loginName, r.role));
    co_return co_await queueRegistration(std::move(payload), std::move(local), r.password,
                                         loginName);
  }

  std::optional<ApiReply> reply;
  std::optional<ApiClientError> failure;
  try {
    // The payload is passed as a copy, not moved: it is still needed for the outbox if the server
    // cannot be reached.
    reply = co_await deps_.client.post(QStringLiteral("auth/register/"), payload);
  } catch (const ApiClientError& e) {
    failure = e;
  }

  if (failure) {
    const ApiClientError& e = *failure;
    // After a receive time-out the server may already have taken the request; the queued repeat
    // carries the same offline_id.
    if (serverUnreachable(e))
      co_return co_await queueRegistration(std::move(payload), std::move(local), r.password,
                                           loginName);
    throw clientFailure(e, bodyMessage(e.body()).value_or(auth_messages::registrationServerFailed));
  }

  const auto envelope = authEnvelopeOf(reply->body);
  if (!envelope.isSuccess())
    failWith(envelope.message.isEmpty() ? auth_messages::registrationFailed : envelope.message);
  const Json data = envelope.data ? *envelope.data : Json(nullptr);
  UserProfile user = co_await persistSession(data);
  co_await storeOfflineCredentials(r.password, user, loginName);
  co_return user;
}

// Queues first: if there is no outbox or queueing throws, neither credentials nor a session are
// left for an account the server will not hear of.
QCoro::Task<UserProfile> ServerAuthRepository::queueRegistration(Json payload,
                                                                 UserProfile localUser,
                                                                 QString password,
                                                                 QString loginName) {
  if (!deps_.queueMutation) throw StateError("no outbox to queue the registration in");
  co_await deps_.queueMutation(QStringLiteral("auth/register/"), QStringLiteral("POST"),
                               std::move(payload), 100);
  // A failure here is reported, not thrown, so the user is still signed in now.
  co_await storeOfflineCredentials(password, localUser, loginName);
  co_return co_await signInOffline(localUser);
}

// Turns a failed lookup into "no refusal", so a damaged outbox entry cannot block a login.
std::optional<QString> ServerAuthRepository::takeRegistrationRefusal(const QString& loginName) {
  try {
    return findRegistrationRefusal(loginName);
  } catch (...) {
    logWarning(QStringLiteral("Queued registrations could not be looked up"),
               std::current_exception());
    return std::nullopt;
  }
}

std::optional<QString> ServerAuthRepository::findRegistrationRefusal(const QString& loginName) {
  const std::string boxName = outbox_box::deadLetters.toStdString();
  // A box that is not open is not opened for this; the login goes on as if nothing had been
  // refused.
  if (!deps_.store.isBoxOpen(boxName)) return std::nullopt;
  JsonBox deadLetters(deps_.store.box<store::Value>(boxName));
  const QString wanted = normalizeLoginName(loginName);
  for (Json entry : deadLetters.values()) {
    const QString reason = textOr(entry, "error_reason");
    // Passes over other endpoints, entries that failed for another reason and refusals already
    // shown.
    if (!isRegistrationEndpoint(textOr(entry, "endpoint")) ||
        !reason.startsWith(kRegistrationRefusedReason) || has(entry, "refusal_shown_at"))
      continue;
    const std::optional<Json> payload = tryParseJson(toStd(textOr(entry, "payload")));
    if (!payload) continue;
    // The queued payload may hold the fields under "data" or directly; both forms are read.
    const Json& data = has(*payload, "data") ? payload->at("data") : *payload;
    // A queued "+967" and "077123" give "+96777123", compared with the typed name after both are
    // normalised.
    const QString login = registrationLoginName(textOr(data, "phone_code"), textOr(data, "phone"));
    if (normalizeLoginName(login) != wanted) continue;
    // The mark makes the next login skip this entry and ask the server. isoUtc() is given
    // microseconds, hence milliseconds times 1000. Writing to the box inside the loop is fine
    // because the function returns right after.
    entry["refusal_shown_at"] = toStd(isoUtc(deps_.clock.nowMs() * 1000));
    deadLetters.put(textOr(entry, "id"), entry);
    // The account does not exist: its sign-in on this machine goes too.
    credentials_.forget(loginName);
    // Cuts the fixed prefix off, leaving the server's own reason for the message.
    return reason.mid(kRegistrationRefusedReason.size());
  }
  return std::nullopt;
}

// Reads and checks the whole session before the first write, so a malformed reply throws and
// leaves the earlier session as it was. Server sign-ins, sign-ups and offline sessions all pass
// through here.
QCoro::Task<UserProfile> ServerAuthRepository::persistSession(Json session) {
  if (!session.is_object()) throw FormatError("session data: not a map");
  const QString access = requireText(session, "access");
  const QString refresh = requireText(session, "refresh");
  const UserProfile user = userProfileFromServer(requireObject(session, "user_profile"));
  // The box must be there before anything is written.
  JsonBox profiles = userProfilesBox(deps_.store);

  co_await deps_.session.saveTokens(access, refresh);
  // An empty clinic id is treated like none.
  if (user.clinicId && !user.clinicId->isEmpty()) {
    co_await deps_.session.setTenantId(*user.clinicId);
    co_await deps_.session.storage().write(session_keys::tenantHeaderFallback, *user.clinicId);
  } else {
    // The tenant is the signed-in user's alone: none left from an earlier session.
    co_await deps_.session.clearTenantId();
  }
  co_await deps_.session.setUserRole(user.role);
  co_await deps_.session.setUserId(QString::number(user.id));
  profiles.put(kCurrentUserKey, userProfileToJson(user));
  co_return user;
}

QCoro::Task<std::optional<UserProfile>> ServerAuthRepository::fetchCurrentUser() {
  JsonBox profiles = userProfilesBox(deps_.store);
  const std::optional<Json> stored = profiles.find(kCurrentUserKey);
  // Decodes the stored profile only when it is needed, so after a successful refresh an unreadable
  // one does no harm. It is the profile as it stood before the request.
  auto storedUser = [&stored]() -> std::optional<UserProfile> {
    if (!stored) return std::nullopt;
    return userProfileFromJson(*stored);
  };
  if (isOffline()) co_return storedUser();

  std::optional<UserProfile> fresh;
  try {
    const ApiReply reply = co_await deps_.client.get(QStringLiteral("profile/"));
    const auto envelope = authEnvelopeOf(reply.body);
    // A reply without success or data throws nothing; it leaves `fresh` unset, and the stored user
    // is answered.
    if (envelope.isSuccess() && envelope.data && !envelope.data->is_null()) {
      UserProfile user = userProfileFromServer(*envelope.data);
      profiles.put(kCurrentUserKey, userProfileToJson(user));
      // Set after the write, so the caller gets the new profile only once it is stored.
      fresh = std::move(user);
    }
  } catch (...) {
    // Unreachable server, refused session, malformed data or a failed write:
    // the stored user stands.
    logWarning(QStringLiteral("Current user not refreshed; the stored user stands"),
               std::current_exception());
  }
  if (fresh) co_return fresh;
  co_return storedUser();
}

// The offline credentials in credentials_ are not touched here; forgetLoginCredentials() concerns
// the login saved by the session manager.
QCoro::Task<> ServerAuthRepository::logout() {
  co_await deps_.session.clearSession();
  co_await deps_.session.forgetLoginCredentials();
  co_await deps_.session.storage().remove(session_keys::tenantHeaderFallback);
}

// A failure is reported and goes no further: the sign-in or sign-up that called this goes on
// without renewed offline credentials.
QCoro::Task<> ServerAuthRepository::storeOfflineCredentials(QString password, UserProfile user,
                                                            QString loginName) {
  std::exception_ptr failure;
  try {
    credentials_.store(password, user, loginName);
    logInfo(QStringLiteral("Encrypted offline credentials securely stored for: ") + loginName);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_await reportError(QStringLiteral("Failed to store offline credentials"), failure);
}

// A check that throws is reported and then reads as "no match", so an error never signs anyone in.
QCoro::Task<std::optional<UserProfile>> ServerAuthRepository::verifyOfflineCredentials(
    QString password, QString loginName) {
  std::exception_ptr failure;
  try {
    co_return credentials_.verify(password, loginName);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await reportError(QStringLiteral("Offline credential verification failed"), failure);
  co_return std::nullopt;
}

// --- the doctor's team ---------------------------------------------------------

namespace {

// Absent and null read as the default; any other value must have its type.
bool teamKeyPresent(const Json& map, std::string_view key) {
  return !member(map, key).is_null();
}

QString teamText(const Json& map, std::string_view key) {
  return teamKeyPresent(map, key) ? requireText(map, key) : QString();
}

}  // namespace

// A value of the wrong type throws. readableRosterRows() then drops that one row, and
// hireReceptionist() falls back to its local member.
TeamMember teamMemberFromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("a roster row is not a map");
  TeamMember result;
  if (teamKeyPresent(map, "id")) result.id = requireInt(map, "id");
  result.username = teamText(map, "username");
  result.email = teamText(map, "email");
  result.fullName = teamText(map, "full_name");
  if (teamKeyPresent(map, "is_active")) result.isActive = requireBool(map, "is_active");
  result.isOfflineMock = flagOr(map, "_is_offline_mock", false);
  return result;
}

namespace {

using namespace Qt::StringLiterals;

const QString kTeamRosterPath = u"doctor/receptionists/"_s;
const QString kTeamQuickCreatePath = u"doctor/receptionists/quick-create/"_s;

// A channel with its own offline check decides for itself; otherwise the application's
// connectivity counts.
bool teamChannelOffline(const WriteChannel& channel) {
  return channel.offline ? channel.offline() : isOffline();
}

// The cached roster as stored (a list of maps; anything else reads as empty).
Json cachedRosterList(const JsonBox& box) {
  // The caller gets a copy: a change to it counts only once it is put back under cacheKey.
  Json list = box.get(team_roster::cacheKey, Json::array());
  return list.is_array() ? list : Json::array();
}

// The rows of `list` that read as members, each with its map.
std::vector<std::pair<TeamMember, Json>> readableRosterRows(const Json& list) {
  // The raw map travels with each member, so loadMyTeamRoster() can cache the row with fields that
  // TeamMember does not hold.
  std::vector<std::pair<TeamMember, Json>> rows;
  for (const Json& row : list) {
    try {
      rows.emplace_back(teamMemberFromJson(row), row);
    } catch (const FormatError& e) {
      logWarning(u"Skipped a roster row that is not a team member: "_s +
                 QString::fromUtf8(e.what()));
    }
  }
  return rows;
}

std::vector<TeamMember> teamMembersOf(const std::vector<std::pair<TeamMember, Json>>& rows) {
  std::vector<TeamMember> members;
  members.reserve(rows.size());
  for (const auto& row : rows) members.push_back(row.first);
  return members;
}

// Removes the local row with `id` from the cached roster.
void removeLocalRosterRow(JsonBox box, qint64 id) {
  Json list = cachedRosterList(box);
  Json kept = Json::array();
  for (const Json& row : list) {
    // Both the mark and the id must match, so a server row that happens to have the same number
    // stays.
    const bool local = flagOr(row, "_is_offline_mock", false);
    if (!(local && readIntegerText(member(row, "id")) == id)) kept.push_back(row);
  }
  box.put(team_roster::cacheKey, kept);
}

// The cached row of `memberId` (matched by its number) with "is_active" set to
// `active`; false when no row has that id.
bool setCachedActive(JsonBox box, qint64 memberId, bool active) {
  // Edits a copy of the list and writes it back whole, and only when a row matched.
  Json list = cachedRosterList(box);
  for (Json& row : list) {
    if (!row.is_object() || readIntegerText(member(row, "id")) != memberId) continue;
    row["is_active"] = active;
    box.put(team_roster::cacheKey, list);
    return true;
  }
  return false;
}

// Flips the cached "is_active" of `memberId` (absent counts as active) and
// answers what it was; nullopt when the roster holds no such row.
std::optional<bool> flipCachedMember(JsonBox box, qint64 memberId) {
  for (const Json& row : cachedRosterList(box)) {
    if (!row.is_object() || readIntegerText(member(row, "id")) != memberId) continue;
    // Read before the flip and returned, so the caller can restore it: a row without the key is
    // stored as false, and the answer is true.
    const bool active = flagOr(row, "is_active", true);
    if (!setCachedActive(box, memberId, !active)) return std::nullopt;
    return active;
  }
  return std::nullopt;
}

// For outcomes that are refused. Rethrowing the stored exception keeps its type and the server's
// words; the StateError covers a refusal that carries none.
[[noreturn]] void rethrowRefusal(const WriteOutcome& outcome) {
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  throw StateError("the server refused the write");
}

}  // namespace

// Drops hyphens and all white space, then every leading zero, unlike registrationLoginName(),
// which drops one. "077-12 3" gives "77123", and "000" gives an empty text.
QString team_roster::cleanPhone(const QString& phone) {
  QString cleaned;
  cleaned.reserve(phone.size());
  for (const QChar c : phone) {
    if (c != u'-' && !c.isSpace()) cleaned.append(c);
  }
  qsizetype zeros = 0;
  while (zeros < cleaned.size() && cleaned.at(zeros) == u'0') ++zeros;
  return cleaned.mid(zeros);
}

// Asked anew for each operation, so a channel supplied through deps_ may change between calls.
WriteChannel ServerAuthRepository::teamChannel() const {
  return deps_.writeChannel ? deps_.writeChannel() : applicationWriteChannel();
}

JsonBox ServerAuthRepository::teamCache() const {
  return deps_.offlineCache ? deps_.offlineCache() : coreBox(core_boxes::emrOfflineCache);
}

QCoro::Task<std::vector<TeamMember>> ServerAuthRepository::loadMyTeamRoster() {
  JsonBox box = teamCache();
  const WriteChannel channel = teamChannel();
  if (teamChannelOffline(channel))
    co_return teamMembersOf(readableRosterRows(cachedRosterList(box)));

  // Unset means no usable answer, and the cache is shown; an empty array means the server says
  // there is no staff. Mixing the two would empty the roster on a bad reply.
  std::optional<Json> fresh;
  try {
    const ApiReply reply = co_await channel.client->get(kTeamRosterPath);
    if (textOr(reply.body, "status") == u"success"_s) {
      const Json& data = member(reply.body, "data");
      // Success with null data is an empty roster; data that is neither null nor a list leaves
      // `fresh` unset.
      if (data.is_null()) {
        fresh = Json::array();
      } else if (data.is_array()) {
        fresh = data;
      }
    }
  } catch (const std::exception& e) {
    logInfo(u"Team roster from the cache: "_s + QString::fromUtf8(e.what()));
  }
  if (!fresh) co_return teamMembersOf(readableRosterRows(cachedRosterList(box)));

  const std::vector<std::pair<TeamMember, Json>> rows = readableRosterRows(*fresh);
  Json kept = Json::array();
  for (const auto& row : rows) kept.push_back(row.second);
  // Replaces the cached list whole, local hire rows and switched states included. Rows that could
  // not be read are left out of the cache as well.
  box.put(team_roster::cacheKey, kept);
  co_return teamMembersOf(rows);
}

QCoro::Task<WriteStatus> ServerAuthRepository::toggleStaffStatus(qint64 memberId) {
  // For member 12 this is "doctor/receptionists/12/toggle-status/". The write sets no payload, so
  // the wanted state is not named in it.
  const QString path =
      kTeamRosterPath + pathSegment(QString::number(memberId)) + u"/toggle-status/"_s;
  // The cached row shows the switch as the user set it until the server's
  // roster comes; a refusal sets it back.
  JsonBox box = teamCache();
  const std::optional<bool> before = flipCachedMember(box, memberId);
  WriteRequest write{.endpoint = path,
                     .priority = team_roster::togglePriority,
                     .refusalFallback = team_roster::toggleRefused.pick(isArabicUi())};
  // Without a cached row there is nothing to restore. The rollback writes the old value instead of
  // flipping again, and captures by value, so it does not depend on this coroutine's frame.
  if (before) write.rollback = [box, memberId, before] { setCachedActive(box, memberId, *before); };
  const WriteOutcome outcome = co_await sendOrQueue(teamChannel(), std::move(write));
  // A refusal is told in the server's words, so the screen can say why the
  // switch did not move.
  if (outcome.isRefused()) rethrowRefusal(outcome);
  co_return outcome.status;
}

// Shows the new member in the cached roster before the server has answered; a refusal removes the
// row and is thrown to the caller. The password goes into the payload but not into the cached row.
QCoro::Task<TeamMember> ServerAuthRepository::hireReceptionist(HireRequest request) {
  Json payload = Json::object();
  payload["username"] = toStd(request.username);
  payload["password"] = toStd(request.password);
  payload["first_name"] = toStd(request.firstName);
  payload["last_name"] = toStd(request.lastName);
  payload["email"] = toStd(request.email);
  payload["offline_id"] = toStd(deps_.uuids());

  TeamMember local;
  // The time in milliseconds is the row's id until the server's row comes, and it is what the
  // rollback finds the row by.
  local.id = deps_.clock.nowMs();
  local.username = request.username;
  local.email = request.email;
  local.fullName = (request.firstName + u' ' + request.lastName).trimmed();
  local.isOfflineMock = true;
  Json row = Json::object();
  row["id"] = local.id;
  row["username"] = toStd(local.username);
  row["email"] = toStd(local.email);
  row["full_name"] = toStd(local.fullName);
  row["is_active"] = true;
  row["_is_offline_mock"] = true;

  JsonBox box = teamCache();
  Json list = cachedRosterList(box);
  list.push_back(row);
  box.put(team_roster::cacheKey, list);

  WriteRequest write{.endpoint = kTeamRosterPath,
                     .payload = std::move(payload),
                     .priority = team_roster::hirePriority};
  write.rollback = [box, id = local.id] { removeLocalRosterRow(box, id); };
  const WriteOutcome outcome = co_await sendOrQueue(teamChannel(), std::move(write));
  if (outcome.isRefused()) rethrowRefusal(outcome);
  // Only a posted write has a server row to return. A queued one, or a reply that does not read as
  // a member, answers the local member.
  if (outcome.isPosted()) {
    try {
      co_return teamMemberFromJson(member(outcome.reply, "data"));
    } catch (const FormatError&) {
      // Hired; the next roster load brings the server's row.
    }
  }
  co_return local;
}

// Works like hireReceptionist(), but answers the sign-in details, password included, so that the
// caller has them whether the write was posted or queued.
QCoro::Task<Json> ServerAuthRepository::quickCreateReceptionist(QuickReceptionistRequest request) {
  const QString phone = team_roster::cleanPhone(request.phoneNumber);
  // An empty username counts as none: "+967" and "077-123" then give "+96777123".
  const QString username = request.username && !request.username->isEmpty()
                               ? *request.username
                               : request.dialCode + phone;
  Json payload = Json::object();
  payload["first_name"] = toStd(request.firstName.trimmed());
  payload["last_name"] = toStd(request.lastName.trimmed());
  payload["phone_code"] = toStd(request.dialCode);
  payload["phone_number"] = toStd(phone);
  payload["username"] = toStd(username);
  payload["password"] = toStd(request.password);
  payload["offline_id"] = toStd(deps_.uuids());

  const qint64 localId = deps_.clock.nowMs();
  const QString fullName = (request.firstName + u' ' + request.lastName).trimmed();
  Json row = Json::object();
  row["id"] = localId;
  row["username"] = toStd(username);
  // Made up for the cached row alone; the payload has no email.
  row["email"] = toStd(username + u'@' + team_roster::localEmailDomain);
  row["full_name"] = toStd(fullName);
  row["is_active"] = true;
  row["_is_offline_mock"] = true;

  JsonBox box = teamCache();
  Json list = cachedRosterList(box);
  // Put at the front, so the new member heads the list, whereas hireReceptionist() appends.
  list.insert(list.begin(), row);
  box.put(team_roster::cacheKey, list);

  WriteRequest write{.endpoint = kTeamQuickCreatePath,
                     .payload = std::move(payload),
                     .priority = team_roster::quickCreatePriority};
  write.rollback = [box, localId] { removeLocalRosterRow(box, localId); };
  const WriteOutcome outcome = co_await sendOrQueue(teamChannel(), std::move(write));
  if (outcome.isRefused()) rethrowRefusal(outcome);
  if (outcome.isPosted()) {
    Json data = member(outcome.reply, "data");
    // Data that is not a map is replaced by an empty one, since a key is set on it next; the
    // answer then holds the password alone.
    if (!data.is_object()) data = Json::object();
    data["password"] = toStd(request.password);
    co_return data;
  }
  // The write was queued, so the details come from local values: the id is the local one, and
  // "is_offline" tells the caller that the server has not confirmed the account.
  Json credentials = Json::object();
  credentials["id"] = localId;
  credentials["name"] = toStd(fullName);
  credentials["username"] = toStd(username);
  credentials["password"] = toStd(request.password);
  credentials["phone"] = toStd(request.dialCode + phone);
  credentials["is_offline"] = true;
  co_return credentials;
}

}  // namespace hc
