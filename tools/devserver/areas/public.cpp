// The development server's endpoints and demo records of the public directory (the
// public area): the paged form of the public catalogue lists, the detail page
// of one catalogue entry, and the entries' public fields.
//
// The catalogue lists themselves are served by the areas that own them (the
// price list's "catalog/<kind>/" in finance_pricing.cpp, the diagnoses in
// clinical.cpp); when a request sends "page" they answer through
// catalogListReply, which adds the public fields and the public-only entries
// of this file, filters by "q" and cuts the list into pages of ten.

#include "areas/areas.h"
#include "dev_server.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

constexpr std::size_t kPublicPageSize = 10;

ServerJson medicationEntry(long long id, const char* name, const char* nameAr,
                           const char* ingredient, const char* form, const char* strength,
                           double price) {
  return {{"id", id},          {"name", name},
          {"name_ar", nameAr}, {"active_ingredient", ingredient},
          {"form", form},      {"strength", strength},
          {"price", price},    {"category", "Medication"}};
}

// Kind -> id -> the entry's public fields (its list row and detail page).
using PublicEntries = std::map<std::string, std::map<long long, ServerJson>>;

PublicEntries seedPublicEntries() {
  PublicEntries entries;
  auto& medications = entries["medication"];
  const ServerJson medicationRows[] = {
      medicationEntry(31, "Paracetamol 500 mg", "باراسيتامول 500 ملغ", "Paracetamol", "Tablet",
                      "500 mg", 300),
      medicationEntry(32, "Amoxicillin 500 mg", "أموكسيسيلين 500 ملغ", "Amoxicillin", "Capsule",
                      "500 mg", 1200),
      medicationEntry(33, "Ibuprofen 400 mg", "إيبوبروفين 400 ملغ", "Ibuprofen", "Tablet", "400 mg",
                      450),
      medicationEntry(34, "Metformin 850 mg", "ميتفورمين 850 ملغ", "Metformin", "Tablet", "850 mg",
                      900),
      medicationEntry(35, "Amlodipine 5 mg", "أملوديبين 5 ملغ", "Amlodipine", "Tablet", "5 mg",
                      700),
      medicationEntry(36, "Omeprazole 20 mg", "أوميبرازول 20 ملغ", "Omeprazole", "Capsule", "20 mg",
                      650),
      medicationEntry(37, "Salbutamol inhaler", "بخاخ سالبيوتامول", "Salbutamol", "Inhaler",
                      "100 mcg", 1800),
      medicationEntry(38, "Azithromycin 250 mg", "أزيثروميسين 250 ملغ", "Azithromycin", "Tablet",
                      "250 mg", 1500),
      medicationEntry(39, "Ceftriaxone 1 g", "سيفترياكسون 1 غ", "Ceftriaxone", "Vial", "1 g", 2500),
      medicationEntry(40, "Insulin glargine", "إنسولين غلارجين", "Insulin glargine", "Pen",
                      "100 IU/ml", 9500),
      medicationEntry(43, "Atorvastatin 20 mg", "أتورفاستاتين 20 ملغ", "Atorvastatin", "Tablet",
                      "20 mg", 1100),
      medicationEntry(44, "Loratadine 10 mg", "لوراتادين 10 ملغ", "Loratadine", "Tablet", "10 mg",
                      400),
      medicationEntry(45, "Oral rehydration salts", "أملاح الإرواء الفموي", "", "Sachet", "20.5 g",
                      150),
  };
  for (ServerJson row : medicationRows) {
    // An entry without an ingredient shows the generic formulation.
    if (row["active_ingredient"] == "") row.erase("active_ingredient");
    const long long id = row["id"].get<long long>();
    medications[id] = std::move(row);
  }
  medications[31]["Content"] =
      "EN: ## Uses\nRelief of **mild to moderate pain** and fever.\n\n## Dosage\n- Adults: 500 mg "
      "to 1 g every 4 to 6 hours.\n- At most 4 g a day.\n\n> Do not combine with other "
      "paracetamol products.\n\nMore: [national formulary](https://example.org/formulary) AR: "
      "## الاستعمال\nتخفيف **الألم الخفيف إلى المتوسط** والحمى.\n\n## الجرعة\n- البالغون: 500 "
      "ملغ إلى 1 غ كل 4 إلى 6 ساعات.\n- 4 غ يومياً على الأكثر.\n\n> لا يُجمع مع مستحضرات أخرى "
      "تحتوي على الباراسيتامول.";
  medications[31]["related_links"] = ServerJson::array(
      {{{"type", "diagnosis"},
        {"id", 1003},
        {"name", "Acute upper respiratory infection"},
        {"name_ar", "عدوى الجهاز التنفسي العلوي الحادة"}},
       {{"type", "lab"},
        {"id", 11},
        {"name", "Complete blood count"},
        {"name_ar", "صورة دم كاملة"}},
       {{"type", "device"}, {"id", 52}, {"name", "Knee brace"}, {"name_ar", "دعامة ركبة"}}});
  medications[32]["Content"] =
      "EN: ## Uses\nBacterial infections of the ear, throat and chest.\n\n> Ask about penicillin "
      "allergy first. AR: ## الاستعمال\nالالتهابات البكتيرية في الأذن والحلق والصدر.\n\n> اسأل "
      "عن حساسية البنسلين أولاً.";

  // The other catalogues' entries: the price list's and the diagnoses' demo
  // rows (finance_pricing.cpp, clinical.cpp) with their public fields.
  auto add = [&entries](const char* kind, long long id, const char* name, const char* nameAr,
                        ServerJson fields) {
    fields["id"] = id;
    fields["name"] = name;
    fields["name_ar"] = nameAr;
    entries[kind][id] = std::move(fields);
  };
  add("diagnosis", 1001, "Heart failure, unspecified", "قصور القلب، غير محدد",
      {{"icd_10_code", "I50.9"}, {"description", "The heart does not pump enough blood."}});
  add("diagnosis", 1002, "Essential (primary) hypertension", "ارتفاع ضغط الدم الأساسي",
      {{"icd_10_code", "I10"},
       {"description", "Raised blood pressure without a known cause."},
       {"related_links", ServerJson::array({{{"type", "medication"},
                                             {"id", 35},
                                             {"name", "Amlodipine 5 mg"},
                                             {"name_ar", "أملوديبين 5 ملغ"}}})}});
  add("diagnosis", 1003, "Acute upper respiratory infection", "عدوى الجهاز التنفسي العلوي الحادة",
      {{"icd_10_code", "J06.9"},
       {"description", "Viral infection of the nose and throat."},
       {"Content",
        "EN: ## Care\nRest, fluids and paracetamol for fever. AR: ## الرعاية\nالراحة "
        "والسوائل والباراسيتامول للحمى."}});
  add("diagnosis", 1004, "Tear of medial meniscus, current injury", "تمزق الغضروف الهلالي الإنسي",
      {{"icd_10_code", "S83.2"}});
  add("diagnosis", 1005, "Low back pain", "ألم أسفل الظهر", {{"icd_10_code", "M54.5"}});
  add("diagnosis", 1006, "Type 2 diabetes mellitus without complications",
      "داء السكري من النوع الثاني بدون مضاعفات", {{"icd_10_code", "E11.9"}});
  add("procedure", 1, "General consultation", "كشف عام",
      {{"cost", 3000}, {"details", "History, examination and advice."}});
  add("procedure", 2, "Wound suturing", "خياطة جرح",
      {{"cost", 8500}, {"details", "Cleaning and closing a wound under local anaesthesia."}});
  add("procedure", 3, "ECG recording", "تخطيط قلب", {{"cost", 4000}});
  add("procedure", 4, "Nebulizer session", "جلسة بخار", {{"cost", 1500}});
  add("lab", 11, "Complete blood count", "صورة دم كاملة",
      {{"price", 2500},
       {"description", "Red and white cells, haemoglobin and platelets."},
       {"normal_range_hint", "Hb 12-16 g/dL"}});
  add("lab", 12, "Fasting blood sugar", "سكر صائم",
      {{"price", 1000},
       {"description", "Glucose after eight hours without food."},
       {"normal_range_hint", "70-100 mg/dL"}});
  add("lab", 13, "Lipid profile", "دهون الدم",
      {{"price", 6000},
       {"description", "Cholesterol, triglycerides, HDL and LDL."},
       {"normal_range_hint", "LDL < 100 mg/dL"}});
  add("radiology", 21, "Chest XRAY", "أشعة صدر",
      {{"modality_display", "X-Ray"},
       {"body_part_display", "Chest"},
       {"instructions", "Remove metal objects."}});
  add("radiology", 22, "Abdominal ultrasound", "موجات صوتية للبطن",
      {{"modality_display", "Ultrasound"},
       {"body_part_display", "Abdomen"},
       {"instructions", "Six hours without food."}});
  add("radiology", 23, "Brain CT", "أشعة مقطعية للدماغ",
      {{"modality_display", "CT"}, {"body_part_display", "Head"}});
  add("instrument", 61, "Titanium bone plate", "صفيحة عظام تيتانيوم",
      {{"category", "Orthopedics"},
       {"material", "Titanium"},
       {"sterilization_method", "Autoclave"},
       {"supplier_name", "Sanaa Medical Supplies"}});
  add("instrument", 62, "Intraocular lens", "عدسة داخل العين",
      {{"category", "Ophthalmology"},
       {"material", "Acrylic"},
       {"sterilization_method", "Ethylene oxide"},
       {"supplier_name", "Aden Optics"}});
  add("device", 51, "Coronary stent", "دعامة قلبية",
      {{"category", "Cardiology"}, {"supplier_name", "Sanaa Medical Supplies"}});
  add("device", 52, "Knee brace", "دعامة ركبة",
      {{"category", "Orthopedics"}, {"supplier_name", "Taiz Orthopaedics"}});
  return entries;
}

