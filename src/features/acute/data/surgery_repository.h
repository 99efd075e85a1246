#pragma once
// The theatre's online-only calls: the operative report of a surgical case,
// the milestones and implants logged while a surgery runs, and the booking
// of a planned surgery with the lists its form offers. Nothing is
// queued: each call answers the reply body (the {"status", "message",
// "data"} envelope) and throws what the client throws (no answer, a status
// outside 200-299). Callers read the envelope themselves.
//
//   const Json reply = co_await repository.fetchOperativeReport(caseId);
//
// Every request holds the client until it ends, so the repository may go
// while one runs. Main thread only.

#include "core/json.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

// A planned surgery as the booking form sends it.
struct SurgeryBooking {
  Json patientId = nullptr;  // as the picked patient's map gives it
  qint64 surgeonId = 0;
  QString name = {};
  QDate date = {};
  std::optional<qint64> packageId = {};
  std::optional<qint64> roomId = {};
  QString preopNotes = {};

  // {"patient_id", "surgeon_id", "name" (trimmed), "date_of_surgery"
  // ("yyyy-MM-dd"), "status" "planned", "package_id" (or null),
  // "ot_room_id" (or null), "preop_notes" (trimmed)}, in this order.
  Json toJson() const;
};

// What the booking form offers: the rows of "catalog/doctors/",
// "finance/surgery-packages/" and the "rooms" of "hospital/ot-board/", as
// the server sent them (rows that are not maps left out).
struct SurgeryBookingLookups {
  std::vector<Json> surgeons;
  std::vector<Json> packages;
  std::vector<Json> rooms;
};

class SurgeryRepository {
 public:
  explicit SurgeryRepository(std::shared_ptr<ApiClient> client);

  // GET "doctor/surgeries/<caseId>/operative-report/".
  QCoro::Task<Json> fetchOperativeReport(qint64 caseId);
  // POST `report` to the same path.
  QCoro::Task<Json> publishOperativeReport(qint64 caseId, Json report);
  // POST {"milestone": milestone} to "hospital/surgery/milestone/<caseId>/".
  QCoro::Task<Json> recordMilestone(qint64 caseId, QString milestone);
  // POST `implant` to "hospital/surgeries/<caseId>/implant/".
  QCoro::Task<Json> logImplant(qint64 caseId, Json implant);
  // The three lists, requested at the same time; a missing "data" (or
  // "rooms") is an empty list and the replies' "status" is not read. None
  // when any of the three requests fails. Never throws.
  QCoro::Task<std::optional<SurgeryBookingLookups>> fetchBookingLookups();
  // POST `booking` to "finance/surgery-cases/".
  QCoro::Task<Json> bookSurgery(SurgeryBooking booking);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
