/*
 * Loads one catalog entry and turns its JSON into the texts a detail page shows. Loading asks the
 * server first and falls back to the local catalogs when the request cannot be made or its reply
 * is malformed; devices are read locally from the start. The remaining functions are pure
 * formatting: they pick the title, category, detail lines and links from an entry by its kind and
 * the language, and leave out or replace what is missing.
 */
#include "features/public/data/catalog_item_detail.h"

#include "core/app_logger.h"
#include "core/bilingual.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/offline/connectivity_watcher.h"
#include "core/service_locator.h"
#include "features/public/data/public_catalog_rows.h"

#include <exception>
#include <memory>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kUnknownTitle{u"غير معروف"_s, u"Unknown"_s};
// The leading space is part of the text, because it is appended directly to the amount.
const Bilingual kCurrencySuffix{u" ريال"_s, u" YER"_s};

std::optional<QString> detailText(const Json& item, std::string_view key) {
  return catalogValueText(member(item, key));
}

// A value worth a line: present, not empty, not the text "null".
std::optional<QString> shownText(const Json& item, std::string_view key) {
  std::optional<QString> text = detailText(item, key);
  if (!text || text->isEmpty() || *text == u"null"_s) return std::nullopt;
  return text;
}

// Each kind has its own loader. An unknown kind gives an empty list and not an error, so the
// lookup simply finds nothing.
std::vector<Json> localCatalogRows(const QString& kind) {
  ClinicalCatalogRepository& catalogs = *serviceLocator().get<ClinicalCatalogRepository>();
  if (kind == u"medication"_s) return catalogs.loadMedicationCatalog();
  if (kind == u"diagnosis"_s) return catalogs.loadDiagnosisCatalog();
  if (kind == u"procedure"_s) return catalogs.loadProcedureCatalog();
  if (kind == u"lab"_s) return catalogs.loadLabCatalog();
  if (kind == u"radiology"_s) return catalogs.loadRadiologyCatalog();
  if (kind == u"instrument"_s) return catalogs.loadInstrumentCatalog();
  if (kind == u"device"_s) return catalogs.loadDeviceCatalog();
  return {};
}

// Returns a copy of the first matching row. An exception from the source is logged and becomes
// "not found", so a caller using this as a fallback needs no handler of its own.
std::optional<Json> localEntry(const CatalogDetailSources& sources, const QString& kind,
                               long long id) {
  try {
    const std::vector<Json> rows =
        sources.localRows ? sources.localRows(kind) : localCatalogRows(kind);
    const QString wanted = QString::number(id);
    for (const Json& row : rows) {
      // Ids are compared as text, so 42 is looked up as "42". Rows that are not objects are
      // skipped before their id is read.
      if (row.is_object() && detailText(row, "id") == wanted) return row;
    }
  } catch (...) {
    logWarning(u"Local catalog lookup failed"_s, std::current_exception());
  }
  return std::nullopt;
}

}  // namespace

// Medication 42 gives "public/medications/42/". A device has no entry in the table, so it gets no
// path, like an unknown kind.
std::optional<QString> catalogDetailPath(const QString& kind, long long id) {
  static const std::pair<QString, QString> paths[] = {
      {u"medication"_s, u"medications"_s}, {u"diagnosis"_s, u"diagnoses"_s},
      {u"procedure"_s, u"procedures"_s},   {u"lab"_s, u"labs"_s},
      {u"radiology"_s, u"radiology"_s},    {u"instrument"_s, u"instruments"_s},
  };
  for (const auto& [candidate, segment] : paths) {
    if (candidate == kind)
      return u"public/"_s + segment + u'/' + pathSegment(QString::number(id)) + u'/';
  }
  return std::nullopt;
}

// The arguments are taken by value because a coroutine can outlive the caller's variables while it
// waits for the reply.
QCoro::Task<std::optional<Json>> loadCatalogItemDetail(QString kind, long long id,
                                                       CatalogDetailSources sources) {
  std::exception_ptr failure;
  if (kind == u"device"_s) co_return localEntry(sources, kind, id);
  try {
    const std::optional<QString> path = catalogDetailPath(kind, id);
    // The throws in this block are the way to the local lookup: the handler below catches them, so
    // they do not reach the caller.
    if (!path) throw FormatError("Invalid catalog type requested.");
    const bool offline = sources.offline ? sources.offline() : isOffline();
    if (offline) throw SocketError("Device Offline.");
    std::shared_ptr<ApiClient> shared;
    // A client given in the sources is borrowed and has to live until the reply is in. The one
    // from the service locator is held by the shared pointer across the wait.
    ApiClient* client = sources.client;
    if (!client) {
      shared = serviceLocator().get<ApiClient>();
      client = shared.get();
    }
    const ApiReply reply = co_await client->get(*path);
    if (!reply.body.is_object()) throw FormatError("The reply is not a map.");
    // An answer other than "success", or one with null data, counts as the server's final word:
    // the result is empty and the local catalogs are not asked. A reply of the wrong shape does
    // lead to them.
    if (textOr(reply.body, "status") != u"success"_s) co_return std::nullopt;
    const Json& data = member(reply.body, "data");
    if (data.is_null()) co_return std::nullopt;
    if (!data.is_object()) throw FormatError("The reply's \"data\" is not a map.");
    co_return data;
  } catch (...) {
    failure = std::current_exception();
  }
  logWarning(u"API fetch failed, falling back to EMR Offline Engine"_s, failure);
  co_return localEntry(sources, kind, id);
}

