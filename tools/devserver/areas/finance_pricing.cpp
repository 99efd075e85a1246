// The development server's price list and revenue-cycle claims (the finance
// area, called from addFinanceDemo): the seven catalogs of the chargemaster
// with their single price update and bulk adjustment, and the insurance
// claims of the revenue-cycle list.
//
// Each catalog carries its price under the key its real service uses
// ("cost" for procedures, "total_default_price" for surgery packages,
// "price" elsewhere); an update writes the key the item has. Price writes
// are online only: nothing arrives through "sync/push/". The spreadsheet
// export answers a browser, which carries no token: it is served to anyone.

#include "areas/areas.h"
#include "dev_server.h"

#include <QByteArrayList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Holds the in-memory price lists and insurance claims behind a set of HTTP routes.
// addFinancePricingDemo seeds one shared PricingDemoData and registers handlers that keep it, so a
// price written by an update or a bulk adjustment shows in later list and export replies. Both
// write paths check the catalog and the request values before they change an item, then find the
// price field through pricingKey, as the export does. The claims share the same object but are
// only read once seeded. Seeding has to come before the routes answer, because they look catalogs
// up by the seeded names.
struct PricingDemoData {
  // Item type -> its catalog rows.
  std::map<std::string, ServerJson> catalogs;
  // Starts as an array so that the claims reply is a list even before seeding, where a default
  // JSON value would be null.
  ServerJson claims = ServerJson::array();
};

// Amounts are accepted only as JSON strings: "3000" gives 3000, while a bare 3000, a missing key
// or a body that is no object gives nullopt. A returned value therefore also proves that the body
// is an object, which both callers rely on when they read further keys.
std::optional<double> pricingNumber(const ServerJson& body, const char* key) {
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) return std::nullopt;
  bool ok = false;
  const double value = QString::fromStdString(body[key].get<std::string>()).toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Gives amounts as text with exactly two decimals, so 250000 becomes "250000.00". The catalogs
// themselves keep prices as numbers.
std::string pricingFixed(double amount) {
  return QString::number(amount, 'f', 2).toStdString();
}

// The key that holds an item's price.
const char* pricingKey(const ServerJson& item) {
  // The first key present wins, in this order. The returned pointer is to a string literal, so it
  // stays valid after the item changes. A price stored under a key not listed here would be
  // missed, and writes would add a separate "price" field instead.
  for (const char* key : {"cost", "price", "total_default_price"}) {
    if (item.contains(key)) return key;
  }
  return "price";
}

// Halves round away from zero: 3150 with nearest_100 is 31.5, then 32, then 3200, and 3120 with
// nearest_50 is 62.4, then 62, then 3100. Every other rule name, including "exact", rounds to two
// decimals.
double pricingRounded(double price, const std::string& rule) {
  if (rule == "nearest_100") return std::round(price / 100) * 100;
  if (rule == "nearest_50") return std::round(price / 50) * 50;
  return std::round(price * 100) / 100;
}

// Sets one item's price. The catalog is checked first, then the price, then the id, so an unknown
// catalog answers 404 even when the price is bad too.
Reply pricingUpdate(PricingDemoData& demo, const QString& itemType, const QString& id,
                    const ServerJson& body) {
  auto catalog = demo.catalogs.find(itemType.toStdString());
  if (catalog == demo.catalogs.end())
    return Reply::error(404, QStringLiteral("Unknown catalog: ") + itemType);
  const std::optional<double> price = pricingNumber(body, "new_price");
  if (!price || *price < 0)
    return Reply::error(400, QStringLiteral("new_price must be a number of 0 or more."));
  for (ServerJson& item : catalog->second) {
    // Ids are compared as text, so the path must carry the plain decimal form: "1" finds item 1,
    // "01" does not.
    if (std::to_string(item["id"].get<long long>()) != id.toStdString()) continue;
    // The number is stored as parsed, without rounding; only the reply is formatted. "3250.5" is
    // stored as 3250.5 and answered as "3250.50".
    item[pricingKey(item)] = *price;
    ServerJson data{{"id", item["id"]},
                    {"item_type", itemType.toStdString()},
                    {"new_price", pricingFixed(*price)}};
    // The reason is only echoed in the reply; it is not kept with the item.
    if (body.contains("reason")) data["reason"] = body["reason"];
    return Reply::success(data, QStringLiteral("Price updated."));
  }
  return Reply::error(404, QStringLiteral("No item with this number in the catalog."));
}

