// The development server's theatre endpoints of the acute area: the
// operative reports of the demo surgical cases (finance's cases 1 to 3),
// and the milestones and implants logged from the quick-action hub.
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

struct TheatreDemoData {
  std::map<long long, ServerJson> reports;  // by case
  std::vector<ServerJson> milestones;
};

std::optional<long long> theatreCaseId(const DevServer::RouteParams& params) {
  bool ok = false;
  const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
  return ok && id > 0 ? std::optional<long long>(id) : std::nullopt;
}

std::string theatreText(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return {};
  return QString::fromStdString(body[key].get<std::string>()).trimmed().toStdString();
}

ServerJson theatreEmptyReport(long long caseId) {
  return {{"surgery_case", caseId}, {"implants_used", ServerJson::array()}};
}

void seedTheatreDemo(TheatreDemoData& demo) {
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

void addAcuteTheatreDemo(DevServer& server) {
  auto demo = std::make_shared<TheatreDemoData>();
  seedTheatreDemo(*demo);
  using Params = DevServer::RouteParams;
  const QString reportPath = QStringLiteral("/api/doctor/surgeries/:id/operative-report/");

  server.serveSignedIn(
      "GET", reportPath, [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
        const auto id = theatreCaseId(p);
        if (!id) return Reply::error(404, QStringLiteral("No such case."));
        auto it = demo->reports.find(*id);
        return Reply::success(it == demo->reports.end() ? theatreEmptyReport(*id) : it->second);
      });
  server.serveSignedIn(
      "POST", reportPath, [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
        const auto id = theatreCaseId(p);
        if (!id) return Reply::error(404, QStringLiteral("No such case."));
        const ServerJson body = r.json();
        if (!body.is_object()) return Reply::error(400, QStringLiteral("Invalid report."));
        ServerJson report{{"surgery_case", *id}};
        for (const auto& [key, value] : body.items()) {
          report[key == "implants" ? std::string("implants_used") : key] = value;
        }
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
        const std::string milestone = theatreText(r.json(), "milestone");
        static const std::vector<std::string> known{"anesthesia_start", "incision_time",
                                                    "closure_time", "pacu_discharge_time"};
        if (std::find(known.begin(), known.end(), milestone) == known.end()) {
          return Reply::json(200, {{"status", "error"}, {"message", "Unknown milestone."}});
        }
        const ServerJson row{
            {"surgery_case", *id},
            {"milestone", milestone},
            {"recorded_at", QDateTime::currentDateTime().toString(Qt::ISODate).toStdString()}};
        demo->milestones.push_back(row);
        return Reply::success(row, QStringLiteral("Milestone recorded."));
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
        long long quantity = 1;
        if (body.contains("quantity") && body["quantity"].is_number_integer()) {
          quantity = body["quantity"].get<long long>();
        }
        const ServerJson implant{
            {"item_name", name}, {"serial_number", serial}, {"quantity", quantity}};
        auto it = demo->reports.find(*id);
        if (it == demo->reports.end())
          it = demo->reports.emplace(*id, theatreEmptyReport(*id)).first;
        it->second["implants_used"].push_back(implant);
        return Reply::success(implant, QStringLiteral("Implant logged."));
      });
}

}  // namespace hc::devserver
