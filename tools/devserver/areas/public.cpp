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
#include <tuple>
#include <utility>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// Shared by catalogListReply and the doctors directory, which both start a page at (page - 1) * 10
// and report "has_more" while first + 10 is below the number of matches. With the 13 doctor seeds,
// page 1 holds ten rows and says more (10 < 13); page 2 holds three and says no more (20 is not
// below 13).
constexpr std::size_t kPublicPageSize = 10;

// Builds one medication row with every key present, an empty ingredient included;
// seedPublicEntries strips that one afterwards. All the texts must be non-null, since they become
// JSON strings.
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

// Builds the whole table in two passes: the medications from rows of one shape, then the other
// kinds through the add helper, whose fields differ by kind. The inner maps are ordered by id, so
// a list that appends these entries shows them in ascending id, not in the order written here.
PublicEntries seedPublicEntries() {
  PublicEntries entries;
  // Indexing creates the empty inner map, and the reference stays valid while other kinds are
  // added, because inserting into a std::map does not move its nodes.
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
  // Each row is copied out of the const array, so the copy can lose a key and then be moved into
  // the map.
  for (ServerJson row : medicationRows) {
    // An entry without an ingredient shows the generic formulation.
    if (row["active_ingredient"] == "") row.erase("active_ingredient");
    // The id has to be read before the move below, which leaves the row without its contents.
    const long long id = row["id"].get<long long>();
    medications[id] = std::move(row);
  }
  // The long text and the links are set after the loop because the loop assigns whole rows and
  // would overwrite them. One string carries both languages, the English part after "EN:" and the
  // Arabic part after "AR:", each with Markdown marks and line breaks.
  medications[31]["Content"] =
      "EN: ## Uses\nRelief of **mild to moderate pain** and fever.\n\n## Dosage\n- Adults: 500 mg "
      "to 1 g every 4 to 6 hours.\n- At most 4 g a day.\n\n> Do not combine with other "
      "paracetamol products.\n\nMore: [national formulary](https://example.org/formulary) AR: "
      "## الاستعمال\nتخفيف **الألم الخفيف إلى المتوسط** والحمى.\n\n## الجرعة\n- البالغون: 500 "
      "ملغ إلى 1 غ كل 4 إلى 6 ساعات.\n- 4 غ يومياً على الأكثر.\n\n> لا يُجمع مع مستحضرات أخرى "
      "تحتوي على الباراسيتامول.";
  // A link repeats the target's id and both of its names instead of looking them up. Diagnosis
  // 1003, lab 11 and device 52 are added further down, so a renamed or renumbered entry must be
  // changed here as well.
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
    // The three common keys are written last and so replace any that the caller put in the fields.
    fields["id"] = id;
    fields["name"] = name;
    fields["name_ar"] = nameAr;
    // A second add with the same kind and id replaces the first entry without notice, so ids must
    // be unique within a kind. The same id under two kinds does not clash.
    entries[kind][id] = std::move(fields);
  };
  add("diagnosis", 1001, "Heart failure, unspecified", "قصور القلب، غير محدد",
      {{"icd_10_code", "I50.9"}, {"description", "The heart does not pump enough blood."}});
  // The link points to medication 35 in the rows above and repeats its names, so the two must
  // change together.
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
  // Procedures carry their amount as "cost", where medications and labs use "price";
  // catalogListReply copies it to "price" for the owner's rows, while the detail page shows it as
  // it stands here.
  add("procedure", 1, "General consultation", "كشف عام",
      {{"cost", 3000}, {"details", "History, examination and advice."}});
  add("procedure", 2, "Wound suturing", "خياطة جرح",
      {{"cost", 8500}, {"details", "Cleaning and closing a wound under local anaesthesia."}});
  // Descriptive fields are optional: a missing text is left out as a key, not stored as an empty
  // string, here and in the other short entries.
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
  // This is the entry that the device link of medication 31 refers to by id and name.
  add("device", 52, "Knee brace", "دعامة ركبة",
      {{"category", "Orthopedics"}, {"supplier_name", "Taiz Orthopaedics"}});
  return entries;
}

// The table is built on the first call and then shared unchanged for the life of the process. Each
// call returns the same object, which is what lets callers compare an iterator from one call with
// the end from another.
const PublicEntries& publicEntries() {
  static const PublicEntries entries = seedPublicEntries();
  return entries;
}