// Shifts every price of one catalog by a percentage or a flat amount. All checks come before the
// loop, so a request they reject leaves every price as it was. Items are changed whatever their
// is_active value.
Reply pricingBulkAdjust(PricingDemoData& demo, const ServerJson& body) {
  const std::string itemType =
      body.is_object() && body.contains("item_type") && body["item_type"].is_string()
          ? body["item_type"].get<std::string>()
          : std::string();
  auto catalog = demo.catalogs.find(itemType);
  if (catalog == demo.catalogs.end()) return Reply::error(404, QStringLiteral("Unknown catalog."));
  const std::optional<double> value = pricingNumber(body, "adjustment_value");
  if (!value) return Reply::error(400, QStringLiteral("adjustment_value must be a number."));
  // Calling value() needs a JSON object, which the successful pricingNumber call above has already
  // established.
  const std::string mode = body.value("adjustment_mode", "");
  if (mode != "percentage" && mode != "flat")
    return Reply::error(400, QStringLiteral("adjustment_mode must be percentage or flat."));
  const std::string rule = body.value("rounding_rule", "exact");
  long long affected = 0;
  for (ServerJson& item : catalog->second) {
    const char* key = pricingKey(item);
    // A missing or non-numeric price counts as 0, so a flat adjustment gives such an item a price
    // and a percentage leaves it at 0.
    const double price = item[key].is_number() ? item[key].get<double>() : 0.0;
    // The value is signed, so a negative one lowers prices. With 7 percent, 8500 becomes 9095,
    // which nearest_50 then turns into 9100.
    const double shifted = mode == "percentage" ? price * (1 + *value / 100) : price + *value;
    // Rounding comes after the shift, and the floor of 0 last: a flat -2000 on 1500 gives -500,
    // which is stored as 0.
    item[key] = std::max(0.0, pricingRounded(shifted, rule));
    ++affected;
  }
  return Reply::success({{"affected_count", affected}}, QStringLiteral("Bulk adjustment applied."));
}

// One spreadsheet cell: quoted, quotes doubled, and a leading "=", "+", "-"
// or "@" kept from being read as a formula.
QByteArray pricingCsvCell(const ServerJson& value) {
  // Strings are taken as they are, since dump() would add JSON quotes and escapes. Null becomes an
  // empty cell, and other values use their JSON text.
  QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                 : value.is_null() ? QString()
                                   : QString::fromStdString(value.dump());
  // The first character must be tested before the outer quotes go on, and inner quotes doubled
  // before them too. The text -A "B" becomes '-A "B" here and ends as "'-A ""B""".
  if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front())) text.prepend(u'\'');
  text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return '"' + text.toUtf8() + '"';
}

