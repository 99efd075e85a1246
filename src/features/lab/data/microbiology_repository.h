#pragma once
// The laboratory's microbiology cultures: the organism identified, the
// specimen's source and barcode, and the antimicrobial susceptibility (AST)
// results, one per antibiotic with its MIC and the server's S/I/R reading.
//
// Read-only and online only: nothing is cached. A failure of the exchange or
// a reply of the wrong shape reaches the caller as an exception. One instance
// from the service locator; main thread only.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

struct AstResult {
  qint64 id = 0;  // labIdentifier
  QString antibioticName;
  // "mic_value" in its text form ("<=0.25" stays as sent); absent when the
  // server sent none.
  std::optional<QString> mic;
  // "sir_interpretation" as sent; absent when the server sent none.
  std::optional<QString> sir;

  static AstResult fromJson(const Json& json);
  bool operator==(const AstResult&) const = default;
};

struct MicrobiologyCulture {
  qint64 id = 0;
  QString specimenBarcode;
  QString source;
  QString organism;  // "organism_identified"
  std::vector<AstResult> astResults;

  // Throws FormatError when `json` is not an object or "ast_results" is
  // present (not null) but not an array.
  static MicrobiologyCulture fromJson(const Json& json);
  bool operator==(const MicrobiologyCulture&) const = default;
};

// A MIC as shown: a number in its shortest decimal form ("0.25", 16 as
// "16.0"), any other text as sent ("<=0.25"), "--" when absent.
QString micText(const std::optional<QString>& mic);

// The S/I/R reading of an interpretation, compared in capitals.
enum class SirReading { resistant, intermediate, sensitive, unknown, missing };
SirReading sirReading(const std::optional<QString>& interpretation);

class MicrobiologyRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit MicrobiologyRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/microbiology/" (labListItems).
  QCoro::Task<std::vector<MicrobiologyCulture>> fetchCultures();

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
