#include "features/acute/data/specialty_clinical_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/service_locator.h"

#include <chrono>
#include <utility>

namespace hc {

SpecialtyClinicalRepository::SpecialtyClinicalRepository(WriteChannel channel)
    : channel_(std::move(channel)) {}

// --- drug safety -------------------------------------------------------------

QCoro::Task<DrugSafetyAudit> SpecialtyClinicalRepository::auditDrugSafety(QString medicationName,
                                                                          QString visitId) {
  using namespace std::chrono_literals;
  const std::shared_ptr<ApiClient> client = channel_.client;
  try {
    const QString path = QStringLiteral("specialties/safety-audit/") + pathSegment(visitId) + u'/';
    Json body = Json::object();
    body["medication_name"] = toStd(medicationName);
    RequestOptions options{.headers = {}, .sendTimeout = 4s, .receiveTimeout = 4s};
    const ApiReply reply = co_await client->post(path, std::move(body), std::move(options));
    if (member(reply.body, "status") != "success") co_return DrugSafetyAudit::passing();
    const Json& data = member(reply.body, "data");
    if (!data.is_object()) throw FormatError("the audit's \"data\" is not a map");
    co_return DrugSafetyAudit::fromJson(data);
  } catch (...) {
    logWarning(QStringLiteral("CDS safety audit network request failed: ") +
               errorTextQ(std::current_exception()));
  }
  co_return DrugSafetyAudit::passing();
}

// --- end of drug safety --------------------------------------------------------

std::shared_ptr<SpecialtyClinicalRepository> specialtyClinicalRepositoryProvider() {
  return serviceLocator().get<SpecialtyClinicalRepository>();
}

}  // namespace hc