// `row` with the public fields of its entry (the row's own values win).
ServerJson withPublicFields(const std::string& kind, ServerJson row) {
  const auto byKind = publicEntries().find(kind);
  // The order of the tests matters: the id's type is looked at only once the key is known to
  // exist. A kind without entries, or a row without a whole-number id, passes through unchanged.
  if (byKind == publicEntries().end() || !row.contains("id") || !row["id"].is_number_integer())
    return row;
  const auto entry = byKind->second.find(row["id"].get<long long>());
  if (entry == byKind->second.end()) return row;
  // Only absent keys are filled in. If the owner's row 31 has a price of 250, it keeps 250 and
  // gains the ingredient, form and strength; a key that is present with a null value also counts
  // as present and stays null.
  for (const auto& [key, value] : entry->second.items()) {
    if (!row.contains(key)) row[key] = value;
  }
  return row;
}

// True when every word occurs somewhere in the row's top-level string values, in any order and
// also inside longer words. The words must already be in lower case, because only the row's text
// is lowered here. An empty word list matches each row. For example "para 500" finds "Paracetamol
// 500 mg", and "fever" finds the same entry through its "Content".
bool matchesQuery(const ServerJson& row, const QStringList& words) {
  QString haystack;
  for (const auto& [key, value] : row.items()) {
    // Numbers, arrays and objects are skipped, so a price or the name of a related link cannot be
    // searched for. The space after each value keeps a word from matching across the end of one
    // value and the start of the next.
    if (value.is_string()) haystack += QString::fromStdString(value.get<std::string>()) + u' ';
  }
  haystack = haystack.toLower();
  return std::all_of(words.begin(), words.end(),
                     [&haystack](const QString& word) { return haystack.contains(word); });
}

// The network's doctors of the public directory: "public/doctors/" pages of
// ten filtered by "q" (name, Arabic name or specialty) and "specialty", and
// each doctor's public profile. Doctor 108 has a sparse profile (no rating,
// experience, clinic, sub-specialties or reviews).
struct PublicDoctorSeed {
  long long id;
  const char* name;
  // Empty when there is no Arabic name, never null, because publicDoctorRow reads its first
  // character.
  const char* nameAr;
  // A lower-case code with underscores, as the "specialty" filter compares it. An empty one also
  // marks the sparse profile: publicDoctorProfile then stops at the basic row.
  const char* specialization;
  // Zero stands for no rating, and in the next field for no known experience; the row then leaves
  // the key out instead of sending 0.
  double rating;
  int years;
};

// The order of this list is the order of the directory's pages, so a doctor inserted in the middle
// shifts the later ones between pages.
const std::vector<PublicDoctorSeed>& publicDoctorSeeds() {
  static const std::vector<PublicDoctorSeed> seeds{
      {101, "Samir Haddad", "سمير حداد", "internal_medicine", 4.8, 15},
      {102, "Lina Faris", "لينا فارس", "pediatrics", 4.6, 9},
      {103, "Omar Khalil", "عمر خليل", "general_surgery", 4.9, 21},
      {104, "Huda Saleh", "هدى صالح", "dermatology", 4.4, 7},
      {105, "Khaled Yahya", "خالد يحيى", "cardiology", 4.7, 18},
      {106, "Amal Saeed", "أمل سعيد", "obstetrics_gynecology", 4.5, 12},
      {107, "Nabil Aziz", "نبيل عزيز", "orthopedics", 4.3, 10},
      {108, "Rana Qasem", "", "", 0, 0},
      {109, "Yousef Nasser", "يوسف ناصر", "ophthalmology", 4.2, 6},
      {110, "Mona Fadel", "منى فاضل", "neurology", 4.6, 14},
      {111, "Tariq Ali", "طارق علي", "ent", 4.1, 5},
      {112, "Salma Omar", "سلمى عمر", "psychiatry", 4.8, 11},
      {113, "Fahd Mansour", "فهد منصور", "urology", 4.0, 8},
  };
  return seeds;
}

// The row shared by the directory and the profile. Unknown values are left out as keys, except the
// picture, which is sent as null for each doctor; doctor 108 therefore has only "id", "full_name"
// and "profile_picture".
ServerJson publicDoctorRow(const PublicDoctorSeed& seed) {
  ServerJson row{{"id", seed.id}, {"full_name", seed.name}, {"profile_picture", nullptr}};
  if (*seed.nameAr) row["full_name_ar"] = seed.nameAr;
  if (*seed.specialization) row["specialization"] = seed.specialization;
  if (seed.rating > 0) row["rating"] = seed.rating;
  if (seed.years > 0) row["experience_years"] = seed.years;
  return row;
}

