// Reading a review page and the rows the cards show.

#include "features/clinical/data/result_review_rows.h"
#include "features/clinical/data/result_review_page.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Missing or null parts read as an empty page, while a part of the wrong type is refused. The
// has_more flag is the exception: a wrong type there just means no more pages.
TEST(ResultReviewPageTest, ReadsAPageAndRefusesWhatIsNotOne) {
  struct Case {
    const char* name;
    Json data;
    std::size_t rows;
    bool hasMore;
  };
  // Rows that are not objects are dropped one by one, so {1, "x", null, {"id": 1}} leaves one row.
  // Only a JSON true sets hasMore; neither "true" nor 1 does.
  for (const Case& c : {
           Case{"full",
                {{"results", {{{"id", 1}}, {{"id", 2}}}},
                 {"kpis", {{"pending", 3}}},
                 {"has_more", true}},
                2,
                true},
           Case{"absent", Json::object(), 0, false},
           Case{
               "nulls", {{"results", nullptr}, {"kpis", nullptr}, {"has_more", nullptr}}, 0, false},
           Case{"rows that are not objects",
                {{"results", {1, "x", nullptr, {{"id", 1}}}}},
                1,
                false},
           Case{"has_more as text", {{"results", Json::array()}, {"has_more", "true"}}, 0, false},
           Case{"has_more as 1", {{"has_more", 1}}, 0, false},
       }) {
    const ResultReviewPage page = readResultReviewPage(c.data);
    EXPECT_EQ(page.rows.size(), c.rows) << c.name;
    EXPECT_EQ(page.hasMore, c.hasMore) << c.name;
    // Holds for absent and null kpis too, so readers can look up a counter without checking the
    // type first.
    EXPECT_TRUE(page.kpis.is_object()) << c.name;
  }
  // Null is accepted for a part but not for the whole page, which is why the last value here, a
  // null document, must throw.
  for (const Json& bad :
       {Json{{"results", "x"}}, Json{{"results", Json::object()}}, Json{{"kpis", Json::array()}},
        Json{{"kpis", 4}}, Json::array(), Json("x"), Json()}) {
    EXPECT_THROW(readResultReviewPage(bad), FormatError) << bad.dump();
  }
}

// The patient name stays unset when absent, leaving the fallback text to the card, whereas the
// service name gets its default already while the row is read.
TEST(ResultReviewRowsTest, LaboratoryRowRules) {
  const LabReviewRow empty = labReviewRowFromJson(Json::object());
  EXPECT_FALSE(empty.patientName.has_value());
  EXPECT_EQ(empty.serviceName, u"Laboratory Test"_s);
  EXPECT_FALSE(empty.isCompleted);
  EXPECT_FALSE(empty.isAbnormal);
  // A null QString equals an empty one, so this accepts either.
  EXPECT_EQ(empty.dateOrdered, QString());

  // One row with every field filled shows which are trimmed. Range and report lose their outer
  // blanks, flags and phone keep theirs, the number 5.4 becomes text, and the date is cut before
  // its "T".
  const LabReviewRow row = labReviewRowFromJson({{"patient_name", "Amal"},
                                                 {"status", "completed"},
                                                 {"result_value", 5.4},
                                                 {"normal_range", "  4.5 - 11  "},
                                                 {"abnormal_flags", " H "},
                                                 {"date_ordered", "2026-01-15T08:30:00Z"},
                                                 {"patient_phone", "   "},
                                                 {"report_file", " https://lab.test/r/5.pdf "}});
  EXPECT_EQ(row.patientName, u"Amal"_s);
  EXPECT_TRUE(row.isCompleted);
  EXPECT_EQ(row.resultValue, u"5.4"_s);
  EXPECT_EQ(row.normalRange, u"4.5 - 11"_s);
  EXPECT_TRUE(row.isAbnormal);
  EXPECT_EQ(row.abnormalFlags, u" H "_s) << "shown as received";
  EXPECT_EQ(row.dateOrdered, u"2026-01-15"_s);
  EXPECT_EQ(row.patientPhone, u"   "_s) << "blanks still call";
  EXPECT_EQ(row.reportFile, u"https://lab.test/r/5.pdf"_s);

  struct Case {
    Json row;
    bool completed;
    bool abnormal;
    QString date;
    QString report;
  };
  for (const Case& c : {
           Case{{{"status", "Completed"}}, false, false, {}, {}},
           Case{{{"status", "completed"}, {"abnormal_flags", "  \t "}}, true, false, {}, {}},
           Case{{{"date_ordered", "2026-01-15"}}, false, false, u"2026-01-15"_s, {}},
           Case{{{"report_file", "   "}}, false, false, {}, {}},
           Case{{{"report_file", "/media/r.pdf"}}, false, false, {}, {}},
           Case{{{"report_file", "file:///etc/passwd"}}, false, false, {}, {}},
           Case{{{"report_file", "javascript:alert(1)"}}, false, false, {}, {}},
           Case{{{"report_file", "HTTP://lab.test/r"}}, false, false, {}, u"HTTP://lab.test/r"_s},
       }) {
    const LabReviewRow r = labReviewRowFromJson(c.row);
    // The row's JSON is printed on failure because the cases have no names.
    EXPECT_EQ(r.isCompleted, c.completed) << c.row.dump();
    EXPECT_EQ(r.isAbnormal, c.abnormal) << c.row.dump();
    EXPECT_EQ(r.dateOrdered, c.date) << c.row.dump();
    EXPECT_EQ(r.reportFile, c.report) << c.row.dump();
  }
}

// Unlike the patient name and modality, a missing id is not optional: it reads as empty text.
TEST(ResultReviewRowsTest, RadiologyRowRules) {
  const RadiologyReviewRow empty = radiologyReviewRowFromJson(Json::object());
  EXPECT_EQ(empty.serviceName, u"Radiology"_s);
  EXPECT_FALSE(empty.modality.has_value());
  EXPECT_EQ(empty.id, QString());

  struct Case {
    Json row;
    std::optional<QString> modality;
    QString notes;
  };
  // An empty modality is a value and a null one is not, so the first two cases must differ. "ct"
  // is put in capitals. Notes made only of blanks become empty, but real notes keep their outer
  // blanks.
  for (const Case& c : {
           Case{{{"modality", ""}}, u""_s, {}},
           Case{{{"modality", nullptr}}, std::nullopt, {}},
           Case{{{"modality", "ct"}}, u"CT"_s, {}},
           Case{{{"radiologist_notes", "   "}}, std::nullopt, {}},
           Case{{{"radiologist_notes", "  No acute findings. "}},
                std::nullopt,
                u"  No acute findings. "_s},
       }) {
    const RadiologyReviewRow r = radiologyReviewRowFromJson(c.row);
    // Compares optionals, so an unset modality does not equal an empty one.
    EXPECT_EQ(r.modality, c.modality) << c.row.dump();
    EXPECT_EQ(r.radiologistNotes, c.notes) << c.row.dump();
  }
  // A numeric id becomes text.
  EXPECT_EQ(radiologyReviewRowFromJson({{"id", 42}}).id, u"42"_s);
}

}  // namespace
}  // namespace hc
