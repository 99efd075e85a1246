// The development server's endpoints and demo records of the clinical workspace (the
// clinical area): the workspace of each demo visit, the consultation save, the removal
// of an order, the doctor's laboratory and radiology result reviews, and the quick
// specialist referral (checked and kept for the run; the doctor catalogue it offers is
// the front desk's), the ICD-10 dictionary and the patients' safety alerts.
//
// The visits are those of the practice's demo day (ids 500 to 507): each has a
// workspace with its patient, its check-in vitals and the doctor's macros; the
// completed ones also carry a written record and orders. A save (posted, or
// pushed from the outbox) is merged into the visit's record for the rest of the
// run, and a visit the demo does not know answers 404.

#include "areas/areas.h"
#include "areas/demo_patients.h"
#include "areas/practice_day.h"
#include "dev_server.h"

#include <QDateTime>
#include <QUrlQuery>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Works on a copy, so alerts later written into a workspace's patient leave the shared demo record
// alone. The age is dropped here; the print data reads it from the patient's facts instead.
ServerJson workspacePatient(const char* id) {
  ServerJson patient = demoPatientRecord(demoPatient(id));
  patient.erase("age");
  return patient;
}

// Record and appointment carry the same number, which is also the workspace's key. That is why a
// referral's "record_id" can be used to look up the visit.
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
  // An object from field name to a list of macros. The extra pair of braces makes each value a
  // list of one object; without it the field would hold a plain object, and later macros could not
  // be appended.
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

// Declared ahead because workspaceData needs the store before the place where it is defined.
ServerJson& demoMacroStore();

// All that one visit shows and collects. demoWorkspaces and openDayWorkspaces fill it by position,
// so the order of the first six members matters: a member inserted among them would shift the
// values into the wrong fields.
struct DemoWorkspace {
  ServerJson record;
  ServerJson patient;
  ServerJson vitals;
  // The order lists start as empty arrays and not as null, so a visit without orders sends [] to
  // the client.
  ServerJson prescriptions = ServerJson::array();
  ServerJson labOrders = ServerJson::array();
  // Must stay the sixth member, because the seeded visits 501 and 502 give their past records by
  // position.
  ServerJson pastRecords = ServerJson::array();
  // Orders added during the run.
  ServerJson radiologyOrders = ServerJson::array();
  // procedureOf searches this list across the visits to find the one a report belongs to.
  ServerJson procedures = ServerJson::array();
  ServerJson deviceOrders = ServerJson::array();
  // Kept by the referral demo.
  ServerJson referrals = ServerJson::array();
};

using Workspaces = std::map<long long, DemoWorkspace>;

// Builds the starting state once per server. The pointer is then shared by the handlers of this
// area, so a change made through one endpoint shows in the others.
std::shared_ptr<Workspaces> demoWorkspaces() {
  auto workspaces = std::make_shared<Workspaces>();
  // Each workspace receives its own copy of its patient. This one serves visits 501 and 507, so a
  // change to the patient has to be written to both.
  const ServerJson ahmed = workspacePatient("demo-patient-1");
  const ServerJson mona = workspacePatient("demo-patient-2");
  const ServerJson khaled = workspacePatient("demo-patient-3");
  const ServerJson huda = workspacePatient("demo-patient-4");
  const ServerJson saeed = workspacePatient("demo-patient-5");
  const ServerJson amal = workspacePatient("demo-patient-6");

  // Visit 501 is the fullest example: written record, vitals, a prescription and, added further
  // down, a procedure.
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
                          {"appointment", {{"id", 500}, {"date", "2025-11-02"}}},
                          {"primary_diagnosis", "Essential hypertension"},
                          {"treatment_notes", "Amlodipine 5 mg daily."}}}};
  (*workspaces)[503] = {emptyRecord(503),
                        khaled,
                        {{"appointment_id", 503}, {"temperature", 37.1}, {"pulse_rate", 84}}};
  (*workspaces)[504] = {emptyRecord(504), huda, {{"appointment_id", 504}}};
  (*workspaces)[505] = {emptyRecord(505), saeed, {{"appointment_id", 505}}};
  (*workspaces)[506] = {emptyRecord(506), amal, {{"appointment_id", 506}}};
  (*workspaces)[507] = {emptyRecord(507), ahmed, {{"appointment_id", 507}}};
  // Visit 500 reuses the patient of visit 503 and holds a diagnosis but no orders.
  ServerJson yesterday = emptyRecord(500);
  yesterday["primary_diagnosis"] = "Low back pain";
  (*workspaces)[500] = {yesterday, khaled, {{"appointment_id", 500}}};
  // An echocardiogram ordered at the completed visit, for its report editor.
  (*workspaces)[501].procedures = {
      {{"id", 9301}, {"name", "Echocardiography (TTE)"}, {"status", "completed"}, {"cost", 15000}}};
  return workspaces;
}

// Builds the reply from the visit's present state. The macros come from the common store and not
// from the visit, so a macro saved while one visit is open appears in the others too.
ServerJson workspaceData(const DemoWorkspace& w) {
  return {{"record", w.record},
          {"patient", w.patient},
          {"vitals", w.vitals},
          {"macros", demoMacroStore()},
          {"prescriptions", w.prescriptions},
          {"lab_orders", w.labOrders},
          {"radiology_orders", w.radiologyOrders},
          {"procedures", w.procedures},
          {"device_orders", w.deviceOrders},
          {"referrals", w.referrals},
          {"past_records", w.pastRecords}};
}

// Writes a saved consultation over the visit's record; false for a visit the
// demo does not know.
bool mergeSave(Workspaces& workspaces, long long id, const ServerJson& save) {
  // find() keeps an unknown id from creating a visit. A body that is no object is turned down the
  // same way as an unknown visit, before anything is written.
  const auto it = workspaces.find(id);
  if (it == workspaces.end() || !save.is_object()) return false;
  // Merges key by key: fields the save leaves out keep their value, while a null or an empty text
  // that is sent does overwrite.
  for (const auto& [key, value] : save.items()) {
    // The "offline_id" of a save is left out, so it does not come back as part of the record.
    if (key != "offline_id") it->second.record[key] = value;
  }
  return true;
}