const PublicEntries& publicEntries() {
  static const PublicEntries entries = seedPublicEntries();
  return entries;
}

// `row` with the public fields of its entry (the row's own values win).
ServerJson withPublicFields(const std::string& kind, ServerJson row) {
  const auto byKind = publicEntries().find(kind);
  if (byKind == publicEntries().end() || !row.contains("id") || !row["id"].is_number_integer())
    return row;
  const auto entry = byKind->second.find(row["id"].get<long long>());
  if (entry == byKind->second.end()) return row;
  for (const auto& [key, value] : entry->second.items()) {
    if (!row.contains(key)) row[key] = value;
  }
  return row;
}

bool matchesQuery(const ServerJson& row, const QStringList& words) {
  QString haystack;
  for (const auto& [key, value] : row.items()) {
    if (value.is_string()) haystack += QString::fromStdString(value.get<std::string>()) + u' ';
  }
  haystack = haystack.toLower();
  return std::all_of(words.begin(), words.end(),
                     [&haystack](const QString& word) { return haystack.contains(word); });
}

}  // namespace

std::optional<ServerJson> publicCatalogEntry(const std::string& kind, long long id) {
  const auto byKind = publicEntries().find(kind);
  if (byKind == publicEntries().end()) return std::nullopt;
  const auto entry = byKind->second.find(id);
  if (entry == byKind->second.end()) return std::nullopt;
  return entry->second;
}

