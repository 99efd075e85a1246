/*
 * Fills local boxes with catalogue rows from the server and answers searches from them without it.
 * Rows come in through syncEssentialFormulary(), which hands each list to storeCatalogRows(), or
 * one at a time through the two cache methods. They go out through readCatalogBox(), on which the
 * loaders and searches are built, and the free match functions then filter them. Every box is
 * opened through open(), so an opener given to the constructor redirects reads and writes alike.
 * Read failures turn into empty lists here, so a caller cannot tell an unreadable box from an
 * empty one.
 */
#include "core/offline/clinical_catalog_repository.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/storage/encrypted_storage.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace hc {

// The box names are repeated as literals in the loaders and cache methods below, so renaming one
// here means renaming it there too. Otherwise the sync would fill a box that nothing there reads.
const std::vector<CatalogBoxSource>& formularyCatalogBoxes() {
  static const std::vector<CatalogBoxSource> boxes{
      {"catalog_meds", "medications"},      {"catalog_diagnoses", "diagnoses"},
      {"catalog_procedures", "procedures"}, {"catalog_labs", "labs"},
      {"catalog_rads", "radiology"},        {"catalog_devices", "devices"}};
  return boxes;
}

// The first member that yields text wins, so {"code": "A1", "name": "X"} is keyed "A1". Changing
// the order would store known rows a second time under new keys, because a sync does not remove
// the old ones.
std::optional<QString> catalogRowKey(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  for (const char* key : {"id", "code", "name"}) {
    if (auto text = optionalText(row, key)) return text;
  }
  return std::nullopt;
}

namespace {

// These limits cap the rows returned, not the rows examined: a match near the end of a large box
// is still found if fewer than the limit came before it.
constexpr std::size_t kLocalCatalogLimit = 30;
constexpr std::size_t kLocalMedicationLimit = 40;
// Used by the catalogue and medication searches only; the diagnosis search answers a blank query
// with nothing.
constexpr std::size_t kBlankQueryLimit = 25;
constexpr std::size_t kLocalDiagnosisLimit = 40;

QString loweredText(const Json& row, std::string_view key) {
  return textOr(row, key).toLower();
}

// Keeps the order of `rows` and stops as soon as `limit` rows are kept. It owns its argument, so a
// match is moved out instead of copied, and `matches` must run before that move empties the row.
template <typename Matches>
std::vector<Json> firstMatchingRows(std::vector<Json> rows, std::size_t limit, Matches matches) {
  std::vector<Json> kept;
  for (Json& row : rows) {
    if (kept.size() == limit) break;
    if (matches(row)) kept.push_back(std::move(row));
  }
  return kept;
}

std::vector<Json> firstRows(std::vector<Json> rows, std::size_t limit) {
  if (rows.size() > limit) rows.resize(limit);
  return rows;
}

}  // namespace

// The needle is compared as one piece and case-sensitively against lowered text, so the caller
// must lower it first. "blood count" finds "Complete Blood Count", while "count blood" does not;
// the word-based matchers below would accept both.
bool catalogRowNameMatches(const Json& row, const QString& needle) {
  return loweredText(row, "name").contains(needle) || loweredText(row, "name_ar").contains(needle);
}

// "  Amox  500 " becomes ["amox", "500"]. Skipping empty parts matters for a blank query, which
// must give an empty list, because the searches test for that to recognise it.
QStringList medicationQueryWords(const QString& query) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return query.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

// Each word may be found in a different member and as part of a longer word: "500 amox" matches
// the name "Amoxicillin" with the strength "500 mg". Words from medicationQueryWords() hold no
// blanks, so the joining space keeps one from matching across the end of one member and the start
// of the next. An empty word list matches every row.
bool medicationRowMatches(const Json& row, const QStringList& words) {
  const QString haystack =
      QStringList{loweredText(row, "name"), loweredText(row, "name_ar"),
                  loweredText(row, "active_ingredient"), loweredText(row, "strength")}
          .join(QLatin1Char(' '));
  return std::all_of(words.begin(), words.end(),
                     [&haystack](const QString& word) { return haystack.contains(word); });
}

