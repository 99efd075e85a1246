/*
 * Drives the two search inputs by typing into their line edits and moving a fake clock, which
 * checks the pauses of 350 and 300 ms to the millisecond without real waiting. When typing pauses,
 * the debounced field reports its trimmed text, while the patient field sends a query and turns
 * the reply into suggestions. In most patient cases a fake source keeps each query open until the
 * test answers or fails it by its index, so replies can arrive in any order. The last fixture uses
 * the real client and a loopback server instead, where the tests have to wait for loading to end.
 */
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/patient_search_field.h"

#include "core/network/api_client.h"
#include "core/service_locator.h"

#include "support/fake_clock.h"
#include "support/fake_patient_search_source.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "widget_test_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Finds a button inside the line edit by its object name, so tests can trigger it without knowing
// where it is drawn. Gives null when no action has that name.
QAction* actionNamed(QLineEdit* edit, const QString& name) {
  for (QAction* action : edit->actions()) {
    if (action->objectName() == name) return action;
  }
  return nullptr;
}

class DebouncedSearchFieldTest : public test::WidgetTest {
 protected:
  // A fixture member outlives the fields that the tests create on the stack and that run their
  // pauses on it.
  test::FakeClock clock;
};

TEST_F(DebouncedSearchFieldTest, ReportsTheTrimmedTextOnceTypingPauses) {
  DebouncedSearchField field(u"Search patients"_s, Qt::red, nullptr, clock);
  QStringList reported;
  QObject::connect(&field, &DebouncedSearchField::searchChanged, &field,
                   [&reported](const QString& text) { reported << text; });
  field.show();
  QLineEdit* edit = field.lineEdit();
  EXPECT_EQ(edit->placeholderText(), u"Search patients"_s);
  EXPECT_FALSE(field.isClearButtonVisible());

  // The spaces at both ends are typed to show that they are trimmed: " ali " is reported as "ali".
  for (const QString& key : {u" "_s, u"a"_s, u"l"_s, u"i"_s, u" "_s}) {
    QTest::keyClicks(edit, key);
    clock.advance(200ms);  // faster than the pause
  }
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_TRUE(field.isClearButtonVisible());
  // The last key was already followed by 200 ms, so this makes 349 and the next millisecond
  // completes the 350.
  clock.advance(149ms);
  EXPECT_TRUE(reported.isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(reported, QStringList{u"ali"_s});

  // The clear button empties the field; the empty text follows 350 ms later.
  actionNamed(edit, u"clearSearch"_s)->trigger();
  EXPECT_EQ(field.text(), QString());
  EXPECT_FALSE(field.isClearButtonVisible());
  clock.advance(349ms);
  EXPECT_EQ(reported.size(), 1);
  clock.advance(1ms);
  EXPECT_EQ(reported, (QStringList{u"ali"_s, u""_s}));
  // Nothing is reported twice, however long the field then rests.
  clock.advance(5s);
  EXPECT_EQ(reported.size(), 2);
}

// Builds one patient in the shape of a server reply, with the fields that titles, subtitles and
// the confirmation strip read.
Json patient(const char* name, const char* phone, const char* id) {
  return Json{{"full_name", name},
              {"phone", phone},
              {"gender_display", "Male"},
              {"age", 34},
              {"patient_id", id}};
}

class PatientSearchFieldTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The tests compare literal texts, so the language has to be fixed before the field is
    // created.
    setLanguage("en");
    field = std::make_unique<PatientSearchField>(QString(), QString(), nullptr, source, &clock);
    // Both signals write into one list, so tests can check their order as well as their number.
    QObject::connect(field.get(), &PatientSearchField::patientSelected, field.get(),
                     [this](const Json& p) { events << u"selected "_s + textOr(p, "full_name"); });
    QObject::connect(field.get(), &PatientSearchField::selectionCleared, field.get(),
                     [this] { events << u"cleared"_s; });
    field->resize(420, 500);
    showActive(*field);
  }
  void TearDown() override {
    // Ends the searches still open while the field exists, and only then destroys the field,
    // before the base class cleans up.
    source->failAllPending();
    field.reset();
    WidgetTest::TearDown();
  }
  void type(const QString& text) { QTest::keyClicks(field->lineEdit(), text); }
  // The click goes to the viewport because visualItemRect() gives its result in viewport
  // coordinates.
  void clickSuggestion(int row) {
    QListWidget* list = field->suggestionList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }

  test::FakeClock clock;
  std::shared_ptr<test::FakePatientSearchSource> source =
      std::make_shared<test::FakePatientSearchSource>();
  std::unique_ptr<PatientSearchField> field;
  QStringList events;
};

