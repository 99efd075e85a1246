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
//
// Quality control: two control lots (a glucose and a haemoglobin control)
// with a fortnight of runs on the glucose lot, one of them rejected. A new
// run's z score is (value - mean) / SD; its Westgard evaluation rejects a
// run beyond 3 SD ("1-3s") or a second run in a row beyond 2 SD on the same
// side ("2-2s"). Analyzers: two linked instruments, one offline; a new one
// needs a name and a serial number. A posted ASTM frame is split into its
// records and the result ("R") records are counted as ingested; a frame
// without any record is refused.
//
// Blood bank: three units (two available, one reserved); a crossmatch
// reserves an available unit unless the patient id ends in "X", the demo's
// incompatible patient. A donor is deferred for haemoglobin under 12.5 g/dL,
// a weight under 50 kg or a systolic pressure outside 90-180; an accepted
// donor's donation joins the bank in quarantine. Microbiology: three
// cultures (E. coli with a full matrix, S. aureus, a wound swab without
// growth); the WHONET export counts their susceptibility results.
//
// Requisition 12's report is also served as a one-page PDF
// ("lis/requisitions/12/report-pdf/") for the report viewer.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDateTime>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hc::devserver {

namespace {

using namespace Qt::StringLiterals;
using test::ReceivedRequest;
using test::Reply;

// Requisition ids in a route are compared with this number as text, through QString::number, so
// "12" matches and "012" does not.
constexpr long long kDemoRequisition = 12;

// One tube as the accession and dossier routes show it. The order of the fields is part of its
// use: the seed rows and the redraw in the reject route fill them by position and leave the rest
// to the defaults, so a new field belongs at the end.
struct DemoTube {
  long long id;
  std::string barcode;
  std::string tubeColor;
  std::string status;
  long long hemolysis = 0;
  long long icterus = 0;
  long long lipemia = 0;
  // Kept beside status because the two are tested separately: receiving goes by this flag, while
  // draw-all looks for the status "pending". Code that rejects a tube has to set both.
  bool rejected = false;

  // The requisition is not stored per tube. Each tube, a redraw included, reports the demo
  // requisition.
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

// The tubes that the accession, dossier and quick action handlers share. A change made by one
// request is seen by the next for as long as the handlers hold the records.
struct LabRecords {
  std::vector<DemoTube> tubes{
      {101, "ACC-1001", "Lavender", "pending"},
      {102, "ACC-1002", "SST", "collected"},
      {103, "ACC-1003", "Light Blue", "rejected", 340, 2, 40, true},
  };
  // One above the highest seeded id. It has to move along if a seed row is added, or a redraw
  // would get an id that is already taken.
  long long nextTubeId = 104;

  // Compares the ids as text, so a route parameter that is not a number simply matches nothing and
  // needs no parsing. The pointer leads into the vector and is good only until the next push_back.
  DemoTube* find(const QString& id) {
    for (DemoTube& tube : tubes) {
      if (QString::number(tube.id) == id) return &tube;
    }
    return nullptr;
  }
};

// Gives a value only for a JSON integer: 5 is taken, while 5.0, "5", null, a missing key and a
// body that is no object all give nullopt. The tests run in this order because a const body may
// only be indexed by a key it has.
std::optional<long long> wholeNumber(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_number_integer()) {
    return std::nullopt;
  }
  return body[key].get<long long>();
}

// The fallback stands in for a missing key or a value of another type, but not for an empty string
// that was sent: a "method" of "" stays "". Handlers call it without a fallback to test missing
// and empty in one step.
std::string textIn(const ServerJson& body, const char* key, std::string fallback = {}) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return fallback;
  return body[key].get<std::string>();
}

// The plain 404 answer, with its text under "detail" just as badRequest gives it, so a client can
// read both in the same way.
Reply notFound() {
  return Reply::json(404, {{"detail", "Not found."}});
}

Reply badRequest(const char* message) {
  return Reply::json(400, {{"detail", message}});
}

// The label of a tube as the printer service prints it.
ServerJson labelPayload(const DemoTube& tube) {
  // The barcode goes out twice, as the second printed line and as the QR content, both from the
  // same tube field so that they cannot differ.
  return {{"lines",
           {{{"text", "DEMO LABORATORY"}, {"size", 1}, {"align", 1}},
            {{"text", tube.barcode}, {"size", 2}, {"align", 1}},
            {{"text", "Tube: " + tube.tubeColor}, {"size", 0}, {"align", 1}},
            {{"text", "REQ-" + std::to_string(kDemoRequisition)}, {"size", 0}, {"align", 1}}}},
          {"qr_data", tube.barcode}};
}