// Builds the whole sheet in memory, one line per item under a fixed header. Errors are plain text
// here, unlike the JSON routes.
Reply pricingExport(const PricingDemoData& demo, const QString& itemType) {
  const auto catalog = demo.catalogs.find(itemType.toStdString());
  if (catalog == demo.catalogs.end()) return Reply::text(404, "Unknown catalog.");
  QByteArray csv = "id,name,name_ar,category,price,currency\r\n";
  for (const ServerJson& item : catalog->second) {
    ServerJson category = "General";
    // Catalogs name their grouping field differently; the first key found fills the category
    // column, and "General" stands in when there is none. The ECG item has only procedure_type, so
    // its cell reads "Cardiology".
    for (const char* key : {"category", "modality", "procedure_type"}) {
      if (item.contains(key)) {
        category = item[key];
        break;
      }
    }
    // The order must match the header line above. Missing fields come back as null and so give
    // empty cells, which keeps the columns aligned.
    const ServerJson row[] = {item.value("id", ServerJson()),
                              item.value("name", ServerJson()),
                              item.value("name_ar", ServerJson()),
                              category,
                              item[pricingKey(item)],
                              item.value("currency", "YER")};
    QByteArrayList cells;
    for (const ServerJson& cell : row) cells << pricingCsvCell(cell);
    csv += cells.join(',') + "\r\n";
  }
  // By now itemType has matched a catalog, so the file name is built from one of the catalog keys,
  // as in chargemaster_lab.csv.
  const QByteArray file = "attachment; filename=\"chargemaster_" + itemType.toUtf8() + ".csv\"";
  return Reply::text(200, csv, "text/csv; charset=utf-8").withHeader("Content-Disposition", file);
}

// groupKey and priceKey vary by catalog. A new priceKey must also be added to pricingKey, and a
// new groupKey to the category lookup in pricingExport.
ServerJson pricingItem(long long id, const char* name, const char* nameAr, const char* groupKey,
                       const char* group, const char* priceKey, double price) {
  return ServerJson{{"id", id},        {"name", name},      {"name_ar", nameAr}, {groupKey, group},
                    {priceKey, price}, {"currency", "YER"}, {"is_active", true}};
}

// The reference is derived from the id: claim 1 becomes CLM-2026-1001. The claimed amount is
// stored as two-decimal text, not as a number.
ServerJson pricingClaim(long long id, const char* patient, const char* status, double claimed,
                        ServerJson codes) {
  return ServerJson{{"id", id},
                    {"claim_reference", "CLM-2026-" + std::to_string(1000 + id)},
                    {"patient_name", patient},
                    {"company_name", "Yemen General Insurance"},
                    {"status", status},
                    {"claimed_amount", pricingFixed(claimed)},
                    {"icd10_codes", std::move(codes)}};
}

// The catalog names used here must equal the first entries of catalogPaths, since the list
// handlers index the map by them. Ids need to be unique only within a catalog, because an update
// searches just the one it names.
void seedPricingDemo(PricingDemoData& demo) {
  demo.catalogs["procedure"] = {
      pricingItem(1, "General consultation", "كشف عام", "category", "Consultation", "cost", 3000),
      pricingItem(2, "Wound suturing", "خياطة جرح", "category", "Minor Surgery", "cost", 8500),
      pricingItem(3, "ECG recording", "تخطيط قلب", "procedure_type", "Cardiology", "cost", 4000),
      pricingItem(4, "Nebulizer session", "جلسة بخار", "category", "Respiratory", "cost", 1500),
  };
  demo.catalogs["lab"] = {
      pricingItem(11, "Complete blood count", "صورة دم كاملة", "category", "Hematology", "price",
                  2500),
      pricingItem(12, "Fasting blood sugar", "سكر صائم", "category", "Chemistry", "price", 1000),
      pricingItem(13, "Lipid profile", "دهون الدم", "category", "Chemistry", "price", 6000),
  };
  demo.catalogs["radiology"] = {
      pricingItem(21, "Chest XRAY", "أشعة صدر", "modality", "X-Ray", "price", 5000),
      pricingItem(22, "Abdominal ultrasound", "موجات صوتية للبطن", "modality", "Ultrasound",
                  "price", 7000),
      pricingItem(23, "Brain CT", "أشعة مقطعية للدماغ", "modality", "CT", "price", 35000),
  };
  demo.catalogs["medication"] = {
      pricingItem(31, "Paracetamol 500 mg", "باراسيتامول 500 ملغ", "category", "Analgesic", "price",
                  300),
      pricingItem(32, "Amoxicillin 500 mg", "أموكسيسيلين 500 ملغ", "category", "Antibiotic",
                  "price", 1200),
  };
  demo.catalogs["package"] = {
      pricingItem(41, "Normal delivery package", "باقة ولادة طبيعية", "category", "Obstetrics",
                  "total_default_price", 120000),
      pricingItem(42, "Laparoscopic cholecystectomy", "استئصال المرارة بالمنظار", "category",
                  "General Surgery", "total_default_price", 450000),
  };
  demo.catalogs["device"] = {
      pricingItem(51, "Coronary stent", "دعامة قلبية", "category", "Cardiology", "price", 900000),
      pricingItem(52, "Knee brace", "دعامة ركبة", "category", "Orthopedics", "price", 25000),
  };
  demo.catalogs["instrument"] = {
      pricingItem(61, "Titanium bone plate", "صفيحة عظام تيتانيوم", "category", "Orthopedics",
                  "price", 180000),
      pricingItem(62, "Intraocular lens", "عدسة داخل العين", "category", "Ophthalmology", "price",
                  95000),
  };
  demo.claims = {
      pricingClaim(1, "أحمد صالح", "submitted", 250000, {"K80.2", "R10.1"}),
      pricingClaim(2, "Mona Hassan", "approved", 120000, {"O80"}),
      pricingClaim(3, "Khaled Nasser", "denied", 35000, {"S06.0"}),
      pricingClaim(4, "Salwa Ahmed", "partial", 48000, {"J18.9", "E11.9"}),
  };
}

}  // namespace

