// The development server's intensive-care and labour endpoints of the acute
// area: the hourly ICU flowsheet rows and the labour partogram of an
// admission.
//
// Admission 5001 (the ward's first demo patient) has three hourly ICU rows,
// the last one with a qSOFA of 2 (marked red on the chart), one without
// FiO2 or PEEP. Admission 5002 has a labour partogram of six hourly
// observations, the cervix opening from 3 to 7 cm; the sixth row in list
// order (the earliest, 3 cm) is below 4 cm (red). Any other admission starts
// empty. A logged ICU row gets its MAP (from the pressures) and its qSOFA
// (systolic pressure at most 100 counts one point, GCS below 15 another); a
// row without pressures is stored without a MAP, one whose SBP or DBP is
// sent but not above 0 is refused with a message. A
// partogram observation without a heart rate is refused as well.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

struct IcuLabourDemo {
  std::map<long long, ServerJson> flowsheets;  // by admission, newest first
  std::map<long long, ServerJson> partograms;  // by admission, newest first
  long long nextRow = 9001;
};

std::string icuHoursAgo(int hours) {
  return QDateTime::currentDateTime()
      .addSecs(-3600LL * hours)
      .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
      .toString(Qt::ISODate)
      .toStdString();
}

std::optional<long long> icuAdmissionOf(const DevServer::RouteParams& params) {
  bool ok = false;
  const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
  return ok && id > 0 ? std::optional<long long>(id) : std::nullopt;
}

long long icuWhole(const ServerJson& body, const char* key, long long fallback) {
  const ServerJson value = body.is_object() ? body.value(key, ServerJson()) : ServerJson();
  return value.is_number() ? value.get<long long>() : fallback;
}

ServerJson icuRow(long long id, long long admission, int hoursAgo, int sbp, int dbp, int qsofa,
                  int fluidsIn, int urineOut) {
  return {{"id", id},
          {"admission", admission},
          {"patient", "demo-patient-1"},
          {"patient_name", "أحمد صالح"},
          {"timestamp", icuHoursAgo(hoursAgo)},
          {"logged_by_name", "Nurse Huda"},
          {"arterial_line_sbp", sbp},
          {"arterial_line_dbp", dbp},
          {"central_venous_pressure_cvp", 8.5},
          {"vasopressor_noradrenaline_mcg_kg_min", qsofa >= 2 ? "0.100" : "0.050"},
          {"vasopressor_dopamine_mcg_kg_min", "0.000"},
          {"ventilator_mode", "SIMV"},
          {"fio2_percentage", 40},
          {"peep_cmh2o", 5},
          {"gcs_score", qsofa >= 2 ? 13 : 15},
          {"qsofa_sepsis_score", qsofa},
          {"hourly_iv_fluids_in_ml", fluidsIn},
          {"hourly_urine_output_ml", urineOut}};
}

ServerJson partogramRow(long long id, int hoursAgo, double dilatation, int station, int fhr) {
  return {{"id", id},
          {"timestamp", icuHoursAgo(hoursAgo)},
          {"fetal_heart_rate_bpm", fhr},
          {"liquor_amniotic_fluid", "C"},
          {"cervical_dilatation_cm", dilatation},
          {"fetal_head_descent_station", station},
          {"contractions_per_10_mins", 3},
          {"contraction_duration_seconds", 40},
          {"maternal_pulse_bpm", 88},
          {"maternal_bp_systolic", 118},
          {"maternal_bp_diastolic", 76}};
}

std::shared_ptr<IcuLabourDemo> icuLabourDemoRecords() {
  auto demo = std::make_shared<IcuLabourDemo>();
  ServerJson sepsis = icuRow(8003, 5001, 1, 92, 55, 2, 250, 30);
  ServerJson partial = icuRow(8002, 5001, 2, 118, 74, 0, 120, 90);
  partial.erase("fio2_percentage");
  partial.erase("peep_cmh2o");
  demo->flowsheets[5001] = {sepsis, partial, icuRow(8001, 5001, 3, 126, 82, 0, 100, 160)};
  // Newest first; over six hours the cervix opens from 3 to 7 cm and the head
  // descends.
  demo->partograms[5002] = {
      partogramRow(7006, 1, 7.0, 0, 136),  partogramRow(7005, 2, 6.0, -1, 138),
      partogramRow(7004, 3, 5.0, -1, 142), partogramRow(7003, 4, 4.5, -2, 146),
      partogramRow(7002, 5, 4.0, -2, 148), partogramRow(7001, 6, 3.0, -3, 150)};
  return demo;
}

