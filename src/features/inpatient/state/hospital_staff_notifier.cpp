/*
 * Keeps the staff roster in step with the server and falls back to a cache held per tenant. A load
 * fetches staff and departments, drops rows that cannot be read, stores what remains and publishes
 * it. Registrations and access toggles change the list first, go out through sendOrQueue, and are
 * undone if the outcome is a refusal. After awaiting the server the methods test a QPointer and
 * work from the current state_, because a load or another write may have replaced it meanwhile.
 */
#include "features/inpatient/state/hospital_staff_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/error_reporter.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/notifier_holders.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "core/storage/encrypted_storage.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kRegisterPriority = 90;
constexpr int kTogglePriority = 50;

// The roster box of `tenant`, or none when it cannot be opened (logged): a
// reply that arrives after the user changed facility lands in the box of the
// facility that asked.
std::optional<JsonBox> staffCacheOf(const std::optional<QString>& tenant) {
  try {
    return encryptedStorage().openTenantCacheBox(QLatin1String(hospital_staff_cache::box), tenant);
  } catch (...) {
    logWarning(u"[HospitalStaffNotifier] The staff cache could not be opened"_s,
               std::current_exception());
    // Having no box is a normal case for the helpers below: cachedList() answers an empty list and
    // storeList() does nothing.
    return std::nullopt;
  }
}

// Callers get an array in each case: no box, an entry that fails to read and an entry that is not
// a list all become [].
Json cachedList(const std::optional<JsonBox>& box, const char* key) {
  if (!box) return Json::array();
  try {
    Json list = box->get(QLatin1String(key), Json::array());
    return list.is_array() ? list : Json::array();
  } catch (...) {
    logWarning(u"[HospitalStaffNotifier] A staff cache entry could not be read"_s,
               std::current_exception());
    return Json::array();
  }
}

void storeList(std::optional<JsonBox>& box, const char* key, const Json& list) {
  if (!box) return;
  try {
    box->put(QLatin1String(key), list);
  } catch (...) {
    // The failure ends here: the roster just fetched is still published, it is merely not kept for
    // offline use.
    logWarning(u"[HospitalStaffNotifier] The staff cache could not be written"_s,
               std::current_exception());
  }
}

// The rows of `list` that read, and their maps as they came.
std::vector<StaffMember> readableStaff(const Json& list, Json* rows = nullptr) {
  std::vector<StaffMember> staff;
  // Reset first, so a `list` that is not an array leaves the caller with [] and not with null.
  if (rows) *rows = Json::array();
  if (!list.is_array()) return staff;
  for (const Json& row : list) {
    try {
      // Parsing comes before either push, so a row that throws enters neither list. Of three rows
      // with an unreadable second one, both lists hold the first and the third.
      staff.push_back(staffMemberFromJson(row));
      if (rows) rows->push_back(row);
    } catch (...) {
      logWarning(u"[HospitalStaffNotifier] A staff row that does not read was skipped"_s,
                 std::current_exception());
    }
  }
  return staff;
}

// Entries that are not objects are dropped without a log line.
std::vector<Json> departmentMaps(const Json& list) {
  std::vector<Json> departments;
  if (!list.is_array()) return departments;
  for (const Json& department : list)
    if (department.is_object()) departments.push_back(department);
  return departments;
}

bool isSuccess(const Json& body) {
  const Json& status = member(body, "status");
  // The type is tested first because get<std::string>() throws on a value that is not a string;
  // such a status counts as no success.
  return status.is_string() && status.get<std::string>() == "success";
}

// Changes its own copy, so state_ stays as it is until publish(). Applying it twice restores the
// row, which is how a refused toggle is undone. Local rows are passed over because their ids are
// made on the device and could equal a server id.
std::vector<StaffMember> flipped(std::vector<StaffMember> staff, qint64 id) {
  for (StaffMember& member : staff)
    if (member.id == id && !member.isLocal) member.isActive = !member.isActive;
  return staff;
}

}  // namespace

QString staffTogglePath(qint64 staffId) {
  return u"hospital/staff/"_s + pathSegment(QString::number(staffId)) + u"/toggle/"_s;
}

