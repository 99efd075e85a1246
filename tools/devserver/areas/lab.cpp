// The development server's endpoints and demo records of the laboratory core (the
// lab area).
//
// Specimen accession: the demo tubes "ACC-1001" (pending), "ACC-1002"
// (collected) and "ACC-1003" (rejected) of requisition 12 are found by their
// barcode, received, given serum indices and their labels printed again;
// any other barcode finds nothing. The quick actions answer as the server
// would: a Kirby-Bauer zone is read S/I/R, an emergency release issues a
// unit, a rejection with a redraw spools a replacement tube, a dilution
// multiplies a measured 150.0, and the requisition actions count the tubes
// and results of requisition 12 (any other requisition has none).
//
// Requisition 12's workbench dossier lists its tubes with flagged results
// (a panic potassium, a high glucose, a delta failure, a qualitative and an
// unflagged result) and its cumulative report groups them by department;
// any other requisition is not found.

#include "areas/areas.h"
#include "dev_server.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hc::devserver {

namespace {

using namespace Qt::StringLiterals;
using test::ReceivedRequest;
using test::Reply;

constexpr long long kDemoRequisition = 12;

struct DemoTube {
  long long id;
  std::string barcode;
  std::string tubeColor;
  std::string status;
  long long hemolysis = 0;
  long long icterus = 0;
  long long lipemia = 0;
  bool rejected = false;

  ServerJson json() const {
    return {{"id", id},
            {"requisition", kDemoRequisition},
            {"accession_barcode", barcode},
            {"tube_color", tubeColor},
            {"status", status},
            {"hemolysis_index", hemolysis},
            {"icterus_index", icterus},
            {"lipemia_index", lipemia},
            {"is_rejected", rejected}};
  }
};

struct LabRecords {
  std::vector<DemoTube> tubes{
      {101, "ACC-1001", "Lavender", "pending"},
      {102, "ACC-1002", "SST", "collected"},
      {103, "ACC-1003", "Light Blue", "rejected", 340, 2, 40, true},
  };
  long long nextTubeId = 104;

  DemoTube* find(const QString& id) {
    for (DemoTube& tube : tubes) {
      if (QString::number(tube.id) == id) return &tube;
    }
    return nullptr;
  }
};

std::optional<long long> wholeNumber(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_number_integer()) {
    return std::nullopt;
  }
  return body[key].get<long long>();
}

std::string textIn(const ServerJson& body, const char* key, std::string fallback = {}) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return fallback;
  return body[key].get<std::string>();
}

Reply notFound() {
  return Reply::json(404, {{"detail", "Not found."}});
}

Reply badRequest(const char* message) {
  return Reply::json(400, {{"detail", message}});
}

// The label of a tube as the printer service prints it.
ServerJson labelPayload(const DemoTube& tube) {
  return {{"lines",
           {{{"text", "DEMO LABORATORY"}, {"size", 1}, {"align", 1}},
            {{"text", tube.barcode}, {"size", 2}, {"align", 1}},
            {{"text", "Tube: " + tube.tubeColor}, {"size", 0}, {"align", 1}},
            {{"text", "REQ-" + std::to_string(kDemoRequisition)}, {"size", 0}, {"align", 1}}}},
          {"qr_data", tube.barcode}};
}

// The results measured on the demo tubes, by tube id.
ServerJson demoResults(long long tubeId) {
  const auto result = [tubeId](long long id, const char* name, const char* code, const char* unit,
                               ServerJson value, const char* flag, const char* display) {
    ServerJson r{{"id", id},
                 {"specimen", tubeId},
                 {"analyte_name", name},
                 {"analyte_code", code},
                 {"unit", unit},
                 {"analyzer_name", "Cobas c311"},
                 {"numeric_value", value},
                 {"qualitative_value", nullptr},
                 {"flag", flag},
                 {"flag_display", display}};
    return r;
  };
  if (tubeId == 101) {
    return {result(1201, "Hemoglobin", "HGB", "g/dL", 13.5, "N", "Normal"),
            result(1202, "Platelets", "PLT", "10^3/uL", 145, "L", "Low")};
  }
  if (tubeId == 102) {
    ServerJson hbsag = result(1205, "HBsAg", "HBSAG", "", nullptr, "N", "Normal");
    hbsag["qualitative_value"] = "Non-reactive";
    hbsag["analyzer_name"] = nullptr;
    ServerJson crp = result(1206, "C-Reactive Protein", "CRP", "mg/L", "12.5", "D", "Delta");
    crp.erase("flag");
    crp.erase("flag_display");
    return {result(1203, "Potassium", "K", "mmol/L", 7.2, "HH", "Panic High"),
            result(1204, "Glucose", "GLU", "mg/dL", "182", "H", "High"), hbsag, crp,
            result(1207, "Creatinine", "CREA", "mg/dL", 2.4, "D", "Delta Check Failed")};
  }
  return ServerJson::array();
}