// Extends the directory row, so a field added to publicDoctorRow shows up in the profile too.
// Clinic, sub-specialties and reviews are the same for each doctor that has a full profile.
ServerJson publicDoctorProfile(const PublicDoctorSeed& seed) {
  ServerJson profile = publicDoctorRow(seed);
  if (!*seed.specialization) return profile;
  // Derived from the years so that the figure differs between doctors yet stays the same on each
  // request: doctor 101 with 15 years gets 20 + 15 * 3 = 65.
  profile["reviews_count"] = 20 + seed.years * 3;
  profile["bio"] = std::string("Consultant with ") + std::to_string(seed.years) +
                   " years of practice in the network's hospitals and clinics.";
  profile["sub_specialties"] = ServerJson::array({"Outpatient care", "Second opinions"});
  profile["clinic_details"] = {{"name", "Demo Facility Specialist Clinics"},
                               {"address", "Hadda Street, Sana'a"}};
  profile["recent_reviews"] = ServerJson::array(
      {{{"patient_name", "Ali M."}, {"rating", 5}, {"comment", "Clear and patient explanations."}},
       {{"patient_name", "سعاد"}, {"rating", 4}, {"comment", "تشخيص دقيق ومتابعة ممتازة."}}});
  return profile;
}

// The national prescription figures of "public/market-insights/" per
// timeframe ("daily", "weekly", "monthly", "all"), for anyone.
ServerJson publicMarketInsights(const QString& timeframe) {
  // Factors relative to one month, the period in which the base figures below are written.
  static const std::map<QString, double> scale{{QStringLiteral("daily"), 0.04},
                                               {QStringLiteral("weekly"), 0.25},
                                               {QStringLiteral("monthly"), 1.0},
                                               {QStringLiteral("all"), 7.5}};
  const auto found = scale.find(timeframe);
  // An unknown timeframe falls back to the monthly figures instead of an error.
  const double factor = found == scale.end() ? 1.0 : found->second;
  const auto volume = [factor](double monthly) {
    // Adding one half before the cast rounds to the nearest whole number, which works because the
    // volumes are not negative. Daily Amoxicillin is 1840 * 0.04 = 73.6, which becomes 74; daily
    // Salbutamol is 21.2, which becomes 21.
    return static_cast<long long>(monthly * factor + 0.5);
  };
  ServerJson ticker = ServerJson::array();
  // Name, monthly volume and change. Only the volume is scaled; the change is sent as written for
  // each timeframe.
  const std::vector<std::tuple<const char*, double, double>> moving{
      {"Amoxicillin", 1840, 2.5}, {"Paracetamol", 3120, 1.2}, {"Omeprazole", 960, -0.4},
      {"Metformin", 1410, 0.0},   {"Atorvastatin", 720, 3.1}, {"Salbutamol", 530, -1.25}};
  for (const auto& [name, monthly, change] : moving)
    ticker.push_back({{"name", name}, {"volume", volume(monthly)}, {"fluctuation", change}});
  ServerJson top = ServerJson::array();
  // Written in descending order of volume, since nothing sorts the list later. The volumes repeat
  // those of the ticker for the same names, so a changed figure belongs in both. The ids are this
  // list's own and not those of the medication entries, which start at 31.
  const std::vector<
      std::tuple<long long, const char*, const char*, const char*, const char*, double>>
      drugs{{1, "Paracetamol", "باراسيتامول", "500 mg", "Tablet", 3120},
            {2, "Amoxicillin", "أموكسيسيلين", "500 mg", "Capsule", 1840},
            {4, "Metformin", "ميتفورمين", "850 mg", "Tablet", 1410},
            {3, "Omeprazole", "", "20 mg", "Capsule", 960},
            {5, "Atorvastatin", "أتورفاستاتين", "20 mg", "Tablet", 720}};
  for (const auto& [id, name, nameAr, strength, form, monthly] : drugs)
    top.push_back({{"id", id},
                   {"name", name},
                   {"name_ar", nameAr},
                   {"strength", strength},
                   {"form", form},
                   {"volume", volume(monthly)},
                   {"image", ""}});
  // Volumes and counts go through the scaling, while the percentages and the number of different
  // drugs are fixed, two of them with a separate daily value. The daily total is 12480 * 0.04 =
  // 499.2, sent as 499. The last category row has a count but no "category" key.
  return {{"kpis",
           {{"total_rx", volume(12480)},
            {"unique_drugs", timeframe == QStringLiteral("daily") ? 86 : 412},
            {"brand_pct", 63.4},
            {"growth_pct", timeframe == QStringLiteral("daily") ? -1.8 : 4.6},
            {"ticker_stream", ticker}}},
          {"top_medications", top},
          {"supplier_distribution",
           ServerJson::array({{{"supplier", "Shifa Pharma"}, {"count", volume(4200)}},
                              {{"supplier", "Global Med Supplies"}, {"count", volume(3100)}},
                              {{"supplier", "Yemen Drug Company"}, {"count", volume(2600)}},
                              {{"supplier", "Al-Amal Distribution"}, {"count", volume(1100)}}})},
          {"category_distribution",
           ServerJson::array({{{"category", "Antibiotics"}, {"count", volume(3900)}},
                              {{"category", "Analgesics"}, {"count", volume(3300)}},
                              {{"category", "Antidiabetics"}, {"count", volume(2100)}},
                              {{"count", volume(600)}}})}};
}

}  // namespace

