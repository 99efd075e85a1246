#pragma once
// The facility's staff roster: its accounts and its departments, for the
// staff screen, its hire sheet and the doctor matrix of the infrastructure
// screen.
//
//   HospitalStaffNotifier& staff = hospitalStaffProvider().watch(this);  // loads at creation
//   connect(&staff, &HospitalStaffNotifier::stateChanged, this, &Screen::render);
//
// loadStaff reads "hospital/staff/" and "catalog/departments/" and keeps both
// lists in the tenant's cache box "hospital_staff_offline_cache"; offline, or
// when the staff list fails or is refused, the cached staff are shown and the
// departments stay as they were. A staff row that does not read is skipped
// (and logged), and only rows that read are cached; a departments reply that
// is refused, or whose "data" is not a list, keeps the cached departments.
//
// registerStaff adds the new member at the top at once and sends it through
// the shared write path (priority 90): posted, it reloads the roster; queued,
// it stays until a load brings the server's record; refused, the row goes
// and the server's message is the state's error. toggleStaffAccess flips the
// member at once and sends "hospital/staff/<id>/toggle/" (priority 50); a
// refusal flips it back. A member registered on this device (its id is not
// the server's) cannot be toggled until a load replaces it. Main thread only.

#include "core/bilingual.h"
#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/inpatient/data/staff_member.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace hc {

class Clock;
template <typename N>
class NotifierHolder;

namespace hospital_staff_cache {
inline constexpr char box[] = "hospital_staff_offline_cache";
inline constexpr char staffKey[] = "staff_roster_cache";
inline constexpr char departmentsKey[] = "departments_roster_cache";
}  // namespace hospital_staff_cache

struct HospitalStaffState {
  bool isLoading = false;
  std::vector<StaffMember> staff;
  std::vector<Json> departments;  // the server's maps: "id", "name"
  std::optional<QString> successMessage;
  std::optional<QString> errorMessage;
  bool isRegistering = false;
  QSet<qint64> togglingIds;  // members whose toggle request runs

  struct Changes {
    std::optional<bool> isLoading = {};
    std::optional<std::vector<StaffMember>> staff = {};
    std::optional<std::vector<Json>> departments = {};
    std::optional<QString> successMessage = {};
    std::optional<QString> errorMessage = {};
    std::optional<bool> isRegistering = {};
    std::optional<QSet<qint64>> togglingIds = {};
    bool clear = false;  // both messages to none; wins over new ones
  };
  HospitalStaffState copyWith(Changes changes) const;
};

class HospitalStaffNotifier : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    WriteChannel channel;
    Clock* clock = nullptr;  // appClock() when null: the ids of local rows
  };
  explicit HospitalStaffNotifier(Dependencies deps, QObject* parent = nullptr);

  const HospitalStaffState& state() const { return state_; }

  QCoro::Task<> loadStaff();
  // `payload`: the hire sheet's map. True when the server took the account
  // or it waits in the outbox.
  QCoro::Task<bool> registerStaff(Json payload);
  QCoro::Task<> toggleStaffAccess(qint64 staffId);
  void clearMessages();

  static const Bilingual& registeredText();
  static const Bilingual& toggledText();

 Q_SIGNALS:
  void stateChanged(const hc::HospitalStaffState& state);

 private:
  void publish(HospitalStaffState::Changes changes);
  bool offline() const;

  Dependencies deps_;
  HospitalStaffState state_;
};

// The roster's notifier: created, and loading, when a screen first watches
// it; released when none does.
NotifierHolder<HospitalStaffNotifier>& hospitalStaffProvider();

// "hospital/staff/<id>/toggle/".
QString staffTogglePath(qint64 staffId);

}  // namespace hc
