// The ward map's arithmetic and the discharge sheet's reading of charges:
// occupancy, floor chips, the search, the filters against the statistics,
// amounts as money, and whose stay a discharge sheet may show.

#include "features/inpatient/state/ward_map_state.h"
#include "features/inpatient/data/discharge_charges.h"

#include "support/visible_text_scan.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Checks the plain functions behind the ward map and the discharge sheet, with no server or widget
// involved. Beds start as small JSON objects that go through bedFromJson, then into the
// statistics, floor chip, filter or stay functions, and the results are compared whole or by id.
// Charges likewise go from JSON to a summary, and amounts are compared as displayed text. The
// tests share no state, so each can change its own beds and filters freely. A patient name enters
// the JSON only when one is given, so the other beds lack the key instead of holding an empty
// name.
Bed mapBed(int id, const char* status, const char* ward = "General Ward A",
           const char* number = "1", const char* floor = "1st Floor",
           const char* patient = nullptr) {
  Json map{{"id", id},
           {"status", status},
           {"ward_name", ward},
           {"bed_number", number},
           {"floor", floor}};
  if (patient) map["active_patient_name"] = patient;
  return bedFromJson(map);
}

// Keeps the order of the beds, so comparing ids also checks that a filter leaves the beds in their
// original sequence.
std::vector<qint64> idsOf(const std::vector<Bed>& beds) {
  std::vector<qint64> ids;
  for (const Bed& bed : beds) ids.push_back(bed.id);
  return ids;
}

TEST(WardMapStatisticsTest, OccupancyHasOneDecimalAndZeroWithoutBeds) {
  const struct {
    std::vector<Bed> beds;
    // Filled in the order total, available, occupied, cleaning, occupancy text. Reserved and
    // maintenance beds count in the total alone: two occupied beds and one in maintenance give 2
    // of 3, so 66.7%. With no beds there is nothing to divide by and the text is 0%, while beds
    // with none occupied give 0.0%.
    WardMapStatistics expected;
  } cases[] = {
      {{}, {0, 0, 0, 0, u"0%"_s}},
      {{mapBed(1, "occupied"), mapBed(2, "available"), mapBed(3, "cleaning")},
       {3, 1, 1, 1, u"33.3%"_s}},
      {{mapBed(1, "available"), mapBed(2, "reserved")}, {2, 1, 0, 0, u"0.0%"_s}},
      {{mapBed(1, "occupied"), mapBed(2, "occupied"), mapBed(3, "maintenance")},
       {3, 0, 2, 0, u"66.7%"_s}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wardMapStatistics(c.beds), c.expected) << c.beds.size();
  }
}

TEST(WardMapFilterTest, FloorsAreTrimmedForChipsAndCaseBlindForFiltering) {
  // Bed 1 differs from bed 2 by a leading space, bed 3 by the case of one letter, and bed 5 has a
  // floor of blanks only.
  const std::vector<Bed> beds{
      mapBed(1, "available", "W", "1", " 2nd Floor"), mapBed(2, "available", "W", "2", "2nd Floor"),
      mapBed(3, "available", "W", "3", "2nd floor"), mapBed(4, "available", "W", "4", "1st Floor"),
      mapBed(5, "available", "W", "5", "   ")};
  // Trimming merges beds 1 and 2 into one chip, but the two spellings stay apart because chips
  // compare exactly. The blank floor gives no chip, and the list is sorted: 1st Floor comes first
  // though its bed is fourth.
  EXPECT_EQ(wardMapFloors(beds),
            (std::vector<QString>{u"1st Floor"_s, u"2nd Floor"_s, u"2nd floor"_s}));
  // Either chip must select all three second floor beds, since filtering ignores both case and the
  // stray space of bed 1.
  for (const char* floor : {"2nd Floor", "2nd floor"}) {
    WardMapFilters filters;
    filters.floorFilter = QString::fromLatin1(floor);
    EXPECT_EQ(idsOf(filteredBeds(beds, filters)), (std::vector<qint64>{1, 2, 3})) << floor;
  }
}

