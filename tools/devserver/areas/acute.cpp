// The development server's endpoints and demo records of emergency, theatre and specialty care (the
// acute area).
//
// The emergency room: the triage list (a few arrivals of every level, one of
// them admitted and in a ward bed), registrations, admissions to a ward bed
// (the bed is taken on the ward map; a bed that is not free is refused) and
// the two alarms. A registration without a name is refused ("Patient name is
// required.") and admitting a case twice is refused ("Case is already
// admitted."), so that refusals can be tried by hand. Writes queued offline
// reach the same handlers through the outbox push.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDateTime>

#include <memory>

namespace hc::devserver {

namespace {

using test::Reply;
using test::ServerJson;

// Serves the emergency room from one set of cases held in memory, which the list, registration and
// admission handlers share through a shared_ptr, so a change made by one shows in the next list. A
// registration is checked, numbered and put at the front of that set. An admission finds its case
// by id, asks the ward callback for the bed and marks the case admitted only once the bed is
// granted. The two alarm handlers keep no state and just answer. New cases are numbered from 101,
// above the demo ids 70 to 74, because admission looks a case up by id alone.
struct EmergencyDemo {
  ServerJson cases = ServerJson::array();
  long long nextCase = 101;
};

// The time is in UTC, so the text does not depend on the machine's time zone. 60LL makes the
// product 64-bit before it reaches addSecs: 42 minutes become -2520 seconds.
std::string erTimeAgo(int minutes) {
  return QDateTime::currentDateTimeUtc()
      .addSecs(-60LL * minutes)
      .toString(Qt::ISODateWithMs)
      .toStdString();
}

// Builds a waiting case without any vital signs; the caller adds those it wants. A vital left out
// is a missing key here, whereas erRegister stores a null for it, so a reader of the list meets
// both forms.
ServerJson erDemoCase(long long id, const char* patientId, const char* name, const char* phone,
                      const char* gender, int age, const char* level, const char* complaint,
                      int minutesAgo) {
  return {{"id", id},
          {"patient",
           {{"patient_id", patientId},
            {"full_name", name},
            {"phone", phone},
            {"gender", gender},
            {"age", age}}},
          {"triage_level", level},
          {"chief_complaint", complaint},
          {"attending_doctor", nullptr},
          {"attending_doctor_name", "Dr. Khaled Nasser"},
          {"status", "waiting"},
          {"arrival_time", erTimeAgo(minutesAgo)}};
}

// Arrival times are computed when this runs, so the waiting times start the same at every start of
// the server. The vitals are uneven on purpose of the data's shape: 73 has no respiratory rate, 74
// has neither that nor a GCS, and 70 lacks temperature and respiratory rate.
std::shared_ptr<EmergencyDemo> erDemoRecords() {
  auto demo = std::make_shared<EmergencyDemo>();
  ServerJson chest = erDemoCase(71, "er-1", "Yousef Ali", "777100200", "M", 58, "red",
                                "Crushing chest pain radiating to the left arm", 42);
  chest["vitals_bp"] = "90/60";
  chest["vitals_hr"] = 134;
  chest["vitals_spo2"] = 88;
  chest["vitals_temp"] = 36.8;
  chest["vitals_resp_rate"] = 26;
  chest["gcs_score"] = 13;
  ServerJson fever = erDemoCase(72, "er-2", "سارة محمد", "733456789", "F", 24, "yellow",
                                "حمى وسعال منذ ثلاثة أيام", 25);
  fever["vitals_bp"] = "118/76";
  fever["vitals_hr"] = 104;
  fever["vitals_spo2"] = 95;
  fever["vitals_temp"] = 38.9;
  fever["vitals_resp_rate"] = 20;
  fever["gcs_score"] = 15;
  ServerJson fall = erDemoCase(73, "er-3", "Omar Saleh", "770998877", "M", 35, "orange",
                               "Fall from scaffolding, suspected femur fracture", 15);
  fall["vitals_bp"] = "132/84";
  fall["vitals_hr"] = 116;
  fall["vitals_spo2"] = 97;
  fall["vitals_temp"] = 37.1;
  fall["gcs_score"] = 15;
  ServerJson sprain = erDemoCase(74, "er-4", "Huda Ahmed", "711223344", "F", 17, "green",
                                 "Ankle sprain while playing football", 8);
  sprain["vitals_bp"] = "120/80";
  sprain["vitals_hr"] = 82;
  sprain["vitals_spo2"] = 99;
  sprain["vitals_temp"] = 36.9;
  ServerJson admitted = erDemoCase(70, "er-0", "Ali Hassan", "777000111", "M", 66, "orange",
                                   "Stroke symptoms, right-sided weakness", 95);
  // Replaces the "waiting" set by erDemoCase; addAcuteDemo looks for this status to decide who is
  // put in a bed at the start.
  admitted["status"] = "admitted";
  admitted["vitals_bp"] = "170/100";
  admitted["vitals_hr"] = 96;
  admitted["vitals_spo2"] = 94;
  admitted["gcs_score"] = 12;
  demo->cases = ServerJson::array({chest, fever, fall, sprain, admitted});
  return demo;
}

// Registers an arrival as "hospital/er/triage/calculate/" does; the refusal's
// message, or none.
std::optional<QString> erRegister(EmergencyDemo& demo, const ServerJson& body, ServerJson* made) {
  // Must come first: the value() lookups below work only on a JSON object.
  if (!body.is_object()) return QStringLiteral("Invalid triage.");
  // A missing name and one that is not a string both end as an empty text, and so get the same
  // refusal. The type is tested before body[...] is read, since that operator needs the key to
  // exist on a const object.
  const std::string name = body.value("new_patient_name", ServerJson()).is_string()
                               ? body["new_patient_name"].get<std::string>()
                               : std::string();
  if (name.empty()) return QStringLiteral("Patient name is required.");
  // Taken after the checks, so a refused registration uses up no number. The first accepted one
  // gets case 101 and patient "er-101".
  const long long id = demo.nextCase++;
  // The defaults stand in for missing keys only; a key sent as null stays null.
  ServerJson c = {{"id", id},
                  {"patient",
                   {{"patient_id", "er-" + std::to_string(id)},
                    {"full_name", name},
                    {"phone", body.value("new_patient_phone", ServerJson(""))},
                    {"gender", body.value("new_patient_gender", ServerJson("M"))},
                    {"age", body.value("new_patient_age", ServerJson(""))}}},
                  {"triage_level", body.value("triage_level", ServerJson("blue"))},
                  {"chief_complaint", body.value("chief_complaint", ServerJson(""))},
                  {"attending_doctor", nullptr},
                  {"attending_doctor_name", "ER Physician"}};
  for (const char* key : {"vitals_bp", "vitals_hr", "vitals_temp", "vitals_spo2",
                          "vitals_resp_rate", "vitals_blood_glucose", "gcs_score"}) {
    // Every key of the list is written, with null for a vital that was not sent.
    c[key] = body.value(key, ServerJson());
  }
  c["calculated_news2"] = 0;
  c["status"] = "waiting";
  c["arrival_time"] = erTimeAgo(0);
  // At the front, so the latest registration heads the list, before the demo cases.
  demo.cases.insert(demo.cases.begin(), c);
  if (made) *made = c;
  return std::nullopt;
}

}  // namespace

// Both the start-up placement and the admit route go through admitToWard, so the ward's own
// records stay the one place that decides on beds. The callback answers with a refusal message, or
// with nothing when the patient has the bed.
void addAcuteDemo(DevServer& server, const AdmitToWard& admitToWard) {
  addAcuteTheatreDemo(server);
  addAcuteSpecialtyCareDemo(server);
  addAcuteIcuLabourDemo(server);
  addAcuteSpecialtyToolsDemo(server);
  auto demo = erDemoRecords();
  // The arrival admitted before the demo starts lies in bed A-4.
  for (const auto& c : demo->cases) {
    // Bed id 4 is fixed in this loop, so the demo records should hold just one admitted case; a
    // second would ask for the same bed.
    if (c["status"] != "admitted") continue;
    admitToWard({4, c["patient"]["patient_id"].get<std::string>(),
                 c["patient"]["full_name"].get<std::string>(),
                 c["chief_complaint"].get<std::string>()});
  }

  // Sends the whole list, admitted cases included; filtering by status is left to the caller.
  server.serveSignedIn("GET", QStringLiteral("/api/hospital/er/triage/"),
                       [demo](const test::ReceivedRequest&, const DevServer::RouteParams&,
                              const DemoUser&) { return Reply::success(demo->cases); });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/er/triage/calculate/"),
      [demo](const test::ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson made;
        // `made` is filled only when there is no refusal, so it is read only after this test.
        if (auto refusal = erRegister(*demo, request.json(), &made)) {
          return Reply::error(400, *refusal);
        }
        return Reply::success(made, QStringLiteral("Triage registered."));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/er/triage/:id/admit/"),
      [demo, admitToWard](const test::ReceivedRequest& request,
                          const DevServer::RouteParams& params, const DemoUser&) {
        // An id that is not a number becomes 0, which no case has, so it ends in the 404 below.
        const long long id = params.at(QStringLiteral("id")).toLongLong();
        const ServerJson body = request.json();
        for (auto& c : demo->cases) {
          if (c["id"] != id) continue;
          // Tested before the bed is requested, so that repeating an admission cannot take a
          // second bed for the same patient.
          if (c["status"] == "admitted") {
            return Reply::error(400, QStringLiteral("Case is already admitted."));
          }
          // The bed the doctor chose takes the patient.
          const ServerJson bedId =
              body.is_object() ? body.value("bed_id", ServerJson()) : ServerJson();
          const ServerJson diagnosis =
              body.is_object() ? body.value("admitting_diagnosis", ServerJson()) : ServerJson();
          // Without a whole-number bed_id the ward is not asked, and the case is marked admitted
          // without a bed.
          if (bedId.is_number_integer()) {
            // The ward shows a reason for the stay: the diagnosis if one was written, else the
            // complaint from triage. Case 73 admitted without a diagnosis carries "Fall from
            // scaffolding, suspected femur fracture".
            const std::string reason =
                diagnosis.is_string() && !diagnosis.get<std::string>().empty()
                    ? diagnosis.get<std::string>()
                    : c["chief_complaint"].get<std::string>();
            // The status is still unchanged here, so after a refusal the case stays waiting and
            // can be tried again with another bed.
            if (auto refusal = admitToWard(
                    {bedId.get<long long>(), c["patient"]["patient_id"].get<std::string>(),
                     c["patient"]["full_name"].get<std::string>(), reason})) {
              return Reply::error(400, *refusal);
            }
          }
          // `c` is a reference into the shared list, so this change is what the next GET returns;
          // a copy in the loop would lose it.
          c["status"] = "admitted";
          return Reply::success(c, QStringLiteral("Patient admitted to the ward."));
        }
        return Reply::error(404, QStringLiteral("Emergency case not found."));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/emergency/code-blue/"),
      [](const test::ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        // A null default lets one is_string() test cover both a missing type and one of the wrong
        // kind.
        if (!body.is_object() || !body.value("emergency_type", ServerJson()).is_string()) {
          return Reply::error(400, QStringLiteral("An emergency type is required."));
        }
        return Reply::success(ServerJson::object(),
                              QStringLiteral("Alarm sent to every on-duty device."));
      });

  // The bed id is used only as text in the message and is not looked up on the ward: id 4 gives
  // "bed #4".
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/beds/:id/code-blue/"),
      [](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        return Reply::success(ServerJson::object(),
                              QStringLiteral("🚨 CODE BLUE dispatched to bed #%1")
                                  .arg(params.at(QStringLiteral("id"))));
      });
}

}  // namespace hc::devserver
