// The development server's endpoints and demo records of the patient portal (the
// patient area).
//
// "patient/my-health-record/": the signed-in patient's record (balance, visits of
// each status, prescriptions, laboratory results, radiology reports), one per user.
// "appointments/slots/<doctor>/<yyyy-MM-dd>/": a doctor's free times of a day
// (none on Fridays). "patients/upload-external/": an external report, as a
// multipart form or, pushed from the outbox without a file, as JSON; it joins the
// record's results. An empty name is refused.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDate>

#include <map>
#include <memory>
#include <string>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;
using Params = DevServer::RouteParams;

// Answers the patient portal's demo routes from memory. The record and upload handlers share one
// desk, which keeps a record for each user, made from the same demo data when either handler first
// meets that user. An upload is read into plain text fields, checked for a name and added as a
// row, so the next read of the record shows it. The free times use no shared state and follow from
// the doctor and date in the path.
struct PatientPortalDesk {
  std::map<long long, ServerJson> records;  // user id -> record
  // Row ids for uploads, shared by all users. Starting at 9000 keeps them above the ids of the
  // demo rows, the highest of which is 805.
  long long nextRowId = 9000;
};

// The date is worked out when a record is built and then stored, so a record made before midnight
// keeps its dates the day after.
std::string patientPortalDay(int daysFromToday) {
  return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate).toStdString();
}

ServerJson patientPortalDemoRecord() {
  return {
      {"unpaid_balance", "250.00"},
      {"appointments", ServerJson::array({
                           {{"id", 801},
                            {"appointment_id", 801},
                            {"doctor_name", "Dr. Samir Haddad"},
                            {"date", patientPortalDay(-40)},
                            {"time", "10:30:00"},
                            {"status", "completed"}},
                           {{"id", 802},
                            {"appointment_id", 802},
                            {"doctor_name", "Dr. Lina Faris"},
                            {"date", patientPortalDay(-12)},
                            {"time", "17:00:00"},
                            {"status", "completed"}},
                           {{"id", 803},
                            {"appointment_id", 803},
                            {"doctor_name", "Dr. Samir Haddad"},
                            {"date", patientPortalDay(0)},
                            {"time", "18:30:00"},
                            {"status", "waiting"}},
                           {{"id", 804},
                            {"appointment_id", 804},
                            {"doctor_name", "Dr. Omar Khalil"},
                            {"date", patientPortalDay(6)},
                            {"time", "09:30:00"},
                            {"status", "scheduled"}},
                           {{"id", 805},
                            {"appointment_id", 805},
                            {"doctor_name", "Dr. Lina Faris"},
                            {"date", patientPortalDay(-25)},
                            {"time", "11:00:00"},
                            {"status", "cancelled"}},
                       })},
      {"prescriptions", ServerJson::array({
                            {{"id", 61},
                             {"medication", 3101},
                             {"medication_name", "Amoxicillin 500 mg"},
                             {"dose", "1 capsule every 8 hours"}},
                            {{"id", 62},
                             {"medication", 3102},
                             {"medication_name", "Omeprazole 20 mg"},
                             {"dose", "1 capsule before breakfast"}},
                        })},
      {"lab_results", ServerJson::array({
                          {{"id", 71},
                           {"service_name", "Complete Blood Count"},
                           {"status", "completed"},
                           {"report_file", "https://files.example.org/lab/cbc-71.pdf"}},
                          {{"id", 72}, {"service_name", "HbA1c"}, {"status", "pending"}},
                      })},
      {"radiology_reports",
       ServerJson::array({
           {{"id", 91}, {"service_name", "Chest X-Ray"}, {"status", "completed"}},
       })},
  };
}

// Builds the record when the user has none. The caller gets the stored record and not a copy, so a
// row pushed onto it lasts; std::map leaves its entries in place when another user is added.
ServerJson& patientPortalRecordOf(PatientPortalDesk& desk, const DemoUser& user) {
  auto it = desk.records.find(user.id);
  if (it == desk.records.end()) it = desk.records.emplace(user.id, patientPortalDemoRecord()).first;
  return it->second;
}