TEST(WardMapFilterTest, SearchLooksAtBedWardAndPatient) {
  // Each of the first three beds can be found by icu through a different field: the ward, the bed
  // number, and the middle of the patient name Micus. Bed 4 holds it nowhere.
  const std::vector<Bed> beds{mapBed(1, "available", "ICU East", "E-1"),
                              mapBed(2, "available", "General", "ICU-3"),
                              mapBed(3, "occupied", "General", "G-1", "1st Floor", "Micus"),
                              mapBed(4, "occupied", "General", "G-2", "1st Floor", "Omar")};
  const struct {
    QString search;
    std::vector<qint64> expected;
  } cases[] = {
      {u"icu"_s, {1, 2, 3}}, {u"  ICU "_s, {1, 2, 3}}, {u"   "_s, {1, 2, 3, 4}},
      {u"omar"_s, {4}},      {u"nothing"_s, {}},
  };
  for (const auto& c : cases) {
    WardMapFilters filters;
    // The search is trimmed and ignores case. One made of blanks therefore becomes empty and
    // narrows nothing, as the case expecting all four beds shows.
    filters.search = c.search;
    EXPECT_EQ(idsOf(filteredBeds(beds, filters)), c.expected) << c.search.toStdString();
  }
}

TEST(WardMapFilterTest, WardAndStatusNarrowTheBedsButNeverTheStatistics) {
  const std::vector<Bed> beds{mapBed(1, "occupied", "ICU East"), mapBed(2, "available", "ICU East"),
                              mapBed(3, "cleaning", "General"), mapBed(4, "available", "General")};
  WardMapFilters filters;
  filters.wardFilter = u"ICU East"_s;
  EXPECT_EQ(idsOf(filteredBeds(beds, filters)), (std::vector<qint64>{1, 2}));
  // The filters add up: the ward leaves beds 1 and 2, and the status then removes the occupied bed
  // 1.
  filters.statusFilter = BedOccupancyStatus::available;
  EXPECT_EQ(idsOf(filteredBeds(beds, filters)), (std::vector<qint64>{2}));
  filters.wardFilter = u"icu east"_s;  // ward names compare exactly
  EXPECT_TRUE(filteredBeds(beds, filters).empty());
  // The statistics take the full list of beds and no filters, so one occupied bed of four stays
  // 25.0% whatever is selected.
  EXPECT_EQ(wardMapStatistics(beds), (WardMapStatistics{4, 2, 1, 1, u"25.0%"_s}));
}

TEST(WardMapChipTest, WardLabelTakesOccupiedThenOccupiedBeds) {
  // The count comes from occupied, or from occupied_beds where that key is absent, and may arrive
  // as a number or as text. An empty object gives an empty name and zeros, which is why its label
  // begins with a space.
  EXPECT_EQ(wardChipLabel(Json{{"name", "ICU"}, {"occupied", 2}, {"total_beds", 5}}),
            u"ICU (2/5)"_s);
  EXPECT_EQ(wardChipLabel(Json{{"name", "B"}, {"occupied_beds", "3"}, {"total_beds", 4}}),
            u"B (3/4)"_s);
  EXPECT_EQ(wardChipLabel(Json::object()), u" (0/0)"_s);
  // A whole rate shows no decimals, while a fractional one shows two and groups its thousands:
  // 1250.5 becomes 1,250.50. Direction marks are removed first so that plain text can be compared.
  EXPECT_EQ(test::withoutBidiMarks(dailyRateText(bedFromJson(Json{{"daily_rate", 150}}))),
            u"150 YER"_s);
  EXPECT_EQ(test::withoutBidiMarks(dailyRateText(bedFromJson(Json{{"daily_rate", "1250.5"}}))),
            u"1,250.50 YER"_s);
}

