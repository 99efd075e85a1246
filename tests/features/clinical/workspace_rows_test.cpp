// What the workspace's lists and form read from rows and records: the tiles
// of the order lists, the past-visits entries, and the consultation form's
// fill and payload.

#include "features/clinical/state/consultation_form.h"
#include "features/clinical/ui/past_visits_timeline.h"
#include "features/clinical/ui/workspace_item_tile.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs tables of Json rows through the functions behind the workspace's lists and form and
// compares the texts, paths, addresses and identifiers they return; no window or server takes
// part. Rows are written as Json text and parsed for each case, so a missing key, a null and a
// value of the wrong type remain different inputs. The form is covered in both directions:
// consultationVisitId and consultationText read a record, and consultationPayload builds what is
// sent. The cases share no state, and where a table is looped over, SCOPED_TRACE names the row
// that failed.
TEST(WorkspaceItemTileTest, EachKindTitlesItsRowsAndFallsBackToItsDefaults) {
  // A missing or null value takes the default of its kind, so an empty radiology row reads X-Ray
  // and Pending. A value of the wrong type turns the whole tile into the parse error with no
  // subtitle, except that a numeric dose is accepted: 5 is shown as the text 5.
  const struct {
    const char* kind;
    const char* row;
    bool arabic;
    // In referral titles the doctor's name sits between the Unicode marks U+2068 and U+2069, which
    // isolate its direction from the text around it. They are part of the expected string, so a
    // title without them fails.
    QString title;
    // Parts that are present are joined with a bullet and missing ones leave no gap: dose 1 tab
    // without a frequency goes straight on to the dispensed mark.
    QString subtitle;
  } cases[] = {
      {"prescription",
       R"({"medication_name": "Amoxicillin", "dose": "500 mg", "frequency": "TID",
           "status": "dispensed"})",
       false, u"Amoxicillin"_s, u"500 mg • TID • ✅ Dispensed"_s},
      {"prescription", R"({"dose": 5})", false, u"Medication"_s, u"5"_s},
      {"prescription", R"({"dose": "1 tab", "status": "dispensed"})", true, u"دواء"_s,
       u"1 tab • ✅ تم الصرف"_s},
      {"radiology", R"({"service_name": "Chest X-Ray", "status": "pending"})", false,
       u"Chest X-Ray"_s, u"Pending"_s},
      {"radiology", R"({"status": "in_progress"})", true, u"أشعة"_s, u"قيد التنفيذ"_s},
      {"radiology", R"({})", false, u"X-Ray"_s, u"Pending"_s},
      {"lab", R"({"service_name": null})", false, u"Lab Test"_s, u"Pending"_s},
      {"lab", R"({"service_name": "CBC", "status": "pending"})", true, u"CBC"_s, u"قيد الانتظار"_s},
      {"procedure", R"({"name": "Suturing", "category": "Minor"})", false, u"Suturing"_s,
       u"Minor"_s},
      {"procedure", R"({})", false, u"Procedure"_s, u""_s},
      {"device", R"({"device_name": "Knee brace", "instructions": "Day and night"})", false,
       u"Knee brace"_s, u"Day and night"_s},
      {"referral", R"({"target_doctor_name": "Salem", "status": "accepted", "urgency": "urgent"})",
       false, u"Dr. \u2068Salem\u2069"_s, u"Accepted • Urgent"_s},
      {"referral", R"({"target_doctor_name": "Salem", "status": "accepted", "urgency": "urgent"})",
       true, u"د. \u2068Salem\u2069"_s, u"مقبولة • عاجل"_s},
      {"referral", R"({})", false, u"Any specialist"_s, u"Pending"_s},
      {"other", R"({"name": "x"})", false, u"Item"_s, u""_s},
      // Values of the wrong kind.
      {"lab", R"({"service_name": "CBC", "status": 3})", false, u"Parse Error"_s, u""_s},
      {"prescription", R"({"medication_name": ["a"]})", false, u"Parse Error"_s, u""_s},
      {"device", R"({"instructions": 1})", false, u"Parse Error"_s, u""_s},
      {"procedure", R"("not a map")", true, u"تعذرت قراءة البند"_s, u""_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.row);
    const WorkspaceItemTileText text =
        workspaceItemTileText(QString::fromLatin1(c.kind), parseJson(c.row), c.arabic);
    EXPECT_EQ(text.title, c.title);
    EXPECT_EQ(text.subtitle, c.subtitle);
  }
}

