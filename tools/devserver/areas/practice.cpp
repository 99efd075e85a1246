// The development server's endpoints and demo records of the doctor's practice (the
// practice area): the day's appointments and totals, status changes, and the
// referrals inbox with its counter-reports, and the doctor's team of
// receptionists (roster, suspend/reactivate, hire, quick create), each
// demo patient's dossier and clinical summary, and the procedures of the
// master catalogues.
//
// Every doctor sees the same demo clinic: five visits today, two tomorrow,
// one yesterday and a few on the other days of the week around today, each
// with a patient, a time slot and (for those who checked in) their vitals. A status change or a
// counter-report changes the records for the rest of the run.

#include "areas/areas.h"
#include "areas/demo_patients.h"
#include "areas/practice_day.h"
#include "dev_server.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// The receptionists of the demo clinic, as the roster lists them.
struct PracticeTeam {
  // The rows are stored in the shape the roster reply sends, so the GET handler returns this array
  // as it is. Whatever is added here must carry id, username, email, full_name and is_active.
  ServerJson team = ServerJson::array();
  // It starts above the seeded ids 801 to 803, so a hired member cannot take an id already on the
  // roster.
  long long nextMemberId = 900;
};

// A visit's patient, from the facility's facts.
ServerJson patient(const char* id) {
  // Name, phone, allergies and chronic conditions come from the shared facts, so one id reads the
  // same in every visit. The empty notes and the governorate are the same for all patients.
  const DemoPatientFacts& facts = demoPatient(id);
  return {{"patient_id", facts.id},       {"full_name", facts.name},
          {"phone", facts.phone},         {"gender", facts.sex},
          {"allergies", facts.allergies}, {"chronic_conditions", facts.chronic},
          {"special_notes", ""},          {"governorate", "Sana'a"}};
}

// Builds a fresh set of records on each call; practiceRecords calls it once per server and shares
// the result. The rows below are filled by position in the order of DemoVisit's fields: id, day
// offset, queue number, slot, status, patient, vitals, paid. A field inserted among those would
// shift the values after it, while the trailing doctorId, offlineId and chiefComplaint keep their
// defaults. Each visit holds its own patient object, built when the row is made.
std::shared_ptr<PracticeRecords> newPracticeRecords() {
  auto records = std::make_shared<PracticeRecords>();
  records->visits = {
      {501,
       0,
       1,
       "09:00",
       "completed",
       patient("demo-patient-1"),
       {{"vitals_systolic_bp", 118},
        {"vitals_diastolic_bp", 76},
        {"vitals_pulse_rate", 72},
        {"vitals_temperature", 36.8},
        {"vitals_spo2", 98}},
       true},
      {502,
       0,
       2,
       "09:30",
       "with_doctor",
       patient("demo-patient-2"),
       {{"vitals_systolic_bp", 135},
        {"vitals_diastolic_bp", 88},
        {"vitals_pulse_rate", 90},
        {"vitals_temperature", 37.9},
        {"vitals_spo2", 96},
        {"vitals_weight_kg", 64.5}},
       true},
      {503,
       0,
       3,
       "10:00",
       "waiting",
       patient("demo-patient-3"),
       {{"vitals_pulse_rate", 84}, {"vitals_temperature", 37.1}},
       false},
      {504, 0, 4, "10:30", "scheduled", patient("demo-patient-4"), ServerJson::object(), false},
      {505, 0, 5, "11:00", "scheduled", patient("demo-patient-5"), ServerJson::object(), false},
      {506, 1, 1, "09:00", "scheduled", patient("demo-patient-6"), ServerJson::object(), false},
      {507, 1, 2, "09:30", "scheduled", patient("demo-patient-1"), ServerJson::object(), false},
      {500, -1, 1, "12:00", "completed", patient("demo-patient-3"), ServerJson::object(), true},
      // The rest of the week around today.
      {508, -3, 1, "10:00", "completed", patient("demo-patient-4"), ServerJson::object(), true},
      {509, -2, 1, "09:30", "completed", patient("demo-patient-6"), ServerJson::object(), true},
      {510, -2, 2, "11:00", "no_show", patient("demo-patient-5"), ServerJson::object(), false},
      {511, 2, 1, "09:00", "scheduled", patient("demo-patient-2"), ServerJson::object(), false},
      {512, 2, 2, "10:30", "scheduled", patient("demo-patient-3"), ServerJson::object(), false},
      {513, 3, 1, "09:30", "scheduled", patient("demo-patient-5"), ServerJson::object(), false},
      {514, 4, 1, "10:00", "scheduled", patient("demo-patient-4"), ServerJson::object(), false},
      {515, 5, 1, "11:30", "scheduled", patient("demo-patient-6"), ServerJson::object(), false},
  };
  // The id stands twice in each row, once for the counter-report lookup and once inside the JSON
  // the client receives, so the two must agree. The flag after the first id tells incoming from
  // outgoing; the status lives only in the JSON.
  records->referrals = {
      {71,
       true,
       {{"id", 71},
        {"patient_name", "Mona Hassan"},
        {"referring_doctor_name", "Omar Nasser"},
        {"target_doctor_name", "Demo Doctor"},
        {"target_specialty", "cardiology"},
        {"reason_for_referral", "Palpitations on exertion"},
        {"urgency", "urgent"},
        {"status", "pending"},
        {"created_at", "2026-01-14T08:30:00Z"}}},
      {72,
       true,
       {{"id", 72},
        {"patient_name", "أحمد صالح"},
        {"referring_doctor_name", "أمل سعيد"},
        {"target_doctor_name", "Demo Doctor"},
        {"urgency", "routine"},
        {"status", "pending"},
        {"created_at", "2026-01-13T10:00:00Z"}}},
      {73,
       true,
       {{"id", 73},
        {"patient_name", "Khaled Yahya"},
        {"referring_doctor_name", "Fatima Ali"},
        {"urgency", "routine"},
        {"status", "completed"},
        {"created_at", "2026-01-10T09:15:00Z"},
        {"counter_report", "Seen; follow up in three months."}}},
      {74,
       false,
       {{"id", 74},
        {"patient_name", "Huda Saleh"},
        {"referring_doctor_name", "Demo Doctor"},
        {"target_doctor_name", "Sami Qasem"},
        {"target_specialty", "dermatology"},
        {"urgency", "routine"},
        {"status", "pending"},
        {"created_at", "2026-01-12T11:45:00Z"}}},
  };
  return records;
}

