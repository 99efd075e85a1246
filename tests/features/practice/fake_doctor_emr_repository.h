#pragma once
// A DoctorEmrRepository that answers what the test feeds it and records what
// it was asked. Replies can be held back (a gate) to drive overlapping loads.
//
//   auto repo = std::make_shared<test::FakeDoctorEmrRepository>();
//   repo->days["2026-01-15"] = Json{{"appointments", ...}, {"kpis", ...}};
//   repo->statusOutcome = WriteStatus::refused;   // the next status change is refused

#include "features/practice/data/doctor_emr_repository.h"

#include "core/errors.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"
#include "support/gate.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace hc::test {

class FakeDoctorEmrRepository final : public DoctorEmrRepository {
 public:
  // Day replies by date; a date without one fails.
  std::map<QString, Json> days;
  // Fetches of a date with a gate wait until it opens.
  std::map<QString, std::shared_ptr<Gate>> dayGates;
  QStringList dayRequests;

  // The outcome of status changes, counter-reports and postOrQueue.
  WriteStatus writeStatus = WriteStatus::queued;
  // How a booking that does not fail went (posted or queued).
  WriteStatus bookingStatus = WriteStatus::posted;
  bool statusThrows = false;  // the cache box cannot be used
  std::vector<std::pair<qint64, QString>> statusChanges;
  std::vector<std::pair<qint64, QString>> counterReports;
  // While set and closed, counter-reports wait until it opens.
  std::shared_ptr<Gate> writeGate;

  Json referrals = Json{{"incoming", Json::array()}, {"outgoing", Json::array()}};
  int referralRequests = 0;
  bool referralsUnreachable = false;  // fetchReferrals gets no answer

  bool bookingFails = false;
  std::vector<Json> bookings;

  // Consultation saves, answered with writeStatus and the payload as record.
  std::vector<std::pair<qint64, Json>> clinicalSaves;

  // The credential reset's "data"; anything but a map: the server refuses.
  Json resetReply = Json{{"wa_url", "https://wa.me/967777?text=pin"}, {"pin", "123456"}};
  std::vector<std::pair<QString, std::optional<QString>>> resets;
  // While set and closed, resets wait until it opens.
  std::shared_ptr<Gate> resetGate;

  // --- patient search ---
  // Results by query; a query without an entry finds nobody.
  std::map<QString, std::vector<PatientRecord>> searchResults;
  // Searches of a query with a gate wait until it opens.
  std::map<QString, std::shared_ptr<Gate>> searchGates;
  bool searchFails = false;
  std::vector<std::pair<QString, PatientSearchFilters>> searches;

  QCoro::Task<Json> fetchTodayAppointments(QString date) override {
    dayRequests.push_back(date);
    if (const auto gate = dayGates.find(date); gate != dayGates.end()) {
      const std::shared_ptr<Gate> held = gate->second;
      co_await held->wait();
    }
    const auto it = days.find(date);
    if (it == days.end()) throw std::runtime_error("no day reply for " + date.toStdString());
    Json reply = it->second;  // a copy: co_return moves from what it is given
    co_return reply;
  }

  QCoro::Task<WriteOutcome> updateAppointmentStatus(qint64 appointmentId, QString status) override {
    if (statusThrows) throw StateError("the cache box is closed");
    statusChanges.emplace_back(appointmentId, status);
    co_return outcome();
  }

  QCoro::Task<WriteOutcome> postOrQueue(QString, Json, int) override { co_return outcome(); }

  QCoro::Task<Json> fetchReferrals() override {
    ++referralRequests;
    if (referralsUnreachable) {
      throw ApiClientError(ClientFailureKind::connectionError, "GET",
                           QStringLiteral("doctor/referrals/"));
    }
    Json reply = referrals;
    co_return reply;
  }

  QCoro::Task<WriteOutcome> postCounterReport(qint64 referralId, QString text) override {
    counterReports.emplace_back(referralId, text);
    if (writeGate) {
      const std::shared_ptr<Gate> held = writeGate;
      co_await held->wait();
    }
    co_return outcome();
  }

  QCoro::Task<Written<Json>> bookAppointmentLocalFirst(Json payload) override {
    if (bookingFails) {
      throw UserFacingError(
          "the booking store is closed",
          {QStringLiteral("تعذر حفظ الحجز."), QStringLiteral("The booking could not be kept.")});
    }
    bookings.push_back(payload);
    Written<Json> kept{.value = payload, .status = bookingStatus};
    co_return kept;
  }

  QCoro::Task<ClinicalRecordSave> saveClinicalRecord(qint64 appointmentId, Json payload) override {
    clinicalSaves.emplace_back(appointmentId, payload);
    co_return ClinicalRecordSave{outcome(), payload};
  }

  QCoro::Task<Json> resetPatientPortalPassword(QString patientId,
                                               std::optional<QString> newPassword) override {
    resets.emplace_back(patientId, newPassword);
    if (resetGate) {
      const std::shared_ptr<Gate> held = resetGate;
      co_await held->wait();
    }
    if (!resetReply.is_object()) {
      throw ApiReplyError(QStringLiteral("Patient not found"), Json{{"status", "error"}});
    }
    Json reply = resetReply;
    co_return reply;
  }

  QCoro::Task<std::vector<PatientRecord>> searchPatients(QString query,
                                                         PatientSearchFilters filters) override {
    searches.emplace_back(query, filters);
    if (const auto gate = searchGates.find(query); gate != searchGates.end()) {
      const std::shared_ptr<Gate> held = gate->second;
      co_await held->wait();
    }
    if (searchFails) throw StateError("the cache box is closed");
    const auto it = searchResults.find(query);
    std::vector<PatientRecord> found =
        it == searchResults.end() ? std::vector<PatientRecord>{} : it->second;
    co_return found;
  }

  // Catalogue rows by path; a path without rows fails like an unreachable
  // server.
  std::map<QString, std::vector<Json>> catalogs;
  std::vector<std::pair<QString, QueryParams>> catalogRequests;

  QCoro::Task<std::vector<Json>> fetchCatalog(QString path, QueryParams query) override {
    catalogRequests.emplace_back(path, query);
    const auto it = catalogs.find(path);
    if (it == catalogs.end()) throw std::runtime_error("no catalogue for " + path.toStdString());
    std::vector<Json> rows = it->second;
    co_return rows;
  }

  // --- referral network ------------------------------------------------------------
  // Doctor rows by specialty; a specialty without rows fails like a closed
  // cache box. Loads of a specialty with a gate wait until it opens.
  std::map<QString, std::vector<Json>> networkDoctors;
  std::map<QString, std::shared_ptr<Gate>> networkDoctorGates;

  QCoro::Task<std::vector<Json>> getNetworkDoctors(QString specialty) override {
    if (const auto gate = networkDoctorGates.find(specialty); gate != networkDoctorGates.end()) {
      const std::shared_ptr<Gate> held = gate->second;
      co_await held->wait();
    }
    const auto it = networkDoctors.find(specialty);
    if (it == networkDoctors.end()) throw StateError("the cache box is closed");
    std::vector<Json> rows = it->second;
    co_return rows;
  }
  // --- end of referral network -----------------------------------------------------

 private:
  WriteOutcome outcome() const {
    WriteOutcome result;
    result.status = writeStatus;
    if (writeStatus == WriteStatus::refused) {
      result.failure = std::make_exception_ptr(
          ApiReplyError(QStringLiteral("Appointment is closed"), Json{{"status", "error"}}));
    }
    return result;
  }
};

}  // namespace hc::test
