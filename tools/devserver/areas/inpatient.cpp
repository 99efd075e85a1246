// The development server's endpoints and demo records of the inpatient wards (the
// inpatient area): the board's hospital statistics, admissions, transfers,
// bedside rounds and discharges (the emergency list is the acute area's), the
// ward map's bed telemetry, status toggle and sanitation, the one-click
// discharge's unbilled charges and finalization, and the bedside medication
// administration by barcode (its audit token checked as the server does), and
// the facility's staff roster, departments and set-up (wards with their
// generated beds join the ward map).
//
// Three wards with beds in every state; admitting to a bed that is not free
// is refused ("Bed is not available.") so that a refusal can be tried by
// hand.

#include "areas/areas.h"
#include "areas/demo_patients.h"
#include "dev_server.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace hc::devserver {

namespace {

using test::Reply;
using test::ServerJson;

// The ward state that the route handlers share through one shared_ptr, so a change made by one
// call shows in the next. Admissions have no list of their own: an admission exists only as the
// "active_..." keys on its bed, and handlers find it by searching the beds for its number. The
// state lives in memory and starts afresh with each ipdDemoRecords call.
struct InpatientDemo {
  ServerJson wards = ServerJson::array();
  ServerJson beds = ServerJson::array();
  std::map<QString, ServerJson> rounds;  // ward id -> rounds, newest first
  // The three seeded patients take 5001 to 5003, so the first admission made by hand is 5004.
  long long nextAdmission = 5001;
  long long nextRound = 1;
};

std::string ipdNowText() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

// Copies the ward's facts into the bed, so that later handlers can answer from the bed alone.
// wardId must be 1, 2 or 3, the keys of the table, because at() throws on another key. The status
// doubles as its own display text.
ServerJson ipdBed(long long id, const char* number, long long wardId, const char* status) {
  static const std::map<long long, std::tuple<const char*, const char*, const char*, const char*,
                                              const char*, double>>
      wardInfo{
          {1, {"General Ward A", "general", "General Ward", "1st Floor", "101", 150.0}},
          {2, {"Surgical Ward B", "surgical", "Surgical Ward", "2nd Floor", "201", 220.0}},
          {3, {"ICU", "icu", "Intensive Care Unit", "3rd Floor", "301", 600.0}},
      };
  const auto& [name, type, typeDisplay, floor, extension, rate] = wardInfo.at(wardId);
  return {{"id", id},
          {"bed_number", number},
          {"status", status},
          {"status_display", status},
          {"ward_id", wardId},
          {"ward_name", name},
          {"ward_type", type},
          {"ward_type_display", typeDisplay},
          {"floor", floor},
          {"daily_rate", rate},
          {"nurse_station_extension", extension}};
}

// Writes the status and the six patient keys as one set. ipdVacate erases the same six and
// ipdTransfer copies them, so a new key has to be added in all three. It does not look at the
// bed's present status; callers check that first.
void ipdOccupy(ServerJson& bed, const ServerJson& patientId, const std::string& name,
               long long admissionId, const std::string& reason) {
  bed["status"] = "occupied";
  bed["status_display"] = "occupied";
  bed["active_patient_id"] = patientId;
  bed["active_patient_name"] = name;
  bed["active_admission_id"] = admissionId;
  bed["admission_reason"] = reason;
  // The stay starts at the moment of the call, so the seeded patients count as admitted when the
  // records are built.
  bed["admitted_at"] = ipdNowText();
  bed["attending_doctor_name"] = "Khaled Nasser";
}

// Erases the patient keys instead of setting them to null, which lets value() fall back to its
// default and stops the old admission number from matching this bed.
void ipdVacate(ServerJson& bed, const char* status) {
  for (const char* key : {"active_patient_id", "active_patient_name", "active_admission_id",
                          "admission_reason", "admitted_at", "attending_doctor_name"}) {
    bed.erase(key);
  }
  bed["status"] = status;
  bed["status_display"] = status;
  // The housekeeping board shows this time. The status is wrapped in a std::string because == on
  // two char pointers would compare addresses, not text.
  if (std::string(status) == "cleaning") bed["cleaning_requested_at"] = ipdNowText();
}

// Builds the starting state in two steps: first the plain beds, then the patients of those marked
// "occupied". A bed seeded as occupied needs its ipdOccupy call below, or it would have no patient
// and no admission number.
std::shared_ptr<InpatientDemo> ipdDemoRecords() {
  auto demo = std::make_shared<InpatientDemo>();
  demo->wards = ServerJson::array({{{"id", 1},
                                    {"name", "General Ward A"},
                                    {"ward_type", "general"},
                                    {"ward_type_display", "General Ward"}},
                                   {{"id", 2},
                                    {"name", "Surgical Ward B"},
                                    {"ward_type", "surgical"},
                                    {"ward_type_display", "Surgical Ward"}},
                                   {{"id", 3},
                                    {"name", "ICU"},
                                    {"ward_type", "icu"},
                                    {"ward_type_display", "Intensive Care Unit"}}});
  // Beds are listed in id order, so a bed's index is its id less one: beds[7] is ICU-1, beds[1] is
  // A-2 and beds[9] is B-4. Inserting a bed in the middle would move the patients below to other
  // beds.
  demo->beds =
      ServerJson::array({ipdBed(1, "A-1", 1, "available"), ipdBed(2, "A-2", 1, "occupied"),
                         ipdBed(3, "A-3", 1, "cleaning"), ipdBed(4, "A-4", 1, "available"),
                         ipdBed(5, "B-1", 2, "available"), ipdBed(6, "B-2", 2, "reserved"),
                         ipdBed(7, "B-3", 2, "maintenance"), ipdBed(8, "ICU-1", 3, "occupied"),
                         ipdBed(9, "ICU-2", 3, "available"), ipdBed(10, "B-4", 2, "occupied")});
  // Admission 5001 is the ICU's (its hourly flowsheet), 5002 a labour on the
  // general ward (its partogram): areas/acute_icu_labour.cpp.
  ipdOccupy(demo->beds[7], "demo-patient-1", "أحمد صالح", demo->nextAdmission++,
            "Community-acquired pneumonia with sepsis");
  // Each ipdOccupy call takes the next admission number, so the order of the three calls decides
  // which patient has 5001, 5002 and 5003.
  ipdOccupy(demo->beds[1], "demo-patient-2", "Mona Hassan", demo->nextAdmission++, "Active labour");
  // A patient known by number, whose bedside vitals the nursing station files.
  ipdOccupy(demo->beds[9], "1042", "Salem Omar", demo->nextAdmission++,
            "Post-operative observation");
  return demo;
}

// The wards with their bed counts, as the statistics give them.
ServerJson ipdWardSummaries(const InpatientDemo& demo) {
  ServerJson wards = ServerJson::array();
  // The loop variable is a copy on purpose: the counts go into the reply, and the stored wards
  // stay without them.
  for (ServerJson ward : demo.wards) {
    long long total = 0;
    long long occupied = 0;
    for (const auto& bed : demo.beds) {
      // A ward without beds, such as one just created, keeps both counts at 0.
      if (bed["ward_id"] != ward["id"]) continue;
      ++total;
      // The comparison adds 1 or 0. At the start General Ward A has 4 beds with 1 occupied, and
      // the ICU has 2 with 1 occupied.
      occupied += bed["status"] == "occupied";
    }
    ward["total_beds"] = total;
    ward["occupied"] = occupied;
    wards.push_back(ward);
  }
  return wards;
}

// Returns a pointer into the beds array, or null. Adding beds can move the array's elements, so
// look the bed up again in each call and do not keep the pointer. The comparison respects JSON
// types: 3 finds bed 3, the string "3" finds nothing, and neither does null.
ServerJson* ipdBedById(InpatientDemo& demo, const ServerJson& id) {
  for (auto& bed : demo.beds) {
    if (bed["id"] == id) return &bed;
  }
  return nullptr;
}

// The name of a patient the server knows, else a placeholder.
std::string ipdPatientName(const DevServer& server, const ServerJson& patientId) {
  // The local keeps the data alive while the loop walks a reference into it. Reading a const
  // object with [] requires the key, so the bootstrap data must hold "patients".
  const ServerJson known = server.bootstrapData();
  for (const auto& patient : known["patients"]) {
    if (patient["patient_id"] == patientId) return patient["full_name"].get<std::string>();
  }
  // A string is appended as it is, since dump() would put quotes around it: "77" becomes Patient
  // 77.
  return "Patient " + (patientId.is_string() ? patientId.get<std::string>() : patientId.dump());
}

// Admits as "hospital/admit/" does; the refusal's message, or none.
std::optional<QString> ipdAdmit(InpatientDemo& demo, const DevServer& server,
                                const ServerJson& body, long long* admissionId) {
  // value() throws on anything but an object, so another kind of body is treated as naming no bed.
  // All checks come before the first change: a refused admission uses up no number and leaves the
  // bed alone.
  ServerJson* bed =
      body.is_object() ? ipdBedById(demo, body.value("bed_id", ServerJson())) : nullptr;
  if (!bed) return QStringLiteral("Bed not found.");
  if ((*bed)["status"] != "available") return QStringLiteral("Bed is not available.");
  const ServerJson patientId = body.value("patient_id", ServerJson());
  // The id must be a JSON string. The number 1042 is refused, while "1042" is accepted, which
  // matches how the beds store and compare patient ids.
  if (!patientId.is_string() || patientId.get<std::string>().empty()) {
    return QStringLiteral("A patient is required.");
  }
  *admissionId = demo.nextAdmission++;
  // The name comes from the server's own patient list and not from the request; a request without
  // a reason gets the general one.
  ipdOccupy(*bed, patientId, ipdPatientName(server, patientId), *admissionId,
            body.value("admission_reason", std::string("General Inpatient Admission")));
  return std::nullopt;
}

// Moves a stay between beds: the source is found by admission number, the target by bed id.
// Returns the refusal's text, or nothing once the move is done, and changes no bed before the
// checks have passed.
std::optional<QString> ipdTransfer(InpatientDemo& demo, const ServerJson& body) {
  if (!body.is_object()) return QStringLiteral("Invalid transfer.");
  ServerJson* from = nullptr;
  for (auto& bed : demo.beds) {
    if (bed.value("active_admission_id", ServerJson()) ==
        body.value("admission_id", ServerJson())) {
      from = &bed;
    }
  }
  ServerJson* to = ipdBedById(demo, body.value("target_bed_id", ServerJson()));
  if (!from || !to) return QStringLiteral("Admission or bed not found.");
  // This also refuses a transfer of a patient to the bed they already lie in, as that bed is
  // occupied.
  if ((*to)["status"] != "available") return QStringLiteral("Target bed is not available.");
  // Only the six patient keys travel; number, ward and daily rate belong to the bed. Admission
  // number and admission time are carried over, so the stay continues and does not start anew.
  ServerJson moved = *from;
  for (const char* key : {"active_patient_id", "active_patient_name", "active_admission_id",
                          "admission_reason", "admitted_at", "attending_doctor_name"}) {
    (*to)[key] = moved[key];
  }
  (*to)["status"] = "occupied";
  (*to)["status_display"] = "occupied";
  // The bed left behind goes to "cleaning" and not to "available", so it turns up on the
  // housekeeping board before it can be used again.
  ipdVacate(*from, "cleaning");
  return std::nullopt;
}

// The audit token of a barcode administration as the server derives it:
// lower-case hex HMAC-SHA256 under the signing key of
// "<admission id>|<medication_barcode>|<X-Audit-Timestamp>".
QByteArray ipdAuditToken(const QByteArray& key, const QString& admissionId,
                         const std::string& barcode, const QByteArray& timestamp) {
  // For admission 5001, barcode 123 and timestamp 1700000000000 the message is
  // "5001|123|1700000000000". A client must join the same texts in the same order.
  const QByteArray message =
      admissionId.toUtf8() + '|' + QByteArray::fromStdString(barcode) + '|' + timestamp;
  // Qt's hash takes the message first and the key second. The hex text is 64 characters long.
  return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

// An administration's audit headers: a timestamp within five minutes of now
// and the token for it.
bool ipdAuditAccepted(const test::ReceivedRequest& request, const QByteArray& key,
                      const QString& admissionId, const std::string& barcode) {
  // Kept as the bytes received, because the token is computed over exactly this text. The number
  // parsed from it serves only the time check.
  const QByteArray timestamp = request.header("X-Audit-Timestamp");
  bool ok = false;
  const qint64 at = timestamp.toLongLong(&ok);
  // The limit is 300,000 milliseconds in either direction, so a client clock may run ahead as well
  // as behind. An empty or non-numeric timestamp fails here too.
  if (!ok || std::llabs(QDateTime::currentMSecsSinceEpoch() - at) > 5 * 60 * 1000) return false;
  const QByteArray given = request.header("X-Audit-Token");
  const QByteArray wanted = ipdAuditToken(key, admissionId, barcode, timestamp);
  // The loop below indexes both texts by the wanted length, so a shorter token must be turned away
  // first.
  if (given.size() != wanted.size()) return false;
  int difference = 0;  // every byte compared, whatever the first mismatch
  // XOR gives 0 only for equal bytes, and OR keeps any bit once set, so the result is 0 only if
  // all bytes agree.
  for (qsizetype i = 0; i < wanted.size(); ++i) difference |= given[i] ^ wanted[i];
  return difference == 0;
}

// Whether a round was filed for the patient: rounds carry the patient's
// number, the bed its text ("1042").
bool fromPatientNumber(const ServerJson& round, const ServerJson& patientId) {
  // The number 1042 matches the text "1042". A filed id that is not an integer, or a bed id such
  // as "demo-patient-1", does not match.
  const ServerJson filed = round.value("patient_id", ServerJson());
  return filed.is_number_integer() && patientId.is_string() &&
         std::to_string(filed.get<long long>()) == patientId.get<std::string>();
}

// A reply the server read and did not act on.
Reply ipdRefusal(const char* message) {
  // The HTTP status is 200, so a client has to read "status" in the body to notice the refusal.
  // Reply::error is used where the HTTP status itself should tell.
  return Reply::json(200, {{"status", "error"}, {"message", message}});
}

// The live telemetry of a bed: the patient, vitals, doctor, admission,
// charges estimate and medications of an occupied bed; nothing else for the
// others.
ServerJson ipdTelemetry(const ServerJson& bed) {
  // A free bed still gets a valid reply: an empty object, without "patient" or "vitals".
  if (bed["status"] != "occupied") return ServerJson::object();
  const long long id = bed["id"].get<long long>();
  // The bed id alone picks the vitals, so they are the same on every call. The beds occupied at
  // the start, 2, 8 and 10, are all even and show alarming values; admit to bed 1, 5 or 9 to see
  // normal ones.
  const bool alarming = id % 2 == 0;
  ServerJson medications = ServerJson::array({{{"medication__name", "Ceftriaxone"},
                                               {"dosage", "1 g"},
                                               {"route", "IV"},
                                               {"frequency", "Every 12 hours"}},
                                              {{"medication__name", "Paracetamol"},
                                               {"dosage", "500 mg"},
                                               {"route", "PO"},
                                               {"frequency", "Every 6 hours as needed"}}});
  // The demo patient's own facts; a patient admitted from elsewhere (the
  // emergency room) is given what the bed knows.
  const ServerJson patientId = bed.value("active_patient_id", ServerJson());
  ServerJson patient = {{"full_name", bed.value("active_patient_name", std::string())},
                        {"gender", ServerJson()},
                        {"age", ServerJson()},
                        {"id", patientId},
                        {"phone", ServerJson()},
                        {"allergies", ""}};
  for (const DemoPatientFacts& facts : demoPatientFacts()) {
    // An id that is not a string matches no demo patient, which leaves gender, age and phone null
    // and the allergies empty.
    if (!patientId.is_string() || patientId.get<std::string>() != facts.id) continue;
    patient["gender"] = demoSexWord(facts);
    patient["age"] = facts.age;
    patient["phone"] = facts.phone;
    patient["allergies"] = facts.allergies;
  }
  // Patient, doctor, reason, admission time and daily rate come from the bed; vitals, length of
  // stay and medications are fixed. The estimate is 450 plus one day's rate, so 1050 for an ICU
  // bed, and is not derived from ipdUnbilledCharges. The map values fit the bp pairs: (92 + 2 *
  // 58) / 3 is about 69, and (124 + 2 * 78) / 3 about 93.
  return {{"patient", patient},
          {"vitals",
           {{"pulse", alarming ? 118 : 82},
            {"bp", alarming ? "92/58" : "124/78"},
            {"spo2", alarming ? 91 : 98},
            {"temp", alarming ? 38.6 : 36.9},
            {"map", alarming ? 69 : 93},
            {"qsofa", alarming ? 2 : 0}}},
          {"doctor",
           {{"full_name", bed.value("attending_doctor_name", std::string("Khaled Nasser"))},
            {"specialty", "Internal Medicine"}}},
          {"admission",
           {{"admission_reason", bed.value("admission_reason", ServerJson())},
            {"admitted_at", bed.value("admitted_at", ServerJson())},
            {"stay_hours", 30},
            {"stay_days", 1}}},
          {"unbilled_charges_estimate", 450.0 + bed.value("daily_rate", 0.0)},
          {"active_medications", medications}};
}

// The unbilled charges of the patient in an occupied bed.
ServerJson ipdUnbilledCharges(const ServerJson& bed) {
  // The rate is the one that ipdBed copied from the ward: 150, 220 or 600.
  const double rate = bed.value("daily_rate", 0.0);
  ServerJson items = ServerJson::array({{{"name", "Bed day"},
                                         {"category", "Accommodation"},
                                         {"quantity", 2},
                                         {"total_price", rate * 2}},
                                        {{"name", "Complete blood count"},
                                         {"category", "Laboratory"},
                                         {"quantity", 1},
                                         {"total_price", 35.0}},
                                        {{"name", "Ceftriaxone 1 g IV"},
                                         {"category", "Pharmacy"},
                                         {"quantity", 4},
                                         {"unit_price", 60.0}}});
  const double gross = rate * 2 + 35.0 + 60.0;
  const double insurance = 100.0;
  // For an ICU bed the gross is 1200 + 35 + 60 = 1295 and the patient's share 1195. The due amount
  // is sent as the text "1195.00", while the other totals are numbers, so a client meets both
  // forms.
  return {{"total_gross", gross},
          {"insurance_share", insurance},
          {"patient_share", gross - insurance},
          {"total_unbilled_due", QString::number(gross - insurance, 'f', 2).toStdString()},
          {"items", items}};
}

// The turnkey onboarding of the demo hospital: what its set-up holds, how
// ready it is, and the presets, bundles and sandbox it provisions.
struct OnboardingDemo {
  // The preset calls only ever switch this flag and the staff flag on; the sandbox flag can go
  // both ways, by seeding and purging.
  bool infrastructure = false;
  bool staff = false;
  bool sandbox = false;
  // Every accepted import appends its key, so a bundle imported twice is in the list twice and
  // counted twice.
  std::vector<std::string> bundles;
};

// Only the ward and bed counts are taken from live records, so they grow as the set-up screen adds
// to them. The other figures follow from the flags and bundles: with "emergency" and
// "general_surgery" imported there are 40 + 12 = 52 inventory items and 2 + 6 = 8 packages.
ServerJson onboardingSummary(const OnboardingDemo& onboarding, const InpatientDemo& ward) {
  long long inventory = 0;
  long long packages = 0;
  for (const auto& bundle : onboarding.bundles) {
    inventory += bundle == "emergency" ? 40 : 12;
    packages += bundle == "general_surgery" ? 6 : 2;
  }
  return {{"departments_count", onboarding.infrastructure ? 8 : 3},
          {"wards_count", static_cast<long long>(ward.wards.size())},
          {"beds_count", static_cast<long long>(ward.beds.size())},
          {"theaters_count", onboarding.infrastructure ? 4 : 2},
          {"doctors_count", onboarding.staff ? 14 : 4},
          {"staff_count", onboarding.staff ? 22 : 6},
          {"inventory_items_count", inventory},
          {"packages_count", packages},
          {"insurers_count", 2}};
}

// Starts at 40 and adds 20 for each of three steps: infrastructure, staff and at least one bundle.
// A step not done adds an issue instead, so "is_ready" is true exactly when the score reaches 100.
// Further bundles add nothing, and the sandbox does not count.
ServerJson onboardingReadiness(const OnboardingDemo& onboarding) {
  ServerJson issues = ServerJson::array();
  long long score = 40;
  if (onboarding.infrastructure) {
    score += 20;
  } else {
    issues.push_back("Standard departments and operating theatres are not deployed.");
  }
  if (onboarding.staff) {
    score += 20;
  } else {
    issues.push_back("No clinical staff roster has been provisioned.");
  }
  if (onboarding.bundles.empty()) {
    issues.push_back("The inpatient pharmacy holds no formulations.");
  } else {
    score += 20;
  }
  return {{"is_ready", issues.empty()},
          {"readiness_score", score},
          {"issues", issues},
          {"warnings", ServerJson::array()},
          {"checks_passed", ServerJson::array()}};
}

// The onboarding progress belongs to these handlers alone, while the ward records are the ones the
// ward routes change. The summary and the readiness are worked out on each request, so they need
// no update after a preset or an import.
void addOnboardingDemo(DevServer& server, const std::shared_ptr<InpatientDemo>& ward) {
  auto onboarding = std::make_shared<OnboardingDemo>();
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/onboarding/state/"),
      [onboarding, ward](const test::ReceivedRequest&, const DevServer::RouteParams&,
                         const DemoUser&) {
        return Reply::success(
            {{"clinic",
              {{"id", 1},
               {"name", "Demo Hospital"},
               {"facility_type", "hospital"},
               {"is_active", true}}},
             {"summary", onboardingSummary(*onboarding, *ward)},
             {"available_bundles", ServerJson::array({"cardiology", "orthopedics",
                                                      "general_surgery", "obgyn", "emergency"})}});
      });
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/onboarding/verify-readiness/"),
      [onboarding](const test::ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        return Reply::success(onboardingReadiness(*onboarding));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/onboarding/preset-infrastructure/"),
      [onboarding](const test::ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        // Setting the flag is the whole effect: the summary then gives 8 departments and 4
        // theatres and the score gains 20, while the stored wards and beds stay as they are.
        // Repeating the call changes nothing.
        onboarding->infrastructure = true;
        return Reply::success(ServerJson::object(),
                              QStringLiteral("Standard departments, wards and theatres deployed."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/onboarding/preset-staff/"),
      [onboarding](const test::ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        // Raises the summary to 14 doctors and 22 staff. The roster of addStaffDemo is a separate
        // list and does not receive the two accounts named in the reply.
        onboarding->staff = true;
        return Reply::success(ServerJson::array({{{"username", "dr.internal"}, {"role", "DOCTOR"}},
                                                 {{"username", "nurse.ward"}, {"role", "NURSE"}}}));
      });
  server.serveSignedIn("POST", QStringLiteral("/api/hospital/onboarding/import-specialty-bundle/"),
                       [onboarding](const test::ReceivedRequest& request,
                                    const DevServer::RouteParams&, const DemoUser&) {
                         const ServerJson body = request.json();
                         const std::string key = body.value("bundle_key", std::string());
                         // The same five keys stand in the state reply's "available_bundles"; a
                         // new bundle has to be added to both lists, or it would be offered and
                         // then refused.
                         for (const char* known : {"cardiology", "orthopedics", "general_surgery",
                                                   "obgyn", "emergency"}) {
                           if (key == known) {
                             onboarding->bundles.push_back(key);
                             return Reply::success({{"bundle_key", key}});
                           }
                         }
                         return ipdRefusal("Unknown specialty bundle.");
                       });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/onboarding/seed-training-sandbox/"),
      [onboarding](const test::ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        // A second seeding is refused until the purge call has cleared the flag.
        if (onboarding->sandbox) return ipdRefusal("The training sandbox is already seeded.");
        onboarding->sandbox = true;
        return Reply::success(
            ServerJson::object(),
            QStringLiteral("5 training patients seeded with ER and IPD records."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/onboarding/purge-training-sandbox/"),
      [onboarding](const test::ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        // Purging works whether or not the sandbox was seeded, so a client may call it at any
        // time.
        onboarding->sandbox = false;
        return Reply::success(ServerJson::object(), QStringLiteral("Training sandbox purged."));
      });
}

}  // namespace

// The facility's staff roster and departments: the staff screen toggles and
// hires, the infrastructure screen creates departments, wards with their beds
// (which join the ward map) and assigns doctors.
struct StaffDemo {
  ServerJson staff = ServerJson::array();
  ServerJson departments = ServerJson::array();
  // The four counters start above the seeded ids (staff 101 to 105, departments up to 4, wards up
  // to 3, beds up to 10), so new records cannot share an id with them. They only count up.
  long long nextStaff = 120;
  long long nextDepartment = 10;
  long long nextWard = 10;
  long long nextBed = 100;
};

// The texts are copied into the JSON strings, so a caller may pass pointers that live only as long
// as the call. The department is stored by name, not by id.
ServerJson staffRecord(long long id, const char* first, const char* last, const char* username,
                       const char* role, const char* roleDisplay, bool active,
                       const char* department) {
  return {{"id", id},
          {"username", username},
          {"email", std::string(username) + "@demo-hospital.example"},
          {"first_name", first},
          {"last_name", last},
          {"full_name", std::string(first) + " " + last},
          {"role", role},
          {"role_display", roleDisplay},
          {"is_active", active},
          {"department", department}};
}

// A role missing from the table is shown as "Staff" and is not refused. The result points to a
// string literal, so it stays valid after the call.
const char* staffRoleDisplay(const std::string& role) {
  static const std::map<std::string, const char*> names{{"SURGEON", "Surgeon"},
                                                        {"DOCTOR", "Doctor"},
                                                        {"NURSE", "Nurse"},
                                                        {"RECEPTIONIST", "Receptionist"},
                                                        {"CASHIER", "Cashier"},
                                                        {"LAB_TECH", "Laboratory Technician"},
                                                        {"RAD_TECH", "Radiology Technician"},
                                                        {"IPD_MANAGER", "Ward Manager"}};
  const auto found = names.find(role);
  return found == names.end() ? "Staff" : found->second;
}

// Registers the roster, department and set-up routes. They share a StaffDemo of their own; the
// ward records come from the caller, because creating wards and beds has to change what the ward
// map reads.
void addStaffDemo(DevServer& server, const std::shared_ptr<InpatientDemo>& ward) {
  auto demo = std::make_shared<StaffDemo>();
  demo->departments = ServerJson::array({{{"id", 1}, {"name", "Internal Medicine"}, {"code", "IM"}},
                                         {{"id", 2}, {"name", "Surgery"}, {"code", "SURG"}},
                                         {{"id", 4}, {"name", "Cardiology"}, {"code", "CARD"}}});
  demo->staff = ServerJson::array(
      {staffRecord(101, "Khaled", "Nasser", "dr.khaled", "SURGEON", "Surgeon", true, "Surgery"),
       staffRecord(102, "Huda", "Saeed", "dr.huda", "DOCTOR", "Doctor", true, "Cardiology"),
       staffRecord(103, "Amal", "Yousef", "nurse.amal", "NURSE", "Nurse", true,
                   "Internal Medicine"),
       staffRecord(104, "Sami", "Ali", "lab.sami", "LAB_TECH", "Laboratory Technician", true,
                   "General"),
       staffRecord(105, "Omar", "Fadel", "cashier.omar", "CASHIER", "Cashier", false, "General")});

  server.serveSignedIn("GET", QStringLiteral("/api/hospital/staff/"),
                       [demo](const test::ReceivedRequest&, const DevServer::RouteParams&,
                              const DemoUser&) { return Reply::success(demo->staff); });
  server.serveSignedIn("GET", QStringLiteral("/api/catalog/departments/"),
                       [demo](const test::ReceivedRequest&, const DevServer::RouteParams&,
                              const DemoUser&) { return Reply::success(demo->departments); });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/staff/"),
      [demo](const test::ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        // Gives an empty string for a body that is not an object, a missing key or a value that is
        // not text. The checks below therefore treat all of these as "not given".
        const auto text = [&body](const char* key) {
          return body.is_object() && body.contains(key) && body[key].is_string()
                     ? body[key].get<std::string>()
                     : std::string();
        };
        const std::string username = text("username");
        // The password is only checked for being there; it is not kept in the record.
        if (username.empty() || text("password").empty()) {
          return Reply::error(400, QStringLiteral("Username and password are required."));
        }
        // Deactivated accounts count too, so the name of a switched-off member stays taken.
        for (const auto& staff : demo->staff) {
          if (staff["username"] == username) {
            return Reply::error(400, QStringLiteral("This username is already taken."));
          }
        }
        std::string department = "General";
        // Safe to ask without another object check: a username was found, so the body is an
        // object.
        if (body.contains("department_id")) {
          // An id that matches no department leaves the new member in "General".
          for (const auto& d : demo->departments)
            if (d["id"] == body["department_id"]) department = d["name"].get<std::string>();
        }
        const std::string role = text("role").empty() ? "NURSE" : text("role");
        // The number is taken only after all checks, so a refused request uses none up; the first
        // hire becomes 120. New members start active.
        ServerJson staff = staffRecord(demo->nextStaff++, text("first_name").c_str(),
                                       text("last_name").c_str(), username.c_str(), role.c_str(),
                                       staffRoleDisplay(role), true, department.c_str());
        // Replaces the address that staffRecord built from the username by the one sent, which is
        // empty if none was given.
        staff["email"] = text("email");
        demo->staff.push_back(staff);
        return Reply::success(staff, QStringLiteral("Staff member registered."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/staff/:id/toggle/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        // A path that is not a number becomes 0, which no staff member has, so it ends in the 404
        // below.
        const long long id = params.at(QStringLiteral("id")).toLongLong();
        for (auto& staff : demo->staff) {
          if (staff["id"] != id) continue;
          // A true toggle: the request carries no wanted state, so sending it twice restores the
          // first one. Member 105 starts inactive and becomes active on the first call.
          staff["is_active"] = !staff["is_active"].get<bool>();
          return Reply::success({{"id", id}, {"is_active", staff["is_active"]}},
                                QStringLiteral("Access status toggled."));
        }
        return Reply::error(404, QStringLiteral("Staff member not found."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/infrastructure/setup/"),
      [demo, ward](const test::ReceivedRequest& request, const DevServer::RouteParams&,
                   const DemoUser&) {
        const ServerJson body = request.json();
        // One route serves three actions. A body that is not an object gives an empty action and
        // falls through to the last refusal, so inside the branches the body is known to be an
        // object.
        const std::string action =
            body.is_object() ? body.value("action", std::string()) : std::string();
        // A name that is not text counts as missing and is refused by the branches that need one.
        const std::string name =
            body.is_object() && body.contains("name") && body["name"].is_string()
                ? body["name"].get<std::string>()
                : std::string();
        if (action == "create_department") {
          if (name.empty()) return Reply::error(400, QStringLiteral("A department needs a name."));
          ServerJson department = {{"id", demo->nextDepartment++},
                                   {"name", name},
                                   {"code", body.value("code", std::string())}};
          demo->departments.push_back(department);
          return Reply::success(department, QStringLiteral("Department created."));
        }
        if (action == "create_ward") {
          if (name.empty()) return Reply::error(400, QStringLiteral("A ward needs a name."));
          // The first new ward has id 10. Without a type it is "general_medical", and its own name
          // serves as the type's display text.
          ServerJson created = {
              {"id", demo->nextWard++},
              {"name", name},
              {"ward_type", body.value("ward_type", std::string("general_medical"))},
              {"ward_type_display", name}};
          // Stored in the shared ward records, so the statistics and the onboarding summary
          // include the ward from the next request on.
          ward->wards.push_back(created);
          return Reply::success(created, QStringLiteral("Ward created."));
        }
        if (action == "create_beds") {
          const long long wardId = body.value("ward_id", 0LL);
          const long long count = body.value("bed_count", 0LL);
          // Zero is allowed: nothing is added and the reply says that 0 were created.
          if (count < 0 || count > 200) {
            return Reply::error(400, QStringLiteral("Between 0 and 200 beds at a time."));
          }
          const std::string prefix = body.value("prefix", std::string("BED"));
          // With prefix "C" and a count of 3 the beds are C-1, C-2 and C-3. The numbering begins
          // at 1 on every call, so a second batch with the same prefix repeats the bed numbers;
          // only the ids stay distinct.
          for (long long i = 1; i <= count; ++i) {
            const std::string number = prefix + "-" + std::to_string(i);
            ward->beds.push_back(ipdBed(demo->nextBed++, number.c_str(), wardId, "available"));
          }
          return Reply::success({{"ward_id", wardId}, {"created", count}},
                                QStringLiteral("Beds generated."));
        }
        return Reply::error(400, QStringLiteral("Unknown set-up action."));
      });
  server.serveSignedIn(
      "PATCH", QStringLiteral("/api/hospital/doctors/:id/assign/"),
      [demo](const test::ReceivedRequest& request, const DevServer::RouteParams& params,
             const DemoUser&) {
        const long long id = params.at(QStringLiteral("id")).toLongLong();
        const ServerJson body = request.json();
        for (auto& staff : demo->staff) {
          if (staff["id"] != id) continue;
          // Looks the id up to store the department's name, as the roster shows names. If no
          // department matches, the record stays as it was and is returned all the same.
          for (const auto& d : demo->departments) {
            if (body.is_object() && d["id"] == body.value("department_id", ServerJson())) {
              staff["department"] = d["name"];
            }
          }
          return Reply::success(staff, QStringLiteral("Doctor assigned."));
        }
        return Reply::error(404, QStringLiteral("Doctor not found."));
      });
}

// Builds the records, registers the ward routes, hands the same records to the onboarding and
// staff routes, and returns a function that admits a patient directly, without an HTTP request.
// Some handlers keep a reference to the server, so it has to live as long as they can run.
AdmitToWard addInpatientDemo(DevServer& server) {
  auto demo = ipdDemoRecords();

  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital-stats/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        // Beds are sent as stored, with the patient keys on the occupied ones; the ward counts are
        // worked out afresh, so they cannot drift from the beds.
        return Reply::success({{"beds", demo->beds}, {"wards", ipdWardSummaries(*demo)}});
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/admit/"),
      [demo, &server](const test::ReceivedRequest& request, const DevServer::RouteParams&,
                      const DemoUser&) {
        long long admissionId = 0;
        // ipdAdmit returns a text only when it refuses, and it fills in admissionId only on
        // success.
        if (auto refusal = ipdAdmit(*demo, server, request.json(), &admissionId)) {
          return Reply::error(400, *refusal);
        }
        return Reply::success({{"admission_id", admissionId}}, QStringLiteral("Patient admitted."));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/beds/transfer-patient/"),
      [demo](const test::ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        if (auto refusal = ipdTransfer(*demo, request.json())) return Reply::error(400, *refusal);
        return Reply::success(ServerJson::object(), QStringLiteral("Patient transferred."));
      });

  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/ward/:id/rounds/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        // Rounds are kept under the ward id as text, exactly as it stands in the path. find is
        // used so that reading does not create an entry; a ward without rounds gets an empty list.
        const auto found = demo->rounds.find(params.at(QStringLiteral("id")));
        return Reply::success(found == demo->rounds.end() ? ServerJson::array() : found->second);
      });

  server.serveSignedIn("POST", QStringLiteral("/api/hospital/ward/:id/rounds/"),
                       [demo](const test::ReceivedRequest& request,
                              const DevServer::RouteParams& params, const DemoUser& user) {
                         const ServerJson body = request.json();
                         if (!body.is_object())
                           return Reply::error(400, QStringLiteral("Invalid vitals."));
                         // The vitals are stored under whatever keys the client sent. Only the
                         // offline id is dropped, and "notes" is renamed to "clinical_notes".
                         ServerJson round = body;
                         round.erase("offline_id");
                         round.erase("notes");
                         // Set after the copy, so an "id" sent by the client is overwritten by the
                         // server's number.
                         round["id"] = demo->nextRound++;
                         round["clinical_notes"] = body.value("notes", std::string());
                         round["recorded_by_name"] =
                             user.profile.value("full_name", std::string("Nurse"));
                         ServerJson& rounds = demo->rounds[params.at(QStringLiteral("id"))];
                         // The map creates a missing ward's entry as null, which has to become an
                         // array before its begin() can serve for the insertion.
                         if (!rounds.is_array()) rounds = ServerJson::array();
                         // Inserting at the front keeps the list newest first without sorting.
                         rounds.insert(rounds.begin(), round);
                         return Reply::success(round);
                       });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/discharge/:id/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const long long admissionId = params.at(QStringLiteral("id")).toLongLong();
        for (auto& bed : demo->beds) {
          // A bed without a patient yields null here, which equals no number, so free beds are
          // passed over. The same holds for a path that is not a number: it becomes 0, and
          // admissions count up from 5001.
          if (bed.value("active_admission_id", ServerJson()) == admissionId) {
            ipdVacate(bed, "cleaning");
            return Reply::success(ServerJson::object(), QStringLiteral("Patient discharged."));
          }
        }
        return Reply::error(404, QStringLiteral("Admission not found."));
      });

  // The ward map's bed calls (online only).
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/beds/:id/telemetry/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        // The id in the path is text and the beds hold numbers, so it must be converted before the
        // lookup; the string itself would match no bed.
        const ServerJson* bed = ipdBedById(*demo, params.at(QStringLiteral("id")).toLongLong());
        if (!bed) return Reply::error(404, QStringLiteral("Bed not found."));
        return Reply::success(ipdTelemetry(*bed));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/beds/:id/toggle-status/"),
      [demo](const test::ReceivedRequest& request, const DevServer::RouteParams& params,
             const DemoUser&) {
        ServerJson* bed = ipdBedById(*demo, params.at(QStringLiteral("id")).toLongLong());
        if (!bed) return Reply::error(404, QStringLiteral("Bed not found."));
        const ServerJson body = request.json();
        const std::string status =
            body.is_object() ? body.value("status", std::string()) : std::string();
        // "occupied" cannot be set by hand, since such a bed would have no patient; admission and
        // transfer are the ways to it.
        if (status != "available" && status != "cleaning") {
          return ipdRefusal("Unknown bed status.");
        }
        // Keeps the status and the patient keys in step: changing the status alone would leave the
        // patient's data on a bed shown as free. Reserved and maintenance beds may be changed.
        if ((*bed)["status"] == "occupied") {
          return ipdRefusal("An occupied bed must be discharged first.");
        }
        (*bed)["status"] = status;
        (*bed)["status_display"] = status;
        return Reply::success(
            ServerJson::object(),
            QStringLiteral("Bed status set to %1.").arg(QString::fromStdString(status)));
      });

  // The housekeeping board: one task per bed being cleaned (its id is the
  // bed's), asked for when the bed was left; marking it clean frees the bed.
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/housekeeping/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson tasks = ServerJson::array();
        for (const auto& bed : demo->beds) {
          // The board has no records of its own. A task exists as long as its bed is in "cleaning"
          // and vanishes with the status.
          if (bed["status"] != "cleaning") continue;
          // The seeded bed A-3 starts in cleaning without a request time, so it shows the time of
          // the current request, which moves on with each refresh.
          tasks.push_back({{"id", bed["id"]},
                           {"ward_name", bed["ward_name"]},
                           {"bed_number", bed["bed_number"]},
                           {"requested_at", bed.value("cleaning_requested_at", ipdNowText())}});
        }
        return Reply::success(tasks);
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/housekeeping/:id/complete/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        ServerJson* bed = ipdBedById(*demo, params.at(QStringLiteral("id")).toLongLong());
        if (!bed) return Reply::error(404, QStringLiteral("Housekeeping task not found."));
        // Stops a task from being completed twice and keeps this route from freeing an occupied,
        // reserved or maintenance bed.
        if ((*bed)["status"] != "cleaning") {
          return ipdRefusal("This bed is not waiting for cleaning.");
        }
        (*bed)["status"] = "available";
        (*bed)["status_display"] = "available";
        // Removed so that a later cleaning of the same bed does not show this one's time.
        bed->erase("cleaning_requested_at");
        return Reply::success(ServerJson::object(), QStringLiteral("Bed marked clean."));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/beds/:id/sanitize/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        ServerJson* bed = ipdBedById(*demo, params.at(QStringLiteral("id")).toLongLong());
        if (!bed) return Reply::error(404, QStringLiteral("Bed not found."));
        // Without this test the call could mark a bed as available while a patient still lies in
        // it.
        if ((*bed)["status"] != "cleaning") {
          return ipdRefusal("Only a bed being cleaned can be sanitized.");
        }
        (*bed)["status"] = "available";
        (*bed)["status_display"] = "available";
        return Reply::success(ServerJson::object(), QStringLiteral("Bed sanitized."));
      });

  // The one-click discharge (online only).
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/billing/patient/:id/unbilled-charges/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        // Here the id stays text, unlike the admission and bed ids: patient ids are stored as
        // strings, so "1042" from the path matches bed B-4.
        const std::string patientId = params.at(QStringLiteral("id")).toStdString();
        for (const auto& bed : demo->beds) {
          if (bed.value("active_patient_id", ServerJson()) == patientId) {
            return Reply::success(ipdUnbilledCharges(bed));
          }
        }
        // A patient who is in no bed is not an error: the reply has zero totals and no items, and
        // leaves out "total_unbilled_due".
        return Reply::success({{"total_gross", 0},
                               {"insurance_share", 0},
                               {"patient_share", 0},
                               {"items", ServerJson::array()}});
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/inpatient/:id/fast-discharge-finalize/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const long long admissionId = params.at(QStringLiteral("id")).toLongLong();
        for (auto& bed : demo->beds) {
          if (bed.value("active_admission_id", ServerJson()) == admissionId) {
            // The bed is freed and nothing else is stored. The charges go with it: they are
            // computed from the patient's bed, so a later query for this patient gives zeros.
            ipdVacate(bed, "cleaning");
            return Reply::success(ServerJson::object(),
                                  QStringLiteral("Stay closed and invoice generated."));
          }
        }
        // A repeated call ends here, because the first one removed the admission number. This
        // route answers 200 with an error status, where the plain discharge above answers 404.
        return ipdRefusal("Admission not found.");
      });