ServerJson demoDossier(const LabRecords& records) {
  ServerJson specimens = ServerJson::array();
  for (const DemoTube& tube : records.tubes) {
    ServerJson specimen = tube.json();
    if (!tube.rejected) specimen["results"] = demoResults(tube.id);
    specimens.push_back(specimen);
  }
  return {
      {"id", kDemoRequisition},
      {"requisition_number", "REQ-2026-000012"},
      {"status", "in_progress"},
      {"priority", "STAT"},
      {"ordered_at", "2026-03-02T08:15:00Z"},
      {"patient",
       {{"patient_id", "PT-2026-000153"},
        {"full_name", "Ahmed Ali Saleh"},
        {"phone", "777123456"},
        {"age", 46},
        {"gender_display", "Male"}}},
      {"ordering_doctor", {{"full_name", "Dr. Huda Nasser"}, {"specialty_display", "Nephrology"}}},
      {"specimens", specimens}};
}

ServerJson demoCumulativeReport() {
  const auto row = [](const char* name, const char* value, const char* unit, const char* range,
                      const char* flag, const char* display) {
    return ServerJson{{"analyte_name", name},     {"value", value}, {"unit", unit},
                      {"reference_range", range}, {"flag", flag},   {"flag_display", display}};
  };
  return {
      {"report_id", "CR-2026-000012"},
      {"patient",
       {{"full_name", "Ahmed Ali Saleh"}, {"gender", "Male"}, {"age", 46}, {"blood_group", "O+"}}},
      {"ordering_physician", {{"name", "Dr. Huda Nasser"}}},
      {"analytical_results_by_department",
       {{"Hematology",
         {row("Hemoglobin", "13.5", "g/dL", "13.0 - 17.0", "N", "Normal"),
          row("Platelets", "145", "10^3/uL", "150 - 400", "L", "Low")}},
        {"Clinical Chemistry",
         {row("Potassium", "7.2", "mmol/L", "3.5 - 5.1", "HH", "Panic High"),
          row("Glucose", "182", "mg/dL", "70 - 110", "H", "High"),
          row("Creatinine", "2.4", "mg/dL", "0.7 - 1.3", "D", "Delta")}},
        {"Serology", {row("HBsAg", "Non-reactive", "", "Non-reactive", "N", "Normal")}}}}};
}

}  // namespace