// Open means incoming and not completed, and a row without a status counts as open too. With the
// starting records 71 and 72 count, 73 is completed and 74 is outgoing, so the result is 2. A
// counter-report on 71 brings it down to 1.
long long pendingReferrals(const PracticeRecords& records) {
  long long count = 0;
  for (const DemoReferral& r : records.referrals) {
    if (r.incoming && r.row.value("status", "") != "completed") ++count;
  }
  return count;
}

// Answers one calendar day. The date asked for becomes an offset from today, the visits with that
// offset become rows, and the same pass gathers the totals, so the list and the figures cannot
// disagree.
Reply dayReply(const PracticeRecords& records, const ReceivedRequest& request,
               const DemoUser& user) {
  const QString asked = request.queryItem(QStringLiteral("date"));
  // A missing or empty date means today; anything else has to be in ISO form, such as 2026-01-14.
  const QDate day = asked.isEmpty() ? QDate::currentDate() : QDate::fromString(asked, Qt::ISODate);
  // Text that does not parse must stop here: daysTo() returns 0 for an invalid date, so the
  // request would otherwise be answered with today's visits.
  if (!day.isValid()) return Reply::error(400, QStringLiteral("Invalid date."));
  // Positive for later days, matching dayOffset: tomorrow gives 1 and selects visits 506 and 507,
  // yesterday gives -1 and selects 500.
  const int offset = static_cast<int>(QDate::currentDate().daysTo(day));
  // The name comes from the signed-in user's profile, so the same visits show a different doctor
  // name to each account.
  const QString doctor = QString::fromStdString(user.profile.value("full_name", "Doctor"));
  ServerJson rows = ServerJson::array();
  long long completed = 0;
  long long pending = 0;
  for (const DemoVisit& v : records.visits) {
    if (v.dayOffset != offset) continue;
    rows.push_back(visitRow(v, day, doctor));
    if (v.status == "completed") ++completed;
    // A visit that is with_doctor, no_show or cancelled falls in neither count, so the two need
    // not add up to the total. At the start today has 5 visits: 501 is completed, 503 to 505 are
    // pending, and 502 is with the doctor.
    if (v.status == "waiting" || v.status == "scheduled") ++pending;
  }
  // Revenue is a flat 5000 for each completed visit, whatever its paid flag says, so today starts
  // at 1 x 5000.0. The referral count does not depend on the day asked for.
  const ServerJson kpis{{"total_for_day", rows.size()},
                        {"completed_count", completed},
                        {"pending_count", pending},
                        {"total_revenue", static_cast<double>(completed) * 5000.0},
                        {"pending_referrals_count", pendingReferrals(records)}};
  return Reply::success({{"appointments", rows}, {"kpis", kpis}});
}

