// The development server's endpoints and demo records of the partner pharmacy (the
// pharmacy area): its prescription queue and its shelf, the shelf's upkeep,
// dispensing (a controlled medicine with its audit token checked as the
// server does) and the prescription label.

#include "areas/areas.h"
#include "dev_server.h"

#include <QMessageAuthenticationCode>

#include <algorithm>
#include <memory>
#include <optional>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Runs the pharmacy's demo routes on two JSON arrays in memory, the prescription queue and the
// shelf, which are the same for every signed-in user. A route's id picks a row by its own id,
// while dispensing goes from a queue row to the shelf through the medication id both carry. A
// prescription starts as sent and ends as dispensed. Handlers check the request before they write,
// so a refused one leaves both arrays as they were.
ServerJson queuedPrescription(long long id, ServerJson medication, const char* dose,
                              const char* frequency, const char* duration, const char* patientId,
                              const char* patient, const char* doctor) {
  // The patient's id and name sit under clinical_record, then appointment, then patient. The audit
  // check and the label read this same path, so a change of the nesting must be made in all three
  // places.
  return {{"id", id},
          {"medication", std::move(medication)},
          {"dose", dose},
          {"frequency", frequency},
          {"duration", duration},
          {"status", "sent"},
          {"is_daw", false},
          {"clinical_record",
           {{"appointment",
             {{"patient", {{"patient_id", patientId}, {"full_name", patient}}},
              {"doctor", {{"full_name", doctor}}}}}}}};
}

// A row carries two ids: its own, which the routes use, and the medication's, by which dispensing
// finds it. is_in_stock follows the quantity only at this moment; code that changes the quantity
// later must set it again.
ServerJson shelfRow(long long id, long long medicationId, const char* name, const char* strength,
                    const char* form, const char* price, int quantity, int safetyLevel) {
  return {{"id", id},
          {"medication_details",
           {{"id", medicationId},
            {"name", name},
            {"strength", strength},
            {"form", form},
            {"price", price}}},
          {"quantity_in_stock", quantity},
          {"safety_stock_level", safetyLevel},
          {"is_in_stock", quantity > 0},
          {"custom_price", nullptr}};
}

// The row of `rows` whose "id" is `id`, as the route gave it.
ServerJson* pharmacyRow(ServerJson& rows, const QString& id) {
  bool readable = false;
  const long long wanted = id.toLongLong(&readable);
  if (!readable) return nullptr;
  // The pointer leads into the array itself, so a change through it lasts, but adding a row to the
  // array may move the rows and leave it dangling. Use it within one request and before any
  // push_back.
  for (ServerJson& row : rows) {
    if (row.value("id", 0LL) == wanted) return &row;
  }
  return nullptr;
}

// A whole number of the body, also when sent as text; none otherwise.
std::optional<long long> pharmacyWhole(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key)) return std::nullopt;
  const ServerJson& value = body[key];
  // 5 and "5" both give 5, while 5.5, true and "abc" give none, as does a missing key. Callers can
  // so tell a missing value from a real 0.
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_string()) {
    bool ok = false;
    const long long n = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

// The identifier text the client signs, "N/A" when there is none.
std::string pharmacyIdText(const ServerJson& value) {
  // The text "11" and the number 11 come out alike, so the signed message doesn't depend on how
  // the id was stored.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return "N/A";
}

// A controlled dispense's token as the server derives it: HMAC-SHA256 under
// the signing key of "<patient id>:<medication id>:<timestamp>". The token
// and moment come from the headers, or from the body of a write pushed from
// the outbox (which carries no headers of its own).
bool pharmacyAuditAccepted(const ReceivedRequest& request, const ServerJson& row,
                           const QByteArray& key) {
  const ServerJson body = request.json();
  QByteArray token = request.header("X-Audit-Token");
  QByteArray stamp = request.header("X-Audit-Timestamp");
  // The header token wins, and the body is looked at only when that is empty. A body without a
  // timestamp leaves the header's in place.
  if (token.isEmpty() && body.is_object()) {
    token = QByteArray::fromStdString(body.value("token", std::string()));
    if (const auto at = pharmacyWhole(body, "timestamp")) stamp = QByteArray::number(*at);
  }
  if (token.isEmpty() || stamp.isEmpty()) return false;
  const ServerJson patient =
      row["clinical_record"]["appointment"]["patient"].value("patient_id", ServerJson());
  const ServerJson medication = row["medication"].value("id", ServerJson());
  // For prescription 202 and the timestamp 1700000000 the message is P-1002:12:1700000000. A
  // header timestamp goes in byte for byte, so the client must sign the very text it sends.
  const QByteArray message = QByteArray::fromStdString(pharmacyIdText(patient)) + ':' +
                             QByteArray::fromStdString(pharmacyIdText(medication)) + ':' + stamp;
  const QByteArray wanted =
      QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
  // The digest is 64 lower-case hex characters, so a token in capitals doesn't match. The sizes
  // must be equal before the loop, which reads both arrays with one index.
  if (token.size() != wanted.size()) return false;
  int difference = 0;  // every byte compared, whatever the first mismatch
  for (qsizetype i = 0; i < wanted.size(); ++i) difference |= token[i] ^ wanted[i];
  return difference == 0;
}

}  // namespace

