/*
 * Holds the built-in order sets as JSON and turns a chosen one into the body of an order request.
 * Small helpers give the items their shape, makeCatalogue puts them together, and builtInOrderSets
 * shares the single result. What the user leaves out is kept by the caller as a set of item keys.
 * Counting, pricing and building the body ask the same inclusion test, so they agree on which
 * items are left out. The catalogue itself is not changed by any of this.
 */
#include "features/clinical/data/order_set_catalog.h"

namespace hc {

namespace {

// The English name also forms the item's key, so it must be unique among the labs of its set. The
// code stays in the catalogue: orderSetBody does not copy it.
Json orderSetLab(const char* nameEn, const char* nameAr, const char* code, double price) {
  return Json{{"name_en", nameEn}, {"name_ar", nameAr}, {"price", price}, {"code", code}};
}

// Same shape as a lab, but with a modality, which orderSetBody does pass on.
Json orderSetScan(const char* nameEn, const char* nameAr, const char* modality, double price) {
  return Json{{"name_en", nameEn}, {"name_ar", nameAr}, {"price", price}, {"modality", modality}};
}

// `english`: the dose, frequency and duration as the English sheet shows them
// (the three texts themselves go to the visit as they are written).
Json orderSetMedication(const char* name, const char* dose, const char* freq, const char* duration,
                        double price, const char* english) {
  // A medication has one "name" in place of the English and Arabic pair, and orderSetItemKey reads
  // that field. What is added here goes into the request too, since orderSetBody copies
  // medications whole, apart from "instructions_en".
  return Json{{"name", name},         {"dose", dose},   {"freq", freq},
              {"duration", duration}, {"price", price}, {"instructions_en", english}};
}

// The amount is called "price" here, as in the other lists, so that the total can read them alike;
// the request calls it "cost".
Json orderSetProcedure(const char* nameEn, const char* nameAr, double price) {
  return Json{{"name_en", nameEn}, {"name_ar", nameAr}, {"price", price}};
}

// Filled by position, and the members are all of one type: two swapped texts compile without
// complaint. Keep the order in step with the initialisers in makeCatalogue.
struct OrderSetHead {
  const char* slug;
  const char* titleEn;
  const char* titleAr;
  const char* icon;
  const char* color;
  const char* summaryEn;
  const char* summaryAr;
};

// The four list names are a contract with orderSetList, orderSetItemKey and orderSetBody; a list
// renamed here alone would be read as empty there. The lists are taken by value and moved in, so a
// caller's temporary is not copied.
Json orderSetBundle(const OrderSetHead& head, Json labs, Json radiology, Json medications,
                    Json procedures) {
  return Json{{"slug", head.slug},
              {"title_en", head.titleEn},
              {"title_ar", head.titleAr},
              {"icon", head.icon},
              {"color", head.color},
              {"summary_en", head.summaryEn},
              {"summary_ar", head.summaryAr},
              {"labs", std::move(labs)},
              {"radiology", std::move(radiology)},
              {"medications", std::move(medications)},
              {"procedures", std::move(procedures)}};
}

// Each slug stands twice, as the key in the catalogue and inside the bundle. Keep the two equal,
// because the request takes its "bundle_type" from the inner one. Json::array keeps a list of one
// item an array, which orderSetList insists on.
Json makeCatalogue() {
  Json catalogue = Json::object();
  // Nine items: labs 23500, scan 5000, medication 1500 and procedure 4000, together 34000.
  catalogue["pre_op"] = orderSetBundle(
      {"pre_op", "Pre-Operative Clearance & Anesthesia Workup",
       "باقة الفحوصات الشاملة لما قبل العمليات الجراحية", "medical_services", "#0088FE",
       "Comprehensive coagulation profile, CBC, renal panel, chest X-ray, ECG, and prophylactic "
       "antibiotic induction.",
       "فحوصات التخثر، صورة الدم الكاملة، وظائف الكلى والسكر، أشعة الصدر، وتخطيط القلب مع جرعة "
       "المضاد الوقائي."},
      Json::array({
          orderSetLab("Complete Blood Count (CBC)", "تعداد الدم الكامل (CBC / FBC)", "CBC", 3000),
          orderSetLab("Coagulation Profile (PT/INR/PTT)", "فحص تخثر وسيولة الدم (PT, INR, PTT)",
                      "COAG", 4500),
          orderSetLab("Fasting Glucose & HbA1c", "سكر الدم الصائم والتراكمي (FBS & HbA1c)", "GLUC",
                      3500),
          orderSetLab("Renal & Electrolytes Panel",
                      "وظائف الكلى والأملاح (Urea, Creatinine, Electrolytes)", "RFT", 5000),
          orderSetLab("Hepatitis & HIV Serology",
                      "فحص الفيروسات الكبدية والمناعية (HBsAg, HCV, HIV)", "VIRAL", 6000),
          orderSetLab("Blood Grouping & Rh Factor", "فصيلة الدم وعامل ريسوس (Blood Group & Rh)",
                      "BLD_GRP", 1500),
      }),
      Json::array({orderSetScan("Pre-Op Chest X-Ray (PA View)",
                                "أشعة سينية للصدر وقوفاً (Chest X-Ray PA View)", "X-Ray", 5000)}),
      Json::array({orderSetMedication(
          "Cefazolin 1g IV", "1g IV Infusion", "جرعة وحيدة قبل الشق الجراحي بـ 30 دقيقة", "STAT",
          1500, "1 g IV infusion • Single dose 30 min before incision • STAT")}),
      Json::array({orderSetProcedure("12-Lead ECG & Pre-Op Clearance",
                                     "تخطيط قلب كهربائي وتقييم التخدير (12-Lead ECG)", 4000)}));
  // Eight items: labs 14500, scan 5000, medications 3800 and procedure 3000, together 26300.
  catalogue["chest_pain"] = orderSetBundle(
      {"chest_pain", "Acute Chest Pain / Rule-Out ACS Protocol",
       "بروتوكول آلام الصدر الحادة واستبعاد الجلطة القلبية", "favorite", "#FF5252",
       "High-sensitivity Troponin-I, CK-MB, lipid profile, chest X-ray, ECG STAT with loading "
       "antiplatelets and nitrates.",
       "الإنزيمات النوعية فائقة الحساسية للقلب، دهون الدم، أشعة الصدر، وتخطيط القلب مع مميعات "
       "ومسكنات الطوارئ."},
      Json::array({
          orderSetLab("Troponin-I High Sensitivity",
                      "فحص إنزيم تروبونين عالي الحساسية (Cardiac Troponin-I hs)", "TROP_I", 6000),
          orderSetLab("Creatine Kinase-MB (CK-MB)", "إنزيم عضلة القلب (CK-MB Isoenzyme)", "CK_MB",
                      4000),
          orderSetLab("Fasting Lipid Profile", "الملف الدهني الشامل (Lipid Panel & Cholesterol)",
                      "LIPID", 4500),
      }),
      Json::array({orderSetScan("Emergency Chest X-Ray PA",
                                "أشعة الصدر المستعجلة (Chest X-Ray PA STAT)", "X-Ray", 5000)}),
      Json::array({
          orderSetMedication(
              "Aspirin 300mg", "300mg (4 أقراص للمضغ فموي)", "جرعة تحميل فورية (STAT)", "Once", 500,
              "300 mg (4 chewable tablets, oral) • Immediate loading dose (STAT) • Once"),
          orderSetMedication("Clopidogrel 300mg", "300mg Loading Dose", "جرعة وحيدة فورية (STAT)",
                             "Once", 2500,
                             "300 mg loading dose • Single immediate dose (STAT) • Once"),
          orderSetMedication("Isosorbide Dinitrate 5mg", "5mg قرص تحت اللسان",
                             "كل 5 دقائق عند اللزوم (أقصى حد 3 جرعات)", "PRN", 800,
                             "5 mg sublingual tablet • Every 5 min as needed (max 3 doses) • PRN"),
      }),
      Json::array({orderSetProcedure("12-Lead Electrocardiogram (STAT)",
                                     "تخطيط قلب كهربائي عاجل (12-Lead ECG STAT)", 3000)}));
  // Seven items: labs 5500, scan 6000, medications 10700 and procedure 5000, together 27200.
  catalogue["knee_oa"] = orderSetBundle(
      {"knee_oa", "Knee Osteoarthritis & Joint Care Bundle", "بروتوكول خشونة واحتكاك مفصل الركبة",
       "accessible_forward", "#16C60C",
       "Weight-bearing bilateral knee X-rays, inflammatory biomarkers, gastro-protected NSAIDs, "
       "and joint rehabilitation.",
       "أشعة الركبتين بوضعية الوقوف، مؤشرات الالتهاب، مضاد التهاب آمن للمعدة، ومكملات الغضاريف "
       "والعلاج الطبيعي."},
      Json::array({
          orderSetLab("C-Reactive Protein (CRP) & ESR",
                      "فحص مؤشر الالتهاب التفاعلي والترسيب (CRP & ESR)", "CRP_ESR", 3500),
          orderSetLab("Serum Uric Acid", "حمض البوليك في الدم (Serum Uric Acid)", "URIC_ACID",
                      2000),
      }),
      Json::array({orderSetScan("Bilateral Knee X-Ray (AP/Lat)",
                                "أشعة سينية للركبتين وقوفاً (Bilateral Knee AP/Lat Weight-Bearing)",
                                "X-Ray", 6000)}),
      Json::array({
          orderSetMedication("Celecoxib 200mg", "200mg كبسولة واحدة", "مرة يومياً بعد الطعام",
                             "14 يوماً", 3500,
                             "200 mg, one capsule • Once daily after food • 14 days"),
          orderSetMedication("Glucosamine Complex 1500mg", "1500mg قرص واحد",
                             "مرتين يومياً مع الوجبات", "شهر كامل", 6000,
                             "1500 mg, one tablet • Twice daily with meals • One month"),
          orderSetMedication(
              "Omeprazole 20mg", "20mg كبسولة حامية للمعدة", "مرة يومياً على الريق قبل الإفطار",
              "14 يوماً", 1200,
              "20 mg gastro-protective capsule • Once daily before breakfast • 14 days"),
      }),
      Json::array({orderSetProcedure("Knee Joint Physical Therapy Protocol",
                                     "جلسة علاج طبيعي وتمارين تقوية مفصل الركبة", 5000)}));
  // Seven items: labs 13000, medications 4300 and procedure 2500, together 19800. The radiology
  // list is empty but present, so the bundle has the same shape as the others.
  catalogue["diabetic_annual"] = orderSetBundle(
      {"diabetic_annual", "Annual Comprehensive Diabetic Screening",
       "باقة الفحص الدوري الشامل لمرضى السكري", "water_drop", "#9C27B0",
       "HbA1c, microalbuminuria, eGFR renal clearance, lipid fractions, and monofilament diabetic "
       "foot assessment.",
       "فحص السكر التراكمي، زلال البول المجهري، وظائف الكلى، تقييم قاع العين، وفحص القدم السكرية "
       "العصبي."},
      Json::array({
          orderSetLab("Hemoglobin A1c (HbA1c)", "سكر الدم التراكمي (Hemoglobin A1c)", "HBA1C",
                      3500),
          orderSetLab("Fasting Blood Glucose", "سكر الدم الصائم (Fasting Blood Glucose)", "FBS",
                      1500),
          orderSetLab("Urine Microalbumin/Creatinine Ratio",
                      "زلال البول الدقيق (Urine Microalbumin/Creatinine)", "ALB_RATIO", 4000),
          orderSetLab("eGFR & Renal Function Panel",
                      "وظائف الكلى والكرياتينين ومعدل الترشيح (eGFR)", "EGFR_PANEL", 4000),
      }),
      Json::array(),
      Json::array({
          orderSetMedication("Metformin 500mg", "500mg قرص واحد", "مرتين يومياً وسط الطعام",
                             "شهر كامل", 1500,
                             "500 mg, one tablet • Twice daily with food • One month"),
          orderSetMedication("Atorvastatin 20mg", "20mg قرص واحد", "مرة يومياً مساءً قبل النوم",
                             "شهر كامل", 2800,
                             "20 mg, one tablet • Once daily at bedtime • One month"),
      }),
      Json::array(
          {orderSetProcedure("Monofilament Neuropathy Foot Exam",
                             "فحص القدم السكرية العصبي الشامل (Diabetic Foot Exam)", 2500)}));
  return catalogue;
}

// A list that is absent or not an array is read as empty, so callers can loop without a check. The
// static fallback lets the function return a reference; otherwise the reference leads into the
// bundle, which must outlive it.
const Json& orderSetList(const Json& bundle, std::string_view list) {
  static const Json empty = Json::array();
  const Json& items = member(bundle, list);
  return items.is_array() ? items : empty;
}

// Items are in unless their key is listed, so an empty set means the whole bundle, and a key that
// matches no item has no effect.
bool orderSetIncluded(std::string_view list, const Json& item, const std::set<QString>& excluded) {
  return !excluded.contains(orderSetItemKey(list, item));
}

// A price as the real the server expects (3000.0); 0.0 when absent.
Json orderSetRealPrice(const Json& item) {
  return Money::fromJsonOrZero(member(item, "price")).toDouble();
}

}  // namespace

const Json& builtInOrderSets() {
  // Built at the first call and kept until the program ends; C++ guarantees that a local static is
  // set up once even when threads race. Callers share this one object and must copy a bundle to
  // change it.
  static const Json catalogue = makeCatalogue();
  return catalogue;
}

// Whoever fills an exclusion set must make its keys here, since items are matched by the exact
// text. The prefix keeps equal names in different lists apart: "Serum Uric Acid" among the labs
// gives "lab_Serum Uric Acid". Two items of one list with the same name share a key and are left
// out together. Renaming an item changes its key.
QString orderSetItemKey(std::string_view list, const Json& item) {
  if (list == "labs") return QStringLiteral("lab_") + textOr(item, "name_en");
  if (list == "radiology") return QStringLiteral("rad_") + textOr(item, "name_en");
  if (list == "medications") return QStringLiteral("med_") + textOr(item, "name");
  if (list == "procedures") return QStringLiteral("proc_") + textOr(item, "name_en");
  return {};
}

int countIncludedItems(const Json& bundle, const std::set<QString>& excluded) {
  int count = 0;
  // A new kind of item needs its list named in kOrderSetLists to be counted and priced, a prefix
  // in orderSetItemKey and a loop of its own in orderSetBody.
  for (std::string_view list : kOrderSetLists) {
    for (const Json& item : orderSetList(bundle, list))
      count += orderSetIncluded(list, item, excluded) ? 1 : 0;
  }
  return count;
}

// Adds in Money and not in double. In "chest_pain" the medications cost 500 + 2500 + 800 = 3800;
// with "med_Clopidogrel 300mg" excluded they add 1300.
Money sumIncludedPrices(const Json& bundle, const std::set<QString>& excluded) {
  Money total;
  for (std::string_view list : kOrderSetLists) {
    for (const Json& item : orderSetList(bundle, list)) {
      if (orderSetIncluded(list, item, excluded))
        total += Money::fromJsonOrZero(member(item, "price"));
    }
  }
  return total;
}

// Each list is rebuilt because the request names its fields differently from the catalogue. A list
// whose items are all excluded is still sent, as an empty array.
Json orderSetBody(qint64 appointmentId, const Json& bundle, const std::set<QString>& excluded,
                  const QString& fallbackSlug) {
  Json labs = Json::array();
  for (const Json& item : orderSetList(bundle, "labs")) {
    // The test needs the catalogue item, not the rebuilt one: the key is made from "name_en",
    // which the request carries as "name".
    if (!orderSetIncluded("labs", item, excluded)) continue;
    labs.push_back(Json{{"name", member(item, "name_en")},
                        {"name_ar", member(item, "name_ar")},
                        {"price", orderSetRealPrice(item)}});
  }
  Json radiology = Json::array();
  for (const Json& item : orderSetList(bundle, "radiology")) {
    if (!orderSetIncluded("radiology", item, excluded)) continue;
    radiology.push_back(Json{{"name", member(item, "name_en")},
                             {"name_ar", member(item, "name_ar")},
                             {"price", orderSetRealPrice(item)},
                             {"modality", member(item, "modality")}});
  }
  Json medications = Json::array();
  for (const Json& item : orderSetList(bundle, "medications")) {
    if (!orderSetIncluded("medications", item, excluded)) continue;
    // Works on a copy because the item belongs to the bundle, which may be the shared catalogue.
    // Copying whole carries dose, frequency and duration along unchanged.
    Json copy = item;
    copy.erase("instructions_en");  // the English sheet's line, not an order field
    // A medication without a price stays without one, whereas the other lists send 0.0.
    if (copy.contains("price")) copy["price"] = orderSetRealPrice(item);
    medications.push_back(std::move(copy));
  }
  Json procedures = Json::array();
  for (const Json& item : orderSetList(bundle, "procedures")) {
    if (!orderSetIncluded("procedures", item, excluded)) continue;
    // Procedures send their amount as "cost", unlike the three lists above.
    procedures.push_back(Json{{"name", member(item, "name_en")},
                              {"name_ar", member(item, "name_ar")},
                              {"cost", orderSetRealPrice(item)}});
  }
  const Json& slug = member(bundle, "slug");
  Json body = Json::object();
  body["appointment_id"] = appointmentId;
  // The bundle's own slug wins; the fallback serves only when that is absent or not a text. An
  // empty text still counts as a slug.
  body["bundle_type"] = slug.is_string() ? slug : Json(toStd(fallbackSlug));
  body["labs"] = std::move(labs);
  body["radiology"] = std::move(radiology);
  body["medications"] = std::move(medications);
  body["procedures"] = std::move(procedures);
  return body;
}

}  // namespace hc