// Replaces the whole roster with three members, one of them suspended, so both states of the
// toggle are there from the start. The ids must stay below the first value of nextMemberId.
void seedTeam(PracticeTeam& records) {
  records.team = ServerJson::array({{{"id", 801},
                                     {"username", "+967771100200"},
                                     {"email", "sara.front@clinic.test"},
                                     {"full_name", "Sara Al-Hakimi"},
                                     {"is_active", true}},
                                    {{"id", 802},
                                     {"username", "+967733445566"},
                                     {"email", "fawaz.desk@clinic.test"},
                                     {"full_name", "Fawaz Al-Sharabi"},
                                     {"is_active", true}},
                                    {{"id", 803},
                                     {"username", "+967700998877"},
                                     {"email", "nada.q@clinic.test"},
                                     {"full_name", "Nada Qasem"},
                                     {"is_active", false}}});
}

// The comparison is exact, including letter case, and expects a name already trimmed by the
// caller. Suspended members are checked as well, so their logins stay taken.
bool usernameTaken(const PracticeTeam& records, const std::string& username) {
  for (const ServerJson& member : records.team) {
    if (member.value("username", "") == username) return true;
  }
  return false;
}

// Reads a text field without its surrounding spaces. A body that is not an object, a missing key
// and a value of another type all give an empty string, so callers have one case to test. The
// object test must come first, because value() throws on other JSON types.
std::string trimmedText(const ServerJson& body, const char* key) {
  std::string text = body.is_object() && body.value(key, ServerJson()).is_string()
                         ? body[key].get<std::string>()
                         : std::string();
  const auto first = text.find_first_not_of(' ');
  // Text made only of spaces has no first position, and substr() would throw if it were handed
  // npos.
  if (first == std::string::npos) return {};
  // For "  ali " the first letter is at 2 and the last at 4, so the length is 4 - 2 + 1 = 3 and
  // "ali" remains.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Adds an account of the hire form or the quick create; an error reply when
// the login is missing, taken or the password too short.
Reply addTeamMember(PracticeTeam& records, const ServerJson& body, bool quick) {
  const std::string username = trimmedText(body, "username");
  // The password is not trimmed, so spaces count towards its length. It is only measured here and
  // never put in the member row, so the roster does not return it.
  const std::string password = body.is_object() ? body.value("password", "") : "";
  // The checks run from here in a fixed order and each returns at once, so a client sees the first
  // problem only and a refused request leaves the roster and the id counter unchanged.
  if (username.empty()) return Reply::error(400, QStringLiteral("Username is required."));
  if (password.size() < 6)
    return Reply::error(400, QStringLiteral("Password must have at least 6 characters."));
  if (usernameTaken(records, username))
    return Reply::error(400, QStringLiteral("This username is already registered."));
  const std::string first = trimmedText(body, "first_name");
  const std::string last = trimmedText(body, "last_name");
  // The space goes in only when both parts are present: "Sara" and "Qasem" give "Sara Qasem",
  // while "Sara" alone gives "Sara" with nothing trailing. With neither part the login stands in
  // as the name.
  std::string name = first + (first.empty() || last.empty() ? "" : " ") + last;
  if (name.empty()) name = username;
  // A quick create stores an empty address even if the body carries one; the hire form's address
  // is taken as sent.
  const std::string email =
      quick ? "" : (body.is_object() ? body.value("email", std::string()) : std::string());
  // The number is drawn only after all checks have passed, so the first two accepted accounts get
  // 900 and 901 however many were refused in between.
  const long long id = records.nextMemberId++;
  ServerJson member{{"id", id},
                    {"username", username},
                    {"email", email},
                    {"full_name", name},
                    {"is_active", true}};
  records.team.push_back(member);
  // Both forms store the same row but answer differently: the hire form gets the whole member, the
  // quick create a short object whose name is under "name" instead of "full_name".
  if (!quick) return Reply::success(member, QStringLiteral("Receptionist hired."));
  return Reply::success({{"id", id}, {"name", name}, {"username", username}},
                        QStringLiteral("Receptionist account created."));
}

// Flips the member's active flag in place, so one endpoint both suspends and reactivates. Calling
// it twice restores the earlier state; a client that repeats a request therefore undoes it.
Reply toggleTeamMember(PracticeTeam& records, const QString& idText) {
  bool ok = false;
  const long long id = idText.toLongLong(&ok);
  for (ServerJson& member : records.team) {
    // If the path's id is not a number, ok stays false, each row is skipped and the request ends
    // in the same 404 as an unknown id.
    if (!ok || member.value("id", 0LL) != id) continue;
    // A row without the flag is taken as active, so its first toggle suspends it. Member 803
    // starts suspended and becomes active.
    member["is_active"] = !member.value("is_active", true);
    return Reply::success({{"id", id}, {"is_active", member["is_active"]}},
                          QStringLiteral("Staff status updated."));
  }
  return Reply::error(404, QStringLiteral("Staff member not found."));
}

// --- patient records ---------------------------------------------------------------

// The demo patient of `id` as the visits know it, or null.
ServerJson demoPatientOf(const PracticeRecords& records, const QString& id) {
  // The first visit in list order supplies the answer: demo-patient-1 is found through visit 501,
  // not 507. A patient with no visit in the records is unknown here, even if the facility's facts
  // list them.
  for (const DemoVisit& v : records.visits) {
    if (QString::fromStdString(v.patient.value("patient_id", "")) == id) return v.patient;
  }
  return nullptr;
}

// The dossier of a demo patient: the visits as encounters, and a fixed
// history (an insurance policy, prescriptions, laboratory and radiology
// orders) for the first two patients.
ServerJson demoDossier(const PracticeRecords& records, const ServerJson& patient,
                       const QString& id) {
  // Read once, so all dates in one dossier are counted from the same day even if midnight passes
  // meanwhile.
  const QDate today = QDate::currentDate();
  ServerJson encounters = ServerJson::array();
  // Encounters keep the order of the records, which is not by date: demo-patient-3 starts with
  // today's 503, then yesterday's 500, then 512 two days ahead.
  for (const DemoVisit& v : records.visits) {
    if (QString::fromStdString(v.patient.value("patient_id", "")) != id) continue;
    encounters.push_back({{"id", v.id},
                          {"appointment_id", v.id},
                          {"doctor_name", "Amal Saeed Hakimi"},
                          {"date", today.addDays(v.dayOffset).toString(Qt::ISODate).toStdString()},
                          {"time", v.timeSlot},
                          {"status", v.status}});
  }
  // These two ids alone get the fixed history; the same flag decides whether national_id and
  // address hold text or null.
  const bool rich = id == u"demo-patient-1" || id == u"demo-patient-2";
  // The patient object of a visit has no age or birth date, so these are looked up again by id.
  const DemoPatientFacts& facts = demoPatient(id.toStdString());
  // Each list is present from the start, empty if need be, so a client finds the same keys for
  // every patient.
  ServerJson dossier{{"patient_id", patient["patient_id"]},
                     {"full_name", patient["full_name"]},
                     {"phone", patient["phone"]},
                     {"age", facts.age},
                     {"gender_display", demoSexWord(facts)},
                     {"date_of_birth", demoBirthDate(facts)},
                     {"national_id", rich ? ServerJson("01-2233-4455") : ServerJson()},
                     {"address", rich ? ServerJson("Hadda Street") : ServerJson()},
                     {"governorate", patient.value("governorate", "")},
                     {"allergies", patient.value("allergies", "")},
                     {"chronic_conditions", facts.chronic},
                     {"special_notes", ""},
                     {"insurances", ServerJson::array()},
                     {"appointments", encounters},
                     {"prescriptions", ServerJson::array()},
                     {"lab_orders", ServerJson::array()},
                     {"radiology_orders", ServerJson::array()}};
  if (!rich) return dossier;
  // The expiry is counted from today, so the policy is current on whatever day the server runs.
  dossier["insurances"].push_back(
      {{"company", {{"name", "Al-Amal Insurance"}}},
       {"policy_number", "POL-2026-0042"},
       {"coverage_percentage", 80},
       {"expiry_date", today.addYears(1).toString(Qt::ISODate).toStdString()}});
  // A brace list of objects becomes a JSON array and replaces the empty one set above.
  dossier["prescriptions"] = {
      {{"id", 31}, {"medication", 7}, {"medication_name", "Metformin 500 mg"}, {"dose", "1 x 2"}},
      {{"id", 32},
       {"medication", 9},
       {"medication_name", "Amoxicillin 500 mg"},
       {"dose", "1 x 3"}}};
  // One order is finished and has a report file, the other is pending and lacks that key
  // altogether, so a client must cope with its absence.
  dossier["lab_orders"] = {{{"id", 41},
                            {"service_name", "HbA1c"},
                            {"status", "Completed"},
                            {"report_file", "https://example.org/reports/41.pdf"}},
                           {{"id", 42}, {"service_name", "Lipid Profile"}, {"status", "Pending"}}};
  dossier["radiology_orders"] = {
      {{"id", 51}, {"service_name", "Chest X-Ray"}, {"status", "Completed"}},
      {{"id", 52}, {"service_name", "Abdominal Ultrasound"}, {"status", "Pending"}}};
  return dossier;
}

// Goes through the patient's visits once, counting them and keeping the nearest completed and
// scheduled days. At the start demo-patient-4 has three: 508 completed three days ago, 504
// scheduled today and 514 in four days. That gives a total of 3, a last visit three days ago and
// an upcoming visit today.
ServerJson demoSummary(const PracticeRecords& records, const ServerJson& patient,
                       const QString& id) {
  const QDate today = QDate::currentDate();
  int visits = 0;
  // A default QDate is invalid, which here means that no such visit has been found yet.
  QDate last;
  QDate next;
  for (const DemoVisit& v : records.visits) {
    if (QString::fromStdString(v.patient.value("patient_id", "")) != id) continue;
    // Counts each visit of the patient whatever its status, so future bookings and no-shows are
    // part of total_visits.
    ++visits;
    const QDate day = today.addDays(v.dayOffset);
    // The latest completed day wins, whatever order the records are in.
    if (v.status == "completed" && (!last.isValid() || day > last)) last = day;
    // The earliest scheduled day wins, today included. A visit already waiting no longer counts as
    // upcoming: demo-patient-3 waits today in 503, so the upcoming date is that of 512, two days
    // ahead.
    if (v.status == "scheduled" && day >= today && (!next.isValid() || day < next)) next = day;
  }
  // A date that was never found goes out as JSON null, not as an empty string.
  auto dateOrNull = [](const QDate& d) {
    return d.isValid() ? ServerJson(d.toString(Qt::ISODate).toStdString()) : ServerJson();
  };
  // The short id is the first eight characters in capitals. For "demo-patient-1" that is
  // "DEMO-PAT", and the other demo patients get the same, so it cannot serve to tell them apart.
  return {{"full_name", patient["full_name"]},
          {"patient_id", id.toStdString()},
          {"patient_id_short", id.left(8).toUpper().toStdString()},
          {"phone", patient["phone"]},
          {"age", demoPatient(id.toStdString()).age},
          {"gender", demoSexWord(demoPatient(id.toStdString()))},
          {"total_visits", visits},
          {"chronic_conditions", patient.value("chronic_conditions", "")},
          {"allergies", patient.value("allergies", "")},
          {"last_visit_date", dateOrNull(last)},
          {"upcoming_visit_date", dateOrNull(next)}};
}

}  // namespace