void addLabDemo(DevServer& server) {
  using namespace Qt::StringLiterals;
  auto records = std::make_shared<LabRecords>();

  // --- specimen accession ---
  server.serveSignedIn(
      "GET", u"/api/lis/accessions/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const QString barcode = request.queryItem(u"barcode"_s);
        ServerJson results = ServerJson::array();
        for (const DemoTube& tube : records->tubes) {
          if (barcode.isEmpty() || QString::fromStdString(tube.barcode) == barcode) {
            results.push_back(tube.json());
          }
        }
        return Reply::json(200, {{"count", results.size()}, {"results", results}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/accessions/:id/receive-tube/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        DemoTube* tube = records->find(params.at(u"id"_s));
        if (!tube) return notFound();
        if (!tube->rejected) tube->status = "received";
        return Reply::json(200, tube->json());
      });
  server.serveSignedIn("POST", u"/api/lis/accessions/:id/record-hil/"_s,
                       [records](const ReceivedRequest& request,
                                 const DevServer::RouteParams& params, const DemoUser&) {
                         DemoTube* tube = records->find(params.at(u"id"_s));
                         if (!tube) return notFound();
                         const ServerJson body = request.json();
                         const auto h = wholeNumber(body, "hemolysis_index");
                         const auto i = wholeNumber(body, "icterus_index");
                         const auto l = wholeNumber(body, "lipemia_index");
                         if (!h || !i || !l)
                           return badRequest("The three indices must be whole numbers.");
                         tube->hemolysis = *h;
                         tube->icterus = *i;
                         tube->lipemia = *l;
                         return Reply::json(200, tube->json());
                       });
  server.serveSignedIn(
      "GET", u"/api/lis/accession/:id/reprint-label/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        DemoTube* tube = records->find(params.at(u"id"_s));
        if (!tube) return Reply::error(404, u"Specimen not found."_s);
        return Reply::success({{"print_payload", labelPayload(*tube)}});
      });

  // --- requisition dossier and cumulative report ---
  server.serveSignedIn(
      "GET", u"/api/lis/requisitions/:id/workbench-dossier/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        if (params.at(u"id"_s) != QString::number(kDemoRequisition)) return notFound();
        return Reply::json(200, demoDossier(*records));
      });
  server.serveSignedIn(
      "GET", u"/api/lis/requisitions/:id/cumulative-report/"_s,
      [](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        if (params.at(u"id"_s) != QString::number(kDemoRequisition)) return notFound();
        return Reply::json(200, demoCumulativeReport());
      });

  // --- quick actions ---
  server.serveSignedIn(
      "POST", u"/api/lis/quick/record-ast-zone/"_s,
      [](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        const auto zone = wholeNumber(body, "zone_diameter_mm");
        const std::string antibiotic = textIn(body, "antibiotic_name");
        if (!zone || antibiotic.empty()) return badRequest("An antibiotic and a zone are needed.");
        const char* reading = *zone >= 21   ? "S (Susceptible)"
                              : *zone >= 16 ? "I (Intermediate)"
                                            : "R (Resistant)";
        return Reply::json(
            200,
            {{"antibiotic", antibiotic}, {"sir_display", reading}, {"zone_diameter_mm", *zone}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/quick/emergency-release/"_s,
      [](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const auto unit = wholeNumber(request.json(), "blood_unit_id");
        if (!unit) return badRequest("A blood unit is needed.");
        return Reply::json(
            200, {{"din", "W0000 26 " + std::to_string(400000 + *unit)}, {"blood_group", "O NEG"}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/quick/reject-specimen/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        const auto id = wholeNumber(body, "specimen_id");
        DemoTube* tube = id ? records->find(QString::number(*id)) : nullptr;
        if (!tube) return notFound();
        tube->rejected = true;
        tube->status = "rejected";
        ServerJson reply{{"specimen_id", tube->id}, {"replacement_barcode", nullptr}};
        if (body.value("auto_reorder", false) == true) {
          DemoTube redraw{records->nextTubeId++, tube->barcode + "-R", tube->tubeColor, "pending"};
          reply["replacement_barcode"] = redraw.barcode;
          records->tubes.push_back(redraw);
        }
        return Reply::json(200, reply);
      });
  server.serveSignedIn(
      "POST", u"/api/lis/quick/apply-dilution/"_s,
      [](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        if (!body.is_object() || !body.contains("dilution_factor") ||
            !body["dilution_factor"].is_number()) {
          return badRequest("A dilution factor is needed.");
        }
        const double raw = 150.0;
        return Reply::json(200,
                           {{"result_id", body.value("result_id", 0)},
                            {"raw_measured", raw},
                            {"final_reported_value", raw * body["dilution_factor"].get<double>()}});
      });
  const auto countFor = [records](const DevServer::RouteParams& params, const char* key,
                                  bool (*counts)(const DemoTube&)) {
    long long count = 0;
    if (params.at(u"id"_s) == QString::number(kDemoRequisition)) {
      for (const DemoTube& tube : records->tubes) count += counts(tube) ? 1 : 0;
    }
    return Reply::json(200, {{key, count}});
  };
  server.serveSignedIn("POST", u"/api/lis/quick/receive-all/:id/"_s,
                       [records, countFor](const ReceivedRequest&,
                                           const DevServer::RouteParams& params, const DemoUser&) {
                         Reply reply = countFor(params, "received_count",
                                                [](const DemoTube& t) { return !t.rejected; });
                         if (params.at(u"id"_s) == QString::number(kDemoRequisition)) {
                           for (DemoTube& tube : records->tubes) {
                             if (!tube.rejected) tube.status = "received";
                           }
                         }
                         return reply;
                       });
  server.serveSignedIn(
      "POST", u"/api/lis/quick/draw-all/:id/"_s,
      [countFor](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        return countFor(params, "collected_count",
                        [](const DemoTube& t) { return t.status == "pending"; });
      });
  server.serveSignedIn(
      "POST", u"/api/lis/quick/verify-normals/:id/"_s,
      [countFor](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        return countFor(params, "verified_normal_count",
                        [](const DemoTube& t) { return !t.rejected; });
      });
}

}  // namespace hc::devserver