// Reads the ":id" of a path as a number, or -1 when it is none; no demo visit has that id, so the
// lookup fails and the handler answers 404. The macro, procedure and order endpoints use it for
// their own ids too.
long long visitId(const DevServer::RouteParams& params) {
  bool ok = false;
  const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
  return ok ? id : -1;
}

// --- order sets and macros ("apply-order-set/", "doctor/macros/manage/") ---------

// The doctor's macros as saved during the run, starting from the demo ones.
ServerJson& demoMacroStore() {
  // Built at the first call and then kept for the whole process, so servers running in one process
  // share these macros, unlike the workspaces.
  static ServerJson macros = demoMacros();
  return macros;
}

long long nextDemoMacroId() {
  // Incremented before use, so the first id is 101, clear of the seeded macros 1 to 3. Rows of
  // applied order sets draw on the same counter.
  static long long next = 100;
  return ++next;
}

void addOrderSetAndMacroDemo(DevServer& server, const std::shared_ptr<Workspaces>& workspaces) {
  // A bundle's labs and medications join the visit's orders.
  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/workspace/:id/apply-order-set/"),
      [workspaces](const ReceivedRequest& r, const DevServer::RouteParams& params,
                   const DemoUser&) {
        // The visit is settled before the body is read, so an unknown visit answers 404 and
        // changes nothing.
        const auto it = workspaces->find(visitId(params));
        if (it == workspaces->end()) return Reply::error(404, QStringLiteral("Visit not found."));
        const ServerJson body = r.json();
        // A missing list counts as empty, so a bundle may hold labs alone or medications alone.
        for (const ServerJson& lab : body.value("labs", ServerJson::array())) {
          // The counter is shifted by 9000 for labs and by 8000 for prescriptions. If it gives 101
          // here, the lab order gets id 9101.
          it->second.labOrders.push_back({{"id", nextDemoMacroId() + 9000},
                                          {"service_name", lab.value("name", "")},
                                          {"status", "pending"}});
        }
        for (const ServerJson& drug : body.value("medications", ServerJson::array())) {
          // The bundle's short keys are translated on the way: "dose" becomes "dosage" and "freq"
          // becomes "frequency". A key that is absent becomes empty text.
          it->second.prescriptions.push_back({{"id", nextDemoMacroId() + 8000},
                                              {"medication_name", drug.value("name", "")},
                                              {"dosage", drug.value("dose", "")},
                                              {"frequency", drug.value("freq", "")},
                                              {"duration", drug.value("duration", "")}});
        }
        // The reply carries no rows; the added orders appear when the workspace is read again.
        return Reply::success(ServerJson::object(), QStringLiteral("Order set applied."));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/macros/manage/"),
      [](const ReceivedRequest& r, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = r.json();
        const std::string field = body.value("field_name", "");
        if (field.empty()) return Reply::error(400, QStringLiteral("field_name is required."));
        // For a field without macros [] adds a null entry, which the next line turns into a list.
        // The reference is needed so that the new macro lands in the store itself.
        ServerJson& list = demoMacroStore()[field];
        if (!list.is_array()) list = ServerJson::array();
        list.push_back({{"id", nextDemoMacroId()},
                        {"en", body.value("text_en", "")},
                        {"ar", body.value("text_ar", "")}});
        return Reply::success(ServerJson::object(), QStringLiteral("Macro saved."));
      });

  server.serveSignedIn(
      "DELETE", QStringLiteral("/api/doctor/macros/manage/:id/"),
      [](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        // The path parameter is also called "id" here, but it holds a macro's number and not a
        // visit's.
        const long long id = visitId(params);
        // The request does not say which field the macro belongs to, so the lists of all fields
        // are searched.
        for (auto& [field, list] : demoMacroStore().items()) {
          for (auto macro = list.begin(); macro != list.end(); ++macro) {
            if (macro->value("id", -1LL) == id) {
              // Erasing invalidates the iterators of this list, so the handler must return at once
              // and not continue either loop.
              list.erase(macro);
              return Reply::success(ServerJson::object(), QStringLiteral("Macro deleted."));
            }
          }
        }
        return Reply::error(404, QStringLiteral("Macro not found."));
      });
}

// --- result reviews ("doctor/labs/review/", "doctor/rads/review/") ---------------

constexpr int kReviewPageSize = 8;

// A row as the client receives it, paired with its order time as a number, so that the time
// windows can be compared without parsing the text in "date_ordered".
struct ReviewDemoRow {
  ServerJson row;
  // Milliseconds since the epoch, the same moment that "date_ordered" gives as UTC text.
  qint64 orderedMs;
};