test::Reply catalogListReply(const std::string& kind, const ServerJson& rows,
                             const ReceivedRequest& request) {
  const QString pageText = request.queryItem(QStringLiteral("page"));
  if (pageText.isEmpty()) return Reply::success(rows);
  bool readable = false;
  const long long page = pageText.toLongLong(&readable);
  if (!readable || page < 1) return Reply::error(400, QStringLiteral("page must be 1 or more."));

  // The owner's rows with their public fields, then the public-only entries.
  ServerJson all = ServerJson::array();
  std::set<long long> listed;
  for (const ServerJson& row : rows) {
    ServerJson shown = withPublicFields(kind, row);
    // The public lists read the price as "price" (procedures keep theirs as "cost").
    if (!shown.contains("price") && shown.contains("cost")) shown["price"] = shown["cost"];
    if (shown.contains("id") && shown["id"].is_number_integer())
      listed.insert(shown["id"].get<long long>());
    all.push_back(std::move(shown));
  }
  if (const auto byKind = publicEntries().find(kind); byKind != publicEntries().end()) {
    for (const auto& [id, entry] : byKind->second) {
      if (!listed.count(id)) all.push_back(entry);
    }
  }
  const QStringList words =
      request.queryItem(QStringLiteral("q")).toLower().split(u' ', Qt::SkipEmptyParts);
  ServerJson matching = ServerJson::array();
  for (const ServerJson& row : all) {
    if (matchesQuery(row, words)) matching.push_back(row);
  }
  const std::size_t first = static_cast<std::size_t>(page - 1) * kPublicPageSize;
  ServerJson results = ServerJson::array();
  for (std::size_t i = first; i < matching.size() && i < first + kPublicPageSize; ++i)
    results.push_back(matching[i]);
  return Reply::success(
      {{"results", std::move(results)}, {"has_more", first + kPublicPageSize < matching.size()}});
}

void addPublicDemo(DevServer& server) {
  // The detail page of one entry, for anyone: "public/<kinds>/<id>/".
  server.serve("GET", QStringLiteral("/api/public/:kinds/:id/"),
               [](const ReceivedRequest&, const DevServer::RouteParams& params) {
                 static const std::map<QString, std::string> kinds{
                     {QStringLiteral("medications"), "medication"},
                     {QStringLiteral("diagnoses"), "diagnosis"},
                     {QStringLiteral("procedures"), "procedure"},
                     {QStringLiteral("labs"), "lab"},
                     {QStringLiteral("radiology"), "radiology"},
                     {QStringLiteral("instruments"), "instrument"}};
                 const auto kind = kinds.find(params.at(QStringLiteral("kinds")));
                 bool readable = false;
                 const long long id = params.at(QStringLiteral("id")).toLongLong(&readable);
                 if (kind == kinds.end() || !readable)
                   return Reply::error(404, QStringLiteral("Unknown catalogue entry."));
                 std::optional<ServerJson> entry = publicCatalogEntry(kind->second, id);
                 if (!entry) return Reply::error(404, QStringLiteral("Catalogue entry not found."));
                 return Reply::success(*entry);
               });
}

}  // namespace hc::devserver
