// The development server's decision-support calculators and informed consent
// (the acute area's specialty tools).
//
// "specialties/cds/calculate/" computes the four scores from the texts the
// sheet sends; a value that is no number is refused ("Invalid clinical
// input."), so that the sheet's placeholder can be seen. A consent needs a
// signer's name and a signature image ("Signer name is required.",
// "Signature image is required."); each sealed consent is kept for the run.

#include "areas/areas.h"
#include "dev_server.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Accepts a JSON number or a text that parses as a whole once trimmed: " 72 " gives 72, while "72
// kg", an empty text, null or a missing key give none. The parameters must be an object, because
// value() throws on other kinds.
std::optional<double> cdsNumber(const ServerJson& parameters, const char* key) {
  const ServerJson value = parameters.value(key, ServerJson());
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

// Shifts the wanted decimals in front of the point, rounds, and shifts back: 1.847 to 2 places
// becomes 184.7, then 185, then 1.85.
double cdsRound(double value, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(value * scale) / scale;
}

// Gives none for an unknown type or an unusable number. A gender or flag of the wrong JSON kind
// makes value() throw instead, so the caller has to catch as well as test the result.
std::optional<ServerJson> cdsScore(const std::string& type, const ServerJson& p) {
  const bool female = p.value("gender", std::string("M")) == "F";
  if (type == "CHA2DS2_VASC") {
    const auto age = cdsNumber(p, "age");
    if (!age) return std::nullopt;
    // The age bands exclude each other, so 75 or more gives 2 points and not 3. A woman of 70
    // starts with 1 + 1 = 2 points before the flags are added.
    int score = (*age >= 75 ? 2 : *age >= 65 ? 1 : 0) + (female ? 1 : 0);
    score += p.value("chf", false) ? 1 : 0;
    score += p.value("hypertension", false) ? 1 : 0;
    score += p.value("stroke_tia", false) ? 2 : 0;
    score += p.value("vascular_disease", false) ? 1 : 0;
    score += p.value("diabetes", false) ? 1 : 0;
    // A woman's score already holds one point for sex, so her threshold is one higher: both sexes
    // need two points from the other factors.
    const bool anticoagulate = score >= (female ? 3 : 2);
    return ServerJson{{"score", score},
                      {"risk_band", score == 0      ? "Low"
                                    : anticoagulate ? "High"
                                                    : "Moderate"},
                      {"recommendation", anticoagulate ? "Oral anticoagulation recommended"
                                                       : "Consider anticoagulation"}};
  }
  if (type == "CKD_EPI") {
    const auto creatinine = cdsNumber(p, "creatinine");
    const auto age = cdsNumber(p, "age");
    // A creatinine of zero would raise 0 to the negative alpha below and give an infinite result,
    // so values up to zero are refused here.
    if (!creatinine || !age || *creatinine <= 0) return std::nullopt;
    const double kappa = female ? 0.7 : 0.9;
    const double alpha = female ? -0.241 : -0.302;
    const double ratio = *creatinine / kappa;
    // min and max leave just one of the two powers active on either side of kappa. A man of 50
    // with creatinine 1.8 has ratio 2: the first power is 1, the second about 0.435, and the age
    // factor about 0.733, which gives about 45.3 and stage G3a.
    double egfr = 142.0 * std::pow(std::min(ratio, 1.0), alpha) *
                  std::pow(std::max(ratio, 1.0), -1.2) * std::pow(0.9938, *age);
    if (female) egfr *= 1.012;
    // Tested from the top down, so a value on a bound takes the better stage: exactly 60 is G2.
    const char* stage = egfr >= 90   ? "G1"
                        : egfr >= 60 ? "G2"
                        : egfr >= 45 ? "G3a"
                        : egfr >= 30 ? "G3b"
                        : egfr >= 15 ? "G4"
                                     : "G5";
    return ServerJson{{"egfr", cdsRound(egfr, 1)}, {"unit", "mL/min/1.73m2"}, {"ckd_stage", stage}};
  }
  if (type == "MELD_NA") {
    const auto bilirubin = cdsNumber(p, "bilirubin");
    const auto inr = cdsNumber(p, "inr");
    const auto creatinine = cdsNumber(p, "creatinine");
    const auto sodium = cdsNumber(p, "sodium");
    if (!bilirubin || !inr || !creatinine || !sodium) return std::nullopt;
    // The floor of 1 keeps the logarithms below from turning negative or meeting zero; a bilirubin
    // of 0.6 counts as 1 and adds nothing.
    const double b = std::max(*bilirubin, 1.0);
    const double i = std::max(*inr, 1.0);
    const double c = std::clamp(*creatinine, 1.0, 4.0);
    // Sodium above 137 counts as 137, which makes the correction below zero; 120 counts as 125.
    const double na = std::clamp(*sodium, 125.0, 137.0);
    double meld = 10.0 * (0.957 * std::log(c) + 0.378 * std::log(b) + 1.120 * std::log(i) + 0.643);
    meld = std::round(meld);
    // The correction works on the rounded score and applies only above 11. With 20 and sodium 130
    // it is 20 + 9.24 - 4.62 = 24.62, which is sent as 25.
    if (meld > 11) meld = meld + 1.32 * (137 - na) - 0.033 * meld * (137 - na);
    const long long score = std::llround(std::clamp(meld, 6.0, 40.0));
    return ServerJson{{"score", score},
                      {"mortality_90_day", score < 10   ? "1.9%"
                                           : score < 20 ? "6.0%"
                                           : score < 30 ? "19.6%"
                                           : score < 40 ? "52.6%"
                                                        : "71.3%"}};
  }
  if (type == "BSA") {
    const auto weight = cdsNumber(p, "weight_kg");
    const auto height = cdsNumber(p, "height_cm");
    // Both signs are checked because two negative values would multiply to a positive product and
    // pass the square root.
    if (!weight || !height || *weight <= 0 || *height <= 0) return std::nullopt;
    // For 70 kg and 170 cm the root of 11900 / 3600 is 1.818, sent as 1.82.
    return ServerJson{{"bsa", cdsRound(std::sqrt(*weight * *height / 3600.0), 2)}, {"unit", "m2"}};
  }
  return std::nullopt;
}

// The text of one field of a multipart body; none when absent.
std::optional<QByteArray> consentField(const QByteArray& body, const QByteArray& name) {
  // The closing quote belongs to the marker, so a field name does not match a longer one that
  // begins with it.
  const QByteArray marker = "name=\"" + name + "\"";
  const qsizetype at = body.indexOf(marker);
  if (at < 0) return std::nullopt;
  // A blank line ends the headers of the part; its content starts after those four bytes.
  const qsizetype from = body.indexOf("\r\n\r\n", at);
  if (from < 0) return std::nullopt;
  // The content stops before the line break that precedes the next boundary. When there is none,
  // the length -1 makes mid() take the rest of the body.
  const qsizetype end = body.indexOf("\r\n--", from + 4);
  return body.mid(from + 4, end < 0 ? -1 : end - from - 4);
}

}  // namespace