// The visit stores only an offset, so the caller passes the calendar day, and it must be the day
// that offset stands for. The doctor's name is likewise the caller's choice.
ServerJson visitRow(const DemoVisit& v, const QDate& day, const QString& doctorName) {
  ServerJson row{{"id", v.id},
                 {"appointment_id", v.id},
                 {"queue_number", v.queueNumber},
                 {"check_in_time", ""},
                 {"is_paid", v.paid},
                 {"patient", v.patient},
                 {"doctor_name", doctorName.toStdString()},
                 {"time_slot", v.timeSlot},
                 {"date", day.toString(Qt::ISODate).toStdString()},
                 {"status", v.status}};
  // Any status except scheduled gets a made-up arrival time, 15 minutes before the slot. A 09:30
  // slot gives 09:15 local time, sent in UTC: 06:15 where the zone is three hours ahead. It
  // follows the current status, so setting a visit back to scheduled empties it again.
  if (v.status != "scheduled") {
    const QTime slot = QTime::fromString(QString::fromStdString(v.timeSlot), u"HH:mm");
    row["check_in_time"] = QDateTime(day, slot.addSecs(-15 * 60), QTimeZone::systemTimeZone())
                               .toUTC()
                               .toString(Qt::ISODate)
                               .toStdString();
  }
  // Vitals are laid flat beside the other keys and written last, so a key shared with the row
  // would replace its value; the "vitals_" prefix keeps them apart. A visit without vitals adds
  // nothing.
  for (const auto& [key, value] : v.vitals.items()) row[key] = value;
  return row;
}