  // The bedside administration by barcode (online only). Packages whose
  // barcode starts with 999 are expired, so that a refusal can be tried by
  // hand.
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/inpatient/:id/administer-barcode/"),
      [demo, &server](const test::ReceivedRequest& request, const DevServer::RouteParams& params,
                      const DemoUser&) {
        // Kept as text because the token is computed over the id as written in the path; it
        // becomes a number only to search the beds.
        const QString id = params.at(QStringLiteral("id"));
        const ServerJson body = request.json();
        const std::string barcode =
            body.is_object() ? body.value("medication_barcode", std::string()) : std::string();
        // Checked before anything else, so a request with a bad token learns nothing about the
        // admission or the barcode. An empty barcode still needs a token computed over the empty
        // text.
        if (!ipdAuditAccepted(request, server.server().signingKey(), id, barcode)) {
          return Reply::error(403, QStringLiteral("Audit token rejected."));
        }
        bool admitted = false;
        for (const auto& bed : demo->beds) {
          admitted = admitted || bed.value("active_admission_id", ServerJson()) == id.toLongLong();
        }
        if (!admitted) return ipdRefusal("Admission not found.");
        if (barcode.empty()) return ipdRefusal("No medication barcode.");
        // rfind with position 0 tests only the start of the text: 9991234 is refused, 1299934 is
        // not.
        if (barcode.rfind("999", 0) == 0) {
          return ipdRefusal("Package expired: administration blocked by pharmacy.");
        }
        // The administration is confirmed but not stored, so the same package can be sent again
        // with the same result.
        return Reply::success({{"medication_barcode", barcode}, {"administered_at", ipdNowText()}},
                              QStringLiteral("Administration recorded."));
      });

  // The inpatient directory: the admissions of the occupied beds, narrowed
  // by name or bed ("q") and ward type ("ward_type": icu, general_medical).
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/patients/"),
      [demo](const test::ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        // Both sides are lower-cased and matched as substrings, so "b-" finds bed B-4 and "mona"
        // finds Mona Hassan. An empty q lets everybody through.
        const QString q = request.queryItem(QStringLiteral("q")).trimmed().toLower();
        QString wardType = request.queryItem(QStringLiteral("ward_type"));
        // The seeded general ward carries the type "general", while the client asks for
        // "general_medical"; without this step that filter would miss its beds.
        if (wardType == QStringLiteral("general_medical")) wardType = QStringLiteral("general");
        ServerJson rows = ServerJson::array();
        for (const auto& bed : demo->beds) {
          if (bed["status"] != "occupied") continue;
          const QString name =
              QString::fromStdString(bed.value("active_patient_name", std::string()));
          const QString number = QString::fromStdString(bed["bed_number"].get<std::string>());
          // A row is dropped only if neither the name nor the bed number contains the text.
          if (!q.isEmpty() && !name.toLower().contains(q) && !number.toLower().contains(q)) {
            continue;
          }
          if (!wardType.isEmpty() &&
              QString::fromStdString(bed["ward_type"].get<std::string>()) != wardType) {
            continue;
          }
          // The row's id is the admission number, not the bed's id, so it can be used directly for
          // the chart route below.
          rows.push_back({{"id", bed.value("active_admission_id", ServerJson())},
                          {"patient_name", bed.value("active_patient_name", ServerJson())},
                          {"ward_name", bed["ward_name"]},
                          {"bed_number", bed["bed_number"]},
                          {"admitted_at", bed.value("admitted_at", ServerJson())}});
        }
        return Reply::success(rows);
      });

  // The chart of an admission on the board: the bed, the patient's alerts,
  // the ward's rounds of this patient and the usual medications.
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/inpatient/chart/:id/"),
      [demo](const test::ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const long long admissionId = params.at(QStringLiteral("id")).toLongLong();
        for (const auto& bed : demo->beds) {
          if (bed.value("active_admission_id", ServerJson()) != admissionId) continue;
          const ServerJson patientId = bed.value("active_patient_id", ServerJson());
          ServerJson patient = {{"full_name", bed.value("active_patient_name", std::string())},
                                {"allergies", ""},
                                {"chronic_conditions", ""}};
          // Only the allergies are taken from the demo facts. A patient who is not among them
          // keeps the empty text set above.
          for (const DemoPatientFacts& facts : demoPatientFacts()) {
            if (patientId.is_string() && patientId.get<std::string>() == facts.id) {
              patient["allergies"] = facts.allergies;
            }
          }
          ServerJson rounds = ServerJson::array();
          // The bed holds its ward id as a number and the rounds are filed under text, so 3 has to
          // become "3" to find the ICU's entry.
          const auto found = demo->rounds.find(QString::number(bed["ward_id"].get<long long>()));
          if (found != demo->rounds.end()) {
            for (const auto& round : found->second) {
              // dump() keeps the type, so the text "1042" and the number 1042 differ in it; the
              // second test bridges that case. Rounds of other patients on the same ward are left
              // out, and the newest-first order is kept.
              if (round.value("patient_id", ServerJson()).dump() == patientId.dump() ||
                  fromPatientNumber(round, patientId)) {
                rounds.push_back(round);
              }
            }
          }
          // The medications are taken from the telemetry so that both views show the same list,
          // with "medication__name" renamed for the chart. A bed with an admission number is
          // occupied, so the telemetry is not the empty object here.
          const ServerJson telemetry = ipdTelemetry(bed);
          ServerJson medications = ServerJson::array();
          for (const auto& medication : telemetry["active_medications"]) {
            medications.push_back({{"medication_name", medication["medication__name"]},
                                   {"dosage", medication["dosage"]},
                                   {"route", medication["route"]},
                                   {"frequency", medication["frequency"]}});
          }
          return Reply::success(
              {{"patient", patient},
               {"ward_name", bed["ward_name"]},
               {"bed_number", bed["bed_number"]},
               {"admitting_doctor_name", bed.value("attending_doctor_name", ServerJson())},
               {"admission_reason", bed.value("admission_reason", ServerJson())},
               {"ward_rounds", rounds},
               {"active_medications", medications}});
        }
        return ipdRefusal("Admission not found.");
      });

  // Both calls must receive this same pointer: with records of their own, new wards and beds would
  // not reach the statistics or the onboarding summary.
  addOnboardingDemo(server, demo);
  addStaffDemo(server, demo);

  // The entry for admissions that arrive without a request to the admit route. It draws on the
  // same counter, so numbers stay unique across both ways in, and it uses the name it is given
  // instead of looking it up. The captured pointer keeps the records alive as long as the function
  // exists.
  return [demo](const WardAdmission& admission) -> std::optional<QString> {
    ServerJson* bed = ipdBedById(*demo, admission.bedId);
    if (!bed) return QStringLiteral("Bed not found.");
    // Tested before the number is taken, so a refused admission changes nothing. The texts equal
    // those of ipdAdmit, so both ways refuse alike.
    if ((*bed)["status"] != "available") return QStringLiteral("Bed is not available.");
    ipdOccupy(*bed, admission.patientId, admission.patientName, demo->nextAdmission++,
              admission.reason);
    return std::nullopt;
  };
}

}  // namespace hc::devserver
