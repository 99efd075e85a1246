// The development server's theatre endpoints of the acute area: the
// operative reports of the demo surgical cases (finance's cases 1 to 3),
// the milestones and implants logged from the quick-action hub, and the
// theatre board with its bookings.
//
// The board has four rooms (in use, sterile, cleaning, free) and two
// surgeries in progress (intra-op records 501 and 502, for cases 1 and 3).
// A milestone recorded against a running surgery shows on the board; its
// closure sends the room to cleaning. A milestone recorded twice is
// refused ("Milestone already recorded."), and so is a booking without a
// patient, surgeon or name, so that refusals can be tried by hand.
//
// Case 2 (completed) has a stored report with one implant; the others have
// none yet. A published report replaces the stored one, its "implants"
// stored as "implants_used"; an implant logged from the hub joins the
// case's "implants_used", so the report shows it on its next opening.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// The theatre's state for the run. The handlers of addAcuteTheatreDemo share one instance, so an
// implant logged through one endpoint shows in the report read through another.
struct TheatreDemoData {
  std::map<long long, ServerJson> reports;  // by case
  // Milestones of cases that are not on the board; those of running surgeries are written into
  // their activeCases row instead.
  std::vector<ServerJson> milestones;
  ServerJson rooms = ServerJson::array();
  // Rows are found by "id", the intra-op record, which differs from the number of the surgical
  // case.
  ServerJson activeCases = ServerJson::array();
  ServerJson bookings = ServerJson::array();
  long long nextBooking = 101;
};

// Counts back from the moment of the call, so the seeded surgeries look recent whenever the server
// starts: 35 minutes is 2100 seconds back, written as UTC text.
std::string theatreMinutesAgo(int minutes) {
  return QDateTime::currentDateTimeUtc()
      .addSecs(-60LL * minutes)
      .toString(Qt::ISODate)
      .toStdString();
}

// Records `milestone` on the running surgery `record`; the reply to send.
Reply theatreBoardMilestone(TheatreDemoData& demo, long long record, const std::string& milestone) {
  // Iterates by reference because the time is written into the stored row, where the next reading
  // of the board finds it.
  for (ServerJson& surgery : demo.activeCases) {
    if (surgery["id"] != record) continue;
    // An absent key and a null both mean "not recorded yet": surgery 501 holds a null closure_time
    // and 502 has no such key. contains() comes first because [] on a non-const object would add
    // the missing key.
    if (surgery.contains(milestone) && !surgery[milestone].is_null()) {
      // The refusal travels as HTTP 200 with status "error" in the body, so a client has to look
      // at the body and not just at the code.
      return Reply::json(200, {{"status", "error"}, {"message", "Milestone already recorded."}});
    }
    surgery[milestone] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    if (milestone == "closure_time") {
      // Room and surgery are linked by the room's name. Closing surgery 502 therefore turns "OT-5
      // Cardiac" to cleaning, while the surgery itself stays among the active cases.
      for (ServerJson& room : demo.rooms) {
        if (room["name"] == surgery["ot_room_name"]) room["status"] = "cleaning";
      }
    }
    return Reply::success(surgery, QStringLiteral("Milestone recorded."));
  }
  return Reply::error(404, QStringLiteral("No running surgery with this record."));
}

// Gives a positive number or none; "abc", "0" and "-3" all give none, which the handlers answer
// with 404.
std::optional<long long> theatreCaseId(const DevServer::RouteParams& params) {
  bool ok = false;
  const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
  return ok && id > 0 ? std::optional<long long>(id) : std::nullopt;
}

// A body that is no object, a missing key and a value that is no text all end as empty text, so
// callers need a single empty() test. contains() must come before the const [], which requires the
// key to exist.
std::string theatreText(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return {};
  return QString::fromStdString(body[key].get<std::string>()).trimmed().toStdString();
}

// The implant list is present even when empty, so that the implant endpoint can append to it
// directly.
ServerJson theatreEmptyReport(long long caseId) {
  return {{"surgery_case", caseId}, {"implants_used", ServerJson::array()}};
}

