/*
 * Checks the table of vital-sign ranges and the readers that apply it to typed text. A reading
 * ends as empty, accepted or refused, and a refusal carries a message in both languages that
 * quotes the range. The first test ties the table to the enum, the second takes the signs through
 * texts around their limits, and the last two cover wording, digits and the two-part blood
 * pressure.
 */
#include "core/vital_ranges.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST(VitalRanges, TableFollowsTheSignsInOrder) {
  const std::vector<VitalRange>& ranges = vitalRanges();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // A row's position must equal its sign's enum value, so inserting or moving a sign means
    // changing the enum and the table together.
    EXPECT_EQ(static_cast<std::size_t>(ranges[i].sign), i);
    EXPECT_LT(ranges[i].minimum, ranges[i].maximum);
    EXPECT_FALSE(ranges[i].name.ar.isEmpty());
    EXPECT_FALSE(ranges[i].name.en.isEmpty());
  }
  // Ties the table's length to the last sign. A sign added after contractionSeconds must take its
  // place in this line.
  EXPECT_EQ(static_cast<std::size_t>(VitalSign::contractionSeconds) + 1, ranges.size());
}

// For each reading: the empty, unreadable, below-range, at-limit (both
// limits) and above-range texts.
TEST(VitalRanges, ReadsEveryVitalAsEmptyAcceptedOrRefused) {
  // The unreadable text fails as a number, while below and above are readable numbers outside the
  // limits. For temperature, "37,5" is unreadable because of the comma, and "375", a lost decimal
  // point, is above 45.
  struct Case {
    VitalSign sign;
    QString unreadable, below, low, high, above;
  };
  const Case cases[] = {
      {VitalSign::systolicBp, u"12O"_s, u"-1"_s, u"0"_s, u"300"_s, u"1200"_s},
      {VitalSign::diastolicBp, u"80/"_s, u"-5"_s, u"0"_s, u"200"_s, u"201"_s},
      {VitalSign::heartRate, u"eighty"_s, u"-1"_s, u"0"_s, u"300"_s, u"301"_s},
      {VitalSign::respiratoryRate, u"16.5"_s, u"-1"_s, u"0"_s, u"80"_s, u"81"_s},
      {VitalSign::spo2, u"8O"_s, u"-1"_s, u"0"_s, u"100"_s, u"140"_s},
      {VitalSign::temperature, u"37,5"_s, u"24.9"_s, u"25"_s, u"45.0"_s, u"375"_s},
      {VitalSign::gcs, u"E4V5M6"_s, u"2"_s, u"3"_s, u"15"_s, u"16"_s},
      {VitalSign::fio2, u"40%"_s, u"20"_s, u"21"_s, u"100"_s, u"101"_s},
      {VitalSign::peep, u"five"_s, u"-1"_s, u"0"_s, u"30"_s, u"31"_s},
      {VitalSign::cvp, u"8,0"_s, u"-10.5"_s, u"-10"_s, u"40"_s, u"40.1"_s},
      {VitalSign::noradrenaline, u"0.05mcg"_s, u"-0.01"_s, u"0"_s, u"10"_s, u"10.5"_s},
      {VitalSign::ivFluidsIn, u"100ml"_s, u"-1"_s, u"0"_s, u"5000"_s, u"5001"_s},
      {VitalSign::urineOut, u"1e2"_s, u"-1"_s, u"0"_s, u"5000"_s, u"50000"_s},
      {VitalSign::fetalHeartRate, u"14O"_s, u"-1"_s, u"0"_s, u"250"_s, u"251"_s},
      {VitalSign::cervicalDilatation, u"four"_s, u"-0.5"_s, u"0"_s, u"10"_s, u"10.5"_s},
      {VitalSign::fetalHeadStation, u"+-2"_s, u"-6"_s, u"-5"_s, u"+5"_s, u"6"_s},
      {VitalSign::contractions, u"3x"_s, u"-1"_s, u"0"_s, u"10"_s, u"11"_s},
      {VitalSign::contractionSeconds, u"35s"_s, u"-1"_s, u"0"_s, u"300"_s, u"301"_s},
  };
  // A sign added to the table without a row here stops the test, so it cannot go unchecked.
  ASSERT_EQ(std::size(cases), vitalRanges().size());
  for (const Case& c : cases) {
    const VitalRange& range = vitalRange(c.sign);
    const std::string name = range.name.en.toStdString();
    // A blank field is a state of its own, neither refused nor accepted, and it yields no value
    // that could be taken for a zero reading.
    EXPECT_TRUE(readVitalEntry(c.sign, u""_s).isEmpty()) << name;
    EXPECT_TRUE(readVitalEntry(c.sign, u"   "_s).isEmpty()) << name;
    EXPECT_FALSE(readVitalEntry(c.sign, u""_s).real().has_value()) << name;
    for (const QString& refused : {c.unreadable, c.below, c.above}) {
      const VitalEntry entry = readVitalEntry(c.sign, refused);
      EXPECT_TRUE(entry.isRefused()) << name << " " << refused.toStdString();
      EXPECT_FALSE(entry.real().has_value()) << name;
      // The message names the reading and its range in both languages.
      EXPECT_TRUE(entry.message.en.startsWith(range.name.en)) << entry.message.en.toStdString();
      EXPECT_TRUE(entry.message.ar.startsWith(range.name.ar)) << entry.message.ar.toStdString();
      // The 'g' format drops trailing zeros, so a maximum of 45.0 is looked for as "45", the way
      // the message has to print it.
      const QString limit = QString::number(range.maximum, 'g', 10);
      EXPECT_TRUE(entry.message.en.contains(limit)) << entry.message.en.toStdString();
      EXPECT_TRUE(entry.message.ar.contains(limit)) << entry.message.ar.toStdString();
    }
    const VitalEntry low = readVitalEntry(c.sign, c.low);
    const VitalEntry high = readVitalEntry(c.sign, c.high);
    ASSERT_TRUE(low.isAccepted()) << name;
    ASSERT_TRUE(high.isAccepted()) << name;
    // Both limits belong to the range. For the fetal head station "-5" reads as the minimum and
    // "+5", with its sign, as the maximum.
    EXPECT_EQ(low.real(), range.minimum) << name;
    EXPECT_EQ(high.real(), range.maximum) << name;
  }
}

