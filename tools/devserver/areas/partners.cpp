// The development server's endpoints and demo records of the partner network (the
// partners area): the dashboards of the supplier, the aggregator and the partner
// laboratory and radiology units, their contracts and branches, and the writes
// of the partner workspace.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <memory>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Serves in-memory records of the partner network to signed-in users of the development server.
// makePartnersDemo seeds one PartnersDemo, and addPartnersDemo shares that instance with the route
// handlers that read or change records, so what a POST changes shows up in the next GET. Writes
// either find an existing row by its id or add new data under an id drawn from a common counter.
// Text fields of a request pass through partnersText, which turns absent ones into empty text. The
// records live only in memory, so a restart brings back the seeded rows.
struct PartnersDemo {
  // Each list starts as an array because a default JSON value is null, and an unfilled list would
  // then be served as null instead of [].
  ServerJson purchaseOrders = ServerJson::array();
  // Used twice: the claim routes list and update it, and contractMedicationName looks up product
  // names in it.
  ServerJson claimCatalog = ServerJson::array();
  ServerJson recentBookings = ServerJson::array();
  ServerJson labOrders = ServerJson::array();
  ServerJson radiologyOrders = ServerJson::array();
  ServerJson branches = ServerJson::array();
  // The supplier's most prescribed products.
  ServerJson topDrugs = ServerJson::array();
  ServerJson contracts = ServerJson::array();
  // The last id handed out, shared by bookings, contracts and branches. It is incremented before
  // use, so the first new record gets 901. Seeded ids have to stay at or below 900, or a new
  // record could repeat one.
  long long nextId = 900;
};

