// The development server's endpoints and demo records of the laboratory's extended services (the
// lab_services area).
//
// The test dictionary: six demo analytes (glucose, potassium, the lipid
// panel's CHOL, HDL and TG, and LDL without intervals) served from
// "lis/analytes/" as {"results": [...]}; an analyte is created (POST) or
// replaced (PUT "lis/analytes/<id>/", 404 for an unknown id) with the
// client's body, and a posted reference interval is added to its analyte.
// "lis/catalog/sync/" bridges three demo clinic services ("sync_clinic":
// the ones not in the dictionary yet become analytes, each with a price) or
// imports CSV rows ("csv_import": a row whose short code exists updates it,
// any other adds one; rows with fewer than five cells are skipped). The
// calculated formulas start with LDL's Friedewald formula; a posted formula
// names its target analyte.
//
// Anatomic pathology: three cases (two pending, one signed out); a sign-out
// with a final diagnosis signs the case out now (400 without one, 404 for an
// unknown case). Critical values: three alerts (two pending, one read back);
// a resolve with a clinician's name and the read-back confirmed records the
// technician and the time (400 otherwise).
//
// Referral commissions: five ledger lines of two referring doctors (one
// settled) served from "lis/commissions/ledgers/" as {"data": [...]}; a
// batch settlement pays a doctor's pending lines created within the date
// range and answers how many it settled (400 for a doctor id that is no
// integer or a date that is no yyyy-MM-dd); "lis/commissions/recalculate/<id>/"
// recomputes the line of requisition <id> at 10 % of its bill (404 when the
// requisition has none).
//
// The claim scrubber: "lis/rcm/scrub/<requisition>/" judges requisition 12
// at risk (a lipid panel billed against a diagnosis that does not support
// it) and any other requisition clean.
//
// The microscopy classifier: "lis/ai/vision/microscopy/" takes a multipart
// image with "specimen_type" (the classifier screen) or "specimen_id" and
// "sample_type" (the smear quick action) and answers fixed findings of a
// blood smear or a urine sediment (400 without an image part).

#include "areas/areas.h"
#include "dev_server.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hc::devserver {

// Its own namespace: the area files share unity batches.
namespace lab_services_demo {

using namespace Qt::StringLiterals;
using test::ReceivedRequest;
using test::Reply;

// One instance holds the area's state in memory. The route handlers share it, so what one request
// changes the next one sees. The lookups return pointers into these vectors, and a push_back to
// the same vector may reallocate it, so use a pointer before adding a record and do not keep it.
struct LabServicesRecords {
  std::vector<ServerJson> analytes;
  std::vector<ServerJson> formulas;
  // Each counter must start above the ids that seed() uses: analytes end at 6, intervals at 16 and
  // formulas at 1. Raise it when seeding more records, or a new record will share an id with a
  // seeded one.
  long long nextAnalyteId = 7;
  long long nextIntervalId = 20;
  long long nextFormulaId = 2;
  std::vector<ServerJson> pathologyCases;
  std::vector<ServerJson> alerts;
  std::vector<ServerJson> commissions;

  // Searches any of the record lists by "id" and returns the first match, or null. A route id that
  // is not a number arrives here as 0, because toLongLong() yields 0 on failure. No seeded record
  // has that id, so the handlers answer 404.
  ServerJson* byId(std::vector<ServerJson>& records, long long id) {
    for (ServerJson& r : records) {
      if (r.value("id", 0LL) == id) return &r;
    }
    return nullptr;
  }

