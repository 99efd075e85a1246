/*
 * Fetches the culture list in one request and converts each element, with its susceptibility
 * results, into plain values. The free functions then turn the stored texts into what a screen
 * needs: a display text for a MIC and a category for an interpretation. Conversion keeps the
 * server's wording, and interpretation happens only when those functions are called.
 */
#include "features/lab/data/microbiology_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

AstResult AstResult::fromJson(const Json& json) {
  AstResult result;
  // A result that is not an object becomes a blank entry, so astResults keeps the length and order
  // of the server's list. A culture of the wrong shape throws instead.
  if (!json.is_object()) return result;
  result.id = labIdentifier(json, "id");
  result.antibioticName = textOr(json, "antibiotic_name");
  result.mic = optionalText(json, "mic_value");
  result.sir = optionalText(json, "sir_interpretation");
  return result;
}

MicrobiologyCulture MicrobiologyCulture::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a culture is not a JSON object");
  MicrobiologyCulture culture;
  culture.id = labIdentifier(json, "id");
  culture.specimenBarcode = textOr(json, "specimen_barcode");
  culture.source = textOr(json, "source");
  culture.organism = textOr(json, "organism_identified");
  const Json& results = member(json, "ast_results");
  if (!results.is_null()) {
    if (!results.is_array()) throw FormatError("ast_results is not a list");
    for (const Json& item : results) culture.astResults.push_back(AstResult::fromJson(item));
  }
  return culture;
}

QString micText(const std::optional<QString>& mic) {
  if (!mic) return u"--"_s;
  // The text is wrapped as a JSON string so that readNumber decides what counts as numeric.
  if (const auto number = readNumber(Json(toStd(*mic)))) return fromStd(realText(*number));
  return *mic;
}

SirReading sirReading(const std::optional<QString>& interpretation) {
  if (!interpretation || interpretation->trimmed().isEmpty()) return SirReading::missing;
  // Whole words are compared after trimming, so " r " is resistant, while a text outside these
  // lists, such as "SDD", is unknown rather than missing.
  const QString word = interpretation->trimmed().toUpper();
  if (word == u"R"_s || word == u"RESISTANT"_s) return SirReading::resistant;
  if (word == u"I"_s || word == u"INTERMEDIATE"_s) return SirReading::intermediate;
  if (word == u"S"_s || word == u"SENSITIVE"_s || word == u"SUSCEPTIBLE"_s)
    return SirReading::sensitive;
  return SirReading::unknown;
}

MicrobiologyRepository::MicrobiologyRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<MicrobiologyCulture>> MicrobiologyRepository::fetchCultures() {
  const auto client = client_;
  const ApiReply reply = co_await client->get(u"lis/microbiology/"_s);
  std::vector<MicrobiologyCulture> cultures;
  // One malformed culture throws out of the loop, and the caller gets no partial list.
  for (const Json& item : labListItems(reply.body))
    cultures.push_back(MicrobiologyCulture::fromJson(item));
  co_return cultures;
}

}  // namespace hc