// The text fields of a multipart body (a file part as "file:<name>") or of a
// JSON body.
std::map<std::string, std::string> patientPortalFields(const ReceivedRequest& request) {
  std::map<std::string, std::string> fields;
  const ServerJson body = request.json();
  if (body.is_object()) {
    for (const auto& [key, value] : body.items()) {
      // Values that aren't text are left out, so a number sent as custom_name reads as a missing
      // field.
      if (value.is_string()) fields[key] = value.get<std::string>();
    }
    return fields;
  }
  const QByteArray& raw = request.body;
  const QByteArray marker = "Content-Disposition: form-data; name=\"";
  qsizetype at = 0;
  while ((at = raw.indexOf(marker, at)) >= 0) {
    at += marker.size();
    const qsizetype nameEnd = raw.indexOf('"', at);
    if (nameEnd < 0) break;
    const std::string name = raw.mid(at, nameEnd - at).toStdString();
    const qsizetype lineEnd = raw.indexOf("\r\n", nameEnd);
    // Only the rest of the header line after the name is searched, so a filename there marks a
    // file part while the same word inside a text value doesn't count.
    const bool isFile = raw.mid(nameEnd, lineEnd - nameEnd).contains("filename=");
    const qsizetype from = raw.indexOf("\r\n\r\n", nameEnd);
    if (from < 0) break;
    // The value lies between the blank line and the next line break followed by two dashes. With
    // the blank line at 0 and the value HbA1c, end is 9 and the length 9 - 0 - 4 = 5. Without a
    // closing boundary the value runs to the end of the body.
    const qsizetype end = raw.indexOf("\r\n--", from + 4);
    const QByteArray value = raw.mid(from + 4, end < 0 ? -1 : end - from - 4);
    // A file's bytes are dropped and only the fact that it came is kept. A repeated name keeps its
    // last value.
    fields[name] = isFile ? std::string("file:") + name : value.toStdString();
    at = from;
  }
  return fields;
}

}  // namespace

void addPatientDemo(DevServer& server) {
  const auto desk = std::make_shared<PatientPortalDesk>();

  server.serveSignedIn("GET", QStringLiteral("/api/patient/my-health-record/"),
                       [desk](const ReceivedRequest&, const Params&, const DemoUser& user) {
                         return Reply::success(patientPortalRecordOf(*desk, user));
                       });

  server.serveSignedIn(
      "GET", QStringLiteral("/api/appointments/slots/:doctor/:date/"),
      [](const ReceivedRequest&, const Params& params, const DemoUser&) {
        const QDate day = QDate::fromString(params.at(QStringLiteral("date")), Qt::ISODate);
        if (!day.isValid()) return Reply::error(400, QStringLiteral("Invalid date."));
        if (day.dayOfWeek() == Qt::Friday) return Reply::success(ServerJson::array());
        // Each doctor's day differs a little, so a change of doctor shows.
        const int shift = params.at(QStringLiteral("doctor")).toInt() % 2;
        ServerJson times = ServerJson::array();
        for (const char* time : {"09:00", "09:45", "10:30", "11:15", "16:30", "17:15", "18:00"}) {
          // An odd doctor id has no 09:00, so doctor 7 gets six times and doctor 8 seven; an id
          // that isn't a number counts as 0. The std::string makes this compare text, not
          // pointers.
          if (shift && std::string(time) == "09:00") continue;
          times.push_back(time);
        }
        return Reply::success(times);
      });

  server.serveSignedIn(
      "POST", QStringLiteral("/api/patients/upload-external/"),
      [desk](const ReceivedRequest& request, const Params&, const DemoUser& user) {
        const auto fields = patientPortalFields(request);
        const auto field = [&fields](const char* key) {
          const auto it = fields.find(key);
          return it == fields.end() ? std::string() : it->second;
        };
        const std::string name = field("custom_name");
        // The name is trimmed for this check only and stored as sent. Refusing before the record
        // is touched means no row id is used up.
        if (QString::fromStdString(name).trimmed().isEmpty())
          return Reply::error(400, QStringLiteral("Please give the test or scan a name."));
        ServerJson& record = patientPortalRecordOf(*desk, user);
        // Any other inv_type, or none, makes a laboratory result.
        const bool radiology = field("inv_type") == "radiology";
        ServerJson row{{"id", desk->nextRowId++}, {"service_name", name}, {"status", "completed"}};
        // The row gets a fixed demo link, since the uploaded bytes weren't kept; a radiology row
        // gets no link even when a file came.
        if (!radiology && fields.count("report_file"))
          row["report_file"] = "https://files.example.org/lab/external-report.pdf";
        record[radiology ? "radiology_reports" : "lab_results"].push_back(row);
        return Reply::success(row, QStringLiteral("Report uploaded."));
      });
}

}  // namespace hc::devserver