// Works like medicationRowMatches(), with the diagnosis code in place of ingredient and strength,
// so an empty word list is true here as well. searchLocalDiagnoses() therefore has to handle a
// blank query before it filters.
bool diagnosisRowMatches(const Json& row, const QStringList& words) {
  const QString haystack = QStringList{loweredText(row, "name"), loweredText(row, "name_ar"),
                                       loweredText(row, "icd_10_code")}
                               .join(QLatin1Char(' '));
  return std::all_of(words.begin(), words.end(),
                     [&haystack](const QString& word) { return haystack.contains(word); });
}

ClinicalCatalogRepository::ClinicalCatalogRepository(std::shared_ptr<ApiClient> client,
                                                     BoxOpener openBox)
    : client_(std::move(client)), openBox_(std::move(openBox)) {}

// A reply without the status "success" changes no box and logs no outcome. Exceptions from the
// request or from reading "data" reach the outer handler and end as one warning, so awaiting this
// tells the caller nothing about whether rows were updated.
QCoro::Task<> ClinicalCatalogRepository::syncEssentialFormulary() {
  logInfo(QStringLiteral("⚡ Synchronizing Essential National Formulary and Master Catalogs..."));
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await client_->get(QString::fromLatin1(kEssentialFormularyPath));
    if (reply.body.is_object() && textOr(reply.body, "status") == u"success") {
      const Json& data = requireObject(reply.body, "data");
      // Each catalogue is stored on its own: one that cannot be stored leaves
      // the others to be updated, and the failures are reported together.
      QStringList failed;
      for (const CatalogBoxSource& source : formularyCatalogBoxes()) {
        // Stands in for a list the reply does not have: the box then gets an empty batch and keeps
        // its rows. Being static, it can be bound by reference like the real list, without a copy.
        static const Json none = Json::array();
        const Json& rows = data.contains(source.member) ? data.at(source.member) : none;
        const QString box = QString::fromLatin1(source.box);
        try {
          storeCatalogRows(box, rows);
        } catch (...) {
          failed << box + QStringLiteral(": ") + errorTextQ(std::current_exception());
        }
      }
      if (failed.isEmpty()) {
        logInfo(QStringLiteral("✅ Essential Formulary Pack cached. Offline Search Engine ready."));
      } else {
        // The joined error texts are filled in last, so a "%1" inside one of them is not taken for
        // a placeholder by a later arg().
        logWarning(QStringLiteral("Essential Formulary sync kept the cached rows of %1 of %2 "
                                  "catalogues, which could not be stored: %3")
                       .arg(failed.size())
                       .arg(formularyCatalogBoxes().size())
                       .arg(failed.join(QStringLiteral("; "))));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logWarning(QStringLiteral("Essential Formulary sync skipped (using cached offline database)"),
               failure);
  }
}

// Builds the whole batch before writing, so each key occurs once in it. Rows with ids 7, 9 and 7
// again give two entries: 7 with the content of the third row, then 9. If `rows` is not an array,
// the batch is empty.
void ClinicalCatalogRepository::storeCatalogRows(const QString& box, const Json& rows) {
  JsonBox target = open(box);
  // Points into `rows`, which must stay unchanged until the entries are copied out below.
  std::map<QString, const Json*> byKey;  // later rows with the same key win
  std::vector<QString> order;
  if (rows.is_array()) {
    for (const Json& row : rows) {
      const std::optional<QString> key = catalogRowKey(row);
      if (!key) continue;
      if (byKey.emplace(*key, &row).second) {
        order.push_back(*key);
      } else {
        // Only the content is replaced; the key keeps the place in `order` that its first row gave
        // it.
        byKey[*key] = &row;
      }
    }
  }
  std::vector<std::pair<QString, Json>> entries;
  entries.reserve(order.size());
  for (const QString& key : order) entries.emplace_back(key, *byKey.at(key));
  target.putAll(entries);
}

// One row that is not a map discards the whole result, not just that row, so the searches can read
// members of every row without checking.
std::vector<Json> ClinicalCatalogRepository::readCatalogBox(const QString& box) {
  try {
    std::vector<Json> rows = open(box).values();
    for (const Json& row : rows) {
      if (!row.is_object()) return {};
    }
    return rows;
  } catch (...) {
    return {};
  }
}

// The blank test comes before the filter because an empty needle would match every row and return
// up to 30 rows instead of 25.
std::vector<Json> ClinicalCatalogRepository::searchLocalCatalog(const QString& box,
                                                                const QString& query) {
  std::vector<Json> rows = readCatalogBox(box);
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return firstRows(std::move(rows), kBlankQueryLimit);
  return firstMatchingRows(std::move(rows), kLocalCatalogLimit, [&needle](const Json& row) {
    return catalogRowNameMatches(row, needle);
  });
}

std::vector<Json> ClinicalCatalogRepository::searchLocalMedications(const QString& query) {
  std::vector<Json> rows = loadMedicationCatalog();
  const QStringList words = medicationQueryWords(query);
  if (words.isEmpty()) return firstRows(std::move(rows), kBlankQueryLimit);
  return firstMatchingRows(std::move(rows), kLocalMedicationLimit,
                           [&words](const Json& row) { return medicationRowMatches(row, words); });
}

// Accepts only "id" as the key, unlike the sync, which falls back to "code" and "name". A failed
// write is logged and dropped, so the caller can go on with the server's row.
void ClinicalCatalogRepository::cacheMedicationRow(const Json& row) {
  try {
    const std::optional<QString> key =
        row.is_object() ? optionalText(row, "id") : std::optional<QString>();
    if (key) open(QStringLiteral("catalog_meds")).put(*key, row);
  } catch (...) {
    logWarning(QStringLiteral("A medication row could not be kept in the local catalogue"),
               std::current_exception());
  }
}

std::vector<Json> ClinicalCatalogRepository::searchLocalDiagnoses(const QString& query) {
  const QStringList words = medicationQueryWords(query);
  // Returns before the box is opened, so a blank query costs no read.
  if (words.isEmpty()) return {};
  return firstMatchingRows(loadDiagnosisCatalog(), kLocalDiagnosisLimit,
                           [&words](const Json& row) { return diagnosisRowMatches(row, words); });
}

// Falls back to "icd_10_code", a member catalogRowKey() does not look at, so this rule and the
// sync's agree only for rows with an "id".
void ClinicalCatalogRepository::cacheDiagnosis(const Json& row) {
  try {
    if (!row.is_object()) return;
    std::optional<QString> key = optionalText(row, "id");
    if (!key) key = optionalText(row, "icd_10_code");
    if (key) open(QStringLiteral("catalog_diagnoses")).put(*key, row);
  } catch (...) {
    logWarning(QStringLiteral("A diagnosis row could not be kept in the local catalogue"),
               std::current_exception());
  }
}

// An empty opener means the application's own cache boxes. What opening throws passes through to
// the caller: storeCatalogRows() lets it out, while the read and cache methods catch it.
JsonBox ClinicalCatalogRepository::open(const QString& name) {
  return openBox_ ? openBox_(name) : openCacheBox(name);
}

std::vector<Json> ClinicalCatalogRepository::loadMedicationCatalog() {
  return readCatalogBox(QStringLiteral("catalog_meds"));
}
std::vector<Json> ClinicalCatalogRepository::loadDiagnosisCatalog() {
  return readCatalogBox(QStringLiteral("catalog_diagnoses"));
}
std::vector<Json> ClinicalCatalogRepository::loadProcedureCatalog() {
  return readCatalogBox(QStringLiteral("catalog_procedures"));
}
std::vector<Json> ClinicalCatalogRepository::loadLabCatalog() {
  return readCatalogBox(QStringLiteral("catalog_labs"));
}
std::vector<Json> ClinicalCatalogRepository::loadRadiologyCatalog() {
  return readCatalogBox(QStringLiteral("catalog_rads"));
}
std::vector<Json> ClinicalCatalogRepository::loadDeviceCatalog() {
  return readCatalogBox(QStringLiteral("catalog_devices"));
}
std::vector<Json> ClinicalCatalogRepository::loadInstrumentCatalog() {
  return readCatalogBox(QStringLiteral("catalog_instruments"));
}

}  // namespace hc