TEST_F(PatientSearchFieldTest, SearchesAfterThePauseForTwoCharactersOrMore) {
  type(u"a"_s);
  clock.advance(300ms);
  // One character is below the minimum, so even a full pause sends nothing.
  EXPECT_TRUE(source->queries.isEmpty());
  EXPECT_TRUE(field->suggestions().empty());
  EXPECT_FALSE(field->suggestionList()->isVisible());

  type(u"h"_s);
  clock.advance(299ms);
  EXPECT_TRUE(source->queries.isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(source->queries, QStringList{u"ah"_s});
  EXPECT_TRUE(field->isLoading());

  // The index is the position in source->queries, counted from 0 over the whole test.
  source->reply(0,
                Json{{"data", Json::array({patient("Ahmed Ali", "777123456", "PT-2026-0001")})}});
  EXPECT_FALSE(field->isLoading());
  ASSERT_EQ(field->suggestions().size(), 1u);
  EXPECT_TRUE(field->suggestionList()->isVisible());
  QWidget* row = field->suggestionList()->itemWidget(field->suggestionList()->item(0));
  EXPECT_EQ(row->findChild<QLabel*>(u"patientTitle"_s)->text(), u"Ahmed Ali"_s);
  // The subtitle is put together from the phone, the displayed gender and the age.
  EXPECT_EQ(row->findChild<QLabel*>(u"patientSubtitle"_s)->text(), u"777123456 • Male (34 yrs)"_s);
}

TEST_F(PatientSearchFieldTest, BothReplyShapesGiveTheSameSuggestions) {
  const Json list = Json::array({patient("Ahmed Ali", "777", "1"), patient("Amal", "778", "2")});
  const struct {
    const char* name;
    Json body;
    std::size_t count;
  } cases[] = {
      {"bare list", Json{{"data", list}}, 2},
      {"paged", Json{{"data", {{"results", list}, {"count", 2}}}}, 2},
      {"other shape", Json{{"data", {{"patients", list}}}}, 0},
      {"no data", Json{{"results", list}}, 0},
      {"non-map elements left out", Json{{"data", Json::array({1, "x", patient("A", "", "3")})}},
       1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(patientSuggestionsFromReply(c.body).size(), c.count) << c.name;
  }
  type(u"am"_s);
  clock.advance(300ms);
  source->reply(0, Json{{"data", {{"results", list}}}});
  // After the reader alone, the field itself is given the paged shape and must show what the bare
  // list would give.
  EXPECT_EQ(field->suggestions(), patientSuggestionsFromReply(Json{{"data", list}}));
}

TEST_F(PatientSearchFieldTest, OnlyTheLatestSearchIsShown) {
  type(u"ah"_s);
  clock.advance(300ms);
  type(u"m"_s);
  clock.advance(300ms);
  ASSERT_EQ(source->queries, (QStringList{u"ah"_s, u"ahm"_s}));
  // Both searches are open at this point, and the later one is answered first.
  source->reply(1, Json{{"data", Json::array({patient("Ahmed", "1", "1")})}});
  // The slower reply to the earlier text arrives last and is dropped.
  source->reply(
      0, Json{{"data", Json::array({patient("Ahlam", "2", "2"), patient("Aho", "3", "3")})}});
  ASSERT_EQ(field->suggestions().size(), 1u);
  EXPECT_EQ(textOr(field->suggestions()[0], "full_name"), u"Ahmed"_s);
  EXPECT_FALSE(field->isLoading());

  // A text that became too short drops the running search and the loading ring.
  field->lineEdit()->selectAll();
  type(u"ali"_s);
  clock.advance(300ms);
  EXPECT_TRUE(field->isLoading());
  QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  // Two steps back leave "a", which is below the two-character minimum.
  QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  clock.advance(300ms);
  EXPECT_FALSE(field->isLoading());
  source->reply(2, Json{{"data", Json::array({patient("Ali", "4", "4")})}});
  EXPECT_TRUE(field->suggestions().empty());

  // A failed search leaves no suggestions.
  type(u"bc"_s);
  clock.advance(300ms);
  // The text is "abc" by now, and its query is the fourth, hence index 3.
  source->fail(3);
  EXPECT_TRUE(field->suggestions().empty());
  EXPECT_FALSE(field->isLoading());
}

TEST_F(PatientSearchFieldTest, SelectingTypingOverAndClosing) {
  type(u"ah"_s);
  clock.advance(300ms);
  source->reply(0,
                Json{{"data", Json::array({patient("Ahmed Ali", "777123456", "PT-2026-0001-X")})}});
  clickSuggestion(0);
  // Only one event: writing the chosen name into the field must not count as typing over the
  // selection.
  EXPECT_EQ(events, QStringList{u"selected Ahmed Ali"_s});
  EXPECT_EQ(field->text(), u"Ahmed Ali"_s);
  EXPECT_TRUE(field->suggestions().empty());
  EXPECT_FALSE(field->lineEdit()->hasFocus());
  ASSERT_TRUE(field->confirmationStrip()->isVisible());
  EXPECT_EQ(field->findChild<QLabel*>(u"confirmationName"_s)->text(), u"Ahmed Ali (777123456)"_s);
  // Shows the first eight characters of the ID: "PT-2026-0001-X" becomes "PT-2026-".
  EXPECT_EQ(field->findChild<QLabel*>(u"confirmationId"_s)->text(), u"ID: PT-2026-"_s);

  // One more character gives the selection up before the next search starts.
  field->lineEdit()->setFocus();
  // Puts the cursor at the end with nothing selected, so the next key gives "Ahmed Alix" instead
  // of replacing the name.
  field->lineEdit()->end(false);
  type(u"x"_s);
  EXPECT_EQ(events, (QStringList{u"selected Ahmed Ali"_s, u"cleared"_s}));
  // The selection is given up on the key press itself, while the new search still waits for its
  // pause.
  EXPECT_EQ(source->queries.size(), 1);
  EXPECT_FALSE(field->selectedPatient().has_value());
  EXPECT_FALSE(field->confirmationStrip()->isVisible());
  clock.advance(300ms);
  EXPECT_EQ(source->queries.last(), u"Ahmed Alix"_s);

  // The close button empties everything and drops the running search.
  actionNamed(field->lineEdit(), u"clearPatient"_s)->trigger();
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(events.last(), u"cleared"_s);
  // The search for "Ahmed Alix" was still open when the field was emptied, so its late answer must
  // not bring suggestions back.
  source->reply(1, Json{{"data", Json::array({patient("Ahmed Alix", "1", "1")})}});
  EXPECT_TRUE(field->suggestions().empty());
}

TEST_F(PatientSearchFieldTest, ValidationAndInitialSelection) {
  EXPECT_FALSE(field->validate());
  EXPECT_EQ(field->findChild<QLabel*>(u"patientSearchError"_s)->text(),
            u"Please select a patient"_s);
  type(u"someone new"_s);
  // Typed text is enough to pass; no suggestion has to be chosen. Passing also hides the earlier
  // error.
  EXPECT_TRUE(field->validate());
  EXPECT_FALSE(field->findChild<QLabel*>(u"patientSearchError"_s)->isVisible());

  // Started from a visit's patient: selected, no strip without a phone.
  PatientSearchField initial(u"PT-77"_s, u"Sara Omar"_s, nullptr, source, &clock);
  EXPECT_EQ(initial.text(), u"Sara Omar"_s);
  // The selected patient is made from the given ID and name alone, without a search.
  EXPECT_EQ(*initial.selectedPatient(),
            (Json{{"patient_id", "PT-77"}, {"full_name", "Sara Omar"}}));
  EXPECT_TRUE(initial.validate());
  // This field is never shown, so isVisible() would be false in any case. isHidden() tells whether
  // the strip itself was hidden.
  EXPECT_TRUE(initial.confirmationStrip()->isHidden());

  // Texts follow the language.
  setLanguage("ar");
  EXPECT_EQ(field->findChild<QLabel*>(u"patientSearchLabel"_s)->text(),
            u"بحث عن مريض بالاسم أو الهاتف *"_s);
  // Empties the field so that validation fails again and the error has to appear in Arabic.
  field->lineEdit()->clear();
  EXPECT_FALSE(field->validate());
  EXPECT_EQ(field->findChild<QLabel*>(u"patientSearchError"_s)->text(),
            u"يرجى اختيار مريض من القائمة المقترحة"_s);
}

// The field over the real server client, as the application wires it: the
// shared client from the service locator, a loopback server behind it.
class PatientSearchOverServerTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    client = std::make_shared<ApiClient>(config, session, clock);
    // The factory hands out the client made above and reads it through this fixture, which is why
    // TearDown() clears the locator.
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
  }
  void TearDown() override {
    serviceLocator().clear();
    WidgetTest::TearDown();
  }

  test::LoopbackServer server;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  // Built from the storage, so it has to be declared after it.
  SessionManager session{storage};
  test::FakeClock clock;
  std::shared_ptr<ApiClient> client;
};