HospitalStaffState HospitalStaffState::copyWith(Changes changes) const {
  HospitalStaffState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.staff) next.staff = std::move(*changes.staff);
  if (changes.departments) next.departments = std::move(*changes.departments);
  if (changes.isRegistering) next.isRegistering = *changes.isRegistering;
  if (changes.togglingIds) next.togglingIds = std::move(*changes.togglingIds);
  // `clear` concerns the messages alone. The fields above still apply, so one publish can insert a
  // row, raise a flag and wipe the old texts.
  if (changes.clear) {
    next.successMessage.reset();
    next.errorMessage.reset();
  } else {
    if (changes.successMessage) next.successMessage = std::move(changes.successMessage);
    if (changes.errorMessage) next.errorMessage = std::move(changes.errorMessage);
  }
  return next;
}

const Bilingual& HospitalStaffNotifier::registeredText() {
  static const Bilingual text{u"تم تسجيل الموظف وإرساله للمزامنة السحابية."_s,
                              u"Staff member registered & queued for cloud sync."_s};
  return text;
}

const Bilingual& HospitalStaffNotifier::toggledText() {
  static const Bilingual text{u"تم تغيير حالة الوصول."_s, u"Access status toggled."_s};
  return text;
}

HospitalStaffNotifier::HospitalStaffNotifier(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {}

void HospitalStaffNotifier::publish(HospitalStaffState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

bool HospitalStaffNotifier::offline() const {
  // A check supplied with the channel wins over the application-wide one.
  return deps_.channel.offline ? deps_.channel.offline() : isOffline();
}

void HospitalStaffNotifier::clearMessages() {
  if (!state_.successMessage && !state_.errorMessage) return;
  publish({.clear = true});
}

QCoro::Task<> HospitalStaffNotifier::loadStaff() {
  QPointer<HospitalStaffNotifier> self(this);
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  // The messages are left alone here: the reload after a registration must not wipe the success
  // text just published.
  publish({.isLoading = true});
  std::optional<JsonBox> box = staffCacheOf(encryptedStorage().activeTenant());
  // Offline, both lists are replaced by the cached ones, even when those are empty. The fallback
  // at the end of this method replaces the staff alone.
  if (offline()) {
    publish({.isLoading = false,
             .staff = readableStaff(cachedList(box, hospital_staff_cache::staffKey)),
             .departments = departmentMaps(cachedList(box, hospital_staff_cache::departmentsKey))});
    co_return;
  }
  std::optional<ApiReply> staffReply;
  std::optional<ApiReply> departmentsReply;
  std::exception_ptr failure;
  // The calls run in turn under one try, so an exception from the second also sends the load to
  // the cached roster, even though the staff reply arrived.
  try {
    staffReply = co_await client->get(u"hospital/staff/"_s);
    departmentsReply = co_await client->get(u"catalog/departments/"_s);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Null when there is no reply, but also when a successful reply carries null data, which counts
  // as an empty roster; the test of staffReply keeps the two apart. The test of `failure` ensures
  // that departmentsReply is set before it is dereferenced.
  const Json& staffData = staffReply ? member(staffReply->body, "data") : Json();
  if (!failure && staffReply && isSuccess(staffReply->body) &&
      (staffData.is_null() || staffData.is_array())) {
    Json rows;
    std::vector<StaffMember> staff =
        readableStaff(staffData.is_null() ? Json::array() : staffData, &rows);
    // The maps are stored as they came, not as StaffMember values, so cached rows pass through
    // readableStaff() again when read back. An empty roster overwrites the cache too.
    storeList(box, hospital_staff_cache::staffKey, rows);
    HospitalStaffState::Changes changes{.isLoading = false, .staff = std::move(staff)};
    // A refused departments list, or one that is not a list, keeps what is
    // cached; a success without a list empties it.
    const Json& departments = member(departmentsReply->body, "data");
    if (isSuccess(departmentsReply->body) && (departments.is_null() || departments.is_array())) {
      const Json list = departments.is_null() ? Json::array() : departments;
      storeList(box, hospital_staff_cache::departmentsKey, list);
      // Left unset, this field makes copyWith() keep the departments already in the state.
      changes.departments = departmentMaps(list);
    }
    publish(std::move(changes));
    co_return;
  }
  if (failure) {
    fireAndForget(reportError(u"loadStaff offline fallback triggered"_s, failure));
  } else {
    logWarning(u"[HospitalStaffNotifier] The staff list was refused; the cached roster is shown"_s);
  }
  publish({.isLoading = false,
           .staff = readableStaff(cachedList(box, hospital_staff_cache::staffKey))});
}

QCoro::Task<bool> HospitalStaffNotifier::registerStaff(Json payload) {
  if (state_.isRegistering) co_return false;
  QPointer<HospitalStaffNotifier> self(this);
  Clock& clock = deps_.clock ? *deps_.clock : appClock();
  // Built while `payload` is still whole; it is moved into the request below.
  const StaffMember local = localStaffMember(payload, clock.nowMs());
  std::vector<StaffMember> staff{local};
  staff.insert(staff.end(), state_.staff.begin(), state_.staff.end());
  // The row appears together with the busy flag, which turns away a second registration until this
  // one settles.
  publish({.staff = std::move(staff), .isRegistering = true, .clear = true});

  WriteRequest request;
  request.endpoint = u"hospital/staff/"_s;
  request.payload = std::move(payload);
  request.priority = kRegisterPriority;
  const WriteOutcome outcome = co_await settleWrite(sendOrQueue(deps_.channel, std::move(request)));
  if (!self) co_return false;
  const WriteReport report = reportWrite(outcome, registeredText(), isArabicUi());
  if (outcome.isRefused()) {
    logWarning(u"[HospitalStaffNotifier] A staff registration was refused"_s, outcome.failure);
    // Filters the present list, not the one from before the await, which a load may have replaced.
    // Matching isLocal as well as the id spares a server row with the same number.
    std::vector<StaffMember> kept;
    for (const StaffMember& member : state_.staff)
      if (!(member.isLocal && member.id == local.id)) kept.push_back(member);
    publish({.staff = std::move(kept), .errorMessage = report.text, .isRegistering = false});
    co_return false;
  }
  // Reached for posted and queued writes alike. The busy flag drops before the reload, so another
  // registration need not wait for it.
  publish({.successMessage = report.text, .isRegistering = false});
  if (outcome.isPosted()) co_await loadStaff();
  co_return true;
}

QCoro::Task<> HospitalStaffNotifier::toggleStaffAccess(qint64 staffId) {
  // The guard is per member: toggles of different members may overlap, while a second one for the
  // same member is ignored until the first settles.
  if (state_.togglingIds.contains(staffId)) co_return;
  bool known = false;
  for (const StaffMember& member : state_.staff)
    if (member.id == staffId && !member.isLocal) known = true;
  // A member known only on this device has no server id to toggle.
  if (!known) co_return;
  QPointer<HospitalStaffNotifier> self(this);
  QSet<qint64> toggling = state_.togglingIds;
  toggling.insert(staffId);
  publish({.staff = flipped(state_.staff, staffId), .togglingIds = toggling, .clear = true});

  WriteRequest request;
  request.endpoint = staffTogglePath(staffId);
  request.priority = kTogglePriority;
  request.check = ReplyCheck::lenient;
  const WriteOutcome outcome = co_await settleWrite(sendOrQueue(deps_.channel, std::move(request)));
  if (!self) co_return;
  // Taken from the current state, not from `toggling`. If 7 starts while 5 waits, the state holds
  // {5, 7} and removing 5 leaves {7}; the older copy {5} would lose 7 and lift its guard early.
  QSet<qint64> running = state_.togglingIds;
  running.remove(staffId);
  const WriteReport report = reportWrite(outcome, toggledText(), isArabicUi());
  if (outcome.isRefused()) {
    logWarning(u"[HospitalStaffNotifier] A staff access toggle was refused"_s, outcome.failure);
    // Flips the row once more in the current list: active became inactive and now turns active
    // again. Pending flips of other members are kept.
    publish({.staff = flipped(state_.staff, staffId),
             .errorMessage = report.text,
             .togglingIds = std::move(running)});
    co_return;
  }
  publish({.successMessage = report.text, .togglingIds = std::move(running)});
}

NotifierHolder<HospitalStaffNotifier>& hospitalStaffProvider() {
  static NotifierHolder<HospitalStaffNotifier> holder([] {
    auto notifier = std::make_unique<HospitalStaffNotifier>(
        HospitalStaffNotifier::Dependencies{.channel = applicationWriteChannel()});
    // A QCoro task starts at once, so the first publish happens before the factory returns and
    // before a screen can connect. A screen must therefore read state() at the start and not wait
    // for a signal.
    fireAndForget(notifier->loadStaff());
    return notifier;
  });
  return holder;
}

}  // namespace hc