// Keyed by the server's address, so separate servers in one process have separate records, while
// callers that pass the same server share one set and see each other's changes.
std::shared_ptr<PracticeRecords> practiceRecords(DevServer& server) {
  static std::map<const DevServer*, std::shared_ptr<PracticeRecords>> byServer;
  if (const auto it = byServer.find(&server); it != byServer.end()) return it->second;
  std::shared_ptr<PracticeRecords> records = newPracticeRecords();
  byServer.emplace(&server, records);
  // The entry must go when the server does, or a later server created at the same address would be
  // given the old records. Handlers hold their own shared pointer, so erasing the entry does not
  // take the records from under them.
  QObject::connect(&server, &QObject::destroyed, [key = &server] { byServer.erase(key); });
  return records;
}

// Registers the practice routes. The handlers run long after this function returns, so each
// captures the shared pointer to the state it needs by value, and that keeps the state alive.
void addPracticeDemo(DevServer& server) {
  const std::shared_ptr<PracticeRecords> records = practiceRecords(server);
  // Unlike the visits, the roster is made here and reachable only through the handlers below, so
  // each call starts with the seeded team.
  const auto team = std::make_shared<PracticeTeam>();
  seedTeam(*team);
  // It asks practiceRecords for the same server and so works on the same visits as the handlers
  // here.
  addPracticeDocumentsDemo(server);

  server.serveSignedIn("GET", QStringLiteral("/api/doctor/receptionists/"),
                       [team](const ReceivedRequest&, const DevServer::RouteParams&,
                              const DemoUser&) { return Reply::success(team->team); });
  server.serveSignedIn("POST", QStringLiteral("/api/doctor/receptionists/"),
                       [team](const ReceivedRequest& r, const DevServer::RouteParams&,
                              const DemoUser&) { return addTeamMember(*team, r.json(), false); });
  // The last argument is all that separates this from the hire form: both go through the same
  // checks, roster and id counter.
  server.serveSignedIn("POST", QStringLiteral("/api/doctor/receptionists/quick-create/"),
                       [team](const ReceivedRequest& r, const DevServer::RouteParams&,
                              const DemoUser&) { return addTeamMember(*team, r.json(), true); });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/receptionists/:id/toggle-status/"),
      [team](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        return toggleTeamMember(*team, params.at(QStringLiteral("id")));
      });

  // Despite its path this serves any day: dayReply reads an optional date from the query.
  server.serveSignedIn("GET", QStringLiteral("/api/doctor/appointments/today/"),
                       [records](const ReceivedRequest& r, const DevServer::RouteParams&,
                                 const DemoUser& user) { return dayReply(*records, r, user); });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/appointments/:id/status/"),
      [records](const ReceivedRequest& r, const DevServer::RouteParams& params, const DemoUser&) {
        // Membership in this list is the only test, so a visit may go from any of these statuses
        // to any other.
        static const std::vector<std::string> known{"scheduled", "waiting", "with_doctor",
                                                    "completed", "no_show", "cancelled"};
        const ServerJson body = r.json();
        const std::string status = body.is_object() ? body.value("status", "") : "";
        // Tested before the visit is looked up, so a bad status gives 400 even when the id is
        // unknown. A body that is not an object yields an empty status and ends here too.
        if (std::find(known.begin(), known.end(), status) == known.end())
          return Reply::error(400, QStringLiteral("Unknown appointment status."));
        bool ok = false;
        const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
        for (DemoVisit& v : records->visits) {
          if (!ok || v.id != id) continue;
          // The loop holds a reference, so the new status is stored and shows in the totals, the
          // dossier and the summary. Completing 502 takes today's completed count from 1 to 2 and
          // the revenue to 10000, with pending still 3.
          v.status = status;
          return Reply::success({{"id", id}, {"status", status}},
                                QStringLiteral("Appointment status updated."));
        }
        return Reply::error(404, QStringLiteral("Appointment not found."));
      });

  // Patient records: the dossier and the clinical summary.
  server.serveSignedIn(
      "GET", QStringLiteral("/api/patients/:id/"),
      [records](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const QString id = params.at(QStringLiteral("id"));
        const ServerJson patient = demoPatientOf(*records, id);
        // Has to come before demoDossier, which indexes the patient's fields directly and needs an
        // object that has them.
        if (patient.is_null()) return Reply::error(404, QStringLiteral("Patient not found."));
        return Reply::success(demoDossier(*records, patient, id));
      });
  server.serveSignedIn(
      "GET", QStringLiteral("/api/patients/:id/summary-ajax/"),
      [records](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const QString id = params.at(QStringLiteral("id"));
        const ServerJson patient = demoPatientOf(*records, id);
        if (patient.is_null()) return Reply::error(404, QStringLiteral("Patient not found."));
        return Reply::success(demoSummary(*records, patient, id));
      });

  server.serveSignedIn(
      "GET", QStringLiteral("/api/doctor/referrals/"),
      [records](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        // Both start as arrays, so a side without referrals is sent as an empty list and not as
        // null.
        ServerJson incoming = ServerJson::array();
        ServerJson outgoing = ServerJson::array();
        for (const DemoReferral& referral : records->referrals) {
          (referral.incoming ? incoming : outgoing).push_back(referral.row);
        }
        return Reply::success({{"incoming", incoming}, {"outgoing", outgoing}});
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/doctor/referrals/:id/counter-report/"),
      [records](const ReceivedRequest& r, const DevServer::RouteParams& params, const DemoUser&) {
        const ServerJson body = r.json();
        // Fetched as raw JSON so that its type can be tested first: a number or null in this field
        // gets the 400 below instead of raising a conversion error.
        const ServerJson report =
            body.is_object() ? body.value("counter_report", ServerJson()) : ServerJson();
        if (!report.is_string() || report.get<std::string>().empty())
          return Reply::error(400, QStringLiteral("Counter report is required."));
        bool ok = false;
        const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
        for (DemoReferral& referral : records->referrals) {
          // A counter-report answers a referral received, so an outgoing one such as 74 is treated
          // as not found.
          if (!ok || referral.id != id || !referral.incoming) continue;
          // Completing the row takes it out of the pending count in the day reply. Nothing stops a
          // second report for the same referral; it replaces the first.
          referral.row["status"] = "completed";
          referral.row["counter_report"] = report;
          return Reply::success({{"id", id}, {"status", "completed"}},
                                QStringLiteral("Counter report sent."));
        }
        return Reply::error(404, QStringLiteral("Referral not found."));
      });

  // The master catalogues the practice keeps on the device: the procedures of
  // the tariff directory (the numbers of the chargemaster's procedure list, so
  // a changed price lands there).
  server.serveSignedIn("GET", QStringLiteral("/api/catalog/essential-formulary/"),
                       [](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
                         // The list is fixed and rebuilt for each request; the handler captures no
                         // records, so no other request changes it.
                         const ServerJson procedures = ServerJson::array({
                             {{"id", 1},
                              {"name", "General consultation"},
                              {"name_ar", "كشف عام"},
                              {"category", "other"},
                              {"cost", 3000}},
                             {{"id", 2},
                              {"name", "Wound suturing"},
                              {"name_ar", "خياطة جرح"},
                              {"category", "surgery_minor"},
                              {"cost", 8500}},
                             {{"id", 3},
                              {"name", "ECG recording"},
                              {"name_ar", "تخطيط قلب"},
                              {"category", "diagnostic"},
                              {"cost", 4000}},
                             {{"id", 4},
                              {"name", "Nebulizer session"},
                              {"name_ar", "جلسة بخار"},
                              {"category", "injection"},
                              {"cost", 1500}},
                         });
                         return Reply::success({{"procedures", procedures}});
                       });
}

}  // namespace hc::devserver