TEST_F(PatientSearchOverServerTest, AsksPatientsSearchWithTheQueryAndReadsBothShapes) {
  const Json ahmed = patient("Ahmed Ali", "777123456", "PT-1");
  // Each reply serves one request, in this order: a paged list, a bare list, then a server error.
  server.once("GET", u"/api/patients/search/"_s,
              test::Reply::success({{"results", Json::array({ahmed})}, {"count", 1}}));
  server.once("GET", u"/api/patients/search/"_s, test::Reply::success(Json::array({ahmed})));
  server.once("GET", u"/api/patients/search/"_s, test::Reply::error(500, u"Server error"_s));

  // With no source given, the field gets its client from the service locator.
  PatientSearchField field({}, {}, nullptr, nullptr, &clock);
  field.show();
  QLineEdit* edit = field.lineEdit();
  QTest::keyClicks(edit, u"ahmed ali"_s);
  clock.advance(300ms);
  // The fake clock covers only the typing pause. The request runs over a real loopback connection,
  // so the test has to wait for its answer.
  ASSERT_TRUE(test::waitUntil([&] { return !field.isLoading(); }));
  ASSERT_EQ(field.suggestions().size(), 1u);
  EXPECT_EQ(field.suggestions()[0], ahmed);

  QTest::keyClick(edit, Qt::Key_Backspace);
  clock.advance(300ms);
  ASSERT_TRUE(test::waitUntil([&] { return !field.isLoading(); }));
  ASSERT_EQ(field.suggestions().size(), 1u);

  // Starts just before the third request, so the warning found later belongs to the failed search
  // and not to the first two.
  test::LogCapture log;
  QTest::keyClick(edit, Qt::Key_Backspace);
  clock.advance(300ms);
  ASSERT_TRUE(test::waitUntil([&] { return !field.isLoading(); }));
  EXPECT_TRUE(field.suggestions().empty());

  const auto received = server.received("GET", u"/api/patients/search/"_s);
  // Has to stop the test on a wrong count, because the entries are read by index below.
  ASSERT_EQ(received.size(), 3);
  // The space between the words must survive the encoding into the address and back.
  EXPECT_EQ(received[0].queryItem(u"q"_s), u"ahmed ali"_s);
  EXPECT_EQ(received[1].queryItem(u"q"_s), u"ahmed al"_s);
  EXPECT_TRUE(log.contains(LogLevel::warning, u"Patient search failed"_s));
}

TEST(PatientRowTextsTest, FallbacksForMissingValues) {
  EXPECT_EQ(patientTitle(Json::object()), u"Patient"_s);
  // Without a name the initial comes from the fallback title "Patient".
  EXPECT_EQ(patientInitial(Json::object()), u"P"_s);
  EXPECT_EQ(patientInitial(Json{{"full_name", "sara"}}), u"S"_s);
  // Missing parts become empty texts while the separators stay, which leaves the bullet and its
  // spaces.
  EXPECT_EQ(patientSubtitle(Json::object()), u" •  "_s);
  // "gender" stands in when there is no "gender_display", and an empty age adds no brackets, only
  // the space before them.
  EXPECT_EQ(patientSubtitle(Json{{"phone", "777"}, {"gender", "F"}, {"age", ""}}), u"777 • F "_s);
  // Without a "patient_id" the "id" is used. A number is turned into text first and then cut to
  // eight characters.
  EXPECT_EQ(shortPatientId(Json{{"id", 123456789012}}), u"12345678"_s);
}

}  // namespace
}  // namespace hc