// Both arrays are built anew on each call and live as long as the handlers that hold them. The
// dispensing handler also keeps a reference to the server, which must outlive it.
void addPharmacyDemo(DevServer& server) {
  // Only 202 asks for approval and so needs the audit token. The line after the list sets is_daw
  // on the third row by position, so a row put in before 203 would move that mark to another
  // prescription.
  auto queue = std::make_shared<ServerJson>(ServerJson::array({
      queuedPrescription(
          201, {{"id", 11}, {"name", "Amoxicillin"}, {"strength", "500 mg"}, {"form", "Capsule"}},
          "1 capsule", "every 8 hours", "7 days", "P-1001", "منى حسن", "Dr. Huda Saleh"),
      queuedPrescription(202,
                         {{"id", 12},
                          {"name", "Tramadol"},
                          {"strength", "50 mg"},
                          {"form", "Tablet"},
                          {"requires_sbdma_approval", true}},
                         "1 tablet", "every 12 hours", "3 days", "P-1002", "Ali Nasser",
                         "Dr. Omar Qasem"),
      queuedPrescription(
          203, {{"id", 13}, {"name", "Paracetamol"}, {"strength", "500 mg"}, {"form", "Tablet"}},
          "2 tablets", "every 6 hours", "5 days", "P-1003", "سالم عبده", "Dr. Huda Saleh"),
  }));
  (*queue)[2]["is_daw"] = true;
  // The medication ids match those of the queue, though in another order. The rows cover stock
  // above its safety level (120 against 30), below it (6 against 20) and none at all.
  auto shelf = std::make_shared<ServerJson>(ServerJson::array({
      shelfRow(301, 11, "Amoxicillin", "500 mg", "Capsule", "350", 120, 30),
      shelfRow(302, 13, "Paracetamol", "500 mg", "Tablet", "120", 6, 20),
      shelfRow(303, 12, "Tramadol", "50 mg", "Tablet", "900", 0, 10),
  }));
  server.serveSignedIn("GET", QStringLiteral("/api/pharmacy/queue/"),
                       [queue](const ReceivedRequest&, const DevServer::RouteParams&,
                               const DemoUser&) { return Reply::success(*queue); });
  server.serveSignedIn("GET", QStringLiteral("/api/pharmacy/inventory/"),
                       [shelf](const ReceivedRequest&, const DevServer::RouteParams&,
                               const DemoUser&) { return Reply::success(*shelf); });
  // A catalogue drug onto the shelf (none in stock yet); a drug already there
  // stays as it is.
  server.serveSignedIn(
      "POST", QStringLiteral("/api/pharmacy/inventory/add/:id/"),
      [shelf](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        bool readable = false;
        const long long id = params.at(QStringLiteral("id")).toLongLong(&readable);
        const std::optional<ServerJson> drug =
            readable ? publicCatalogEntry("medication", id) : std::nullopt;
        if (!drug) return Reply::error(404, QStringLiteral("No such drug in the catalogue."));
        for (const ServerJson& row : *shelf) {
          if (row["medication_details"].value("id", 0LL) == id)
            return Reply::success(row, QStringLiteral("Already on your shelf."));
        }
        // One above the highest row id, and at least 301: with the demo rows 301 to 303 the first
        // added row gets 304.
        long long next = 301;
        for (const ServerJson& row : *shelf) next = std::max(next, row.value("id", 0LL) + 1);
        ServerJson row =
            shelfRow(next, id, drug->value("name", "").c_str(), drug->value("strength", "").c_str(),
                     drug->value("form", "").c_str(), "0", 0, 10);
        // The catalogue's price goes in as a number, while the demo rows hold theirs as text, so a
        // reader of this field must take both.
        row["medication_details"]["price"] = drug->value("price", 0.0);
        shelf->push_back(row);
        return Reply::success(row, QStringLiteral("Drug added to your shelf."));
      });

  server.serveSignedIn("POST", QStringLiteral("/api/pharmacy/inventory/adjust-stock/:id/"),
                       [shelf](const ReceivedRequest& request, const DevServer::RouteParams& params,
                               const DemoUser&) {
                         ServerJson* row = pharmacyRow(*shelf, params.at(QStringLiteral("id")));
                         if (!row) return Reply::error(404, QStringLiteral("No such shelf row."));
                         const ServerJson body = request.json();
                         const auto quantity = pharmacyWhole(body, "quantity_in_stock");
                         const auto level = pharmacyWhole(body, "safety_stock_level");
                         // Both levels must come in each request, even if just one changes. A
                         // quantity of 0 is allowed and turns is_in_stock false.
                         if (!quantity || !level || *quantity < 0 || *level < 0)
                           return Reply::error(
                               400,
                               QStringLiteral("Stock levels must be whole numbers of 0 or more."));
                         (*row)["quantity_in_stock"] = *quantity;
                         (*row)["safety_stock_level"] = *level;
                         (*row)["is_in_stock"] = *quantity > 0;
                         return Reply::success(*row, QStringLiteral("Stock levels updated."));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/pharmacy/inventory/price/:id/"),
                       [shelf](const ReceivedRequest& request, const DevServer::RouteParams& params,
                               const DemoUser&) {
                         ServerJson* row = pharmacyRow(*shelf, params.at(QStringLiteral("id")));
                         if (!row) return Reply::error(404, QStringLiteral("No such shelf row."));
                         const ServerJson body = request.json();
                         const ServerJson price =
                             body.is_object() ? body.value("price", ServerJson()) : ServerJson();
                         // Unlike the stock levels, a price sent as text is refused: 350 passes,
                         // "350" doesn't. Null is refused too, so this route can replace a custom
                         // price but not remove it. The price in medication_details stays as it
                         // was.
                         if (!price.is_number() || price.get<double>() < 0)
                           return Reply::error(
                               400, QStringLiteral("The price must be a number of 0 or more."));
                         (*row)["custom_price"] = price;
                         return Reply::success(*row, QStringLiteral("Custom price updated."));
                       });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/pharmacy/inventory/:id/toggle-stock/"),
      [shelf](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        ServerJson* row = pharmacyRow(*shelf, params.at(QStringLiteral("id")));
        if (!row) return Reply::error(404, QStringLiteral("No such shelf row."));
        (*row)["is_in_stock"] = !row->value("is_in_stock", false);
        // Only the flag turns; the quantity stays. The next stock adjustment or dispensing sets
        // the flag from the quantity again.
        return Reply::success(*row);
      });
  // A drug the catalogue lacks, registered and put on the shelf at once.
  server.serveSignedIn(
      "POST", QStringLiteral("/api/partners/pharmacy/inventory/add-brand-new/"),
      [shelf](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        if (!body.is_object()) return Reply::error(400, QStringLiteral("No drug given."));
        std::string name = body.value("new_med_name", std::string());
        if (name.empty()) name = body.value("new_med_name_ar", std::string());
        if (name.empty()) return Reply::error(400, QStringLiteral("The drug needs a name."));
        long long next = 301;
        for (const ServerJson& row : *shelf) next = std::max(next, row.value("id", 0LL) + 1);
        // The medication id is made from the row id: row 304 gets 900 + 304 = 1204, apart from the
        // demo's 11 to 13. Stock starts at 0 with a safety level of 10.
        ServerJson row = shelfRow(next, 900 + next, name.c_str(),
                                  body.value("new_med_strength", std::string()).c_str(),
                                  body.value("new_med_form", std::string("Tablet")).c_str(),
                                  body.value("new_med_price", std::string("0")).c_str(), 0, 10);
        // shelfRow has just set this to false because the quantity is 0; the new row starts as in
        // stock all the same.
        row["is_in_stock"] = true;
        shelf->push_back(row);
        return Reply::success(row, QStringLiteral("Medication registered."));
      });
  // Dispensing: the row goes "dispensed" and the shelf row of its medication
  // gives one unit. A controlled medicine needs a valid audit token.
  server.serveSignedIn(
      "POST", QStringLiteral("/api/pharmacy/dispense/:id/"),
      [queue, shelf, &server](const ReceivedRequest& request, const DevServer::RouteParams& params,
                              const DemoUser&) {
        ServerJson* row = pharmacyRow(*queue, params.at(QStringLiteral("id")));
        if (!row) return Reply::error(404, QStringLiteral("No such prescription."));
        // This comes before any change, so a dispense sent twice takes one unit and not two.
        if (row->value("status", std::string()) == "dispensed")
          return Reply::error(409, QStringLiteral("This prescription was dispensed already."));
        const bool controlled = (*row)["medication"].value("requires_sbdma_approval", false);
        // The token is checked before the status is written, so after a rejection the prescription
        // can still be dispensed with a valid one.
        if (controlled && !pharmacyAuditAccepted(request, *row, server.server().signingKey()))
          return Reply::error(403, QStringLiteral("Audit token rejected."));
        (*row)["status"] = "dispensed";
        const long long medication = (*row)["medication"].value("id", 0LL);
        ServerJson data = ServerJson::object();
        // The loop goes on after a match, so remaining_stock is that of the last matching row. It
        // is left out when the shelf has no such medication, and the dispense still succeeds.
        for (ServerJson& item : *shelf) {
          if (item["medication_details"].value("id", 0LL) != medication) continue;
          // Paracetamol goes from 6 to 5, and Tramadol stays at 0 instead of falling to -1. Having
          // no stock doesn't stop the dispensing.
          const long long left = std::max(0LL, item.value("quantity_in_stock", 0LL) - 1);
          item["quantity_in_stock"] = left;
          item["is_in_stock"] = left > 0;
          data["remaining_stock"] = left;
        }
        return Reply::success(data, QStringLiteral("Prescription dispensed."));
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/pharmacy/prescriptions/:id/query/"),
      [queue](const ReceivedRequest& request, const DevServer::RouteParams& params,
              const DemoUser&) {
        ServerJson* row = pharmacyRow(*queue, params.at(QStringLiteral("id")));
        if (!row) return Reply::error(404, QStringLiteral("No such prescription."));
        // The text is kept on the queue row, so the next reading of the queue shows it. A new
        // query replaces the last one, and a body without query_text stores an empty text.
        const ServerJson body = request.json();
        (*row)["pharmacist_query"] =
            body.is_object() ? body.value("query_text", std::string()) : std::string();
        return Reply::success(nullptr, QStringLiteral("Query sent to the prescriber."));
      });
  // The label of a prescription on the receipt printer.
  server.serveSignedIn(
      "GET", QStringLiteral("/api/mobile/print/thermal/rx_label/:id/"),
      [queue](const ReceivedRequest&, const DevServer::RouteParams& params, const DemoUser&) {
        ServerJson* row = pharmacyRow(*queue, params.at(QStringLiteral("id")));
        if (!row) return Reply::error(404, QStringLiteral("No such prescription."));
        const ServerJson& medication = (*row)["medication"];
        const ServerJson& patient = (*row)["clinical_record"]["appointment"]["patient"];
        // Prescription 201 gives "1 capsule - every 8 hours - 7 days". The row is only read, so a
        // label can be had before and after dispensing.
        const std::string line = row->value("dose", std::string()) + " - " +
                                 row->value("frequency", std::string()) + " - " +
                                 row->value("duration", std::string());
        ServerJson lines = ServerJson::array(
            {ServerJson{{"text", "Rx LABEL"}, {"size", 2}, {"align", 1}},
             ServerJson{{"text", patient.value("full_name", std::string())}, {"size", 1}},
             ServerJson{{"text", medication.value("name", std::string()) + " " +
                                     medication.value("strength", std::string())},
                        {"size", 1}},
             ServerJson{{"text", line}}});
        return Reply::success(ServerJson{
            {"lines", lines}, {"qr_data", "RX-" + std::to_string(row->value("id", 0LL))}});
      });
}

}  // namespace hc::devserver