void addAcuteSpecialtyToolsDemo(DevServer& server) {
  server.serveSignedIn(
      "POST", QStringLiteral("/api/specialties/cds/calculate/"),
      [](const ReceivedRequest& request, const DevServer::RouteParams&, const DemoUser&) {
        const ServerJson body = request.json();
        if (!body.is_object()) return Reply::error(400, QStringLiteral("Invalid clinical input."));
        const std::string type = body.value("calculation_type", std::string());
        const ServerJson parameters = body.value("parameters", ServerJson::object());
        std::optional<ServerJson> result;
        try {
          if (parameters.is_object()) result = cdsScore(type, parameters);
        } catch (const std::exception&) {
          result.reset();  // a value of the wrong kind
        }
        if (!result) return Reply::error(400, QStringLiteral("Invalid clinical input."));
        return Reply::success(*result);
      });

  // The handler holds a copy of this pointer, so the list outlives this function.
  const auto consents = std::make_shared<std::vector<ServerJson>>();
  server.serveSignedIn(
      "POST", QStringLiteral("/api/specialties/consents/:id/"),
      [consents](const ReceivedRequest& request, const DevServer::RouteParams& params,
                 const DemoUser&) {
        const auto signer = consentField(request.body, "signer_name");
        // Trimming serves the check alone; the name goes into the record as it was sent.
        if (!signer || signer->trimmed().isEmpty()) {
          return Reply::error(400, QStringLiteral("Signer name is required."));
        }
        const auto image = consentField(request.body, "signature_image");
        if (!image || image->isEmpty()) {
          return Reply::error(400, QStringLiteral("Signature image is required."));
        }
        // The digest covers the raw body, multipart boundaries included, so the same fields sent
        // with another boundary give another digest.
        const QByteArray digest =
            QCryptographicHash::hash(request.body, QCryptographicHash::Sha256);
        // The id is the count before the push plus one, so the first consent is 1. The image is
        // checked above but not copied into the record.
        ServerJson consent{
            {"consent_id", static_cast<long long>(consents->size()) + 1},
            {"patient_id", params.at(QStringLiteral("id")).toStdString()},
            {"procedure_name",
             consentField(request.body, "procedure_name").value_or(QByteArray()).toStdString()},
            {"signer_name", signer->toStdString()},
            {"sha256", digest.toHex().toStdString()}};
        consents->push_back(consent);
        return Reply::success(consent, QStringLiteral("Consent sealed."));
      });
}

}  // namespace hc::devserver
