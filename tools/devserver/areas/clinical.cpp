// The development server's endpoints and demo records of the clinical workspace (the
// clinical area): the workspace of each demo visit and the consultation save.
//
// The visits are those of the practice's demo day (ids 500 to 507): each has a
// workspace with its patient, its check-in vitals and the doctor's macros; the
// completed ones also carry a written record and orders. A save (posted, or
// pushed from the outbox) is merged into the visit's record for the rest of the
// run, and a visit the demo does not know answers 404.

#include "areas/areas.h"
#include "dev_server.h"

#include <map>
#include <memory>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

ServerJson demoPatient(const char* id, const char* name, const char* phone, const char* allergies,
                       const char* chronic) {
  return {{"id", id},
          {"patient_id", id},
          {"full_name", name},
          {"phone", phone},
          {"gender", "M"},
          {"date_of_birth", "1988-04-12"},
          {"allergies", allergies},
          {"chronic_conditions", chronic},
          {"special_notes", ""}};
}

ServerJson emptyRecord(long long id) {
  return {{"id", id},
          {"appointment_id", id},
          {"history_of_present_illness", ""},
          {"general_examination", ""},
          {"treatment_notes", ""},
          {"educational_notes", ""},
          {"primary_diagnosis", ""},
          {"icd_10_code", ""},
          {"surgery_decision", false}};
}

// The doctor's macros, per consultation field.
ServerJson demoMacros() {
  return {{"history_of_present_illness",
           {{{"id", 1},
             {"en", "Fever and sore throat for three days, no cough."},
             {"ar", "حمى والتهاب في الحلق منذ ثلاثة أيام بدون سعال."}}}},
          {"general_examination",
           {{{"id", 2},
             {"en", "Conscious, oriented, chest clear, heart sounds normal."},
             {"ar", "واعٍ ومدرك، الصدر سليم، أصوات القلب طبيعية."}}}},
          {"treatment_notes",
           {{{"id", 3},
             {"en", "Rest, plenty of fluids, review in one week."},
             {"ar", "راحة وسوائل كثيرة ومراجعة بعد أسبوع."}}}}};
}

struct DemoWorkspace {
  ServerJson record;
  ServerJson patient;
  ServerJson vitals;
  ServerJson prescriptions = ServerJson::array();
  ServerJson labOrders = ServerJson::array();
  ServerJson pastRecords = ServerJson::array();
};

using Workspaces = std::map<long long, DemoWorkspace>;

