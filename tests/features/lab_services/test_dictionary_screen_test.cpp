// The test dictionary screen against the loopback server, driven as a user
// would: the empty state, the search, the cards, the analyte editor, the
// interval dialog and the bridge of the clinic's services.

#include "features/lab_services/ui/test_dictionary_screen.h"

#include "features/lab_services/ui/analyte_editor_sheet.h"
#include "features/lab_services/ui/reference_interval_dialog.h"
#include "lab_services_test_fixture.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Exercises the analyte dictionary from the loaded list to the writes that change it. Analytes
// built by the JSON helpers arrive over the list route and become cards; a card or toolbar button
// opens the editor or the interval dialog, whose fields are checked, turned into a request body
// and posted. A successful save or clinic sync fetches the list again, which the tests see as a
// second GET. The shared messages object grows with each notice, so tests either count on from the
// earlier ones or clear it.
ServerJson analyteJson(long long id, const char* name, const char* nameAr, const char* code,
                       ServerJson intervals = ServerJson::array()) {
  return {{"id", id},
          {"name", name},
          {"name_ar", nameAr},
          {"short_code", code},
          {"measurement_unit", "mg/dL"},
          {"primary_tube_color", "SST"},
          {"turnaround_time_mins", 60},
          {"reference_intervals", intervals}};
}

// The normal bounds are doubles and the upper panic bound is a JSON value, so a caller can pass
// null for it. The lower panic bound is null throughout.
ServerJson intervalJson(const char* gender, double low, double high, ServerJson panicHigh) {
  return {{"gender", gender},
          {"normal_low", low},
          {"normal_high", high},
          {"panic_low", nullptr},
          {"panic_high", panicHigh}};
}

class TestDictionaryScreenTest : public test::LabServicesTest {
 protected:
  // The route is set before the screen exists because the first load starts without a click.
  // Returns when that load is over, with the window as owner of the screen.
  TestDictionaryScreen* show(const ServerJson& reply) {
    server.on("GET", u"/api/lis/analytes/"_s, Reply::json(200, reply));
    auto* screen = new TestDictionaryScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // The cards the list holds now, once it has bound them.
  std::vector<AppCard*> cards(TestDictionaryScreen* screen, size_t expected) {
    auto* list = screen->findChild<LazyListView*>(u"analyteList"_s);
    std::vector<AppCard*> found;
    test::waitUntil([&] {
      found.clear();
      // Hidden cards are skipped, since a card that the current search does not show must not
      // count. The cast relies on the list of this screen being filled with AppCard widgets.
      for (QWidget* card : slotCards(*list)) {
        if (card->isVisibleTo(screen)) found.push_back(static_cast<AppCard*>(card));
      }
      return found.size() == expected;
    });
    return found;
  }
  // Names the page in front, so a test can tell the empty dictionary from a search without hits.
  // It takes the first stacked widget found under the screen.
  QString page(TestDictionaryScreen* screen) const {
    return screen->findChild<QStackedWidget*>()->currentWidget()->objectName();
  }
  // Collects the labels that share a name, such as one chip per interval. Without a match the list
  // is empty, which the callers can compare directly.
  static QStringList texts(QWidget* card, const QString& name) {
    QStringList result;
    for (auto* label : card->findChildren<QLabel*>(name)) result << label->text();
    return result;
  }
};

TEST_F(TestDictionaryScreenTest, AReplyWithoutResultsShowsTheEmptyStateCard) {
  TestDictionaryScreen* screen = show({{"count", 0}});
  EXPECT_EQ(page(screen), u"dictionaryEmpty"_s);
  EXPECT_TRUE(screen->analytes().empty());
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(TestDictionaryScreenTest, TheSearchMatchesNamesWhateverTheCaseAndArabicNames) {
  TestDictionaryScreen* screen =
      show({{"results",
             {analyteJson(1, "glucose", "سكر الدم", "GLU"), analyteJson(2, "urea", "", "UREA")}}});
  ASSERT_EQ(cards(screen, 2).size(), 2u);
  // Each row gives a search and the codes that must remain. "Ure" finds "urea" by its beginning,
  // and the empty search brings both analytes back.
  const struct {
    QString search;
    QStringList codes;
  } cases[] = {
      {u"GLUCOSE"_s, {u"GLU"_s}},
      {u"سكر"_s, {u"GLU"_s}},
      {u"Ure"_s, {u"UREA"_s}},
      {QString(), {u"GLU"_s, u"UREA"_s}},
  };
  for (const auto& c : cases) {
    type(u"analyteSearch"_s, c.search);
    QStringList codes;
    // The expected count tells cards() how long to wait, so the codes are read after the list has
    // settled on the new search.
    for (AppCard* card : cards(screen, c.codes.size())) codes << texts(card, u"analyteCode"_s);
    EXPECT_EQ(codes, c.codes) << c.search.toStdString();
  }
  type(u"analyteSearch"_s, u"troponin"_s);
  // The dictionary itself is not empty here, so the page is another one than for a reply without
  // analytes.
  EXPECT_EQ(page(screen), u"noMatches"_s);
  // Five searches and still one GET: the search filters the loaded list and does not ask the
  // server.
  EXPECT_TRUE(server.received("GET", u"/api/lis/analytes/"_s).size() == 1);
}

TEST_F(TestDictionaryScreenTest, CardsShowTheNameOfTheLanguageAndOneChipPerInterval) {
  // Set before the screen is built, so the cards are made with Arabic names from the start.
  setLanguage("ar");
  const ServerJson three =
      ServerJson::array({intervalJson("B", 70, 110, 400), intervalJson("M", 13, 17, nullptr),
                         intervalJson("F", 12, 15, nullptr)});
  TestDictionaryScreen* screen = show(ServerJson::array(
      {analyteJson(1, "Glucose", "", "GLU", three), analyteJson(2, "Urea", "يوريا", "UREA")}));
  const std::vector<AppCard*> shown = cards(screen, 2);
  ASSERT_EQ(shown.size(), 2u);
  // Glucose has an empty Arabic name, so its card falls back to the plain name instead of showing
  // nothing.
  EXPECT_EQ(texts(shown[0], u"analyteName"_s), QStringList{u"Glucose"_s});
  EXPECT_EQ(texts(shown[1], u"analyteName"_s), QStringList{u"يوريا"_s});
  // The normal bounds are shown with a decimal and the integer panic bound without one. A null
  // panic bound drops the bracket but leaves the space after the unit, so the expected texts end
  // in a blank.
  EXPECT_EQ(texts(shown[0], u"intervalChip"_s),
            (QStringList{u"Normal: 70.0 - 110.0 mg/dL (Panic > 400)"_s,
                         u"Normal: 13.0 - 17.0 mg/dL "_s, u"Normal: 12.0 - 15.0 mg/dL "_s}));
  EXPECT_EQ(texts(shown[1], u"noIntervals"_s).size(), 1);

  // Of the three intervals the dialog takes up the first, with "B", 70, 110 and 400.
  shown[0]->findChild<QAbstractButton*>(u"setRangesButton"_s)->click();
  auto* dialog = child<ReferenceIntervalDialog>(u"referenceIntervalDialog"_s);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"normalLowField"_s)->text(), u"70.0"_s);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"normalHighField"_s)->text(), u"110.0"_s);
  // A stored interval without a lower panic bound gives an empty field, not the 40 that the dialog
  // offers for an analyte without intervals.
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"panicLowField"_s)->text(), QString());
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"panicHighField"_s)->text(), u"400"_s);
  EXPECT_EQ(dialog->findChild<QComboBox*>(u"genderChoice"_s)->currentData(), u"B"_s);
}