// An empty Arabic name is passed over in favour of "name". The "Unknown" text stands in when
// "name" gives no value at all.
QString catalogItemTitle(const Json& item, bool arabic) {
  if (arabic) {
    if (std::optional<QString> nameAr = detailText(item, "name_ar"); nameAr && !nameAr->isEmpty())
      return *nameAr;
  }
  return detailText(item, "name").value_or(kUnknownTitle.pick(arabic));
}

// The display text wins over the raw "category", and the result is in capitals: "Antibiotic"
// becomes "ANTIBIOTIC".
std::optional<QString> catalogItemCategory(const Json& item) {
  std::optional<QString> category = detailText(item, "category_display");
  if (!category) category = detailText(item, "category");
  if (!category) return std::nullopt;
  return category->toUpper();
}

// The order of the table is the order of the lines shown, and an unknown kind yields none. The
// labels are the same in both languages; the language affects the currency suffix alone.
std::vector<CatalogSpecific> catalogSpecifics(const QString& kind, const Json& item, bool arabic) {
  struct Line {
    const char* label;
    const char* icon;
    std::vector<const char*> keys;  // the first one present is read
    bool money = false;
  };
  std::vector<Line> lines;
  if (kind == u"medication"_s) {
    lines = {{"Ingredient", "science", {"active_ingredient"}},
             {"Strength", "scale", {"strength"}},
             {"Form", "medication_liquid", {"form"}},
             {"Base Price", "payments", {"price"}, true}};
  } else if (kind == u"diagnosis"_s) {
    lines = {{"ICD-10 Code", "qr_code", {"icd_10_code"}}, {"Description", "info", {"description"}}};
  } else if (kind == u"procedure"_s) {
    lines = {{"Estimated Cost", "payments", {"cost"}, true}, {"Details", "info", {"details"}}};
  } else if (kind == u"lab"_s) {
    lines = {{"Description", "info", {"description"}},
             {"Normal Range", "insert_chart", {"normal_range_hint"}},
             {"Cost", "payments", {"price"}, true}};
  } else if (kind == u"radiology"_s) {
    lines = {{"Modality", "settings", {"modality_display", "modality"}},
             {"Body Part", "accessibility", {"body_part_display", "body_part"}},
             {"Instructions", "note", {"instructions"}}};
  } else if (kind == u"instrument"_s) {
    lines = {{"Material", "layers", {"material"}},
             {"Sterilization", "clean_hands", {"sterilization_method"}},
             {"Supplier", "storefront", {"supplier_name"}}};
  } else if (kind == u"device"_s) {
    lines = {{"Supplier", "storefront", {"supplier_name"}},
             {"Category", "info", {"category_display", "category"}}};
  }
  std::vector<CatalogSpecific> shown;
  for (const Line& line : lines) {
    std::optional<QString> value;
    for (const char* key : line.keys) {
      // The search stops at the first key that is not null, even if its value is then not worth
      // showing. An empty "modality_display" therefore drops the line although "modality" is
      // filled.
      if (!member(item, key).is_null()) {
        value = shownText(item, key);
        break;
      }
    }
    if (!value) continue;
    // A price read as "1500" becomes "1500 YER" in English.
    if (line.money) *value += kCurrencySuffix.pick(arabic);
    shown.push_back({QString::fromLatin1(line.label), QString::fromLatin1(line.icon), *value});
  }
  return shown;
}

// Most types just take an 's', so "lab" with id 7 gives "/public/labs/7"; the two exceptions are
// handled first. Without a usable id the route ends in a slash.
QString relatedElementRoute(const QString& type, const Json& id) {
  QString segment;
  if (type == u"radiology"_s) {
    segment = u"radiology"_s;
  } else if (type == u"diagnosis"_s) {
    segment = u"diagnoses"_s;
  } else {
    segment = type + u's';
  }
  return u"/public/"_s + segment + u'/' + catalogValueText(id).value_or(QString());
}

// Unlike catalogItemTitle(), this accepts an Arabic name that is present but empty, and a link
// without a name gives an empty text instead of "Unknown".
QString relatedElementName(const Json& link, bool arabic) {
  if (arabic) {
    if (std::optional<QString> nameAr = detailText(link, "name_ar")) return *nameAr;
  }
  return detailText(link, "name").value_or(QString());
}

}  // namespace hc