// Each handler captures the shared pointer by value, which keeps the data alive after this
// function returns and lets them all see the same prices. Every call seeds a fresh set.
void addFinancePricingDemo(DevServer& server) {
  auto demo = std::make_shared<PricingDemoData>();
  seedPricingDemo(*demo);
  using Params = DevServer::RouteParams;

  // The first entry is the item type that update, bulk adjustment and export expect; it can differ
  // from the word in the path, as with "procedure" and procedures.
  const std::pair<const char*, const char*> catalogPaths[] = {
      {"procedure", "/api/catalog/procedures/"},     {"lab", "/api/catalog/labs/"},
      {"radiology", "/api/catalog/radiology/"},      {"medication", "/api/catalog/medications/"},
      {"package", "/api/finance/surgery-packages/"}, {"device", "/api/catalog/devices/"},
      {"instrument", "/api/catalog/instruments/"},
  };
  for (const auto& [itemType, path] : catalogPaths) {
    // An owned copy for the lambdas to capture, as they run long after the loop variables are
    // gone.
    const std::string type = itemType;
    // Packages need a signed-in user and are returned whole, without reading the query, unlike the
    // other six catalogs.
    if (type == "package") {
      server.serveSignedIn("GET", QString::fromLatin1(path),
                           [demo, type](const ReceivedRequest&, const Params&, const DemoUser&) {
                             return Reply::success(demo->catalogs[type]);
                           });
      continue;
    }
    // The catalogues are public: anyone may read them, page by page when
    // "page" is sent (public.cpp).
    server.serve("GET", QString::fromLatin1(path),
                 [demo, type](const ReceivedRequest& r, const Params&) {
                   return catalogListReply(type, demo->catalogs[type], r);
                 });
  }
  server.serveSignedIn("POST", QStringLiteral("/api/chargemaster/update/:type/:id/"),
                       [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         return pricingUpdate(*demo, p.at(QStringLiteral("type")),
                                              p.at(QStringLiteral("id")), r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/chargemaster/bulk-adjust/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return pricingBulkAdjust(*demo, r.json());
                       });
  // The catalog is chosen by the query, as in ?catalog=lab, and the sheet shows the prices at the
  // time of the request.
  server.serve("GET", QStringLiteral("/api/chargemaster/export-csv/"),
               [demo](const ReceivedRequest& r, const Params&) {
                 return pricingExport(*demo, r.queryItem(QStringLiteral("catalog")));
               });
  // Returns the full seeded list; query parameters are not read, so there is no filtering or
  // paging here.
  server.serveSignedIn("GET", QStringLiteral("/api/hospital/rcm/claims/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->claims);
                       });
}

}  // namespace hc::devserver