TEST_F(TestDictionaryScreenTest, TheEditorSendsTrimmedFieldsAndPostsNewOrPutsEdited) {
  // A new analyte goes to the collection with POST, an edited one to its own path with PUT.
  // Separate routes let the test see which of the two was used.
  server.on("POST", u"/api/lis/analytes/"_s, Reply::json(201, {{"id", 9}}));
  server.on("PUT", u"/api/lis/analytes/1/"_s, Reply::json(200, {{"id", 1}}));
  TestDictionaryScreen* screen = show({{"results", {analyteJson(1, "Glucose", "", "GLU")}}});
  ASSERT_EQ(cards(screen, 1).size(), 1u);

  click(u"newAnalyteButton"_s);
  ASSERT_NE(child<AnalyteEditorSheet>(u"analyteEditorSheet"_s), nullptr);
  EXPECT_EQ(child<QLineEdit>(u"specimenVolumeField"_s)->text(), u"1.0"_s);
  type(u"analyteNameField"_s, u" Complete Blood Count "_s);
  type(u"shortCodeField"_s, u" cbc "_s);
  // Name and code are filled, so the cleared unit is the one thing that can cause the refusal.
  type(u"unitField"_s, QString());
  click(u"saveAnalyteButton"_s);
  EXPECT_EQ(messages->texts(), QStringList{u"Please fill required fields"_s});
  EXPECT_EQ(messages->last().background, QColor(0xF4, 0x92, 0x0A));
  type(u"unitField"_s, u"cells/uL"_s);
  // An unreadable turnaround does not stop the save: the body below carries 60 in its place.
  type(u"turnaroundField"_s, u"abc"_s);
  click(u"saveAnalyteButton"_s);
  // Two messages, because the refusal from the first press is still counted.
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 2; }));
  EXPECT_EQ(messages->last().text, u"Saved successfully"_s);
  const auto posted = bodies("POST", u"/api/lis/analytes/"_s);
  ASSERT_EQ(posted.size(), 1u);
  // Compared as text, which also fixes the order of the keys and the decimal in 1.0. The code "
  // cbc " is trimmed and put into capitals, and the name loses its outer spaces.
  EXPECT_EQ(
      posted[0].dump(),
      R"({"name":"Complete Blood Count","name_ar":"","short_code":"CBC",)"
      R"("measurement_unit":"cells/uL","primary_tube_color":"SST",)"
      R"("turnaround_time_mins":60,"loinc_code":"","specimen_volume_ml":1.0,"is_active":true})");
  // The saved analyte is loaded again.
  ASSERT_TRUE(test::waitUntil(
      [this] { return server.received("GET", u"/api/lis/analytes/"_s).size() == 2; }));
  // The edit button must be taken from the cards after the reload, as the earlier ones may be
  // replaced.
  ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));

  cards(screen, 1)[0]->findChild<QAbstractButton*>(u"editAnalyteButton"_s)->click();
  EXPECT_EQ(child<QLineEdit>(u"shortCodeField"_s)->text(), u"GLU"_s);
  type(u"unitField"_s, u"mmol/L"_s);
  click(u"saveAnalyteButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 3; }));
  const auto put = bodies("PUT", u"/api/lis/analytes/1/"_s);
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0]["measurement_unit"], "mmol/L");
  // The untouched name is sent along with the changed unit, so the PUT is not limited to what was
  // edited.
  EXPECT_EQ(put[0]["name"], "Glucose");
}