void seedTheatreDemo(TheatreDemoData& demo) {
  // The names of the first and last rooms must equal the "ot_room_name" of the surgeries below,
  // because a closure finds its room by that text.
  demo.rooms = {
      {{"id", 1}, {"name", "OT-1 General"}, {"status", "in_use"}},
      {{"id", 2}, {"name", "OT-2 Orthopaedics"}, {"status", "sterile"}},
      {{"id", 3}, {"name", "OT-3 Obstetrics"}, {"status", "cleaning"}},
      {{"id", 4}, {"name", "OT-4 Day Surgery"}, {"status", "available"}},
      {{"id", 5}, {"name", "OT-5 Cardiac"}, {"status", "OCCUPIED"}},
  };
  // The two rows differ in shape: one names its case as "surgery_case", the other as
  // "surgery_case_id", and unrecorded times are null in the first and left out in the second.
  // Readers of the board must cope with both.
  demo.activeCases = {
      {{"id", 501},
       {"surgery_case", 1},
       {"surgery_name", "Laparoscopic cholecystectomy"},
       {"patient_name", "هدى صالح"},
       {"ot_room_name", "OT-1 General"},
       {"anesthesia_start", theatreMinutesAgo(35)},
       {"incision_time", nullptr},
       {"closure_time", nullptr}},
      {{"id", 502},
       {"surgery_case_id", 3},
       {"surgery_name", "Inguinal hernia repair"},
       {"patient_name", "Mona Hassan"},
       {"ot_room_name", "OT-5 Cardiac"},
       {"anesthesia_start", theatreMinutesAgo(70)},
       {"incision_time", theatreMinutesAgo(55)}},
  };
  // Case 2 alone starts with a stored report; a read of another case gets theatreEmptyReport.
  demo.reports[2] = {
      {"surgery_case", 2},
      {"pre_op_diagnosis", "Acute appendicitis"},
      {"post_op_diagnosis", "Perforated appendicitis with localized peritonitis"},
      {"procedure_performed", "Laparoscopic appendectomy"},
      {"asa_status", "ASA_2"},
      {"is_emergency", true},
      {"anesthesia_type", "general"},
      {"wound_class", "class_3"},
      {"estimated_blood_loss_ml", 80},
      {"fluids_administered_ml", 1500},
      {"specimen_sent_to_pathology", true},
      {"findings", "Inflamed appendix perforated at the tip; 50 mL of purulent fluid."},
      {"operative_technique_narrative",
       "Three-port laparoscopy. Mesoappendix divided, base secured with two endoloops, "
       "peritoneal lavage."},
      {"post_op_instructions", "IV antibiotics 48 h, early mobilisation, oral fluids tomorrow."},
      {"implants_used",
       ServerJson::array(
           {{{"item_name", "Hem-o-lok clip"}, {"serial_number", "LOT-24-0915"}, {"quantity", 2}}})},
  };
}

}  // namespace