  ServerJson* analyte(long long id) {
    for (ServerJson& a : analytes) {
      if (a.value("id", 0LL) == id) return &a;
    }
    return nullptr;
  }
  // The comparison is exact, including case. importCsv upper-cases its codes before it calls this,
  // so a CSV row with "glu" finds the seeded "GLU".
  ServerJson* analyteByCode(const std::string& code) {
    for (ServerJson& a : analytes) {
      if (a.value("short_code", std::string()) == code) return &a;
    }
    return nullptr;
  }
  // Takes its own copy of the body and overwrites any id in it, so callers may pass 0 as a
  // placeholder. The returned copy carries the assigned id and can go straight into a reply.
  ServerJson addAnalyte(ServerJson body) {
    body["id"] = nextAnalyteId++;
    // An analyte posted by a client arrives without this key, because analyteFields does not copy
    // it. The empty array gives it the same shape as the seeded analytes.
    if (!body.contains("reference_intervals")) body["reference_intervals"] = ServerJson::array();
    analytes.push_back(body);
    return body;
  }
};

// The age range is fixed at 0 to 43800 days, which is 120 years of 365 days. The panic limits are
// JSON values rather than doubles so that a caller can pass null where an analyte has no such
// limit.
ServerJson interval(long long id, const char* gender, double low, double high, ServerJson panicLow,
                    ServerJson panicHigh) {
  return {{"id", id},
          {"gender", gender},
          {"age_min_days", 0},
          {"age_max_days", 43800},
          {"normal_low", low},
          {"normal_high", high},
          {"panic_low", panicLow},
          {"panic_high", panicHigh}};
}

// Turnaround time, specimen volume and the active flag are the same for every analyte built here.
// syncClinic and importCsv also use this function, so a key added here reaches their analytes as
// well.
ServerJson demoAnalyte(long long id, const char* name, const char* nameAr, const char* code,
                       const char* unit, const char* tube, const char* loinc,
                       ServerJson intervals) {
  return {{"id", id},
          {"name", name},
          {"name_ar", nameAr},
          {"short_code", code},
          {"measurement_unit", unit},
          {"primary_tube_color", tube},
          {"turnaround_time_mins", 60},
          {"loinc_code", loinc},
          {"specimen_volume_ml", 1.0},
          {"is_active", true},
          {"reference_intervals", intervals}};
}

// Fills everything except the commission lines, which addLabServicesDemo assigns from
// demoCommissions(). The formulas and the alerts refer to the analytes seeded here, so change them
// together.
void seed(LabServicesRecords& records) {
  records.analytes = {
      demoAnalyte(1, "Glucose (Fasting)", "سكر الدم الصائم", "GLU", "mg/dL", "FLUORIDE", "1558-6",
                  {interval(11, "B", 70, 110, 40, 400)}),
      demoAnalyte(2, "Potassium", "البوتاسيوم", "K", "mmol/L", "SST", "2823-3",
                  {interval(12, "B", 3.5, 5.1, 2.5, 6.5)}),
      demoAnalyte(3, "Total Cholesterol", "الكوليسترول الكلي", "CHOL", "mg/dL", "SST", "2093-3",
                  {interval(13, "B", 0, 200, nullptr, nullptr)}),
      demoAnalyte(4, "HDL Cholesterol", "الكوليسترول النافع", "HDL", "mg/dL", "SST", "2085-9",
                  {interval(14, "M", 40, 60, nullptr, nullptr),
                   interval(15, "F", 50, 60, nullptr, nullptr)}),
      demoAnalyte(5, "Triglycerides", "الدهون الثلاثية", "TG", "mg/dL", "SST", "2571-8",
                  {interval(16, "B", 0, 150, nullptr, 1000)}),
      demoAnalyte(6, "LDL Cholesterol (Calculated)", "", "LDL", "mg/dL", "SST", "13457-7",
                  ServerJson::array()),
  };
  // The target is analyte 6, and the names in braces are the short codes of analytes 3, 4 and 5.
  // The expression is kept as plain text here. With CHOL 200, HDL 50 and TG 150 it stands for 200
  // - 50 - 30 = 120.
  records.formulas = {{{"id", 1},
                       {"target_analyte", 6},
                       {"target_analyte_name", "LDL Cholesterol (Calculated)"},
                       {"formula_expression", "{CHOL} - {HDL} - ({TG} / 5)"},
                       {"is_active", true}}};
  // A pending case has an empty final_diagnosis and lacks pathologist_name and signed_out_at
  // altogether. The sign-out handler adds those two keys, so a reader has to cope with their
  // absence and not just with null.
  records.pathologyCases = {
      {{"id", 12},
       {"case_number", "AP-2026-000012"},
       {"clinical_history", "52-year-old woman, palpable left breast lump for 3 months."},
       {"preop_diagnosis", "Left breast mass, suspicious for carcinoma"},
       {"gross_description", "Core biopsy fragments, 4 cores, 1.2 cm aggregate, tan-white."},
       {"final_diagnosis", ""}},
      {{"id", 13},
       {"case_number", "AP-2026-000013"},
       {"clinical_history", "Chronic gastritis, smoker."},
       {"preop_diagnosis", "Gastric ulcer biopsy"},
       {"gross_description", ""},
       {"final_diagnosis", ""}},
      {{"id", 11},
       {"case_number", "AP-2026-000011"},
       {"clinical_history", "Thyroid nodule, euthyroid."},
       {"preop_diagnosis", "Thyroid nodule FNA"},
       {"gross_description", "Fine needle aspirate, 3 smears."},
       {"final_diagnosis", "Benign follicular nodule (Bethesda II)."},
       {"pathologist_name", "Dr. Samira Haddad"},
       {"signed_out_at", "2026-03-01T14:20:00Z"}},
  };
  // The pending values agree with the panic limits above: potassium 7.2 lies over 6.5 and glucose
  // 38 lies under 40. Keep them in step when changing either side. The resolved_at and
  // resolved_by_tech_name keys exist only once an alert is resolved.
  records.alerts = {
      {{"id", 31},
       {"result", 1203},
       {"analyte_name", "Potassium"},
       {"patient_name", "Ahmed Ali Saleh"},
       {"value_display", "7.2 mmol/L"},
       {"notified_clinician_name", ""},
       {"read_back_confirmed", false},
       {"alerted_at", "2026-03-02T08:41:00Z"}},
      {{"id", 32},
       {"result", 1210},
       {"analyte_name", "Glucose"},
       {"patient_name", "Mona Yahya"},
       {"value_display", "38 mg/dL"},
       {"notified_clinician_name", ""},
       {"read_back_confirmed", false},
       {"alerted_at", "2026-03-02T09:05:00Z"}},
      {{"id", 30},
       {"result", 1190},
       {"analyte_name", "Hemoglobin"},
       {"patient_name", "Khaled Omar"},
       {"value_display", "5.9 g/dL"},
       {"notified_clinician_name", "Huda Nasser"},
       {"read_back_confirmed", true},
       {"alerted_at", "2026-03-01T22:10:00Z"},
       {"resolved_at", "2026-03-01T22:18:00Z"},
       {"resolved_by_tech_name", "Lab Technician"}},
  };
}

ServerJson commissionLine(long long id, long long doctorId, const char* doctor,
                          long long requisitionId, const char* requisition, double revenue,
                          double earned, bool paid, const char* created) {
  // In payout_date both branches are wrapped in ServerJson on purpose. A bare string literal and
  // nullptr would share the type const char*, and an unpaid line would then build its JSON from a
  // null character pointer instead of a JSON null.
  return {{"id", id},
          {"doctor_id", doctorId},
          {"doctor_name", doctor},
          {"requisition_id", requisitionId},
          {"requisition_number", requisition},
          {"total_requisition_revenue", revenue},
          {"commission_earned", earned},
          {"currency", "YER"},
          {"is_paid_out", paid},
          {"created_at", created},
          {"payout_date", paid ? ServerJson("2026-02-01T10:00:00Z") : ServerJson(nullptr)}};
}

std::vector<ServerJson> demoCommissions() {
  return {
      commissionLine(1, 1, "Dr. Huda Nasser", 12, "REQ-2026-000012", 18500, 1850, false,
                     "2026-03-02T08:15:00Z"),
      commissionLine(2, 1, "Dr. Huda Nasser", 9, "REQ-2026-000009", 7200, 720, false,
                     "2026-02-26T11:40:00Z"),
      commissionLine(3, 2, "Dr. Khaled Al-Amri", 7, "REQ-2026-000007", 12500.5, 1250.05, false,
                     "2026-02-20T09:05:00Z"),
      commissionLine(4, 2, "Dr. Khaled Al-Amri", 4, "REQ-2026-000004", 4000, 400, true,
                     "2026-01-14T13:30:00Z"),
      commissionLine(5, 1, "Dr. Huda Nasser", 2, "REQ-2026-000002", 9600, 960, true,
                     "2026-01-05T08:00:00Z"),
  };
}

// The text of one field of a multipart body; none when absent.
std::optional<std::string> visionField(const QByteArray& body, const QByteArray& name) {
  // The closing quote is part of the marker, so a field name does not match a longer one that
  // merely begins the same way.
  const QByteArray marker = "name=\"" + name + "\"";
  const qsizetype at = body.indexOf(marker);
  if (at < 0) return std::nullopt;
  // A blank line ends the headers of a part. Searching from the marker onwards skips whatever
  // other headers follow the name, such as a content type.
  const qsizetype from = body.indexOf("\r\n\r\n", at);
  if (from < 0) return std::nullopt;
  // The value runs from behind the four bytes of the blank line to the line break before the next
  // boundary. With the blank line at 50 and that break at 56, the length is 56 - 50 - 4 = 2,
  // enough for "12". If no boundary follows, the length -1 makes mid() take the rest of the body.
  const qsizetype end = body.indexOf("\r\n--", from + 4);
  return body.mid(from + 4, end < 0 ? -1 : end - from - 4).toStdString();
}

// Builds a new object on each call, so the microscopy handler can add a specimen_id to its copy
// without affecting later answers. The differential counts are percentages that add up to 100 (58
// + 32 + 6 + 4).
ServerJson bloodSmearFindings() {
  return {{"specimen_type", "blood_smear"},
          {"model_version", "pbs-vision-2.3"},
          {"confidence", 0.94},
          {"rbc_morphology",
           {{"predominant_pattern", "Target cells"},
            {"poikilocytosis", {"Target cells", "Ovalocytes"}},
            {"anisocytosis", "Mild"}}},
          {"wbc_differential",
           {{"neutrophils", 58}, {"lymphocytes", 32}, {"monocytes", 6}, {"eosinophils", 4}}},
          {"platelet_estimate", "Adequate (approx. 220 x10^3/uL)"}};
}

// The summary line and the elements array describe the same two findings, so edit them together.
// The nested braces make "elements" an array of objects, not one object.
ServerJson sedimentFindings() {
  return {{"specimen_type", "urinalysis_sediment"},
          {"model_version", "ua-sediment-1.8"},
          {"confidence", 0.9},
          {"sediment_summary", "Calcium oxalate crystals, 3-5 RBC/HPF"},
          {"elements",
           {{{"element", "Calcium oxalate crystals"}, {"per_hpf", "few"}},
            {{"element", "RBC"}, {"per_hpf", "3-5"}}}}};
}

// A body that is no object, a missing key, a value of another type and an empty string all come
// back as "", so callers need a single empty() test. The order of the checks matters: a const JSON
// value must not be indexed with a key it lacks.
std::string textOf(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return {};
  return body[key].get<std::string>();
}

// The message goes under "detail", the same key that the 404 answers use, so a client can read
// either error in one way.
Reply badRequest(const char* message) {
  return Reply::json(400, {{"detail", message}});
}

// The analyte keys the dictionary's editor sends, checked as the server would.
std::optional<ServerJson> analyteFields(const ServerJson& body) {
  // The three required fields must be non-empty strings; a number as short_code is refused too.
  // PUT uses the same check, so a replacement has to send all three even when it changes only one.
  if (!body.is_object() || textOf(body, "name").empty() || textOf(body, "short_code").empty() ||
      textOf(body, "measurement_unit").empty()) {
    return std::nullopt;
  }
  ServerJson fields = ServerJson::object();
  // Only the listed keys are taken over. An "id" or "reference_intervals" in the client's body is
  // dropped, which keeps a PUT from renumbering an analyte or wiping its intervals. A new editable
  // field has to be added to this list, or it will be lost silently.
  for (const char* key :
       {"name", "name_ar", "short_code", "measurement_unit", "primary_tube_color",
        "turnaround_time_mins", "loinc_code", "specimen_volume_ml", "is_active"}) {
    if (body.contains(key)) fields[key] = body[key];
  }
  return fields;
}

// The clinic's laboratory services that "sync_clinic" bridges, with their prices.
struct ClinicService {
  const char* name;
  const char* nameAr;
  const char* code;
  const char* unit;
  const char* tube;
};
// None of these codes is in the seeded dictionary, so the first sync of a fresh server adds all
// three.
constexpr ClinicService kClinicServices[] = {
    {"Complete Blood Count", "تعداد الدم الكامل", "CBC", "cells/uL", "EDTA"},
    {"Prothrombin Time", "زمن البروثرومبين", "PT", "sec", "CITRATE"},
    {"Urine Analysis", "تحليل البول", "URINE", "-", "URINE"},
};

// Can be repeated without creating duplicates: on a fresh server the first call reports 3 and the
// next one 0. Both counters in the reply carry the number of analytes added by this call.
Reply syncClinic(LabServicesRecords& records) {
  long long synced = 0;
  for (const ClinicService& service : kClinicServices) {
    if (records.analyteByCode(service.code)) continue;
    // The id 0 is a placeholder that addAnalyte replaces. The clinic services come without a LOINC
    // code and without intervals.
    records.addAnalyte(demoAnalyte(0, service.name, service.nameAr, service.code, service.unit,
                                   service.tube, "", ServerJson::array()));
    ++synced;
  }
  return Reply::json(
      200, {{"status", "success"}, {"analytes_synced", synced}, {"fee_schedules_created", synced}});
}

// The columns are name, Arabic name, short code, unit, tube colour, normal low, normal high, panic
// low and panic high. The row "Urea,,urea,mg/dL,sst,10,50" has seven cells and yields the code
// UREA, the tube SST and one interval from 10 to 50 for both genders.
Reply importCsv(LabServicesRecords& records, const std::string& csv) {
  // Empty lines are dropped before counting, so the header is the first line that has any content.
  // Text with Windows line ends works as well, because trimmed() removes the carriage return left
  // at the end of each row.
  const QStringList lines = QString::fromStdString(csv).split(u'\n', Qt::SkipEmptyParts);
  long long created = 0;
  long long updated = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line is the header
    const QStringList cells = lines[i].trimmed().split(u',');
    // The cells up to index 4 are read without further checks below, so this guard has to come
    // first. Skipped rows appear in neither counter.
    if (cells.size() < 5) continue;
    const std::string code = cells[2].trimmed().toUpper().toStdString();
    if (code.empty()) continue;
    ServerJson intervals = ServerJson::array();
    // Both normal limits must parse as numbers for an interval to be made. Otherwise the row is
    // still imported, with an empty interval list.
    if (cells.size() >= 7) {
      bool lowOk = false;
      bool highOk = false;
      const double low = cells[5].toDouble(&lowOk);
      const double high = cells[6].toDouble(&highOk);
      if (lowOk && highOk) {
        bool ok = false;
        const double panicLow = cells.size() > 7 ? cells[7].toDouble(&ok) : 0;
        const ServerJson pl = ok ? ServerJson(panicLow) : ServerJson(nullptr);
        const double panicHigh = cells.size() > 8 ? cells[8].toDouble(&ok) : 0;
        const ServerJson ph = ok ? ServerJson(panicHigh) : ServerJson(nullptr);
        intervals.push_back(interval(records.nextIntervalId++, "B", low, high, pl, ph));
      }
    }
    // Starts from the defaults of demoAnalyte and then fills in the cells of the row. The tube
    // colour is upper-cased to match the seeded spelling, such as "SST".
    ServerJson fields = demoAnalyte(0, "", "", code.c_str(), "", "", "", intervals);
    fields["name"] = cells[0].trimmed().toStdString();
    fields["name_ar"] = cells[1].trimmed().toStdString();
    fields["measurement_unit"] = cells[3].trimmed().toStdString();
    fields["primary_tube_color"] = cells[4].trimmed().toUpper().toStdString();
    // The lookup runs again for every row, so a code that appears twice in one file is created by
    // the first row and updated by the second, giving a count of one each.
    if (ServerJson* existing = records.analyteByCode(code)) {
      // The row replaces the whole record, intervals included, so the old id must be copied over
      // before the assignment. Formulas refer to their target analyte by that id and would
      // otherwise lose it.
      fields["id"] = (*existing)["id"];
      *existing = fields;
      ++updated;
    } else {
      records.addAnalyte(fields);
      ++created;
    }
  }
  return Reply::json(
      200, {{"status", "success"}, {"created_analytes", created}, {"updated_analytes", updated}});
}

}  // namespace lab_services_demo