// Returns a copy, so the caller may change it without touching the shared table. An unknown kind
// and an unknown id give the same empty result, and looking up with find adds nothing.
std::optional<ServerJson> publicCatalogEntry(const std::string& kind, long long id) {
  const auto byKind = publicEntries().find(kind);
  if (byKind == publicEntries().end()) return std::nullopt;
  const auto entry = byKind->second.find(id);
  if (entry == byKind->second.end()) return std::nullopt;
  return entry->second;
}

// Works in a fixed order: merge the owner's rows with the public fields, append the entries the
// owner lacks, filter, then cut the page. Filtering before cutting is what makes the pages full
// and "has_more" refer to matches, not to all entries.
test::Reply catalogListReply(const std::string& kind, const ServerJson& rows,
                             const ReceivedRequest& request) {
  const QString pageText = request.queryItem(QStringLiteral("page"));
  // Without "page" the owner's rows go out exactly as given: no public fields, no added entries,
  // and "q" is not looked at.
  if (pageText.isEmpty()) return Reply::success(rows);
  bool readable = false;
  const long long page = pageText.toLongLong(&readable);
  // Refusing 0 and negative numbers here also keeps the unsigned offset computed below from
  // wrapping around.
  if (!readable || page < 1) return Reply::error(400, QStringLiteral("page must be 1 or more."));

  // The owner's rows with their public fields, then the public-only entries.
  ServerJson all = ServerJson::array();
  // The ids already shown by the owner, so that the append step does not list an entry twice.
  std::set<long long> listed;
  for (const ServerJson& row : rows) {
    ServerJson shown = withPublicFields(kind, row);
    // The public lists read the price as "price" (procedures keep theirs as "cost").
    if (!shown.contains("price") && shown.contains("cost")) shown["price"] = shown["cost"];
    // The id is noted before the row is moved into the list; a row without a whole-number id is
    // still listed but cannot hold back an entry of the table.
    if (shown.contains("id") && shown["id"].is_number_integer())
      listed.insert(shown["id"].get<long long>());
    all.push_back(std::move(shown));
  }
  // The public-only entries follow all the owner's rows in ascending id, so the order stays the
  // same from one page request to the next.
  if (const auto byKind = publicEntries().find(kind); byKind != publicEntries().end()) {
    for (const auto& [id, entry] : byKind->second) {
      if (!listed.count(id)) all.push_back(entry);
    }
  }
  // Lowered because matchesQuery expects it. Dropping empty parts means that a missing "q" or one
  // of spaces alone gives no words, and so the full list.
  const QStringList words =
      request.queryItem(QStringLiteral("q")).toLower().split(u' ', Qt::SkipEmptyParts);
  ServerJson matching = ServerJson::array();
  for (const ServerJson& row : all) {
    if (matchesQuery(row, words)) matching.push_back(row);
  }
  const std::size_t first = static_cast<std::size_t>(page - 1) * kPublicPageSize;
  ServerJson results = ServerJson::array();
  // A page past the end runs no step of the loop and answers with empty results, not with an
  // error.
  for (std::size_t i = first; i < matching.size() && i < first + kPublicPageSize; ++i)
    results.push_back(matching[i]);
  // The comparison is strict: with exactly ten matches, page 1 says there is no more (10 is not
  // below 10), so a client is not sent to an empty page 2.
  return Reply::success(
      {{"results", std::move(results)}, {"has_more", first + kPublicPageSize < matching.size()}});
}

