#pragma once
// What the patient's screens show: the patient's own health record, the
// outcome of an external-report upload and the doctors and free times the
// booking wizard offers.

#include "features/patient/data/patient_portal_records.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace hc {

struct PatientPortalState {
  bool isLoading = false;                      // a health-record load is running
  bool isUploading = false;                    // an external-report upload is running
  bool isLoadingDoctors = false;               // the booking doctors are loading
  std::optional<MyHealthRecord> healthRecord;  // the last record loaded
  std::vector<BookingDoctor> doctors;
  QStringList availableSlots;      // the chosen doctor's free times of the chosen day
  std::optional<QString> message;  // what became of the last upload (uploaded or queued)
  // Why the last upload was not kept: the server's refusal through the
  // shared mapper, or the outbox's failure. None while nothing was refused.
  std::optional<QString> uploadError;

  // A field given keeps its value otherwise. `clearMessage` drops the
  // message (a given one is then ignored), `clearUploadError` the error.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isUploading{};
    std::optional<bool> isLoadingDoctors{};
    std::optional<MyHealthRecord> healthRecord{};
    std::optional<std::vector<BookingDoctor>> doctors{};
    std::optional<QStringList> availableSlots{};
    std::optional<QString> message{};
    bool clearMessage = false;
    std::optional<QString> uploadError{};
    bool clearUploadError = false;
  };
  PatientPortalState copyWith(Changes changes) const;

  bool operator==(const PatientPortalState&) const = default;
};

}  // namespace hc
