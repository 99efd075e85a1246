#pragma once
// The state of the doctor's practice hub: the worklist and totals of the
// chosen day, the referrals inbox, the master catalogues, the last patient
// search, and one error and one success text.
//
// Immutable: every change is a copy made by copyWith, where a field given a
// value is replaced and an absent one keeps its value:
//
//   state.copyWith({.isLoading = false, .appointments = rows, .dayStats = stats})
//
// clearError drops errorMessage and clearSuccess drops successMessage, even
// when a new text is given in the same copy; nothing else can be put back to
// none.

#include "core/json.h"
#include "core/offline/patient_record.h"
#include "features/practice/data/doctor_day_stats.h"
#include "features/practice/data/network_doctor.h"
#include "features/practice/data/queue_entry.h"
#include "features/practice/data/referral_row.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct DoctorDashboardState {
  // A day load or a referrals load runs (whichever ends first clears it).
  bool isLoading = false;
  std::vector<QueueEntry> appointments;  // the worklist of selectedDate
  DoctorDayStats dayStats;               // the totals of selectedDate
  QDate selectedDate;                    // the day shown; today when the state is built
  std::vector<ReferralRow> incomingReferrals;
  std::vector<ReferralRow> outgoingReferrals;
  // The master catalogues, as their boxes hold them.
  std::vector<Json> medications;
  std::vector<Json> diagnoses;
  std::vector<Json> labs;
  std::vector<Json> radiology;
  std::vector<Json> procedures;
  std::vector<Json> devices;
  std::vector<Json> instruments;
  std::vector<PatientRecord> patientSearchResults;
  bool isSearching = false;
  // The referral network's doctors of the specialty loaded last.
  std::vector<NetworkDoctor> networkDoctors;
  std::optional<QString> errorMessage;
  std::optional<QString> successMessage;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<std::vector<QueueEntry>> appointments{};
    std::optional<DoctorDayStats> dayStats{};
    std::optional<QDate> selectedDate{};
    std::optional<std::vector<ReferralRow>> incomingReferrals{};
    std::optional<std::vector<ReferralRow>> outgoingReferrals{};
    std::optional<std::vector<Json>> medications{};
    std::optional<std::vector<Json>> diagnoses{};
    std::optional<std::vector<Json>> labs{};
    std::optional<std::vector<Json>> radiology{};
    std::optional<std::vector<Json>> procedures{};
    std::optional<std::vector<Json>> devices{};
    std::optional<std::vector<Json>> instruments{};
    std::optional<std::vector<PatientRecord>> patientSearchResults{};
    std::optional<bool> isSearching{};
    std::optional<std::vector<NetworkDoctor>> networkDoctors{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool clearError = false;
    bool clearSuccess = false;
  };

  DoctorDashboardState copyWith(Changes changes) const;

  // Empty lists, zero totals, no texts, `today` selected.
  static DoctorDashboardState initial(QDate today);

  bool operator==(const DoctorDashboardState&) const = default;
};

}  // namespace hc