std::shared_ptr<Workspaces> demoWorkspaces() {
  auto workspaces = std::make_shared<Workspaces>();
  const ServerJson ahmed = demoPatient("demo-patient-1", "أحمد صالح", "777100200", "", "");
  const ServerJson mona =
      demoPatient("demo-patient-2", "Mona Hassan", "777300400", "Penicillin", "Hypertension");
  const ServerJson khaled = demoPatient("demo-patient-3", "Khaled Yahya", "733555666", "", "");
  const ServerJson huda =
      demoPatient("demo-patient-4", "Huda Saleh", "711222333", "Sulfa drugs", "");
  const ServerJson saeed = demoPatient("demo-patient-5", "سعيد علي", "770987654", "", "Diabetes");
  const ServerJson amal = demoPatient("demo-patient-6", "Amal Nasser", "777888999", "", "");

  ServerJson done = emptyRecord(501);
  done["history_of_present_illness"] = "صداع وحمى منذ يومين.";
  done["general_examination"] = "Throat congested, no lymph nodes.";
  done["primary_diagnosis"] = "Acute pharyngitis";
  done["icd_10_code"] = "J02.9";
  done["treatment_notes"] = "Paracetamol, fluids, review if fever persists.";
  (*workspaces)[501] = {done,
                        ahmed,
                        {{"appointment_id", 501},
                         {"temperature", 36.8},
                         {"systolic_bp", 118},
                         {"diastolic_bp", 76},
                         {"pulse_rate", 72},
                         {"spo2", 98},
                         {"recorded_at", "08:45"}},
                        {{{"id", 9101},
                          {"medication_name", "Paracetamol 500 mg"},
                          {"dose", "1 tablet"},
                          {"frequency", "every 8 hours"},
                          {"duration", "5 days"},
                          {"status", "pending"}}},
                        ServerJson::array(),
                        ServerJson::array()};
  (*workspaces)[502] = {emptyRecord(502),
                        mona,
                        {{"appointment_id", 502},
                         {"temperature", 37.9},
                         {"systolic_bp", 135},
                         {"diastolic_bp", 88},
                         {"pulse_rate", 90},
                         {"spo2", 96},
                         {"weight_kg", 64.5},
                         {"recorded_at", "09:15"}},
                        ServerJson::array(),
                        {{{"id", 9201}, {"service_name", "CBC"}, {"status", "pending"}}},
                        {{{"id", 480},
                          {"date", "2025-11-02"},
                          {"primary_diagnosis", "Essential hypertension"},
                          {"treatment_notes", "Amlodipine 5 mg daily."}}}};
  (*workspaces)[503] = {emptyRecord(503),
                        khaled,
                        {{"appointment_id", 503}, {"temperature", 37.1}, {"pulse_rate", 84}}};
  (*workspaces)[504] = {emptyRecord(504), huda, {{"appointment_id", 504}}};
  (*workspaces)[505] = {emptyRecord(505), saeed, {{"appointment_id", 505}}};
  (*workspaces)[506] = {emptyRecord(506), amal, {{"appointment_id", 506}}};
  (*workspaces)[507] = {emptyRecord(507), ahmed, {{"appointment_id", 507}}};
  ServerJson yesterday = emptyRecord(500);
  yesterday["primary_diagnosis"] = "Low back pain";
  (*workspaces)[500] = {yesterday, khaled, {{"appointment_id", 500}}};
  return workspaces;
}

ServerJson workspaceData(const DemoWorkspace& w) {
  return {{"record", w.record},
          {"patient", w.patient},
          {"vitals", w.vitals},
          {"macros", demoMacros()},
          {"prescriptions", w.prescriptions},
          {"lab_orders", w.labOrders},
          {"radiology_orders", ServerJson::array()},
          {"procedures", ServerJson::array()},
          {"device_orders", ServerJson::array()},
          {"referrals", ServerJson::array()},
          {"past_records", w.pastRecords}};
}

// Writes a saved consultation over the visit's record; false for a visit the
// demo does not know.
bool mergeSave(Workspaces& workspaces, long long id, const ServerJson& save) {
  const auto it = workspaces.find(id);
  if (it == workspaces.end() || !save.is_object()) return false;
  for (const auto& [key, value] : save.items()) {
    if (key != "offline_id") it->second.record[key] = value;
  }
  return true;
}

long long visitId(const DevServer::RouteParams& params) {
  bool ok = false;
  const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
  return ok ? id : -1;
}

}  // namespace

void addClinicalDemo(DevServer& server) {
  const std::shared_ptr<Workspaces> workspaces = demoWorkspaces();

  server.serveSignedIn(
      "GET", QStringLiteral("/api/doctor/workspace/:id/"),
      [workspaces](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const auto it = workspaces->find(visitId(params));
        if (it == workspaces->end()) return Reply::error(404, QStringLiteral("Visit not found."));
        return Reply::success(workspaceData(it->second));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/workspace/:id/"),
      [workspaces](const ReceivedRequest& r, const DevServer::RouteParams& params,
                   const DemoUser&) {
        if (!mergeSave(*workspaces, visitId(params), r.json()))
          return Reply::error(404, QStringLiteral("Visit not found."));
        return Reply::success({{"id", visitId(params)}}, QStringLiteral("Consultation saved."));
      });

  // A consultation saved offline arrives with its visit in the payload.
  server.onPushedMutation([workspaces](const ServerJson& mutation) {
    const ServerJson payload = mutation.value("payload", ServerJson());
    if (!payload.is_object() || !payload.contains("appointment_status")) return;
    const ServerJson id = payload.value("appointment_id", ServerJson());
    if (id.is_number_integer()) mergeSave(*workspaces, id.get<long long>(), payload);
  });
}

}  // namespace hc::devserver
