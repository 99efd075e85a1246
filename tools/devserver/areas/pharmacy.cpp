// The development server's endpoints and demo records of the partner pharmacy (the
// pharmacy area): its prescription queue and its shelf.

#include "areas/areas.h"
#include "dev_server.h"

#include <memory>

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
}

}  // namespace hc::devserver
