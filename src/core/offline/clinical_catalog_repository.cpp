#include "core/offline/clinical_catalog_repository.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/storage/encrypted_storage.h"

#include <map>

namespace hc {

const std::vector<CatalogBoxSource>& formularyCatalogBoxes() {
  static const std::vector<CatalogBoxSource> boxes{
      {"catalog_meds", "medications"},      {"catalog_diagnoses", "diagnoses"},
      {"catalog_procedures", "procedures"}, {"catalog_labs", "labs"},
      {"catalog_rads", "radiology"},        {"catalog_devices", "devices"}};
  return boxes;
}

std::optional<QString> catalogRowKey(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  for (const char* key : {"id", "code", "name"}) {
    if (auto text = optionalText(row, key)) return text;
  }
  return std::nullopt;
}

ClinicalCatalogRepository::ClinicalCatalogRepository(std::shared_ptr<ApiClient> client,
                                                     BoxOpener openBox)
    : client_(std::move(client)), openBox_(std::move(openBox)) {}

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

void ClinicalCatalogRepository::storeCatalogRows(const QString& box, const Json& rows) {
  JsonBox target = open(box);
  std::map<QString, const Json*> byKey;  // later rows with the same key win
  std::vector<QString> order;
  if (rows.is_array()) {
    for (const Json& row : rows) {
      const std::optional<QString> key = catalogRowKey(row);
      if (!key) continue;
      if (byKey.emplace(*key, &row).second) {
        order.push_back(*key);
      } else {
        byKey[*key] = &row;
      }
    }
  }
  std::vector<std::pair<QString, Json>> entries;
  entries.reserve(order.size());
  for (const QString& key : order) entries.emplace_back(key, *byKey.at(key));
  target.putAll(entries);
}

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