TEST_F(TestDictionaryScreenTest, AFailedSaveKeepsTheEditorAndWhatWasTyped) {
  server.on("POST", u"/api/lis/analytes/"_s, Reply::json(400, {{"detail", "Duplicate code."}}));
  TestDictionaryScreen* screen = show(ServerJson::array());
  // Null opens the editor for a new analyte, as the button does.
  screen->openEditor(nullptr);
  type(u"analyteNameField"_s, u"Urea"_s);
  type(u"shortCodeField"_s, u"UREA"_s);
  // The unit is not typed in this test. The save still goes out, so the field starts with a value
  // that satisfies the required check.
  click(u"saveAnalyteButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_TRUE(messages->last().text.startsWith(u"Error: "_s));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  auto* sheet = child<AnalyteEditorSheet>(u"analyteEditorSheet"_s);
  ASSERT_NE(sheet, nullptr);
  // The saving state has to end on failure too; together with the enabled button it lets the user
  // correct the code and save again.
  EXPECT_FALSE(sheet->isSaving());
  EXPECT_EQ(child<QLineEdit>(u"analyteNameField"_s)->text(), u"Urea"_s);
  EXPECT_TRUE(child<QAbstractButton>(u"saveAnalyteButton"_s)->isEnabled());
}

TEST_F(TestDictionaryScreenTest, TheIntervalChecksRunInOrderAndOnlyAPassingIntervalIsSent) {
  server.on("POST", u"/api/lis/reference-intervals/"_s, Reply::json(201, {{"id", 3}}));
  TestDictionaryScreen* screen = show({{"results", {analyteJson(4, "Glucose", "", "GLU")}}});
  // The analyte has no interval yet, so the fields show the dialog's own defaults.
  screen->openIntervalDialog(screen->analytes().front());
  // The defaults, ages included.
  EXPECT_EQ(child<QLineEdit>(u"normalLowField"_s)->text(), u"70"_s);
  EXPECT_EQ(child<QLineEdit>(u"normalHighField"_s)->text(), u"110"_s);
  EXPECT_EQ(child<QLineEdit>(u"panicLowField"_s)->text(), u"40"_s);
  EXPECT_EQ(child<QLineEdit>(u"panicHighField"_s)->text(), u"400"_s);
  EXPECT_EQ(child<QLineEdit>(u"ageMinField"_s)->text(), u"0"_s);
  EXPECT_EQ(child<QLineEdit>(u"ageMaxField"_s)->text(), u"43800"_s);

  const QColor amber(0xF4, 0x92, 0x0A);
  // Each row breaks one rule and satisfies the others, so its message can come from that rule
  // alone. The last three use equal values, 110 with 110, 70 with 70 and 110 with 110, to show
  // that the limits are strict. Unreadable input is a warning in amber, the others are errors.
  const struct {
    const char16_t* low;
    const char16_t* high;
    const char16_t* panicLow;
    const char16_t* panicHigh;
    const char16_t* message;
    QColor colour;
  } refusals[] = {
      {u"abc", u"110", u"40", u"400", u"Enter valid numbers", amber},
      {u"110", u"110", u"40", u"400", u"Error: Normal Low must be strictly less than Normal High!",
       errorMessageColor()},
      {u"70", u"110", u"70", u"400", u"Panic Low must be below Normal Low!", errorMessageColor()},
      {u"70", u"110", u"40", u"110", u"Panic High must be above Normal High!", errorMessageColor()},
  };
  for (const auto& r : refusals) {
    // Cleared in each round, so the comparison also proves that a press gives a single message.
    messages->clear();
    type(u"normalLowField"_s, QString::fromUtf16(r.low));
    type(u"normalHighField"_s, QString::fromUtf16(r.high));
    type(u"panicLowField"_s, QString::fromUtf16(r.panicLow));
    type(u"panicHighField"_s, QString::fromUtf16(r.panicHigh));
    click(u"saveIntervalButton"_s);
    EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf16(r.message)});
    EXPECT_EQ(messages->last().background, r.colour) << QString::fromUtf16(r.message).toStdString();
  }
  EXPECT_TRUE(server.received("POST", u"/api/lis/reference-intervals/"_s).isEmpty());

  messages->clear();
  // The normal bounds are still 70 and 110 from the last row. A blank panic bound is allowed and
  // sent as null, and " 450 " is trimmed and sent as 450.0.
  type(u"panicLowField"_s, u"  "_s);
  type(u"panicHighField"_s, u" 450 "_s);
  // Index 2 is the choice sent as "F".
  child<QComboBox>(u"genderChoice"_s)->setCurrentIndex(2);
  click(u"saveIntervalButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().text, u"Reference intervals saved."_s);
  EXPECT_EQ(bodies("POST", u"/api/lis/reference-intervals/"_s),
            (std::vector<ServerJson>{{{"analyte", 4},
                                      {"gender", "F"},
                                      {"age_min_days", 0},
                                      {"age_max_days", 43800},
                                      {"normal_low", 70.0},
                                      {"normal_high", 110.0},
                                      {"panic_low", nullptr},
                                      {"panic_high", 450.0}}}));
  // The dialog closes once the save is in (its deletion may wait a turn).
  EXPECT_TRUE(test::waitUntil([this] {
    // Qt holds back deleteLater() until control returns to the right event loop, so the deletion
    // is pushed through here; otherwise the closed dialog could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return child<ReferenceIntervalDialog>(u"referenceIntervalDialog"_s) == nullptr;
  }));
}