// The demo laboratory results and radiology orders, ordered over the last
// five weeks (newest first), so every time frame and the paging show something.
std::vector<ReviewDemoRow> reviewDemoRows(bool radiology) {
  struct Patient {
    const char* name;
    const char* phone;
  };
  // One patient has an empty phone number, so the list also shows a row that offers nothing to
  // call.
  static const Patient patients[] = {
      {"Amal Saleh Al-Hamdani", "+967777123456"},
      {"Omar Nasser", "+967733222111"},
      {"هدى علي", "+967711000222"},
      {"Salem Saeed Bawazir", ""},
      {"Fatima Abdullah", "+967770555666"},
      {"خالد منصور", "+967735444333"},
      {"Mona Al-Qadhi", "+967712888999"},
  };
  // The last test has empty result and range, so a completed row such as row 6 may carry both keys
  // with empty text.
  static const char* labTests[][3] = {
      // service, result, range
      {"Complete Blood Count (CBC)", "13.5 g/dL", "12 - 16"},
      {"Serum Potassium", "6.1 mmol/L", "3.5 - 5.1"},
      {"HbA1c", "7.9 %", "4 - 5.6"},
      {"TSH", "2.1 mIU/L", "0.4 - 4.0"},
      {"Fasting Glucose", "92 mg/dL", "70 - 110"},
      {"Creatinine", "1.9 mg/dL", "0.6 - 1.2"},
      {"Lipid Panel", "", ""},
  };
  // Six scans against seven patients, so the pairing shifts from round to round: the first patient
  // gets a chest X-ray in row 0 and a CT in row 7.
  static const char* scans[][2] = {
      {"Chest X-Ray PA", "xr"},       {"CT Brain without contrast", "ct"}, {"MRI Knee", "mr"},
      {"Abdominal Ultrasound", "us"}, {"Echocardiography", "echo"},        {"Mammography", "mg"},
  };
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  std::vector<ReviewDemoRow> rows;
  // Everything in a row follows from its index, so repeated requests build the same rows and just
  // the times move on. A page therefore stays consistent with the one before it.
  for (int i = 0; i < 20; ++i) {
    const Patient& patient = patients[i % 7];
    // Every fourth order is still pending; orders go back about 1.8 days each.
    const bool completed = i % 4 != 1;
    // The index is widened before multiplying, because the product passes the range of a 32-bit
    // int from row 14 on. Row 16 lies about 28.7 days back and row 17 about 30.5, so the month's
    // window ends between them.
    const qint64 ordered = now - qint64{i} * 155'000'000;
    const QString date = QDateTime::fromMSecsSinceEpoch(ordered, Qt::UTC).toString(Qt::ISODate);
    // Laboratory ids run from 1100 to 1119 and radiology ids from 3100 to 3119, so the two lists
    // do not overlap.
    ServerJson row{{"id", (radiology ? 3100 : 1100) + i},
                   {"patient_name", patient.name},
                   {"status", completed ? "completed" : "pending"},
                   {"date_ordered", date.toStdString()},
                   {"patient_phone", patient.phone}};
    if (radiology) {
      const auto& scan = scans[i % 6];
      row["service_name"] = scan[0];
      row["modality"] = scan[1];
      // Notes and file are set independently so that the combinations occur: row 0 has both, row 2
      // has notes alone, row 3 has a file alone, and the pending row 1 has neither.
      if (completed && i % 2 == 0) {
        row["radiologist_notes"] = "No acute findings. Correlate clinically.";
      }
      if (completed && i % 4 != 2) {
        row["report_file"] =
            "https://reports.example.org/radiology/" + std::to_string(3100 + i) + ".pdf";
      }
    } else {
      const auto& test = labTests[i % 7];
      row["service_name"] = test[0];
      // A pending row lacks the result, range, flag and file keys altogether; they are not sent as
      // null.
      if (completed) {
        row["result_value"] = test[1];
        row["normal_range"] = test[2];
        // These indexes are the tests whose sample result lies above its range: potassium, HbA1c
        // and creatinine. Row 1 would be the first potassium, but it is pending, so the first
        // flagged one is row 8.
        if (i % 7 == 1 || i % 7 == 2 || i % 7 == 5) row["abnormal_flags"] = "High";
        // Leaves some completed results without a report file, for example rows 4 and 14.
        if (i % 5 != 4) {
          row["report_file"] =
              "https://reports.example.org/lab/" + std::to_string(1100 + i) + ".pdf";
        }
      }
    }
    rows.push_back({std::move(row), ordered});
  }
  return rows;
}