QString partnersIsoNow() {
  // A UTC time in this format ends in Z and has whole seconds, the same form as the seeded
  // contracts' created_at.
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The demo's orders were sent over the last days, whenever the server runs.
std::string partnersDaysAgo(int days) {
  // Gives a bare date without a time, counted back from the machine's local date.
  return QDate::currentDate().addDays(-days).toString(Qt::ISODate).toStdString();
}
// The day comes from the local calendar but the time is read as UTC, so a viewer elsewhere may see
// another day. 21:40 three days ago is 00:40 two days ago at UTC+3, while 05:15 stays on its day
// as 08:15.
std::string partnersInstantDaysAgo(int days, QTime time) {
  return QDateTime(QDate::currentDate().addDays(-days), time, QTimeZone::utc())
      .toString(Qt::ISODate)
      .toStdString();
}
// The serial is padded with zeros to at least four digits: 501 in the year 2024 gives
// PO-2024-0501. The year is the current one, so the seeded numbers change with it.
std::string partnersOrderNumber(int serial) {
  return QStringLiteral("PO-%1-%2")
      .arg(QDate::currentDate().year())
      .arg(serial, 4, 10, QChar(u'0'))
      .toStdString();
}

// Builds one entry of an order's items, with the medication as a nested object. The id numbers the
// line, not the product.
ServerJson orderLine(long long id, const char* name, const char* strength, int quantity) {
  return {{"id", id},
          {"medication", {{"name", name}, {"strength", strength}}},
          {"requested_quantity", quantity}};
}

// Returns shared ownership because the route handlers go on using the records after
// addPartnersDemo has returned.
std::shared_ptr<PartnersDemo> makePartnersDemo() {
  auto demo = std::make_shared<PartnersDemo>();
  // The rows differ in shape, so a client of the dashboard meets each variant: buyer_name or
  // clinic_name, buyer_phone or phone, created_at or date, a cost as text or as a number, and
  // statuses in different case. Order 504 has no items key at all. Making the rows uniform would
  // lose that coverage.
  demo->purchaseOrders = ServerJson::array({
      {{"id", 501},
       {"po_number", partnersOrderNumber(501)},
       {"buyer_name", "مستشفى الثورة العام"},
       {"buyer_phone", "+967 777 120 501"},
       {"status", "pending"},
       {"created_at", partnersInstantDaysAgo(3, QTime(21, 40))},
       {"total_estimated_cost", "384500.50"},
       {"items", ServerJson::array({orderLine(1, "Amoxicillin", "500 mg", 200),
                                    orderLine(2, "Paracetamol", "500 mg", 500),
                                    orderLine(3, "Ceftriaxone", "1 g", 60)})}},
      {{"id", 502},
       {"po_number", partnersOrderNumber(502)},
       {"clinic_name", "Al-Amal Family Clinic"},
       {"phone", "733 000 502"},
       {"status", "draft"},
       {"date", partnersDaysAgo(2)},
       {"total_estimated_cost", 42000},
       {"items", ServerJson::array({orderLine(4, "Metformin", "850 mg", 120)})}},
      {{"id", 503},
       {"po_number", partnersOrderNumber(503)},
       {"buyer_name", "صيدلية صنعاء المركزية"},
       {"buyer_phone", "+967 711 503 503"},
       {"status", "Completed"},
       {"date", partnersDaysAgo(7)},
       {"total_estimated_cost", "96750"},
       {"items", ServerJson::array({orderLine(5, "Omeprazole", "20 mg", 300),
                                    orderLine(6, "Salbutamol", "100 mcg", 40)})}},
      {{"id", 504},
       {"po_number", partnersOrderNumber(504)},
       {"buyer_name", "Aden Specialist Hospital"},
       {"buyer_phone", "+967 770 504 504"},
       {"status", "pending"},
       {"created_at", partnersInstantDaysAgo(1, QTime(5, 15))},
       {"total_estimated_cost", "15800.4"}},
  });
  // One product for each claim status. Ids 71 to 73 are also the medication ids that a new
  // contract can resolve to a name.
  demo->claimCatalog = ServerJson::array({
      {{"id", 71},
       {"name", "Azithromycin"},
       {"strength", "500 mg"},
       {"form", "Tablet"},
       {"claim_status", "unclaimed"}},
      {{"id", 72},
       {"name", "Insulin Glargine"},
       {"strength", "100 IU/ml"},
       {"form", "Pen"},
       {"claim_status", "pending"}},
      {{"id", 73},
       {"name", "Losartan"},
       {"strength", "50 mg"},
       {"form", "Tablet"},
       {"claim_status", "approved"}},
  });
  // These dates are fixed, unlike those of the purchase orders, and do not move with the day the
  // server runs.
  demo->recentBookings = ServerJson::array({
      {{"id", 301},
       {"patient_name", "سارة أحمد"},
       {"doctor_name", "Dr. Huda Saleh"},
       {"date", "2024-05-02"},
       {"time", "09:00"},
       {"status", "completed"}},
      {{"id", 302},
       {"patient_name", "Khaled Mansour"},
       {"doctor_name", "Dr. Omar Qasem"},
       {"date", "2024-05-05"},
       {"time", "11:30"},
       {"status", "scheduled"}},
  });
  demo->labOrders = ServerJson::array({
      {{"id", 41},
       {"patient_name", "منى حسن"},
       {"test_name", "CBC"},
       {"status", "pending"},
       {"created_at", "2024-05-03T07:50:00Z"}},
      {{"id", 42},
       {"patient_name", "Ali Nasser"},
       {"test_name", "HbA1c"},
       {"status", "pending"},
       {"created_at", "2024-05-03T09:10:00Z"}},
  });
  demo->radiologyOrders = ServerJson::array({
      {{"id", 61},
       {"patient_name", "Fatima Yahya"},
       {"modality", "CT"},
       {"test_name", "CT Brain without contrast"},
       {"status", "pending"}},
      {{"id", 62},
       {"patient_name", "عبدالله محمد"},
       {"modality", "XR"},
       {"test_name", "Chest X-ray PA"},
       {"status", "pending"}},
  });
  // As "partners/branches/" lists them: "name", "contact_person", "phone".
  demo->branches = ServerJson::array({
      {{"id", 11},
       {"name", "فرع حدة"},
       {"contact_person", "Nabil Saeed"},
       {"phone", "777110011"},
       {"address", "Hadda Street, Sanaa"},
       {"is_active", true}},
      {{"id", 12},
       {"name", "Taiz Road Branch"},
       {"contact_person", "Huda Qasem"},
       {"phone", "733450912"},
       {"address", "Taiz Road, Sanaa"},
       {"is_active", false}},
  });
  // These rows carry no id, so partnersRowWithId would skip them; the routes here only read them.
  demo->topDrugs = ServerJson::array({
      {{"name", "Amoxicillin"}, {"strength", "500 mg"}, {"category", "Antibiotic"}},
      {{"name", "Paracetamol"}, {"strength", "500 mg"}, {"category", "Analgesic"}},
      {{"name", "Losartan"}, {"strength", "50 mg"}, {"category", "Cardiovascular"}},
      {{"name", "Metformin"}, {"strength", "850 mg"}, {"category", "Antidiabetic"}},
  });
  // The two rows name the buyer under different keys, buyer_name and buyer_partner_name. Contract
  // 82 is switched off through is_active while its status still reads active: the two fields are
  // separate, and the toggle route writes only is_active.
  demo->contracts = ServerJson::array({
      {{"id", 81},
       {"buyer_name", "مستشفى الثورة العام"},
       {"medication_name", "Amoxicillin 500 mg"},
       {"decrypted_price", "85.00"},
       {"minimum_order_quantity", 100},
       {"payment_terms", "net30"},
       {"payment_terms_display", "Net 30 Days"},
       {"status", "active"},
       {"is_active", true},
       {"created_at", "2024-03-12T10:00:00Z"}},
      {{"id", 82},
       {"buyer_partner_name", "Al-Amal Family Clinic"},
       {"medication_name", "Metformin 850 mg"},
       {"decrypted_price", "40.50"},
       {"minimum_order_quantity", 50},
       {"payment_terms", "cod"},
       {"payment_terms_display", "Cash on Delivery (COD)"},
       {"status", "active"},
       {"is_active", false},
       {"created_at", "2024-04-01T10:00:00Z"}},
  });
  return demo;
}

// Reads a field as text whatever its JSON type, so an id sent as 73 or as "73" gives the same
// result. A body that is not an object, a missing key and a null all give an empty string, which
// callers cannot tell apart from a field sent empty.
QString partnersText(const ServerJson& body, const char* key) {
  // The order of the tests matters: a key can be looked up only in an object, and indexing a
  // constant object with a key it lacks is undefined.
  if (!body.is_object() || !body.contains(key) || body[key].is_null()) return {};
  const ServerJson& v = body[key];
  // Dumping a string would wrap it in quotes, so strings are taken directly and only other types
  // are dumped, as true becomes "true".
  return v.is_string() ? QString::fromStdString(v.get<std::string>())
                       : QString::fromStdString(v.dump());
}

// Returns a pointer into the array itself, so writing through it changes the stored record. Use it
// before anything is added to or removed from that array, since either may move the rows. An
// unknown id gives a null pointer, which callers must test.
ServerJson* partnersRowWithId(ServerJson& rows, const QString& id) {
  for (ServerJson& row : rows) {
    // Ids are compared as text, because route parameters arrive as text: "81" finds contract 81,
    // but "081" does not. A stored id has to be a number, since reading a string as long long
    // throws.
    if (row.is_object() && row.contains("id") && QString::number(row["id"].get<long long>()) == id)
      return &row;
  }
  return nullptr;
}

Reply partnersOk(const ServerJson& data, const char* message) {
  return Reply::success(data, QString::fromUtf8(message));
}

// The doctor's name comes from the request key "doctor", not "doctor_name". Absent fields become
// empty text; only the patient name is checked, and that happens in the booking route before this
// call.
void addBooking(PartnersDemo& demo, const ServerJson& body) {
  demo.recentBookings.insert(demo.recentBookings.begin(),
                             {{"id", ++demo.nextId},
                              {"patient_name", partnersText(body, "patient_name").toStdString()},
                              {"doctor_name", partnersText(body, "doctor").toStdString()},
                              {"date", partnersText(body, "date").toStdString()},
                              {"time", partnersText(body, "time").toStdString()},
                              {"status", "scheduled"}});
}

// A contract names its medication as the catalogue does ("Losartan 50 mg");
// an id the catalogue lacks keeps its number.
std::string contractMedicationName(PartnersDemo& demo, const QString& medicationId) {
  if (const ServerJson* product = partnersRowWithId(demo.claimCatalog, medicationId)) {
    // Trimming removes the space left over when the product lacks a name or a strength.
    return (partnersText(*product, "name") + u' ' + partnersText(*product, "strength"))
        .trimmed()
        .toStdString();
  }
  return ("Medication #" + medicationId).toStdString();
}

// The buyer's name is a fixed text, and the price is kept as text even when the request sends a
// number. The minimum quantity keeps the JSON type it was sent with and falls back to 1 when the
// key is absent.
void addContract(PartnersDemo& demo, const ServerJson& body) {
  // Kept in a variable because it is stored as sent and also chooses the display label. "cod" has
  // no test of its own: it takes the last label, as does any value other than net30, net60 and
  // prepaid.
  const QString terms = partnersText(body, "payment_terms");
  demo.contracts.push_back(
      {{"id", ++demo.nextId},
       {"buyer_name", "Network buyer"},
       {"medication_name", contractMedicationName(demo, partnersText(body, "medication_id"))},
       {"decrypted_price", partnersText(body, "price").toStdString()},
       {"minimum_order_quantity", body.value("minimum_order_quantity", ServerJson(1))},
       {"payment_terms", terms.toStdString()},
       {"payment_terms_display", terms == QLatin1String("net30")     ? "Net 30 Days"
                                 : terms == QLatin1String("net60")   ? "Net 60 Days"
                                 : terms == QLatin1String("prepaid") ? "Prepaid Transfer"
                                                                     : "Cash on Delivery (COD)"},
       {"status", "active"},
       {"is_active", true},
       {"created_at", partnersIsoNow().toStdString()}});
}

// Stores the branch and returns the data for the reply. The request's branch_name, manager_name
// and phone_number are stored as name, contact_person and phone, the keys the branch list uses.
// The credentials go into the reply only and are not kept in the row.
ServerJson addBranch(PartnersDemo& demo, const ServerJson& body) {
  // Taken once, because the row, the reply and the account must agree on it. Id 901 gives the
  // username branch_901, and the password's digits are the remainder of 901 * 7919 = 7135019 by
  // 100000, which is 35019.
  const long long id = ++demo.nextId;
  demo.branches.push_back({{"id", id},
                           {"name", partnersText(body, "branch_name").toStdString()},
                           {"contact_person", partnersText(body, "manager_name").toStdString()},
                           {"phone", partnersText(body, "phone_number").toStdString()},
                           {"address", partnersText(body, "address").toStdString()},
                           {"is_active", true}});
  // A demo account; a real server makes its own.
  return {{"branch_id", id},
          {"credentials",
           {{"name", partnersText(body, "manager_name").toStdString()},
            {"username", ("branch_" + QString::number(id)).toStdString()},
            {"password", ("Demo-" + QString::number(id * 7919 % 100000)).toStdString()}}}};
}

// Leaves the rows unchanged when the id is not found and does not report it. Handlers that answer
// 404 call partnersRowWithId themselves instead.
void markRow(ServerJson& rows, const QString& id, const char* key, const char* value) {
  if (ServerJson* row = partnersRowWithId(rows, id)) (*row)[key] = value;
}

}  // namespace