// Seeds the records and registers every route of the area through serveSignedIn. The handlers that
// need the records capture the shared pointer by value, which keeps them alive after this function
// returns.
void addLabServicesDemo(DevServer& server) {
  using namespace lab_services_demo;
  auto records = std::make_shared<LabServicesRecords>();
  seed(*records);
  // seed() leaves the commission lines empty, so without this assignment the ledger would have
  // nothing to list, settle or recalculate.
  records->commissions = demoCommissions();

  // --- the test dictionary ---
  server.serveSignedIn(
      "GET", u"/api/lis/analytes/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson results = ServerJson::array();
        // The dictionary is listed in insertion order: the seeded analytes first, then those added
        // by POST, sync or import.
        for (const ServerJson& a : records->analytes) results.push_back(a);
        return Reply::json(200, {{"count", results.size()}, {"results", results}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/analytes/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const std::optional<ServerJson> fields = analyteFields(request.json());
        if (!fields) return badRequest("name, short_code and measurement_unit are required.");
        // The code is checked before anything is stored, so a refused request uses up no id and
        // leaves the dictionary as it was.
        if (records->analyteByCode(textOf(*fields, "short_code"))) {
          return badRequest("An analyte with this short code already exists.");
        }
        return Reply::json(201, records->addAnalyte(*fields));
      });
  server.serveSignedIn("PUT", u"/api/lis/analytes/:id/"_s,
                       [records](const ReceivedRequest& request,
                                 const DevServer::RouteParams& params, const DemoUser&) {
                         // The analyte is looked up before the body is judged, so an unknown id
                         // answers 404 even when the body is invalid too.
                         ServerJson* analyte = records->analyte(params.at(u"id"_s).toLongLong());
                         if (!analyte) return Reply::json(404, {{"detail", "Not found."}});
                         const std::optional<ServerJson> fields = analyteFields(request.json());
                         if (!fields)
                           return badRequest("name, short_code and measurement_unit are required.");
                         // Merges into the stored record instead of replacing it. Optional keys
                         // that the client leaves out keep their old values, and the id and the
                         // reference intervals stay untouched.
                         for (const auto& [key, value] : fields->items()) (*analyte)[key] = value;
                         return Reply::json(200, *analyte);
                       });
  server.serveSignedIn(
      "POST", u"/api/lis/reference-intervals/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson body = request.json();
        // The type is tested before get<long long>() below. An id sent as a string, such as "3",
        // is therefore answered with 400 and not converted.
        if (!body.is_object() || !body.contains("analyte") ||
            !body["analyte"].is_number_integer()) {
          return badRequest("analyte is required.");
        }
        ServerJson* analyte = records->analyte(body["analyte"].get<long long>());
        // The analyte is named in the body and not in the path, so an unknown one counts as a bad
        // request here and not as a 404.
        if (!analyte) return badRequest("Unknown analyte.");
        if (!body.contains("normal_low") || !body["normal_low"].is_number() ||
            !body.contains("normal_high") || !body["normal_high"].is_number()) {
          return badRequest("normal_low and normal_high must be numbers.");
        }
        // The interval is stored inside its analyte, so the back reference is removed first.
        // Setting the id afterwards overrides one sent by the client; the other keys are kept as
        // they came.
        body.erase("analyte");
        body["id"] = records->nextIntervalId++;
        (*analyte)["reference_intervals"].push_back(body);
        return Reply::json(201, body);
      });
  server.serveSignedIn(
      "POST", u"/api/lis/catalog/sync/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        // A body that is no object gives an empty action and falls through to the 400 at the end,
        // so it needs no check of its own.
        const std::string action = textOf(body, "action_type");
        if (action == "sync_clinic") return syncClinic(*records);
        if (action == "csv_import") {
          const std::string csv = textOf(body, "csv_data");
          if (csv.empty()) return badRequest("csv_data is empty.");
          return importCsv(*records, csv);
        }
        return badRequest("Unknown action_type.");
      });

  // --- anatomic pathology ---
  server.serveSignedIn(
      "GET", u"/api/lis/pathology/cases/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson results = ServerJson::array();
        for (const ServerJson& c : records->pathologyCases) results.push_back(c);
        return Reply::json(200, {{"results", results}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/pathology/cases/:id/sign-out/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams& params,
                const DemoUser& user) {
        ServerJson* c = records->byId(records->pathologyCases, params.at(u"id"_s).toLongLong());
        if (!c) return Reply::json(404, {{"detail", "Not found."}});
        // Checked before the first write, so a refused sign-out leaves the case pending and
        // unchanged.
        const std::string diagnosis = textOf(request.json(), "final_diagnosis");
        if (diagnosis.empty()) return badRequest("final_diagnosis is required.");
        (*c)["final_diagnosis"] = diagnosis;
        // The name comes from the signed-in user's profile, not from the request, with a generic
        // word when the profile has none. The time is written in UTC in ISO format, ending in "Z"
        // like the seeded timestamps.
        const std::string pathologist = textOf(user.profile, "full_name");
        (*c)["pathologist_name"] = pathologist.empty() ? "Pathologist" : pathologist;
        (*c)["signed_out_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
        return Reply::json(200, *c);
      });

  // --- critical values ---
  server.serveSignedIn(
      "GET", u"/api/lis/critical-alerts/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson results = ServerJson::array();
        for (const ServerJson& a : records->alerts) results.push_back(a);
        // This list is sent as a bare array, unlike the pathology cases, which are wrapped in
        // "results". Clients depend on the shape, so keep the difference.
        return Reply::json(200, results);
      });
  server.serveSignedIn(
      "POST", u"/api/lis/critical-alerts/:id/resolve/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams& params,
                const DemoUser& user) {
        ServerJson* alert = records->byId(records->alerts, params.at(u"id"_s).toLongLong());
        if (!alert) return Reply::json(404, {{"detail", "Not found."}});
        const ServerJson body = request.json();
        const std::string name = textOf(body, "notified_clinician_name");
        // The empty name also covers a body that is no object, so the two tests behind it work on
        // an object only. The comparison needs a JSON true; the string "true" or the number 1 is
        // refused.
        if (name.empty() || !body.contains("read_back_confirmed") ||
            body["read_back_confirmed"] != true) {
          return badRequest("The clinician's name and a confirmed read-back are required.");
        }
        (*alert)["notified_clinician_name"] = name;
        (*alert)["read_back_confirmed"] = true;
        (*alert)["resolved_at"] =
            QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
        const std::string tech = textOf(user.profile, "full_name");
        (*alert)["resolved_by_tech_name"] = tech.empty() ? "Staff" : tech;
        return Reply::json(200, *alert);
      });

  // --- referral commissions ---
  server.serveSignedIn(
      "GET", u"/api/lis/commissions/ledgers/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson data = ServerJson::array();
        for (const ServerJson& line : records->commissions) data.push_back(line);
        return Reply::json(200, {{"count", data.size()}, {"data", data}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/commissions/ledgers/settle-batch/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        if (!body.is_object() || !body.contains("doctor_id") ||
            !body["doctor_id"].is_number_integer()) {
          return badRequest("doctor_id must be an integer.");
        }
        // A missing or non-string date reaches fromString as an empty text and gives an invalid
        // QDate, so the isValid() test below covers absent and malformed dates alike.
        const QDate start =
            QDate::fromString(QString::fromStdString(textOf(body, "start_date")), Qt::ISODate);
        const QDate end =
            QDate::fromString(QString::fromStdString(textOf(body, "end_date")), Qt::ISODate);
        if (!start.isValid() || !end.isValid()) {
          return badRequest("start_date and end_date must be dates (YYYY-MM-DD).");
        }
        const long long doctor = body["doctor_id"].get<long long>();
        long long settled = 0;
        double paid = 0;
        for (ServerJson& line : records->commissions) {
          // Only the calendar day of created_at is compared, so the time of day does not matter
          // and both ends of the range count. A line created on 2026-03-02 at 08:15 is still
          // within a range that ends on 2026-03-02.
          const QDate created =
              QDateTime::fromString(QString::fromStdString(textOf(line, "created_at")), Qt::ISODate)
                  .date();
          if (line["doctor_id"] != doctor || line["is_paid_out"] == true || created < start ||
              created > end) {
            continue;
          }
          line["is_paid_out"] = true;
          line["payout_date"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
          paid += line["commission_earned"].get<double>();
          ++settled;
        }
        return Reply::json(200,
                           {{"status", "success"}, {"settled", settled}, {"total_paid_yer", paid}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/commissions/recalculate/:id/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const long long requisition = params.at(u"id"_s).toLongLong();
        for (ServerJson& line : records->commissions) {
          if (line["requisition_id"] != requisition) continue;
          // Multiplying by 10, rounding and dividing by 100 takes 10 % and rounds it to two
          // decimals in one step. A revenue of 12500.5 becomes 125005 and then 1250.05.
          const double earned =
              std::round(line["total_requisition_revenue"].get<double>() * 10.0) / 100.0;
          line["commission_earned"] = earned;
          return Reply::json(200, {{"status", "success"},
                                   {"requisition_id", requisition},
                                   {"commission_earned_yer", earned}});
        }
        return Reply::json(404, {{"detail", "No commission line for this requisition."}});
      });

  // --- the pre-billing claim scrubber ---
  server.serveSignedIn(
      "GET", u"/api/lis/rcm/scrub/:id/"_s,
      [](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        const QString id = params.at(u"id"_s);
        // This one flag decides the extra item, the primary diagnosis and clean_claim together, so
        // the three cannot contradict each other in the reply.
        const bool atRisk = id == u"12"_s;
        const auto item = [](const char* analyte, const char* cpt, const char* status,
                             const char* reason) {
          return ServerJson{
              {"analyte", analyte}, {"cpt", cpt}, {"scrub_status", status}, {"reason", reason}};
        };
        ServerJson items = ServerJson::array();
        items.push_back(
            item("Complete Blood Count", "85025", "CLEAN", "Supported by the primary diagnosis."));
        items.push_back(item("HbA1c", "83036", "CLEAN", "Diabetes follow-up is covered."));
        if (atRisk) {
          items.push_back(item("Lipid Panel", "80061", "DENIAL_RISK",
                               "ICD-10 N18.3 does not establish medical necessity for CPT 80061."));
        }
        // The number is padded to six digits, so id 12 becomes "REQ-2026-000012", the same
        // requisition as the first commission line. An id that is no number becomes 000000.
        return Reply::json(
            200,
            {{"requisition_number",
              "REQ-2026-" + QString::number(id.toLongLong()).rightJustified(6, u'0').toStdString()},
             {"primary_dx", atRisk ? "N18.3" : "E11.9"},
             {"clean_claim", !atRisk},
             {"scrub_items", items}});
      });

  // --- the microscopy classifier ---
  server.serveSignedIn(
      "POST", u"/api/lis/ai/vision/microscopy/"_s,
      [](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        // Looks for the part's name in the raw body and does not examine the image itself, since
        // the findings are fixed.
        if (!request.body.contains("name=\"image\"")) return badRequest("An image is required.");
        const std::optional<std::string> type = visionField(request.body, "specimen_type");
        // A specimen_type field alone selects the classifier screen's path. When it is present, an
        // unknown value is refused and specimen_id is not looked at.
        if (type) {
          if (*type == "urinalysis_sediment") return Reply::json(200, sedimentFindings());
          if (*type != "blood_smear") return badRequest("Unknown specimen_type.");
          return Reply::json(200, bloodSmearFindings());
        }
        const std::optional<std::string> specimen = visionField(request.body, "specimen_id");
        // toLongLong() gives 0 for text that is no number, so the test for a positive id also
        // catches malformed input.
        if (!specimen || QString::fromStdString(*specimen).toLongLong() <= 0) {
          return badRequest("specimen_id is required.");
        }
        // The quick action always gets the blood smear findings, with the specimen id added as a
        // number although it arrived as text.
        ServerJson findings = bloodSmearFindings();
        findings["specimen_id"] = QString::fromStdString(*specimen).toLongLong();
        return Reply::json(200, findings);
      });

  // --- calculated formulas ---
  server.serveSignedIn(
      "GET", u"/api/lis/calculated-formulas/"_s,
      [records](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson results = ServerJson::array();
        for (const ServerJson& f : records->formulas) results.push_back(f);
        return Reply::json(200, results);
      });
  server.serveSignedIn(
      "POST", u"/api/lis/calculated-formulas/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        // The expression only has to be a non-empty string; it is not parsed, and the codes in it
        // are not looked up in the dictionary.
        if (!body.is_object() || !body.contains("target_analyte") ||
            !body["target_analyte"].is_number_integer() ||
            textOf(body, "formula_expression").empty()) {
          return badRequest("target_analyte and formula_expression are required.");
        }
        const ServerJson* target = records->analyte(body["target_analyte"].get<long long>());
        if (!target) return badRequest("Unknown target analyte.");
        // Built from chosen values and not from the body, so an id, name or is_active sent by the
        // client has no effect. The analyte's name is copied at this moment, and renaming the
        // analyte later does not change the stored formula. The id is taken only after all checks,
        // so refused requests leave no gap.
        ServerJson formula{{"id", records->nextFormulaId++},
                           {"target_analyte", (*target)["id"]},
                           {"target_analyte_name", (*target)["name"]},
                           {"formula_expression", body["formula_expression"]},
                           {"is_active", true}};
        records->formulas.push_back(formula);
        return Reply::json(201, formula);
      });
}

}  // namespace hc::devserver