TEST_F(TestDictionaryScreenTest, TheBridgeReportsItsCountInArabicInBothLanguagesAndReloads) {
  for (const char* language : {"en", "ar"}) {
    setLanguage(language);
    messages->clear();
    // Forgets the requests of the previous language, so the count of two GETs below means one load
    // and one reload in each round.
    server.clearReceived();
    // The delay keeps the sync open long enough to check the running state and the disabled
    // button.
    server.on("POST", u"/api/lis/catalog/sync/"_s,
              Reply::json(200, {{"analytes_synced", 12}}).after(std::chrono::milliseconds(100)));
    TestDictionaryScreen* screen = show(ServerJson::array());
    ASSERT_EQ(page(screen), u"dictionaryEmpty"_s);
    click(u"syncAllClinicLabs"_s);
    EXPECT_TRUE(screen->isSyncing());
    EXPECT_FALSE(child<QAbstractButton>(u"syncAllClinicLabs"_s)->isEnabled());
    ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
    // The number is the reply's analytes_synced. The text is Arabic in the English round as well,
    // so the same expectation serves both.
    EXPECT_EQ(messages->texts(), QStringList{u"✅ تمت مزامنة واستيراد 12 فحص مخبري بنجاح!"_s});
    EXPECT_EQ(bodies("POST", u"/api/lis/catalog/sync/"_s),
              (std::vector<ServerJson>{{{"action_type", "sync_clinic"}}}));
    ASSERT_TRUE(test::waitUntil(
        [this] { return server.received("GET", u"/api/lis/analytes/"_s).size() == 2; }));
    // The next round builds its own screen, and the lookups by name must not meet this one.
    delete screen;
  }
}

TEST_F(TestDictionaryScreenTest, AFailedLoadKeepsTheListAndTellsWhy) {
  TestDictionaryScreen* screen = show({{"results", {analyteJson(1, "Glucose", "", "GLU")}}});
  // Replaced after the first load, so just the refresh fails.
  server.on("GET", u"/api/lis/analytes/"_s, Reply::error(500, u"down"_s));
  click(u"refreshAction"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_TRUE(messages->last().text.startsWith(u"فشل تحميل القاموس الطبي: "_s));
  // The failed refresh must not empty the list: the record and its card are both still there.
  EXPECT_EQ(screen->analytes().size(), 1u);
  EXPECT_EQ(cards(screen, 1).size(), 1u);
}

}  // namespace
}  // namespace hc