TEST(VitalRanges, MessagesSayWhatIsAskedFor) {
  // The wording follows the kind of reading: GCS asks for a whole number, CVP for a number, so 7.5
  // could suit the second but not the first.
  EXPECT_EQ(vitalRangeMessage(VitalSign::gcs).en, u"GCS must be a whole number from 3 to 15."_s);
  EXPECT_EQ(vitalRangeMessage(VitalSign::cvp).en, u"CVP must be a number from -10 to 40 cmH2O."_s);
  EXPECT_EQ(vitalRangeMessage(VitalSign::spo2).ar,
            u"تشبع الأكسجين SpO2 يجب أن يكون رقماً صحيحاً من 0 إلى 100 %."_s);
  EXPECT_EQ(readVitalEntry(VitalSign::temperature, u"٣٨٫٥"_s).real(), 38.5);
  EXPECT_EQ(readVitalEntry(VitalSign::gcs, u" 7 "_s).whole(), 7);
}

TEST(VitalRanges, BloodPressureNeedsBothPartsInRange) {
  EXPECT_TRUE(readBloodPressureEntry(u" "_s).isEmpty());
  const BloodPressureEntry typed = readBloodPressureEntry(u" 120 / 80 "_s);
  ASSERT_TRUE(typed.isAccepted());
  // The accepted text is rebuilt without the typed blanks, so " 120 / 80 " is kept as "120/80".
  EXPECT_EQ(typed.text, u"120/80"_s);
  // "1200/80" has the right shape but its first part is above 300. The other texts lack a part or
  // have one too many, and all of them get the message with both ranges.
  for (const QString& bad : {u"120"_s, u"120/"_s, u"1200/80"_s, u"120/80/60"_s, u"high"_s}) {
    const BloodPressureEntry entry = readBloodPressureEntry(bad);
    EXPECT_TRUE(entry.isRefused()) << bad.toStdString();
    EXPECT_TRUE(entry.message.en.contains(u"0-300 / 0-200 mmHg"_s)) << bad.toStdString();
  }
}

}  // namespace
}  // namespace hc