// The results measured on the demo tubes, by tube id.
ServerJson demoResults(long long tubeId) {
  // The value is taken as JSON rather than as a double, so that a row can carry a number (7.2), a
  // number written as text ("182") or null, and the client meets all three forms.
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
    // A qualitative result has a null numeric_value and its reading in qualitative_value. This one
    // also has no analyzer name, so both nullable fields occur in the demo.
    ServerJson hbsag = result(1205, "HBsAg", "HBSAG", "", nullptr, "N", "Normal");
    hbsag["qualitative_value"] = "Non-reactive";
    hbsag["analyzer_name"] = nullptr;
    ServerJson crp = result(1206, "C-Reactive Protein", "CRP", "mg/L", "12.5", "D", "Delta");
    // The two keys are removed, not set to null, so the "D" and "Delta" passed above never reach
    // the client. This is the row that has no flag at all.
    crp.erase("flag");
    crp.erase("flag_display");
    return {result(1203, "Potassium", "K", "mmol/L", 7.2, "HH", "Panic High"),
            result(1204, "Glucose", "GLU", "mg/dL", "182", "H", "High"), hbsag, crp,
            result(1207, "Creatinine", "CREA", "mg/dL", 2.4, "D", "Delta Check Failed")};
  }
  // Other tubes, such as a redraw with id 104, get an empty array, so "results" is still a list
  // that can be walked through.
  return ServerJson::array();
}