// Serves both review lists. The rows are built anew, counted for the tiles, filtered, and finally
// cut into a page; the order matters, since the tiles must not depend on the filters and
// "has_more" must.
test::Reply reviewPageReply(const test::ReceivedRequest& request, bool radiology) {
  const QString timeframe = request.queryItem(QStringLiteral("timeframe"));
  const QString status = request.queryItem(QStringLiteral("status"));
  const QString q = request.queryItem(QStringLiteral("q")).trimmed().toLower();
  const bool abnormalOnly = request.queryItem(QStringLiteral("abnormal")) == QLatin1String("true");
  // toInt() gives 0 for a missing or unreadable page, and max() lifts that and negative numbers to
  // the first page.
  const int page = std::max(1, request.queryItem(QStringLiteral("page")).toInt());
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // "Today" begins at midnight UTC, which may differ from the reader's local midnight.
  const qint64 startOfToday = QDateTime(now.date(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  // Zero lets all rows through. It stays in force for a timeframe that none of the tests below
  // names, while an absent timeframe means the last 30 days.
  qint64 since = 0;
  if (timeframe == QLatin1String("today")) since = startOfToday;
  if (timeframe == QLatin1String("week")) since = now.toMSecsSinceEpoch() - 7 * 86'400'000LL;
  if (timeframe == QLatin1String("month") || timeframe.isEmpty()) {
    since = now.toMSecsSinceEpoch() - 30 * 86'400'000LL;
  }

  const std::vector<ReviewDemoRow> all = reviewDemoRows(radiology);
  ServerJson matching = ServerJson::array();
  int pending = 0, abnormal = 0, completedToday = 0;
  for (const ReviewDemoRow& r : all) {
    const bool completed = r.row["status"] == "completed";
    // The mere presence of the key marks a row as abnormal; rows within range do not carry it at
    // all.
    const bool flagged = r.row.contains("abnormal_flags");
    // The counting stands before the first continue, so the tiles describe the whole list whatever
    // filter is chosen.
    pending += completed ? 0 : 1;
    abnormal += flagged ? 1 : 0;
    // Judged by the time of the order, the one time a row has. Row 1 is already about 43 hours
    // old, so of the demo rows just row 0 can fall on today.
    completedToday += completed && r.orderedMs >= startOfToday ? 1 : 0;
    if (r.orderedMs < since) continue;
    // A status other than these two, or none, filters nothing.
    if ((status == QLatin1String("completed") && !completed) ||
        (status == QLatin1String("pending") && completed)) {
      continue;
    }
    // Radiology rows carry no flag, so asking them for abnormal results gives an empty list.
    if (abnormalOnly && !flagged) continue;
    const QString name = QString::fromStdString(r.row["patient_name"].get<std::string>()).toLower();
    const QString service =
        QString::fromStdString(r.row["service_name"].get<std::string>()).toLower();
    // Both sides are in lower case, and a part of the patient's or the service's name is enough:
    // "potas" finds the serum potassium rows.
    if (!q.isEmpty() && !name.contains(q) && !service.contains(q)) continue;
    matching.push_back(r.row);
  }
  ServerJson rows = ServerJson::array();
  // The page is converted before multiplying, so the offset is computed in the unsigned size type.
  // With the month's 17 unfiltered rows the pages hold 8, 8 and 1; page 2 reports more because 8 +
  // 8 < 17, page 3 does not.
  const std::size_t first = std::size_t(page - 1) * kReviewPageSize;
  for (std::size_t i = first; i < matching.size() && i < first + kReviewPageSize; ++i) {
    rows.push_back(matching[i]);
  }
  // The two lists have different second tiles: completed today for radiology, abnormal for the
  // laboratory.
  ServerJson kpis = radiology
                        ? ServerJson{{"pending", pending}, {"completed_today", completedToday}}
                        : ServerJson{{"pending", pending}, {"abnormal", abnormal}};
  return test::Reply::success({{"results", std::move(rows)},
                               {"kpis", std::move(kpis)},
                               {"has_more", first + kReviewPageSize < matching.size()}});
}

void addResultReviewDemo(DevServer& server) {
  server.serveSignedIn("GET", QStringLiteral("/api/doctor/labs/review/"),
                       [](const test::ReceivedRequest& request, const DevServer::RouteParams&,
                          const DemoUser&) { return reviewPageReply(request, false); });
  server.serveSignedIn("GET", QStringLiteral("/api/doctor/rads/review/"),
                       [](const test::ReceivedRequest& request, const DevServer::RouteParams&,
                          const DemoUser&) { return reviewPageReply(request, true); });
}

// POST doctor/referrals/: a referral needs a patient, a known specialty and
// urgency, and a reason; it is kept for the run under a new id, and in the
// referrals of the visit whose record it names.
void addSpecialistReferralDemo(DevServer& server, const std::shared_ptr<Workspaces>& workspaces) {
  // Keeps the referrals that were accepted; its size also supplies the next id.
  auto sent = std::make_shared<std::vector<ServerJson>>();
  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/referrals/"),
      [sent, workspaces](const ReceivedRequest& r, const DevServer::RouteParams&, const DemoUser&) {
        static const std::vector<std::string> specialties{"family_medicine",
                                                          "internal_medicine",
                                                          "pediatrics",
                                                          "cardiology",
                                                          "dermatology",
                                                          "endocrinology",
                                                          "gastroenterology",
                                                          "hematology",
                                                          "nephrology",
                                                          "neurology",
                                                          "oncology",
                                                          "pulmonology",
                                                          "rheumatology",
                                                          "psychiatry",
                                                          "general_surgery",
                                                          "orthopedics",
                                                          "neurosurgery",
                                                          "plastic_surgery",
                                                          "cardiothoracic_surgery",
                                                          "vascular_surgery",
                                                          "pediatric_surgery",
                                                          "bariatric_surgery",
                                                          "obgyn",
                                                          "ophthalmology",
                                                          "ent_otolaryngology",
                                                          "urology",
                                                          "dentistry_orthodontics",
                                                          "anesthesiology",
                                                          "emergency_medicine",
                                                          "radiology",
                                                          "sports_medicine",
                                                          "physiotherapy_rehab",
                                                          "nutrition_dietetics",
                                                          "other"};
        const ServerJson body = r.json();
        if (!body.is_object()) return Reply::error(400, QStringLiteral("Invalid referral."));
        // Turns a missing, null or non-text value into empty text, so the checks below need a
        // single form. The object test has to come before it, because value() throws on other
        // kinds.
        const auto text = [&body](const char* key) {
          const ServerJson value = body.value(key, ServerJson());
          return value.is_string() ? value.get<std::string>() : std::string();
        };
        // The checks run in a fixed order and the first failure decides the message: patient, then
        // reason, then specialty and urgency.
        if (text("patient_id").empty())
          return Reply::error(400, QStringLiteral("The referral names no patient."));
        if (text("reason_for_referral").empty())
          return Reply::error(400, QStringLiteral("A referral reason is required."));
        if (std::find(specialties.begin(), specialties.end(), text("target_specialty")) ==
                specialties.end() ||
            (text("urgency") != "routine" && text("urgency") != "urgent"))
          return Reply::error(400, QStringLiteral("Unknown specialty or urgency."));
        // The referral keeps all the fields that were sent, but a sent "id" or "status" is
        // replaced. The first id is 9000, since the count is taken before the push.
        ServerJson referral = body;
        referral["id"] = 9000 + static_cast<long long>(sent->size());
        referral["status"] = "pending";
        sent->push_back(referral);
        // The record is optional: without one, or with one that no visit has, the referral is
        // still accepted but joins no workspace.
        const ServerJson record = body.value("record_id", ServerJson());
        if (record.is_number_integer()) {
          const auto visit = workspaces->find(record.get<long long>());
          if (visit != workspaces->end()) visit->second.referrals.push_back(referral);
        }
        return Reply::success(referral, QStringLiteral("Referral dispatched."));
      });
}

// The ICD-10 dictionary ("q": every word in the name, the Arabic name or the
// code), and the patients' safety alerts, kept in the demo visits' patients.
void addDiagnosisAndAlertDemo(DevServer& server, const std::shared_ptr<Workspaces>& workspaces) {
  // The entries differ in shape: 1001 and 1003 hold their consultation texts at the top level,
  // 1002 holds them under "templates", and the rest have none. A client has to handle the three
  // cases.
  const ServerJson dictionary = ServerJson::array({
      {{"id", 1001},
       {"name", "Heart failure, unspecified"},
       {"name_ar", "قصور القلب، غير محدد"},
       {"icd_10_code", "I50.9"},
       {"default_hpi",
        "EN: Progressive exertional dyspnoea and ankle swelling. AR: ضيق نفس "
        "متزايد مع الجهد وتورم الكاحلين."},
       {"default_general_exam",
        "EN: Bibasal crackles, raised JVP. AR: خراخر قاعدية، ارتفاع "
        "الضغط الوريدي الوداجي."},
       {"default_treatment",
        "EN: Loop diuretic, ACE inhibitor, fluid restriction. AR: مدر "
        "عروي، مثبط الإنزيم المحول، تقييد السوائل."},
       {"default_educational",
        "EN: Daily weights; low-salt diet. AR: قياس الوزن يومياً؛ نظام "
        "قليل الملح."}},
      {{"id", 1002},
       {"name", "Essential (primary) hypertension"},
       {"name_ar", "ارتفاع ضغط الدم الأساسي"},
       {"icd_10_code", "I10"},
       {"templates",
        {{"default_treatment",
          "EN: Lifestyle advice; start amlodipine 5 mg. AR: نصائح نمط "
          "الحياة؛ أملوديبين 5 ملغ."}}}},
      {{"id", 1003},
       {"name", "Acute upper respiratory infection"},
       {"name_ar", "عدوى الجهاز التنفسي العلوي الحادة"},
       {"icd_10_code", "J06.9"},
       {"default_hpi",
        "EN: Sore throat, rhinorrhoea and low-grade fever. AR: التهاب حلق وسيلان "
        "أنف وحمى خفيفة."}},
      {{"id", 1004},
       {"name", "Tear of medial meniscus, current injury"},
       {"name_ar", "تمزق الغضروف الهلالي الإنسي"},
       {"icd_10_code", "S83.2"}},
      {{"id", 1005},
       {"name", "Low back pain"},
       {"name_ar", "ألم أسفل الظهر"},
       {"icd_10_code", "M54.5"}},
      {{"id", 1006},
       {"name", "Type 2 diabetes mellitus without complications"},
       {"name_ar", "داء السكري من النوع الثاني بدون مضاعفات"},
       {"icd_10_code", "E11.9"}},
  });
  // Registered with serve() and not serveSignedIn(), so the handler receives no user. It captures
  // the dictionary by value, because the local one is gone when requests arrive.
  server.serve(
      "GET", QStringLiteral("/api/catalog/diagnoses/"),
      [dictionary](const ReceivedRequest& r, const DevServer::RouteParams&) {
        // The public list, page by page (public.cpp); anyone may read it.
        if (!r.queryItem(QStringLiteral("page")).isEmpty())
          return catalogListReply("diagnosis", dictionary, r);
        // Empty parts are skipped, so extra blanks do no harm. Without words all_of below is true
        // for each row, and the whole dictionary is returned.
        const QStringList words =
            r.queryItem(QStringLiteral("q")).toLower().split(u' ', Qt::SkipEmptyParts);
        ServerJson rows = ServerJson::array();
        for (const ServerJson& row : dictionary) {
          // The fields are joined with blanks so that a word cannot match across the end of one
          // and the start of the next. The words may fall in different fields: "heart i50" finds
          // entry 1001.
          const QString haystack =
              QString::fromStdString(row.value("name", std::string()) + " " +
                                     row.value("name_ar", std::string()) + " " +
                                     row.value("icd_10_code", std::string()))
                  .toLower();
          if (std::all_of(words.begin(), words.end(),
                          [&haystack](const QString& word) { return haystack.contains(word); }))
            rows.push_back(row);
        }
        return Reply::success(rows);
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/patient/:id/update-alerts/"),
      [workspaces](const ReceivedRequest& r, const DevServer::RouteParams& params,
                   const DemoUser&) {
        // The path holds the patient's text id here, not a visit number, so visitId is not used.
        const std::string patientId = params.at(QStringLiteral("id")).toStdString();
        const ServerJson body = r.json();
        if (!body.is_object()) return Reply::error(400, QStringLiteral("No alerts were sent."));
        bool found = false;
        // Does not stop at the first match, because a patient can have several visits, each with
        // its own copy of the patient.
        for (auto& [visit, workspace] : *workspaces) {
          if (workspace.patient.value("patient_id", std::string()) != patientId) continue;
          // All three alerts are written each time, so one that is absent from the body is
          // cleared. The allergies saved here are what demoSafetyAudit reads afterwards.
          for (const char* key : {"allergies", "chronic_conditions", "special_notes"})
            workspace.patient[key] = body.value(key, std::string());
          found = true;
        }
        if (!found) return Reply::error(404, QStringLiteral("Patient not found."));
        return Reply::success(ServerJson::object(), QStringLiteral("Alerts updated."));
      });
}

// --- referral network and procedure reports ------------------------------------
// GET catalog/network-doctors/ (per "specialty"); GET and POST
// doctor/procedures/<id>/report/ (kept for the run); GET
// doctor/procedures/<id>/print-data/ (the stored report with the visit's
// patient, the clinic and the doctor). A procedure no demo visit holds
// answers 404.

ServerJson networkDoctor(long long id, const char* specialty, const char* name, const char* nameAr,
                         const char* department, int years, bool promoted) {
  return {{"id", id},
          {"specialization", specialty},
          {"full_name", name},
          {"full_name_ar", nameAr},
          {"department_name", department},
          {"experience_years", years},
          {"is_promoted", promoted},
          {"profile_picture", nullptr}};
}

const std::vector<ServerJson>& demoNetworkDoctors() {
  // The rows include gaps on purpose of display: 702 has no Arabic name, and 704 has neither a
  // department nor years of experience.
  static const std::vector<ServerJson> doctors{
      networkDoctor(701, "orthopedics", "Sami Nasser", "سامي ناصر", "Trauma & Sports Injuries", 14,
                    true),
      networkDoctor(702, "orthopedics", "Huda Al-Amri", "", "Joint Replacement", 8, false),
      networkDoctor(703, "cardiology", "Faisal Qasem", "فيصل قاسم", "Interventional Cardiology", 20,
                    true),
      networkDoctor(704, "cardiology", "Nadia Saleh", "نادية صالح", "", 0, false),
      networkDoctor(705, "neurology", "Omar Haidar", "عمر حيدر", "Stroke Unit", 11, false),
      networkDoctor(706, "pediatrics", "Reem Yahya", "ريم يحيى", "Neonatology", 6, false)};
  return doctors;
}

// The workspace holding procedure `id`, and the procedure row.
std::pair<DemoWorkspace*, const ServerJson*> procedureOf(Workspaces& workspaces, long long id) {
  // Returns pointers into the stored workspace and its JSON list. They hold only while that list
  // is unchanged, since adding an order may move the rows, so callers use them within the same
  // request and do not keep them.
  for (auto& [visit, workspace] : workspaces)
    for (const ServerJson& row : workspace.procedures)
      if (row.value("id", ServerJson()) == id) return {&workspace, &row};
  // Both pointers are null together, so testing the first is enough.
  return {nullptr, nullptr};
}

void addReferralNetworkAndReportDemo(DevServer& server,
                                     const std::shared_ptr<Workspaces>& workspaces) {
  server.serveSignedIn(
      "GET", QStringLiteral("/api/catalog/network-doctors/"),
      [](const ReceivedRequest& r, const DevServer::RouteParams&, const DemoUser&) {
        // An empty specialty lists all the doctors; otherwise the key must match exactly, in the
        // same case.
        const std::string specialty = r.queryItem(QStringLiteral("specialty")).toStdString();
        ServerJson rows = ServerJson::array();
        for (const ServerJson& doctor : demoNetworkDoctors())
          if (specialty.empty() || doctor["specialization"] == specialty) rows.push_back(doctor);
        return Reply::success(rows);
      });

  // Reports by procedure id, shared by the three handlers below: what the POST stores is what the
  // GET and the print data read.
  auto reports = std::make_shared<std::map<long long, ServerJson>>();
  server.serveSignedIn(
      "GET", QStringLiteral("/api/doctor/procedures/:id/report/"),
      [workspaces, reports](const ReceivedRequest&, const DevServer::RouteParams& params,
                            const DemoUser&) {
        const long long id = visitId(params);
        // Tells two cases apart: an unknown procedure answers 404, while a known one without a
        // report answers success with null data.
        if (!procedureOf(*workspaces, id).first)
          return Reply::error(404, QStringLiteral("Procedure not found."));
        const auto it = reports->find(id);
        return Reply::success(it == reports->end() ? ServerJson() : it->second);
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/procedures/:id/report/"),
      [workspaces, reports](const ReceivedRequest& r, const DevServer::RouteParams& params,
                            const DemoUser&) {
        const long long id = visitId(params);
        const ServerJson body = r.json();
        if (!procedureOf(*workspaces, id).first)
          return Reply::error(404, QStringLiteral("Procedure not found."));
        // The metrics must be an object even if empty, since they are handed on as such to the
        // report and to the print data. The test of the body comes first because value() needs an
        // object.
        if (!body.is_object() || !body.value("structured_metrics", ServerJson()).is_object())
          return Reply::error(400, QStringLiteral("Invalid report."));
        (*reports)[id] = body;
        return Reply::success({{"id", id}}, QStringLiteral("Report saved."));
      });
  server.serveSignedIn(
      "GET", QStringLiteral("/api/doctor/procedures/:id/print-data/"),
      [workspaces, reports](const ReceivedRequest&, const DevServer::RouteParams& params,
                            const DemoUser& user) {
        const long long id = visitId(params);
        // The workspace supplies the patient and the procedure row supplies the fallback title;
        // both pointers are used before the handler returns.
        const auto [workspace, procedure] = procedureOf(*workspaces, id);
        if (!workspace) return Reply::error(404, QStringLiteral("Procedure not found."));
        const auto it = reports->find(id);
        // A missing report becomes an empty object here, not null, because value() below works on
        // objects alone.
        const ServerJson report = it == reports->end() ? ServerJson::object() : it->second;
        // Age and sex come from the patient's facts, found by id, as the workspace's copy has had
        // its age removed.
        const DemoPatientFacts& patient =
            demoPatient(workspace->patient.value("patient_id", std::string()));
        // Each text has a fallback, so the sheet can be printed before a report exists: procedure
        // 9301 then carries its own name as the title and empty findings. The doctor's name falls
        // back to the user name.
        return Reply::success(
            {{"metrics", report.value("structured_metrics", ServerJson::object())},
             {"patient", {{"name", patient.name}, {"age", patient.age}, {"gender", patient.sex}}},
             {"doctor",
              {{"name", user.profile.value("full_name", user.username.toStdString())},
               {"specialty", "Cardiology"}}},
             {"clinic", {{"name", "عيادة النور التخصصية"}}},
             {"date", QDate::currentDate().toString(Qt::ISODate).toStdString()},
             {"report_title", report.value("title", procedure->value("name", ""))},
             {"findings", report.value("findings", "")},
             {"conclusion", report.value("conclusion", "")},
             {"recommendations", report.value("recommendations", "")}});
      });
}

// --- order additions, drug-safety audit, pharmacy offers -------------------------

// A drug alert of the demo's audit.
ServerJson demoDrugAlert(const char* severity, const char* title, const char* titleAr,
                         const char* mechanism, const char* mechanismAr, const char* advice,
                         const char* adviceAr) {
  // The type and the interacting allergy are fixed, so this builder suits the penicillin alerts of
  // demoSafetyAudit and not other interactions.
  return {{"type", "DRUG_SAFETY_ALERT"},
          {"severity", severity},
          {"title", title},
          {"title_ar", titleAr},
          {"interacting_with", "Penicillin allergy"},
          {"mechanism", mechanism},
          {"mechanism_ar", mechanismAr},
          {"recommendation", advice},
          {"recommendation_ar", adviceAr}};
}

// The audit of a drug for a visit: a penicillin for the patient allergic to
// it is a critical block, for anyone else a warning; every other drug passes.
ServerJson demoSafetyAudit(const DemoWorkspace& visit, const std::string& drug) {
  // Looks for the name anywhere in the text and minds the case, so "Amoxicillin 500 mg" is caught,
  // as is the Arabic spelling.
  const bool penicillin = drug.find("Amoxicillin") != std::string::npos ||
                          drug.find("أموكسيسيلين") != std::string::npos;
  if (!penicillin) return {{"passed_safety_audit", true}, {"total_alerts", 0}};
  // Reads the workspace's present allergies, so an update through the alerts endpoint changes the
  // outcome of the next audit.
  const bool allergic =
      visit.patient.value("allergies", std::string()).find("Penicillin") != std::string::npos;
  // An allergic patient gets two alerts, the critical one first; another patient gets the warning
  // alone. The audit counts as not passed in both cases, and "has_critical_block" tells them
  // apart.
  ServerJson alerts = ServerJson::array();
  if (allergic) {
    alerts.push_back(
        demoDrugAlert("critical", "Documented penicillin allergy", "حساسية موثقة من البنسلين",
                      "Amoxicillin is a penicillin; cross-reaction can cause anaphylaxis.",
                      "الأموكسيسيلين من البنسلينات وقد يسبب تفاعلاً تحسسياً شديداً.",
                      "Choose a macrolide such as azithromycin.",
                      "اختر بديلاً من الماكروليدات مثل الأزيثرومايسين."));
  }
  alerts.push_back(demoDrugAlert("warning", "Beta-lactam hypersensitivity check",
                                 "التحقق من فرط الحساسية للبيتا لاكتام",
                                 "Ask about earlier reactions to penicillins or cephalosporins.",
                                 "اسأل عن تفاعلات سابقة للبنسلينات أو السيفالوسبورينات.",
                                 "Watch the patient for 30 minutes after the first dose.",
                                 "راقب المريض 30 دقيقة بعد الجرعة الأولى."));
  return {{"passed_safety_audit", false},   {"has_critical_block", allergic},
          {"total_alerts", alerts.size()},  {"alerts", alerts},
          {"high_alert_medication", false}, {"detected_classes", {"Penicillins"}}};
}

// The partner pharmacies' offers for a medication of the demo catalogue.
ServerJson demoPharmacyOffers(long long medicationId) {
  // The offers differ on purpose of display: a price may be a number or a text such as "350.50",
  // and flags such as "is_promoted" are left out where they do not apply.
  if (medicationId == 31) {
    return {{{"pharmacy_id", 71},
             {"pharmacy_name", "Al-Shifa Pharmacy"},
             {"price", 300},
             {"is_in_stock", true},
             {"offers_home_delivery", true}},
            {{"pharmacy_id", 72},
             {"pharmacy_name", "صيدلية الأمل"},
             {"price", 280},
             {"is_in_stock", true},
             {"is_promoted", true},
             {"promotion_score", 3}},
            {{"pharmacy_id", 73},
             {"pharmacy_name", "City Care Pharmacy"},
             {"price", "350.50"},
             {"is_in_stock", false},
             {"on_demand", true}}};
  }
  if (medicationId == 32) {
    return {{{"pharmacy_id", 74},
             {"pharmacy_name", "Yemen Drug Store"},
             {"price", 1150},
             {"is_in_stock", false},
             {"on_demand", true},
             {"offers_home_delivery", true}},
            {{"pharmacy_id", 71},
             {"pharmacy_name", "Al-Shifa Pharmacy"},
             {"price", 1200},
             {"is_in_stock", true}}};
  }
  // Other ids get an empty list and not an error. This includes 0, which is what a missing or
  // unreadable "medication_id" turns into.
  return ServerJson::array();
}

// POST doctor/workspace/<record>/add-...: the order joins its visit under a
// server id (the demo numbers each record as its visit); a visit the demo does
// not know answers 404.
void addOrderCommitDemo(DevServer& server, const std::shared_ptr<Workspaces>& workspaces) {
  // Pairs each action of the path with the workspace list it fills. The pointers to members let
  // one handler body serve the five kinds; a new kind needs a list and a row here.
  const std::pair<const char*, ServerJson DemoWorkspace::*> additions[] = {
      {"add-prescription-ajax", &DemoWorkspace::prescriptions},
      {"add-lab-ajax", &DemoWorkspace::labOrders},
      {"add-radiology-ajax", &DemoWorkspace::radiologyOrders},
      {"add-procedure", &DemoWorkspace::procedures},
      {"add-device", &DemoWorkspace::deviceOrders},
  };
  // Each server numbers its own orders, so that two servers in one process
  // given the same writes hold the same records.
  const auto lastOrderId = std::make_shared<long long>(9500);
  for (const auto& [action, list] : additions) {
    // Before C++20 a lambda cannot capture a structured binding, so the pointer to the member is
    // first copied into a plain variable.
    const auto rows = list;
    // The action completes the path, for example "/api/doctor/workspace/:id/add-lab-ajax/", while
    // ":id" stays for the router to fill in.
    server.serveSignedIn(
        "POST", QStringLiteral("/api/doctor/workspace/:id/%1/").arg(QLatin1String(action)),
        [workspaces, rows, lastOrderId](const ReceivedRequest& r,
                                        const DevServer::RouteParams& params, const DemoUser&) {
          const auto it = workspaces->find(visitId(params));
          if (it == workspaces->end()) return Reply::error(404, QStringLiteral("Visit not found."));
          ServerJson item = r.json();
          if (!item.is_object()) return Reply::error(400, QStringLiteral("Invalid order."));
          // Replaces any id the client sent. The counter starts at 9500 and is raised first, so
          // the first order is 9501; the five kinds share it, so no two orders added here have the
          // same id.
          item["id"] = ++*lastOrderId;
          // The presence of the "rx_id" key is what counts, whatever its value; such an order is
          // set to pending even if the body gave another status.
          if (item.contains("rx_id")) item["status"] = "pending";
          (it->second.*rows).push_back(item);
          return Reply::success(item, QStringLiteral("Order added."));
        });
  }
  server.serveSignedIn("POST", QStringLiteral("/api/specialties/safety-audit/:id/"),
                       [workspaces](const ReceivedRequest& r, const DevServer::RouteParams& params,
                                    const DemoUser&) {
                         const auto it = workspaces->find(visitId(params));
                         if (it == workspaces->end())
                           return Reply::error(404, QStringLiteral("Visit not found."));
                         const ServerJson body = r.json();
                         // A body that is no object or a name that is no text ends as an empty
                         // name, in which the audit finds no penicillin.
                         const ServerJson name = body.is_object()
                                                     ? body.value("medication_name", ServerJson())
                                                     : ServerJson();
                         return Reply::success(demoSafetyAudit(
                             it->second, name.is_string() ? name.get<std::string>() : ""));
                       });

  server.serveSignedIn(
      "GET", QStringLiteral("/api/pharmacy/discover-pricing/"),
      [](const ReceivedRequest& r, const DevServer::RouteParams&, const DemoUser&) {
        return Reply::success(
            demoPharmacyOffers(r.queryItem(QStringLiteral("medication_id")).toLongLong()));
      });
}

// --- end of order additions, drug-safety audit, pharmacy offers -------------------

// Gives every visit of the demo day (the week's and those booked during the
// run) its workspace, with the visit's patient and an empty record.
void openDayWorkspaces(DevServer& server, Workspaces& workspaces) {
  // Reads the practice's current visits at each call, so those booked since the last one are
  // found. The consultation read and save call it; the other endpoints know such a visit once one
  // of these two has run.
  for (const DemoVisit& visit : practiceRecords(server)->visits) {
    // An existing workspace is left alone. Without this test each request would put an empty
    // record over the saved one.
    if (workspaces.count(visit.id)) continue;
    const std::string patientId = visit.patient.value("patient_id", std::string());
    // Starts from the patient stored with the visit, which serves patients who are not among the
    // demo ones; for a known id the fuller demo record takes its place.
    ServerJson patient = visit.patient;
    for (const DemoPatientFacts& facts : demoPatientFacts()) {
      if (patientId == facts.id) patient = workspacePatient(facts.id);
    }
    // Fills the first three members by position; the order lists keep their empty arrays.
    workspaces[visit.id] = {emptyRecord(visit.id), patient, {{"appointment_id", visit.id}}};
  }
}

}  // namespace

void addClinicalDemo(DevServer& server) {
  // One map for all the clinical endpoints; each function called below receives the same pointer.
  const std::shared_ptr<Workspaces> workspaces = demoWorkspaces();

  server.serveSignedIn(
      "GET", QStringLiteral("/api/doctor/workspace/:id/"),
      [&server, workspaces](const ReceivedRequest&, const DevServer::RouteParams& params,
                            const DemoUser&) {
        // Must run before the lookup, or a visit booked a moment ago would answer 404. The server
        // is captured by reference for this call, so it has to outlive its handlers.
        openDayWorkspaces(server, *workspaces);
        const auto it = workspaces->find(visitId(params));
        if (it == workspaces->end()) return Reply::error(404, QStringLiteral("Visit not found."));
        return Reply::success(workspaceData(it->second));
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/workspace/:id/"),
      [&server, workspaces](const ReceivedRequest& r, const DevServer::RouteParams& params,
                            const DemoUser&) {
        openDayWorkspaces(server, *workspaces);
        // mergeSave finds the visit and writes the fields in one step; its false covers both an
        // unknown visit and a body that is no object.
        if (!mergeSave(*workspaces, visitId(params), r.json()))
          return Reply::error(404, QStringLiteral("Visit not found."));
        return Reply::success({{"id", visitId(params)}}, QStringLiteral("Consultation saved."));
      });

  // An order removed from a visit: the demo's prescription and laboratory
  // rows leave the visit; the other kinds have no demo rows.
  for (const char* kind : {"prescription", "radiology", "lab", "procedure", "device", "referral"}) {
    // The comparison goes through string_view because == between two char pointers would compare
    // addresses and not text.
    const std::string list = kind == std::string_view("prescription") ? "prescriptions"
                             : kind == std::string_view("lab")        ? "lab_orders"
                                                                      : "";
    server.serveSignedIn(
        "POST",
        QStringLiteral("/api/doctor/workspace/delete-%1-ajax/:id/").arg(QLatin1String(kind)),
        [workspaces, list](const ReceivedRequest&, const DevServer::RouteParams& params,
                           const DemoUser&) {
          const long long id = visitId(params);
          // The path names the order and not its visit, so the chosen list of each visit is
          // searched.
          for (auto& [visit, workspace] : *workspaces) {
            ServerJson* rows = list == "prescriptions" ? &workspace.prescriptions
                               : list == "lab_orders"  ? &workspace.labOrders
                                                       : nullptr;
            if (!rows) continue;
            // Rebuilds the list without the row instead of erasing inside the loop. An id that is
            // not found leaves the rows as they were and still answers success, so a delete can be
            // sent twice.
            ServerJson kept = ServerJson::array();
            for (const ServerJson& row : *rows)
              if (row.value("id", ServerJson()) != id) kept.push_back(row);
            *rows = std::move(kept);
          }
          return Reply::success(ServerJson::object(), QStringLiteral("Item deleted."));
        });
  }

  // Takes no workspaces, since the review rows are generated for each request and do not reflect
  // the visits' orders.
  addResultReviewDemo(server);
  addOrderSetAndMacroDemo(server, workspaces);
  addSpecialistReferralDemo(server, workspaces);
  addDiagnosisAndAlertDemo(server, workspaces);
  addOrderCommitDemo(server, workspaces);
  addReferralNetworkAndReportDemo(server, workspaces);
}

}  // namespace hc::devserver