// A logged ICU row: the sent values with the server's id, time, MAP and qSOFA.
Reply icuLogRow(IcuLabourDemo& demo, long long admission, const ServerJson& body,
                const std::string& nurse) {
  if (!body.is_object()) return Reply::error(400, QStringLiteral("Invalid flowsheet row."));
  const bool pressures = body.contains("arterial_line_sbp") || body.contains("arterial_line_dbp");
  const long long sbp = icuWhole(body, "arterial_line_sbp", 0);
  const long long dbp = icuWhole(body, "arterial_line_dbp", 0);
  if (pressures && (sbp <= 0 || dbp <= 0)) {
    return Reply::json(
        200, {{"status", "error"}, {"message", "Both arterial pressures must be above 0 mmHg."}});
  }
  ServerJson row = body;
  row["id"] = demo.nextRow++;
  row["admission"] = admission;
  row["timestamp"] = icuHoursAgo(0);
  row["logged_by_name"] = nurse;
  if (pressures) {
    row["mean_arterial_pressure"] =
        static_cast<double>(static_cast<long long>((sbp + 2.0 * dbp) / 3.0 * 10.0 + 0.5)) / 10.0;
  }
  row["qsofa_sepsis_score"] =
      (pressures && sbp <= 100 ? 1 : 0) + (icuWhole(body, "gcs_score", 15) < 15 ? 1 : 0);
  demo.flowsheets[admission].insert(demo.flowsheets[admission].begin(), row);
  return Reply::success(row, QStringLiteral("Hourly flowsheet row stored."));
}

void partogramAdd(IcuLabourDemo& demo, long long admission, ServerJson row) {
  row["id"] = demo.nextRow++;
  row["timestamp"] = icuHoursAgo(0);
  ServerJson& list = demo.partograms[admission];
  if (!list.is_array()) list = ServerJson::array();
  list.insert(list.begin(), row);
}

}  // namespace

void addAcuteIcuLabourDemo(DevServer& server) {
  auto demo = icuLabourDemoRecords();
  using Params = DevServer::RouteParams;
  const QString flowsheetPath = QStringLiteral("/api/hospital/inpatient/:id/icu-flowsheet/");
  const QString partogramPath = QStringLiteral("/api/specialties/partogram/:id/");

  server.serveSignedIn(
      "GET", flowsheetPath, [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
        const auto id = icuAdmissionOf(p);
        if (!id) return Reply::error(404, QStringLiteral("No such admission."));
        auto it = demo->flowsheets.find(*id);
        return Reply::success(it == demo->flowsheets.end() ? ServerJson::array() : it->second);
      });
  server.serveSignedIn("POST", flowsheetPath,
                       [demo](const ReceivedRequest& r, const Params& p, const DemoUser& user) {
                         const auto id = icuAdmissionOf(p);
                         if (!id) return Reply::error(404, QStringLiteral("No such admission."));
                         const ServerJson name = user.profile.value("full_name", ServerJson());
                         const std::string nurse =
                             name.is_string() ? name.get<std::string>() : std::string("ICU Nurse");
                         return icuLogRow(*demo, *id, r.json(), nurse);
                       });
  server.serveSignedIn(
      "GET", partogramPath, [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
        const auto id = icuAdmissionOf(p);
        if (!id) return Reply::error(404, QStringLiteral("No such admission."));
        auto it = demo->partograms.find(*id);
        return Reply::success(it == demo->partograms.end() ? ServerJson::array() : it->second);
      });
  server.serveSignedIn(
      "POST", partogramPath, [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const auto id = icuAdmissionOf(p);
        if (!id) return Reply::error(404, QStringLiteral("No such admission."));
        const ServerJson body = r.json();
        if (!body.is_object() || !body.value("fetal_heart_rate_bpm", ServerJson()).is_number()) {
          return Reply::json(
              200, {{"status", "error"}, {"message", "The foetal heart rate is required."}});
        }
        partogramAdd(*demo, *id, body);
        return Reply::success(demo->partograms[*id][0], QStringLiteral("Observation recorded."));
      });
}

}  // namespace hc::devserver