TEST(ChargeSummaryTest, AmountsReadAsMoneyFromNumbersAndTexts) {
  const struct {
    Json data;
    const char* gross;
    const char* insurance;
    const char* net;
  } cases[] = {
      {{{"total_gross", "150"}, {"insurance_share", 30.5}, {"patient_share", "119.5"}},
       "150 YER",
       "30.50 YER",
       "119.50 YER"},
      {{{"total_gross", 900}}, "900 YER", "0 YER", "0 YER"},
      {{{"total_gross", 900}, {"patient_share", "N/A"}, {"insurance_share", "x"}},
       "900 YER",
       "0 YER",
       "900 YER"},
      {Json::array(), "0 YER", "0 YER", "0 YER"},
  };
  for (const auto& c : cases) {
    // A missing share reads as zero, but a patient share that is present and unreadable shows the
    // gross, 900 here. Data that is not an object gives zero for all three amounts.
    const ChargeSummary summary = chargeSummaryFromJson(c.data);
    const auto shown = [](Money amount) { return test::withoutBidiMarks(yerAmountText(amount)); };
    EXPECT_EQ(shown(summary.gross), QString::fromUtf8(c.gross)) << c.data.dump();
    EXPECT_EQ(shown(summary.insuranceShare), QString::fromUtf8(c.insurance));
    EXPECT_EQ(shown(summary.patientShare), QString::fromUtf8(c.net));
  }
}

TEST(ChargeSummaryTest, LedgerPrefersItemsAndFillsMissingParts) {
  const Json unbilledOnly{{"unbilled_items", Json::array({{{"unit_price", 250}},
                                                          {{"name", "X-ray"},
                                                           {"category", "Imaging"},
                                                           {"quantity", 2},
                                                           {"total_price", "80.5"},
                                                           {"unit_price", 40}}})}};
  // The first item has a unit price only, so the name, the quantity of 1 and the amount of 250 are
  // filled in. The second has both prices, and its stated total of 80.5 wins over 2 times 40.
  const std::vector<ChargeItem> expected{
      {u"Hospital Service"_s, QString(), u"1"_s, Money::whole(250)},
      {u"X-ray"_s, u"Imaging"_s, u"2"_s, *Money::parse("80.5")}};
  EXPECT_EQ(chargeSummaryFromJson(unbilledOnly).items, expected);
  EXPECT_EQ(test::withoutBidiMarks(yerAmountText(expected[0].amount)), u"250 YER"_s);

  // With both lists present the items list is used alone; the unbilled entries are not appended,
  // so one line remains.
  Json both = unbilledOnly;
  both["items"] = Json::array({{{"name", "Bed day"}, {"total_price", "n/a"}}});
  const ChargeSummary summary = chargeSummaryFromJson(both);
  ASSERT_EQ(summary.items.size(), 1u);
  EXPECT_EQ(summary.items[0].name, u"Bed day"_s);
  // An unreadable total without a unit price to fall back on becomes a zero amount, and the line
  // itself is kept.
  EXPECT_EQ(summary.items[0].amount, Money());
}

TEST(DischargeStayTest, TheBoardNamesThePatientAndAnUnknownStayIsRefused) {
  Bed held = mapBed(7, "occupied", "ICU", "ICU-2", "3rd Floor", "Mona Hassan");
  held.activeAdmissionId = 501;
  held.activePatientId = u"P-1"_s;
  const std::vector<Bed> beds{mapBed(1, "available"), held};
  // The fields are admission id, patient id, patient name and bed number. Admission 501 is found
  // on bed 7, so the board supplies the last three in place of the opener's texts.
  const DischargeStay fromHub{501, QString(), u"Inpatient #501"_s, u"IPD"_s};
  EXPECT_EQ(resolveDischargeStay(beds, fromHub),
            (DischargeStay{501, u"P-1"_s, u"Mona Hassan"_s, u"ICU-2"_s}));
  // The hub's number used as a patient id would show another patient's charges.
  const DischargeStay misread{501, u"501"_s, u"Inpatient #501"_s, u"IPD"_s};
  EXPECT_EQ(resolveDischargeStay(beds, misread)->patientId, u"P-1"_s);
  // No bed holds admission 9: only a real patient id from the opener will do.
  EXPECT_EQ(resolveDischargeStay(beds, {9, QString(), u"Inpatient #9"_s, u"IPD"_s}), std::nullopt);
  // With no bed to consult, the opener's own patient id is kept.
  EXPECT_EQ(resolveDischargeStay(beds, {9, u"P-9"_s, u"Ali"_s, u"B-1"_s})->patientId, u"P-9"_s);
}

}  // namespace
}  // namespace hc
