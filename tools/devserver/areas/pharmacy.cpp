// The development server's endpoints and demo records of the partner pharmacy (the
// pharmacy area): its prescription queue and its shelf.

#include "areas/areas.h"
#include "dev_server.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

ServerJson queuedPrescription(long long id, ServerJson medication, const char* dose,
                              const char* frequency, const char* duration, const char* patientId,
                              const char* patient, const char* doctor) {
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

}  // namespace

void addPharmacyDemo(DevServer& server) {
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
  }));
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
        long long next = 301;
        for (const ServerJson& row : *shelf) next = std::max(next, row.value("id", 0LL) + 1);
        ServerJson row =
            shelfRow(next, id, drug->value("name", "").c_str(), drug->value("strength", "").c_str(),
                     drug->value("form", "").c_str(), "0", 0, 10);
        row["medication_details"]["price"] = drug->value("price", 0.0);
        shelf->push_back(row);
        return Reply::success(row, QStringLiteral("Drug added to your shelf."));
      });
}

}  // namespace hc::devserver