TEST(WorkspaceItemTileTest, ResultsPrintPathsAndReportAddresses) {
  // Either status_display or status can mark a result as ready, in the two spellings shown. The
  // kind counts as well: a completed procedure still has no result.
  EXPECT_TRUE(workspaceItemHasResult(u"lab"_s, parseJson(R"({"status_display": "Completed"})")));
  EXPECT_TRUE(workspaceItemHasResult(u"radiology"_s, parseJson(R"({"status": "completed"})")));
  EXPECT_FALSE(workspaceItemHasResult(u"radiology"_s, parseJson(R"({"status": "pending"})")));
  EXPECT_FALSE(workspaceItemHasResult(u"procedure"_s, parseJson(R"({"status": "completed"})")));

  EXPECT_EQ(workspaceListPrintPath(u"lab"_s, 70), u"print/lab/70/"_s);
  // The path segment is not always the kind's own name: device becomes device-order. Kinds without
  // a printed list, procedure and referral, give an empty path.
  EXPECT_EQ(workspaceListPrintPath(u"device"_s, 70), u"print/device-order/70/"_s);
  EXPECT_EQ(workspaceListPrintPath(u"prescription"_s, 7), u"print/prescription/7/"_s);
  EXPECT_EQ(workspaceListPrintPath(u"procedure"_s, 70), QString());
  EXPECT_EQ(workspaceListPrintPath(u"referral"_s, 70), QString());

  const struct {
    const char* row;
    // Only full http and https addresses come back. An empty text, a path without a host, a file
    // address, a number and a missing key all give no address.
    std::optional<QString> address;
  } reports[] = {{R"({"report_file": "https://lab.test/r/1.pdf"})", u"https://lab.test/r/1.pdf"_s},
                 {R"({"report_file": "http://lab.test/r/2.pdf"})", u"http://lab.test/r/2.pdf"_s},
                 {R"({"report_file": ""})", std::nullopt},
                 {R"({"report_file": "/media/r/1.pdf"})", std::nullopt},
                 {R"({"report_file": "file:///etc/passwd"})", std::nullopt},
                 {R"({"report_file": 12})", std::nullopt},
                 {R"({})", std::nullopt}};
  for (const auto& c : reports) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(labReportAddress(parseJson(c.row)), c.address);
  }
}

TEST(PastVisitEntryTest, DatesDiagnosesNotesAndIdentifiers) {
  // The expected values stand in the order date, diagnosis, notes, record identifier, appointment
  // identifier. The appointment's date goes before created_at, which is cut to its day; a
  // created_at that is no date, such as yesterday, is shown as it is. Notes are trimmed, so blank
  // ones count as none, and an id of x reads as no identifier.
  const struct {
    const char* record;
    PastVisitEntry entry;
  } cases[] = {
      {R"({"id": 9, "primary_diagnosis": "Sprain", "treatment_notes": " Rest ",
           "appointment": {"id": 90, "date": "2026-03-01"}, "created_at": "2026-02-01T10:00"})",
       {u"2026-03-01"_s, u"Sprain"_s, u"Rest"_s, 9, 90}},
      {R"({"created_at": "2026-02-01T10:00:00Z", "treatment_notes": "   "})",
       {u"2026-02-01"_s, u"No Diagnosis"_s, {}, std::nullopt, std::nullopt}},
      {R"({"id": 9, "appointment": {"date": "2026-03-01"}, "created_at": "yesterday"})",
       {u"2026-03-01"_s, u"No Diagnosis"_s, {}, 9, std::nullopt}},
      {R"({"created_at": "yesterday", "id": "x"})",
       {u"yesterday"_s, u"No Diagnosis"_s, {}, std::nullopt, std::nullopt}},
      {R"({})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    // A copy is needed because the table is const. The last case leaves its entry empty, and the
    // default diagnosis is filled in here.
    PastVisitEntry expected = c.entry;
    if (expected.diagnosis.isEmpty()) expected.diagnosis = u"No Diagnosis"_s;
    EXPECT_EQ(pastVisitEntry(parseJson(c.record)), expected);
  }
}

TEST(ConsultationFormTest, ThePayloadHasTwentyNineKeysInOrderWithTrimmedTexts) {
  std::array<QString, 27> texts;
  // Each text carries its own index inside white space, so 3 gives v3 after trimming and two
  // swapped fields would show up.
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = u"  v%1 \n"_s.arg(i);
  // A text of blanks only must still be sent under its key, as an empty string.
  texts[2] = u"   "_s;
  const Json payload = consultationPayload(12, texts);

  // Two appointment keys plus the 27 texts make 29.
  ASSERT_EQ(payload.size(), 29u);
  // Walking with an iterator checks the order too, which relies on Json keeping its keys in the
  // order they were inserted.
  auto it = payload.begin();
  EXPECT_EQ(it.key(), "appointment_id");
  EXPECT_EQ(*it, 12);
  ++it;
  EXPECT_EQ(it.key(), "appointment_status");
  EXPECT_EQ(*it, "completed");
  for (std::size_t i = 0; i < kConsultationKeys.size(); ++i) {
    // The iterator still stands on appointment_status when the loop starts, so it moves on before
    // each comparison.
    ++it;
    EXPECT_EQ(it.key(), kConsultationKeys[i]);
    EXPECT_EQ(*it, i == 2 ? std::string() : "v" + std::to_string(i));
  }
  // Pins the position of the hidden key, so text 20 has to be the one that belongs to it.
  EXPECT_EQ(kConsultationKeys[20], kHiddenConsultationKey);
}

TEST(ConsultationFormTest, TheVisitComesFromTheRecordWhenItsIdentifierReads) {
  // appointment_id goes before id, and a numeric text such as 32 is read. When appointment_id is
  // there but unreadable, as with abc or 3.5, the result is the fallback 5 and not the record's id
  // 70; id is used only when appointment_id is missing.
  const struct {
    const char* record;
    qint64 visit;
  } cases[] = {{R"({"appointment_id": 31, "id": 70})", 31},
               {R"({"appointment_id": "32"})", 32},
               {R"({"id": 70})", 70},
               {R"({"appointment_id": "abc", "id": 70})", 5},
               {R"({"appointment_id": 3.5})", 5},
               {R"({})", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    EXPECT_EQ(consultationVisitId(parseJson(c.record), 5), c.visit);
  }
  // Without any record the fallback is used as well.
  EXPECT_EQ(consultationVisitId(std::nullopt, 5), 5);

  // Numbers are turned into text, and a null and a missing key both give an empty one.
  const Json record = parseJson(R"({"temperature": 38.5, "swelling": null, "pulses": "Normal"})");
  EXPECT_EQ(consultationText(record, "temperature"), u"38.5"_s);
  EXPECT_EQ(consultationText(record, "swelling"), QString());
  EXPECT_EQ(consultationText(record, "pulses"), u"Normal"_s);
  EXPECT_EQ(consultationText(record, "reflexes"), QString());
}

}  // namespace
}  // namespace hc