// Each handler captures its own copy of the shared pointer, so the state lives as long as the
// handlers and a second server would get separate records.
void addAcuteTheatreDemo(DevServer& server) {
  auto demo = std::make_shared<TheatreDemoData>();
  seedTheatreDemo(*demo);
  using Params = DevServer::RouteParams;
  const QString reportPath = QStringLiteral("/api/doctor/surgeries/:id/operative-report/");

  server.serveSignedIn(
      "GET", reportPath, [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
        const auto id = theatreCaseId(p);
        if (!id) return Reply::error(404, QStringLiteral("No such case."));
        // find() is used so that a mere read stores nothing; the empty report is built for the
        // reply and then dropped.
        auto it = demo->reports.find(*id);
        return Reply::success(it == demo->reports.end() ? theatreEmptyReport(*id) : it->second);
      });
  server.serveSignedIn(
      "POST", reportPath, [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const auto id = theatreCaseId(p);
        if (!id) return Reply::error(404, QStringLiteral("No such case."));
        const ServerJson body = r.json();
        if (!body.is_object()) return Reply::error(400, QStringLiteral("Invalid report."));
        // The report is built anew from the body. Nothing of the stored one is carried over, so
        // implants logged earlier stay only if the body sends them.
        ServerJson report{{"surgery_case", *id}};
        for (const auto& [key, value] : body.items()) {
          report[key == "implants" ? std::string("implants_used") : key] = value;
        }
        // Keeps the key present for readers and for the implant endpoint, which appends to it
        // later.
        if (!report.contains("implants_used")) report["implants_used"] = ServerJson::array();
        report["finalized_at"] = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
        demo->reports[*id] = report;
        return Reply::success(report, QStringLiteral("Operative report finalized."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/surgery/milestone/:id/"),
      [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const auto id = theatreCaseId(p);
        if (!id) return Reply::error(404, QStringLiteral("No such case."));
        // A missing or non-text milestone becomes empty text, which the list below does not hold,
        // so it is refused as unknown.
        const std::string milestone = theatreText(r.json(), "milestone");
        // The accepted name becomes a key of the surgery's row on the board, so this list also
        // keeps a post from overwriting fields such as "id" or "patient_name".
        static const std::vector<std::string> known{"anesthesia_start", "incision_time",
                                                    "closure_time", "pacu_discharge_time"};
        if (std::find(known.begin(), known.end(), milestone) == known.end()) {
          return Reply::json(200, {{"status", "error"}, {"message", "Unknown milestone."}});
        }
        // A running surgery's record: the board's milestone.
        for (const ServerJson& surgery : demo->activeCases) {
          // The number in the path is first tried as a running record (501 or 502) and otherwise
          // taken as a case number. The helper looks the row up again because this loop is
          // read-only.
          if (surgery["id"] == *id) return theatreBoardMilestone(*demo, *id, milestone);
        }
        // Off the board each post appends a row; the check for a repeated milestone belongs to
        // theatreBoardMilestone.
        const ServerJson row{
            {"surgery_case", *id},
            {"milestone", milestone},
            {"recorded_at", QDateTime::currentDateTime().toString(Qt::ISODate).toStdString()}};
        demo->milestones.push_back(row);
        return Reply::success(row, QStringLiteral("Milestone recorded."));
      });
  server.serveSignedIn(
      "GET", QStringLiteral("/api/hospital/ot-board/"),
      [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
        return Reply::success({{"rooms", demo->rooms}, {"active_cases", demo->activeCases}});
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/finance/surgery-cases/"),
      [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
        const ServerJson body = r.json();
        // The object test must come first, since value() throws on other kinds. A missing id and a
        // null one are refused alike, and a name of blanks counts as empty.
        if (!body.is_object() || body.value("patient_id", ServerJson()).is_null() ||
            body.value("surgeon_id", ServerJson()).is_null() || theatreText(body, "name").empty()) {
          return Reply::json(200, {{"status", "error"},
                                   {"message", "Patient, surgeon and procedure are required."}});
        }
        // Keeps all the fields that were sent; the server's id replaces any "id" among them. The
        // first booking gets 101.
        ServerJson booking = body;
        booking["id"] = demo->nextBooking++;
        demo->bookings.push_back(booking);
        return Reply::success(booking, QStringLiteral("Surgery scheduled."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/hospital/surgeries/:id/implant/"),
      [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const auto id = theatreCaseId(p);
        if (!id) return Reply::error(404, QStringLiteral("No such case."));
        const ServerJson body = r.json();
        const std::string name = theatreText(body, "item_name");
        const std::string serial = theatreText(body, "serial_number");
        if (name.empty() || serial.empty()) {
          return Reply::json(
              200, {{"status", "error"}, {"message", "Item name and serial number are required."}});
        }
        // An absent quantity counts as 1, and so does one that is no JSON integer, such as the
        // text "2".
        long long quantity = 1;
        if (body.contains("quantity") && body["quantity"].is_number_integer()) {
          quantity = body["quantity"].get<long long>();
        }
        const ServerJson implant{
            {"item_name", name}, {"serial_number", serial}, {"quantity", quantity}};
        auto it = demo->reports.find(*id);
        // The first implant of a case without a report creates an empty one, so the next read of
        // the report finds the implant.
        if (it == demo->reports.end())
          it = demo->reports.emplace(*id, theatreEmptyReport(*id)).first;
        it->second["implants_used"].push_back(implant);
        return Reply::success(implant, QStringLiteral("Implant logged."));
      });
}

}  // namespace hc::devserver