// Registers the public GET endpoints. Their handlers capture nothing and read only the constant
// tables, so no request changes what a later one sees.
void addPublicDemo(DevServer& server) {
  // The doctors directory, for anyone (before the catalogue entries' pattern,
  // which would take "public/doctors/<id>/" too).
  server.serve(
      "GET", QStringLiteral("/api/public/doctors/"),
      [](const ReceivedRequest& request, const DevServer::RouteParams&) {
        // Unlike the catalogue lists, the directory has no unpaged form: a missing "page" does not
        // read as a number and is answered with 400.
        bool readable = false;
        const long long page = request.queryItem(QStringLiteral("page")).toLongLong(&readable);
        if (!readable || page < 1)
          return Reply::error(400, QStringLiteral("page must be 1 or more."));
        const QStringList words =
            request.queryItem(QStringLiteral("q")).toLower().split(u' ', Qt::SkipEmptyParts);
        // Compared as a whole with the seed's code, so "general_surgery" selects doctor 103 and
        // "surgery" selects nobody; partial words belong in "q".
        const QString specialty = request.queryItem(QStringLiteral("specialty")).toLower();
        ServerJson matching = ServerJson::array();
        for (const PublicDoctorSeed& seed : publicDoctorSeeds()) {
          const ServerJson row = publicDoctorRow(seed);
          if (!specialty.isEmpty() && QString::fromUtf8(seed.specialization) != specialty) continue;
          // The code's underscores become spaces, so "omar surgery" finds Omar Khalil through his
          // name and "general surgery". The English and Arabic names are searched together.
          const QString haystack =
              (QString::fromUtf8(seed.name) + u' ' + QString::fromUtf8(seed.nameAr) + u' ' +
               QString::fromUtf8(seed.specialization).replace(u'_', u' '))
                  .toLower();
          if (std::all_of(words.begin(), words.end(),
                          [&haystack](const QString& word) { return haystack.contains(word); }))
            matching.push_back(row);
        }
        const std::size_t first = static_cast<std::size_t>(page - 1) * kPublicPageSize;
        ServerJson results = ServerJson::array();
        for (std::size_t i = first; i < matching.size() && i < first + kPublicPageSize; ++i)
          results.push_back(matching[i]);
        return Reply::success({{"results", std::move(results)},
                               {"has_more", first + kPublicPageSize < matching.size()}});
      });
  server.serve("GET", QStringLiteral("/api/public/market-insights/"),
               [](const ReceivedRequest& request, const DevServer::RouteParams&) {
                 QString timeframe = request.queryItem(QStringLiteral("timeframe"));
                 // The default applies to a missing value; an unknown one is passed on and gets
                 // the monthly scale in publicMarketInsights.
                 if (timeframe.isEmpty()) timeframe = QStringLiteral("monthly");
                 return Reply::success(publicMarketInsights(timeframe));
               });
  server.serve("GET", QStringLiteral("/api/public/doctors/:id/"),
               [](const ReceivedRequest&, const DevServer::RouteParams& params) {
                 // An id that is not a number reads as 0, which no seed has, so it ends in the
                 // same 404 as an unknown doctor.
                 const long long id = params.at(QStringLiteral("id")).toLongLong();
                 for (const PublicDoctorSeed& seed : publicDoctorSeeds()) {
                   if (seed.id == id) return Reply::success(publicDoctorProfile(seed));
                 }
                 return Reply::error(404, QStringLiteral("Doctor not found."));
               });

  // The detail page of one entry, for anyone: "public/<kinds>/<id>/".
  server.serve("GET", QStringLiteral("/api/public/:kinds/:id/"),
               [](const ReceivedRequest&, const DevServer::RouteParams& params) {
                 // Translates the plural in the path into the singular key of the table. A new
                 // kind needs a line here before its entries have a detail page.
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
                 // Both tests come before the lookup, because kind may only be dereferenced when
                 // it was found.
                 if (kind == kinds.end() || !readable)
                   return Reply::error(404, QStringLiteral("Unknown catalogue entry."));
                 std::optional<ServerJson> entry = publicCatalogEntry(kind->second, id);
                 if (!entry) return Reply::error(404, QStringLiteral("Catalogue entry not found."));
                 return Reply::success(*entry);
               });
}

}  // namespace hc::devserver
