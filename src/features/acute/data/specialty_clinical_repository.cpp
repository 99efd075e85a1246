/*
 * Sends the drug-safety audit, the decision-support calculation and the signed consent to the
 * server, each as a single request with no local copy. The first two always have an answer for the
 * caller: a failure is logged and replaced by a fixed result. The consent does the opposite and
 * lets each failure reach the caller. All three use the client inside channel_, which the
 * constructor takes over.
 */
#include "features/acute/data/specialty_clinical_repository.h"

#include "core/app_logger.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/multipart_form.h"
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
  // This shared pointer lives in the coroutine's frame and keeps the client alive across the
  // await.
  const std::shared_ptr<ApiClient> client = channel_.client;
  try {
    // Building the path inside the try means an identifier that pathSegment refuses ends in the
    // catch below, like a failed request, and nothing is sent.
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
  // Reached only after the catch, since each way through the try returns or throws.
  co_return DrugSafetyAudit::passing();
}

// --- end of drug safety --------------------------------------------------------

std::shared_ptr<SpecialtyClinicalRepository> specialtyClinicalRepositoryProvider() {
  return serviceLocator().get<SpecialtyClinicalRepository>();
}

// --- decision-support scores and informed consent ---------------------------

using namespace Qt::StringLiterals;

Json SpecialtyClinicalRepository::cdsPlaceholderResult() {
  return Json{
      {"status", "calculated_offline"}, {"score", "N/A"}, {"result", "Review clinical manual"}};
}

QCoro::Task<Json> SpecialtyClinicalRepository::calculateScore(QString calculationType,
                                                              Json parameters) {
  Json body = Json::object();
  body["calculation_type"] = toStd(calculationType);
  body["parameters"] = std::move(parameters);
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await channel_.client->post(u"specialties/cds/calculate/"_s, body);
    if (reply.body.is_object() && textOr(reply.body, "status") == u"success"_s) {
      const Json& data = member(reply.body, "data");
      if (!data.is_object()) throw FormatError("CDS result \"data\" is not a map");
      // `data` refers into `reply`, which ends with this coroutine, so the caller is given a copy.
      Json result = data;
      co_return result;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // `failure` is empty when the server replied with another status, so that case gives the
  // placeholder without a warning.
  if (failure) logWarning(u"CDS Calculation server request failed: "_s, failure);
  co_return cdsPlaceholderResult();
}

QString SpecialtyClinicalRepository::consentPath(const QString& patientId) {
  return u"specialties/consents/"_s + pathSegment(patientId) + u'/';
}

QCoro::Task<> SpecialtyClinicalRepository::submitConsent(QString patientId, QString intervention,
                                                         QString risks, QByteArray signaturePng,
                                                         QString signerName) {
  // The path is built first, so an unusable patient identifier throws before the signature is
  // moved into the form.
  const QString path = consentPath(patientId);
  MultipartForm form;
  form.addField(u"procedure_name"_s, intervention)
      .addField(u"consent_type"_s, u"major_surgery"_s)
      .addField(u"specific_risks_disclosed"_s, risks)
      .addField(u"signer_name"_s, signerName)
      .addFile(u"signature_image"_s,
               u"signature_"_s + QString::number(appClock().nowMs()) + u".png"_s,
               std::move(signaturePng), "image/png");
  const ApiReply reply = co_await channel_.client->upload(path, std::move(form));
  // An upload that completes can still carry a refusal in its body; without this check the caller
  // would take it for a stored consent.
  checkApiReply(reply.body);
}

// --- end of decision-support scores and informed consent ----------------------

}  // namespace hc