void addPartnersDemo(DevServer& server) {
  // Each handler that captures this pointer holds its own copy, which keeps the records alive
  // after this function returns. The pointer is const but the records are not, so handlers can
  // write through it.
  const std::shared_ptr<PartnersDemo> demo = makePartnersDemo();
  using Params = DevServer::RouteParams;
  // These three get only the server, not the demo, so they share none of the records held here.
  addPartnersTurnkeyDemo(server);
  addPartnersDistributorDemo(server);
  addPartnersSupervisorDemo(server);

  // --- reads ---
  server.serveSignedIn("GET", QStringLiteral("/api/partners/supplier/dashboard/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         // The drug and claim counts are fixed figures, so submitting a claim does
                         // not move them. The other entries are read at each request: adding a
                         // contract raises active_contracts from 2 to 3.
                         return Reply::success({{"my_drugs_count", 14},
                                                {"pending_claims", 1},
                                                {"active_contracts", demo->contracts.size()},
                                                {"pending_purchase_orders", demo->purchaseOrders},
                                                {"top_drugs", demo->topDrugs}});
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/partners/drugs/claim-catalog/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->claimCatalog);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/partners/aggregator/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         // The list's size is unsigned; the cast keeps the sum below signed. With
                         // the two seeded bookings the referrals come to 124 + 2 = 126.
                         const long long bookings =
                             static_cast<long long>(demo->recentBookings.size());
                         // The conversion rate is fixed, not computed. It fits the seeded state,
                         // where 98 visits out of 126 referrals are 77.8 percent, and stays at 78
                         // when the referrals change.
                         return Reply::success({{"recent_bookings", demo->recentBookings},
                                                {"commission_earned", "48500.00"},
                                                {"total_referrals", 124 + bookings},
                                                {"successful_visits", 98},
                                                {"conversion_rate", 78}});
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/partners/laboratory/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         // A completed order stays in this list with its new status, so a client
                         // that wants open orders has to filter.
                         return Reply::success(demo->labOrders);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/partners/radiology/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->radiologyOrders);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/partners/branches/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->branches);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/b2b/contracts/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->contracts);
                       });

  // --- writes ---
  server.serveSignedIn("POST", QStringLiteral("/api/partners/aggregator/quick-book-ajax/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         // Parsed once, since both the check and addBooking read it.
                         const ServerJson body = r.json();
                         // Trimming makes a name of spaces count as missing. It serves the check
                         // only: addBooking reads the name again, untrimmed.
                         if (partnersText(body, "patient_name").trimmed().isEmpty())
                           return Reply::error(400, QStringLiteral("Patient name is required."));
                         addBooking(*demo, body);
                         return partnersOk(nullptr, "Booking created.");
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/b2b/contracts/add/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         addContract(*demo, r.json());
                         return partnersOk(nullptr, "Contract registered.");
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/management/contract-pricing/:id/toggle-ajax/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         // The name passed to at() must match the :id segment of the route. A row
                         // without is_active counts as inactive, so its first toggle switches it
                         // on.
                         ServerJson* row = partnersRowWithId(demo->contracts, p.at("id"));
                         if (!row) return Reply::error(404, QStringLiteral("No such contract."));
                         (*row)["is_active"] = !row->value("is_active", false);
                         return partnersOk(nullptr, "Contract toggled.");
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/partners/drugs/claim-ajax/:id/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         // For product 71 this turns unclaimed into pending, which the next read
                         // of the claim catalogue shows.
                         markRow(demo->claimCatalog, p.at("id"), "claim_status", "pending");
                         return partnersOk(nullptr, "Claim submitted.");
                       });
  // Captures no demo: the route checks the type and answers, and the catalogue stays as it was.
  server.serveSignedIn("POST", QStringLiteral("/api/partners/drugs/add/:type/"),
                       [](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         const QString type = p.at("type");
                         // The comparison is case-sensitive, so "Drug" is refused with a 400 while
                         // "drug" passes.
                         if (type != QLatin1String("drug") && type != QLatin1String("device") &&
                             type != QLatin1String("instrument"))
                           return Reply::error(400, QStringLiteral("Unknown product type."));
                         return partnersOk(nullptr, "Product submitted for review.");
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/partners/supplier/po/:id/fulfill/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         // The order is changed in place and stays in the supplier dashboard's
                         // list with its new status.
                         ServerJson* order = partnersRowWithId(demo->purchaseOrders, p.at("id"));
                         if (!order) return Reply::error(404, QStringLiteral("No such order."));
                         (*order)["status"] = "fulfilled";
                         return partnersOk(nullptr, "Order fulfilled.");
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/partners/rads/upload-ajax/:id/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         // The request itself is not read, so the uploaded report is not kept;
                         // only the order's status changes.
                         markRow(demo->radiologyOrders, p.at("id"), "status", "completed");
                         return partnersOk(nullptr, "Report received.");
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/partners/labs/upload-ajax/:id/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser&) {
                         markRow(demo->labOrders, p.at("id"), "status", "completed");
                         return partnersOk(nullptr, "Result received.");
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/partners/branches/deploy/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         const ServerJson body = r.json();
                         // Checked before addBranch runs, so a refused request uses up no id and
                         // adds no row.
                         if (partnersText(body, "branch_name").trimmed().isEmpty())
                           return Reply::error(400, QStringLiteral("Branch name is required."));
                         // Unlike the other writes here, this reply carries data, because the
                         // client learns the new branch's id and credentials only from it.
                         return partnersOk(addBranch(*demo, body), "Branch deployed.");
                       });
}

}  // namespace hc::devserver