// Only the specimens follow the current records; the patient, the doctor and the status of the
// requisition are fixed. A tube received or rejected earlier therefore shows its new state here.
ServerJson demoDossier(const LabRecords& records) {
  ServerJson specimens = ServerJson::array();
  for (const DemoTube& tube : records.tubes) {
    ServerJson specimen = tube.json();
    // A rejected tube has no "results" key at all, which differs from a tube with an empty list.
    // Rejecting tube 101 thus takes its haemoglobin and platelets out of the next dossier.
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

// Built without the records, so rejecting a tube does not change it. Its values are written out
// again in demoResults and in the lines of the PDF; a changed figure has to be changed in all
// three places to keep them in agreement.
ServerJson demoCumulativeReport() {
  // Here every value is text, which lets "Non-reactive" and "7.2" share one field, unlike the
  // dossier with its separate numeric and qualitative fields.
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

struct QcDemoLot {
  long long id;
  std::string name;
  std::string lotNumber;
  std::string analyte;
  double mean;
  double sd;

  ServerJson json() const {
    return {{"id", id},
            {"name", name},
            {"lot_number", lotNumber},
            {"analyte", id},
            {"analyte_name", analyte},
            {"expiration_date", "2027-06-30"},
            {"target_mean", realTextOf(mean)},
            {"standard_deviation_sd", realTextOf(sd)}};
  }
  // Writes a number as text without its trailing zeros but with at least one decimal: 100.0
  // becomes "100.000000", is cut to "100." and ends as "100.0", while 13.2 ends as "13.2". The six
  // decimals of std::to_string put a decimal point in the text, and the cutting stops there, so
  // the zeros of a whole number such as 100 are not lost.
  static std::string realTextOf(double value) {
    std::string text = std::to_string(value);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (text.back() == '.') text += '0';
    return text;
  }
};

// Filled by position in the constructor of QcRecords and in the route that posts a run, so the
// order of these fields must match both.
struct QcDemoRun {
  long long id;
  long long lot;
  long long analyzer;
  double value;
  // Kept unrounded, since the Westgard evaluation compares this value; only the JSON text is
  // rounded.
  double z;
  // A run that is not yet evaluated is left out of the list of runs and is passed over when the
  // previous run is looked up. Posted runs start with false, the seeded ones with true.
  bool evaluated = true;
  bool rejected = false;
  std::string violation;
  std::string runAt;
};

// The lots, analyzers and runs behind the quality control and analyzer routes. Runs refer to a lot
// and an analyzer by id, and json() looks up their names when it writes a run.
struct QcRecords {
  std::vector<QcDemoLot> lots{
      {1, "Lyphochek Assayed Chemistry L1", "LOT-26481", "Glucose", 100.0, 4.0},
      {2, "Liquichek Hematology H2", "LOT-77310", "Hemoglobin", 13.2, 0.3},
  };
  std::vector<ServerJson> analyzers{
      {{"id", 1},
       {"name", "Cobas c311"},
       {"model_number", "Roche c311"},
       {"serial_number", "C311-55821"},
       {"ip_address", "192.168.1.150"},
       {"port", 5000},
       {"is_bidirectional", true},
       {"status", "online"}},
      {{"id", 2},
       {"name", "Sysmex XN-550"},
       {"model_number", "XN-550"},
       {"serial_number", "XN-10442"},
       {"ip_address", "192.168.1.151"},
       {"port", 5001},
       {"is_bidirectional", false},
       {"status", "offline"}},
  };
  // Runs are only appended, with rising ids, so the vector stays in id order. The search for the
  // previous run relies on that.
  std::vector<QcDemoRun> runs;
  long long nextRunId = 1;
  long long nextAnalyzerId = 3;

  // Seeds lot 1 on analyzer 1 with one run a day. nextRunId already has its initial value when
  // this body runs, so the runs get ids 1 to 12 and the first posted run gets 13.
  QcRecords() {
    const double glucose[] = {101.2, 98.4,  103.1, 99.0,  96.8,  104.5,
                              100.6, 108.9, 97.7,  102.3, 113.4, 99.8};
    int day = 1;
    for (const double value : glucose) {
      // The mean 100.0 and the SD 4.0 repeat the first row of lots and must change together with
      // it. The reading 108.9 gives a z of about 2.2 and passes, while 113.4 gives about 3.35.
      QcDemoRun run{nextRunId++, 1, 1, value, (value - 100.0) / 4.0, true, false, {}, {}};
      // Days below ten get a leading zero, since an ISO date needs two digits: day 1 gives
      // "2026-03-01T07:45:00+03:00".
      run.runAt =
          "2026-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T07:45:00+03:00";
      // Only the 3 SD rule is applied to the seeds. That is enough for these values, as no two
      // neighbouring runs lie beyond 2 SD; other seed values might need the second rule too.
      if (std::abs(run.z) > 3) {
        run.rejected = true;
        run.violation = "1-3s";
      }
      runs.push_back(run);
      ++day;
    }
  }

  const QcDemoLot* lot(long long id) const {
    for (const QcDemoLot& l : lots) {
      if (l.id == id) return &l;
    }
    return nullptr;
  }
  QcDemoRun* run(const QString& id) {
    for (QcDemoRun& r : runs) {
      if (QString::number(r.id) == id) return &r;
    }
    return nullptr;
  }
  // Takes the id as text because the route parameter is text; callers that hold a number turn it
  // into a QString first. The pointer is good only until an analyzer is added.
  ServerJson* analyzer(const QString& id) {
    for (ServerJson& a : analyzers) {
      if (QString::number(a["id"].get<long long>()) == id) return &a;
    }
    return nullptr;
  }
  // An id without an analyzer gives an empty name rather than an error, so a run can always be
  // written out.
  std::string analyzerName(long long id) {
    ServerJson* a = analyzer(QString::number(id));
    return a ? (*a)["name"].get<std::string>() : std::string();
  }
  ServerJson json(const QcDemoRun& run) {
    const QcDemoLot* l = lot(run.lot);
    // The z score is rounded to two decimals for display only: a reading of 104.5 has z 1.125 and
    // is sent as "1.13". A z of 3.004 is shown as "3.0" and is still rejected, because the
    // evaluation uses the stored value.
    ServerJson out{{"id", run.id},
                   {"qc_lot", run.lot},
                   {"lot_number", l ? l->lotNumber : ""},
                   {"analyzer", run.analyzer},
                   {"analyzer_name", analyzerName(run.analyzer)},
                   {"value", QcDemoLot::realTextOf(run.value)},
                   {"z_score", QcDemoLot::realTextOf(std::round(run.z * 100) / 100)},
                   {"westgard_violation", run.violation},
                   {"is_rejected", run.rejected},
                   {"run_at", run.runAt},
                   {"tech_name", "Lab Tech"}};
    return out;
  }
};

// The ASTM records of a frame: its lines, split at CR LF, CR or LF.
std::vector<std::string> astmRecords(const std::string& frame) {
  std::vector<std::string> records;
  std::string current;
  for (const char c : frame) {
    if (c == '\r' || c == '\n') {
      if (!current.empty()) records.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) records.push_back(current);
  return records;
}

// The units are kept as ready JSON, so the list route sends them as they stand. Their "status"
// text is the state that the crossmatch route checks and changes, and its spelling matters there.
struct BloodBankRecords {
  std::vector<ServerJson> units{
      {{"id", 501},
       {"isbt_128_din", "W0000 26 400501"},
       {"product_code", "E0336V00"},
       {"blood_group", "O-"},
       {"collection_date", "2026-11-20"},
       {"expiration_date", "2027-01-01T00:00:00Z"},
       {"volume_ml", 450},
       {"status", "available"},
       {"is_irradiated", false}},
      {{"id", 502},
       {"isbt_128_din", "W0000 26 400502"},
       {"product_code", "E0336V00"},
       {"blood_group", "A+"},
       {"collection_date", "2026-11-22"},
       {"expiration_date", "2027-01-03T00:00:00Z"},
       {"volume_ml", 470.5},
       {"status", "available"},
       {"is_irradiated", true}},
      {{"id", 503},
       {"isbt_128_din", "W0000 26 400503"},
       {"product_code", "E4541V00"},
       {"blood_group", "B+"},
       {"collection_date", "2026-11-10"},
       {"expiration_date", "2026-12-22T00:00:00Z"},
       {"volume_ml", 300},
       {"status", "reserved"},
       {"is_irradiated", false}},
  };
  // Must stay above the seeded ids. The last six digits of a seeded donation number are 400000
  // plus the id, and the donor route continues that pattern from this counter.
  long long nextUnitId = 504;

  // Returns a pointer into the vector so that the caller can change the unit in place. Adding a
  // unit may move the elements, so the pointer must not be kept across a push_back.
  ServerJson* find(long long id) {
    for (ServerJson& unit : units) {
      if (unit["id"].get<long long>() == id) return &unit;
    }
    return nullptr;
  }
};

// Built anew on each call, so the list and the export count work from the same data and no request
// can change it. The readings come in more than one form: a MIC as text ("<=0.25") or as a number
// (4), an interpretation as "R" or as "Resistant".
ServerJson demoCultures() {
  const auto ast = [](long long id, const char* antibiotic, ServerJson mic, const char* sir) {
    return ServerJson{{"id", id},
                      {"antibiotic_name", antibiotic},
                      {"mic_value", mic},
                      {"sir_interpretation", sir}};
  };
  return ServerJson::array(
      {{{"id", 71},
        {"specimen_barcode", "ACC-1002"},
        {"source", "Blood"},
        {"gram_stain", "Gram-negative rods"},
        {"colony_count", ">100,000 CFU/mL"},
        {"organism_identified", "Escherichia coli"},
        {"finalized", true},
        {"ast_results",
         {ast(1, "Ampicillin", "32", "R"), ast(2, "Ciprofloxacin", "0.25", "S"),
          ast(3, "Ceftriaxone", "2", "I"), ast(4, "Meropenem", "<=0.25", "S")}}},
       {{"id", 72},
        {"specimen_barcode", "ACC-1001"},
        {"source", "Urine"},
        {"organism_identified", "Staphylococcus aureus"},
        {"ast_results", {ast(5, "Oxacillin", 4, "Resistant"), ast(6, "Vancomycin", 1, "S")}}},
       {{"id", 73},
        {"specimen_barcode", "ACC-1003"},
        {"source", "Wound swab"},
        {"organism_identified", ""},
        {"ast_results", ServerJson::array()}}});
}

// A one-page PDF of `lines` in Helvetica, written out by hand (the server
// links no graphics library).
QByteArray demoReportPdf(const std::vector<std::string>& lines) {
  // The text starts 60 points from the left and 780 up on a page 842 high. TL sets the 18 points
  // by which each T* steps down, so ten lines end at a height of 618. Nothing wraps or starts a
  // second page, so long lines or a long list would run off this one.
  std::string content = "BT /F1 12 Tf 60 780 Td 18 TL\n";
  for (const std::string& line : lines) {
    std::string escaped;
    for (const char c : line) {
      // A PDF string is delimited by parentheses, so these and the backslash need a backslash
      // before them. The patient line, which has its id in parentheses, would otherwise depend on
      // its brackets being balanced.
      if (c == '(' || c == ')' || c == '\\') escaped += '\\';
      escaped += c;
    }
    // An empty line still emits T*, so it leaves a gap of one line on the page.
    content += "(" + escaped + ") Tj T*\n";
  }
  content += "ET\n";
  // The position in this list is the object number: the first entry is object 1. References such
  // as "2 0 R" and "/Root 1 0 R" are written out by hand, so moving or inserting an entry means
  // renumbering them.
  const std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> "
      ">> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the cross-reference table needs the byte at
    // which each object begins. The header line is 9 bytes long, so object 1 starts at offset 9.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The table has one entry more than there are objects, as entry 0 is the head of the free list
  // that the format asks for. With five objects the count is 6, and the trailer's /Size must give
  // the same number.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    std::string number = std::to_string(offset);
    // Each entry must be exactly 20 bytes, since readers find entries by calculation: ten digits,
    // a space, five digits, a space, "n", a space and the line feed. Offset 9 becomes "0000000009
    // 00000 n ". The space before the line feed is part of that length.
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  // startxref gives the offset saved before the table was written; a reader begins there to find
  // the objects.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return QByteArray::fromStdString(pdf);
}

}  // namespace

namespace {

// Registers the blood bank, donor and microbiology routes. The handlers outlive this call, so each
// one that needs the bank holds its own shared pointer to it; a unit added by a donor is then seen
// by the list and the crossmatch.
void addLabTransfusionDemo(DevServer& server) {
  auto bank = std::make_shared<BloodBankRecords>();

  // --- blood bank ---
  server.serveSignedIn(
      "GET", u"/api/lis/blood-bank/units/"_s,
      [bank](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        return Reply::json(200, ServerJson(bank->units));
      });
  server.serveSignedIn(
      "POST", u"/api/lis/blood-bank/units/crossmatch/"_s,
      [bank](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        const auto unitId = wholeNumber(body, "blood_unit_id");
        // A missing or malformed unit id ends in the same 404 as an unknown one. Past the next
        // line, unitId is known to hold a value, which the reply relies on.
        ServerJson* unit = unitId ? bank->find(*unitId) : nullptr;
        if (!unit) return notFound();
        // This check has to come before the patient id is looked at below, because back() must not
        // be called on an empty string.
        if (textIn(body, "requisition_number").empty() || textIn(body, "patient_id").empty())
          return badRequest("A requisition number and a patient are needed.");
        if ((*unit)["status"] != "available") return badRequest("The unit is not available.");
        // The demo's incompatible unit: a patient id ending in "X".
        const std::string patient = textIn(body, "patient_id");
        // The comparison is case-sensitive: "PT-1X" is incompatible and "PT-1x" is compatible.
        const bool compatible = patient.back() != 'X';
        // An incompatible result leaves the unit available for another patient and is still
        // answered with 200. After a compatible one, a second crossmatch of the same unit is
        // refused by the status check above.
        if (compatible) (*unit)["status"] = "reserved";
        return Reply::json(200, {{"is_compatible", compatible},
                                 {"blood_unit_id", *unitId},
                                 {"method", textIn(body, "method", "antiglobulin")},
                                 {"reserved_until", compatible ? "in 48 hours" : ""}});
      });

  // --- donor screening ---
  server.serveSignedIn(
      "POST", u"/api/lis/transfusion/donors/screen/"_s,
      [bank](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        // This also turns away a body that is no object, because textIn then gives empty text, so
        // the value() calls below have an object to read from.
        if (textIn(body, "full_name").empty() || textIn(body, "national_id").empty())
          return badRequest("A donor name and national id are needed.");
        // A missing measurement counts as 0 and therefore defers the donor: without "hb_g_dl" the
        // reason is low haemoglobin.
        const double hb = body.value("hb_g_dl", 0.0);
        const double weight = body.value("weight_kg", 0.0);
        const long long systolic = body.value("systolic_bp", 0LL);
        std::string reason;
        // Only the first reason that applies is reported, in this order. The limits themselves are
        // accepted: 12.5 g/dL, 50 kg and pressures of 90 and 180 all pass. In the message the
        // number is cut to four characters, so 11.2 reads "11.2" and 9.5 reads "9.50".
        if (hb < 12.5)
          reason = "Low haemoglobin (" + std::to_string(hb).substr(0, 4) + " g/dL)";
        else if (weight < 50.0)
          reason = "Body weight under 50 kg";
        else if (systolic > 180 || systolic < 90)
          reason = "Blood pressure outside 90-180 mmHg";
        // A deferral is a normal answer with status 200, and it returns before an id is taken, so
        // deferred donors leave no gaps in the unit ids.
        if (!reason.empty()) {
          return Reply::json(
              200,
              {{"status", "DEFERRED"}, {"donor", textIn(body, "full_name")}, {"reason", reason}});
        }
        // The first accepted donor gets id 504 and the donation number "W0000 26 400504". The unit
        // is stored as "quarantine", so the crossmatch route refuses it as not available.
        const long long id = bank->nextUnitId++;
        const std::string din = "W0000 26 " + std::to_string(400000 + id);
        const std::string group = textIn(body, "blood_group", "O+");
        bank->units.push_back({{"id", id},
                               {"isbt_128_din", din},
                               {"product_code", "E0336V00"},
                               {"blood_group", group},
                               {"collection_date", "2026-12-18"},
                               {"expiration_date", "2027-01-29T00:00:00Z"},
                               {"volume_ml", 450},
                               {"status", "quarantine"},
                               {"is_irradiated", false}});
        return Reply::json(200, {{"status", "ACCEPTED"},
                                 {"donor", textIn(body, "full_name")},
                                 {"isbt_din", din},
                                 {"blood_group", group},
                                 {"unit_status", "quarantine"}});
      });

  // --- microbiology ---
  server.serveSignedIn(
      "GET", u"/api/lis/microbiology/"_s,
      [](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson cultures = demoCultures();
        return Reply::json(200, {{"count", cultures.size()}, {"results", cultures}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/microbiology/whonet/export/"_s,
      [](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        if (textIn(body, "start_date").empty() || textIn(body, "end_date").empty())
          return badRequest("A start and an end date are needed.");
        long long records = 0;
        // The dates must be present but do not narrow the count. The three cultures have 4, 2 and
        // 0 susceptibility results, so 6 records are reported.
        for (const ServerJson& culture : demoCultures()) records += culture["ast_results"].size();
        return Reply::json(200, {{"batch_id", "WHONET-2026-12"},
                                 {"exported_records", records},
                                 {"file_url", "/media/whonet/WHONET-2026-12.tsv"}});
      });
}

// Registers the quality control and analyzer routes over one shared QcRecords. They belong
// together because a posted run must name a lot and an analyzer that exist there. A run is entered
// in two steps: it is posted first and becomes visible in the list once it is evaluated.
void addLabQcDemo(DevServer& server) {
  auto qc = std::make_shared<QcRecords>();

  // --- quality control ---
  server.serveSignedIn(
      "GET", u"/api/lis/qc-lots/"_s,
      [qc](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson results = ServerJson::array();
        for (const QcDemoLot& lot : qc->lots) results.push_back(lot.json());
        return Reply::json(200, {{"count", results.size()}, {"results", results}});
      });
  server.serveSignedIn(
      "GET", u"/api/lis/qc-runs/"_s,
      [qc](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const QString lot = request.queryItem(u"qc_lot"_s);
        ServerJson results = ServerJson::array();
        for (const QcDemoRun& run : qc->runs) {
          // An empty lot filter lists the runs of every lot. A run that was posted but not yet
          // evaluated stays out of the list.
          if (run.evaluated && (lot.isEmpty() || QString::number(run.lot) == lot))
            results.push_back(qc->json(run));
        }
        // This list is sent as a bare array, without the "count" and "results" wrapper that the
        // lots and analyzers have.
        return Reply::json(200, results);
      });
  server.serveSignedIn(
      "POST", u"/api/lis/qc-runs/"_s,
      [qc](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        const auto lotId = wholeNumber(body, "qc_lot");
        const auto analyzerId = wholeNumber(body, "analyzer");
        const QcDemoLot* lot = lotId ? qc->lot(*lotId) : nullptr;
        if (!lot) return badRequest("Unknown QC lot.");
        if (!analyzerId || !qc->analyzer(QString::number(*analyzerId)))
          return badRequest("Unknown analyzer.");
        // The body is known to be an object here, since a lot id was read from it. Whole and
        // fractional numbers are both accepted, but a number sent as text is not.
        if (!body.contains("value") || !body["value"].is_number())
          return badRequest("A measured value is needed.");
        QcDemoRun run{
            qc->nextRunId++, lot->id, *analyzerId, body["value"].get<double>(), 0.0, false,
            false,           {},      {}};
        // A glucose reading of 110 gives (110 - 100) / 4 = 2.5. The test of the SD keeps a lot
        // without spread from dividing by zero; its runs get a z of 0.
        run.z = lot->sd > 0 ? (run.value - lot->mean) / lot->sd : 0.0;
        run.runAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
        // The vector stores a copy, and the reply is written from the local run, so it does not
        // matter if the vector moves its elements while growing.
        qc->runs.push_back(run);
        return Reply::json(201, qc->json(run));
      });
  server.serveSignedIn(
      "POST", u"/api/lis/qc-runs/:id/evaluate-westgard/"_s,
      [qc](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        QcDemoRun* run = qc->run(params.at(u"id"_s));
        if (!run) return notFound();
        // The previous evaluated run of the same lot.
        const QcDemoRun* previous = nullptr;
        // Keeps the last match, which is the nearest earlier run because the runs are in id order.
        // Later runs are left out by the id test, so evaluating an old run again does not compare
        // it with newer ones.
        for (const QcDemoRun& other : qc->runs) {
          if (&other != run && other.lot == run->lot && other.evaluated && other.id < run->id)
            previous = &other;
        }
        // The old verdict is cleared first, so a run can be evaluated again without a former
        // violation staying behind.
        run->rejected = false;
        run->violation.clear();
        // The 3 SD rule comes first and wins when both would apply. Both limits are exclusive: a
        // glucose of 112 has z 3.0 and is not "1-3s". A reading of 110 (z 2.5) right after one of
        // 109 (z 2.25) is "2-2s", but after one of 90 (z -2.5) it passes, as the sides differ.
        if (std::abs(run->z) > 3) {
          run->rejected = true;
          run->violation = "1-3s";
        } else if (std::abs(run->z) > 2 && previous && std::abs(previous->z) > 2 &&
                   (run->z > 0) == (previous->z > 0)) {
          run->rejected = true;
          run->violation = "2-2s";
        }
        // From now on the run is listed and can serve as the previous run for the next one,
        // whether it was rejected or not.
        run->evaluated = true;
        return Reply::json(200, {{"id", run->id},
                                 {"is_rejected", run->rejected},
                                 {"westgard_violation", run->violation}});
      });

  // --- analyzers ---
  server.serveSignedIn(
      "GET", u"/api/lis/analyzers/"_s,
      [qc](const ReceivedRequest&, const DevServer::RouteParams&, const DemoUser&) {
        ServerJson results(qc->analyzers);
        return Reply::json(200, {{"count", results.size()}, {"results", results}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/analyzers/"_s,
      [qc](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        const std::string name = textIn(body, "name");
        const std::string serial = textIn(body, "serial_number");
        if (name.empty() || serial.empty())
          return badRequest("An analyzer needs a name and a serial number.");
        // A new analyzer starts offline whatever the body says, and a port that is missing or no
        // whole number becomes 5000. The first one added gets id 3.
        ServerJson analyzer{{"id", qc->nextAnalyzerId++},
                            {"name", name},
                            {"model_number", textIn(body, "model_number")},
                            {"serial_number", serial},
                            {"ip_address", textIn(body, "ip_address")},
                            {"port", wholeNumber(body, "port").value_or(5000)},
                            {"is_bidirectional", body.value("is_bidirectional", false) == true},
                            {"status", "offline"}};
        qc->analyzers.push_back(analyzer);
        return Reply::json(201, analyzer);
      });
  server.serveSignedIn(
      "POST", u"/api/lis/analyzers/:id/parse-astm-frame/"_s,
      [qc](const ReceivedRequest& request, const DevServer::RouteParams& params, const DemoUser&) {
        if (!qc->analyzer(params.at(u"id"_s))) return notFound();
        // A missing "raw_frame" reads as empty text and so ends in the same refusal as a frame of
        // blank lines.
        const std::vector<std::string> records = astmRecords(textIn(request.json(), "raw_frame"));
        if (records.empty()) return badRequest("The frame holds no ASTM records.");
        long long results = 0;
        // rfind with position 0 tests only the start of the record, so "R|1|..." counts and an
        // "R|" further along does not. The results are only counted; nothing is stored.
        for (const std::string& record : records) results += record.rfind("R|", 0) == 0 ? 1 : 0;
        return Reply::json(
            200, {{"records_parsed", records.size()}, {"results_ingested_count", results}});
      });
}

}  // namespace

// The entry point of the area. The tubes, the quality control records and the blood bank are three
// separate stores, each created once per call and kept alive by the handlers that hold it, so an
// action on a tube changes nothing in the other two.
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
          // An empty barcode lists all tubes; otherwise the whole barcode must match exactly,
          // including its case.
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
        // A rejected tube keeps its status, yet the answer is still 200 with the unchanged tube,
        // so the client has to read the status to see the outcome.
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
                         // All three indices are checked before the first is stored, so a refused
                         // request leaves the tube as it was.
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
        // This route answers through Reply::error and Reply::success, unlike its neighbours, which
        // use notFound and plain JSON.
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
        // The same limits hold for every antibiotic: from 21 mm on it is S, 16 to 20 mm is I, and
        // 15 mm or less is R.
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
        // The bank is not consulted: the donation number is worked out from the id, so 501 gives
        // "W0000 26 400501", the blood group is fixed, and the unit keeps its status in the blood
        // bank list.
        return Reply::json(
            200, {{"din", "W0000 26 " + std::to_string(400000 + *unit)}, {"blood_group", "O NEG"}});
      });
  server.serveSignedIn(
      "POST", u"/api/lis/quick/reject-specimen/"_s,
      [records](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        const auto id = wholeNumber(body, "specimen_id");
        // The number is turned back into text because find() compares text. If no id was sent, the
        // tube is null and the answer is the same 404.
        DemoTube* tube = id ? records->find(QString::number(*id)) : nullptr;
        if (!tube) return notFound();
        tube->rejected = true;
        tube->status = "rejected";
        ServerJson reply{{"specimen_id", tube->id}, {"replacement_barcode", nullptr}};
        if (body.value("auto_reorder", false) == true) {
          // The redraw takes the barcode with "-R" added, such as "ACC-1002-R", and the same tube
          // colour. Its indices are 0 and it is not rejected, by the defaults of DemoTube, so it
          // can be received like any other pending tube.
          DemoTube redraw{records->nextTubeId++, tube->barcode + "-R", tube->tubeColor, "pending"};
          reply["replacement_barcode"] = redraw.barcode;
          // Growing the vector may move the tubes and leave the tube pointer dangling, so
          // everything needed from it is read before this line.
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
        // The measured value is the same for every result id, which is only echoed back (0 when it
        // is missing). A factor of 10 reports 1500.0.
        const double raw = 150.0;
        return Reply::json(200,
                           {{"result_id", body.value("result_id", 0)},
                            {"raw_measured", raw},
                            {"final_reported_value", raw * body["dilution_factor"].get<double>()}});
      });
  // Shared by the three requisition actions, which differ only in the key of the reply and in the
  // tubes they count. The test is a plain function pointer, so a lambda passed here cannot capture
  // anything. Another requisition gets a count of 0 with status 200, not a 404.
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
                         // Tubes received earlier are counted again, since only rejected ones are
                         // left out; with the seeded tubes the count is 2.
                         Reply reply = countFor(params, "received_count",
                                                [](const DemoTube& t) { return !t.rejected; });
                         // countFor only reads, so the requisition has to be tested again here
                         // before the tubes are changed; otherwise a request for another
                         // requisition would receive these tubes.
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
        // Only counts: the tubes keep the status "pending", so the same call repeated gives the
        // same number, 1 with the seeded tubes.
        return countFor(params, "collected_count",
                        [](const DemoTube& t) { return t.status == "pending"; });
      });
  server.serveSignedIn(
      "POST", u"/api/lis/quick/verify-normals/:id/"_s,
      [countFor](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        return countFor(params, "verified_normal_count",
                        [](const DemoTube& t) { return !t.rejected; });
      });

  addLabQcDemo(server);
  addLabTransfusionDemo(server);

  // --- the report as a document ---
  server.serveSignedIn(
      "GET", u"/api/lis/requisitions/:id/report-pdf/"_s,
      [](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        if (params.at(u"id"_s) != QString::number(kDemoRequisition)) return notFound();
        // The lines are fixed text and repeat the figures of the cumulative report, so they do not
        // follow changes to the tubes. The empty entry leaves a gap between the heading and the
        // results.
        return Reply::text(200,
                           demoReportPdf({"DEMO LABORATORY - Cumulative Report CR-2026-000012",
                                          "Patient: Ahmed Ali Saleh (PT-2026-000153)",
                                          "Ordering physician: Dr. Huda Nasser", "",
                                          "Hemoglobin      13.5 g/dL      13.0 - 17.0   Normal",
                                          "Platelets       145 10^3/uL    150 - 400     Low",
                                          "Potassium       7.2 mmol/L     3.5 - 5.1     Panic High",
                                          "Glucose         182 mg/dL      70 - 110      High",
                                          "Creatinine      2.4 mg/dL      0.7 - 1.3     Delta",
                                          "HBsAg           Non-reactive                 Normal"}),
                           "application/pdf");
      });
}

}  // namespace hc::devserver
