// What the bed board shows of the board's state: the occupancy header from
// the ward summaries (two keys for the occupied count, a total of 0), the
// beds of a ward, the label of a bed choice, the name on a tile and the
// triage style of an emergency case (case taken, spaces not trimmed).

#include "features/inpatient/state/bed_board_figures.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Each row gives the ward summaries and the header expected from them. Numbers sent as text count
// ("10" is 10), while unreadable or missing ones count 0. In the last row the totals 0 + 0 + 4 and
// the occupied 2 + 0 + 0 give 4 and 2, so 2 are free and the rate is 50.0%.
TEST(BedBoardFiguresTest, OccupancyHeaderSumsTheWardSummaries) {
  const struct {
    const char* name;
    Json wards;
    qint64 total, occupied, available;
    const char* occupancy;
  } cases[] = {
      {"both occupied keys",
       Json::array(
           {{{"total_beds", 10}, {"occupied", 3}}, {{"total_beds", 5}, {"occupied_beds", 2}}}),
       15, 5, 10, "33.3%"},
      {"no beds", Json::array({{{"total_beds", 0}, {"occupied", 0}}}), 0, 0, 0, "0%"},
      {"no summaries", Json::array(), 0, 0, 0, "0%"},
      {"half", Json::array({{{"total_beds", "10"}, {"occupied", 5}}}), 10, 5, 5, "50.0%"},
      {"two of three", Json::array({{{"total_beds", 3}, {"occupied", 2}}}), 3, 2, 1, "66.7%"},
      {"a tie rounds up", Json::array({{{"total_beds", 16}, {"occupied", 1}}}), 16, 1, 15, "6.3%"},
      {"missing and unreadable count 0",
       Json::array({{{"occupied", 2}},
                    {{"total_beds", "many"}, {"occupied", nullptr}},
                    {{"total_beds", 4}}}),
       4, 2, 2, "50.0%"},
  };
  // A total of 0 must not be divided by; it gives "0%" without a decimal. The tie is 1 / 16 =
  // 6.25%, shown as 6.3%.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BedBoardOccupancy figures =
        bedBoardOccupancy(std::vector<Json>(c.wards.begin(), c.wards.end()));
    EXPECT_EQ(figures.total, c.total);
    EXPECT_EQ(figures.occupied, c.occupied);
    EXPECT_EQ(figures.available, c.available);
    EXPECT_EQ(figures.occupancy, QString::fromLatin1(c.occupancy));
  }
}

TEST(BedBoardFiguresTest, WardBedsChipsChoicesAndTileNames) {
  // The second and third bed have no status on purpose, and the fourth has an empty ward name.
  const std::vector<Bed> beds = {
      bedFromJson({{"id", 1},
                   {"bed_number", "A-1"},
                   {"ward_name", "Ward A"},
                   {"status", "occupied"},
                   {"active_patient_name", "Mona Ali Hassan"}}),
      bedFromJson({{"id", 2}, {"bed_number", "B-1"}, {"ward_name", "Ward B"}}),
      bedFromJson({{"id", 3}, {"bed_number", "A-2"}, {"ward_name", "Ward A"}}),
      bedFromJson({{"id", 4}, {"bed_number", "X"}, {"ward_name", ""}, {"status", "cleaning"}})};
  const std::vector<Bed> wardA = bedsOfWard(beds, Json{{"name", "Ward A"}});
  ASSERT_EQ(wardA.size(), 2u);
  EXPECT_EQ(wardA[0].id, 1);
  EXPECT_EQ(wardA[1].id, 3);
  // A summary without a name matches beds whose ward name is empty, and no others.
  const std::vector<Bed> unnamed = bedsOfWard(beds, Json{{"total_beds", 1}});
  ASSERT_EQ(unnamed.size(), 1u) << "a missing name is an empty text";
  EXPECT_EQ(unnamed[0].id, 4);

  // The chip reads the occupied count from either key. Without a total it leaves out the slash,
  // and without both it shows 0.
  EXPECT_EQ(wardOccupancyChip({{"total_beds", 10}, {"occupied_beds", 3}}), u"3/10 Occupied"_s);
  EXPECT_EQ(wardOccupancyChip({{"occupied", 3}}), u"3 Occupied"_s);
  EXPECT_EQ(wardOccupancyChip(Json::object()), u"0 Occupied"_s);

  const std::vector<Bed> free = availableBeds(beds);
  // Beds 2 and 3, whose missing status counts as available; the occupied bed and the one being
  // cleaned are left out.
  ASSERT_EQ(free.size(), 2u);
  EXPECT_EQ(bedChoiceLabel(free[0]), u"Ward B - Bed B-1"_s);
  // Only the first word of the name fits the tile's purpose; a bed without a patient gives an
  // empty text.
  EXPECT_EQ(bedTileName(beds[0]), u"Mona"_s);
  EXPECT_EQ(bedTileName(beds[1]), QString());
}

TEST(BedBoardFiguresTest, TriageStyleTakesTheWordInLowerCaseUntrimmed) {
  // "RED" and "Green" match whatever their case, but " red" keeps its space and falls to the
  // default, as "purple" and an empty word do: URGENT, level 3.
  const struct {
    const char* word;
    const char* label;
    int level;
    QRgb colour;
  } cases[] = {{"RED", "RESUSCITATION", 1, 0xF44336}, {"orange", "EMERGENT", 2, 0xFF9800},
               {"yellow", "URGENT", 3, 0xFBC02D},     {"Green", "STANDARD", 4, 0x16C60C},
               {"blue", "NON-URGENT", 5, 0x0088FE},   {" red", "URGENT", 3, 0xFBC02D},
               {"purple", "URGENT", 3, 0xFBC02D},     {"", "URGENT", 3, 0xFBC02D}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const TriageLevelStyle style = triageLevelStyle(QString::fromLatin1(c.word));
    EXPECT_EQ(style.label, QString::fromLatin1(c.label));
    EXPECT_EQ(style.level, c.level);
    // rgb() carries the alpha in its top byte. The mask drops it: 0xFFF44336 becomes 0xF44336.
    EXPECT_EQ(style.colour.rgb() & 0xFFFFFF, c.colour);
  }
}

}  // namespace
}  // namespace hc
