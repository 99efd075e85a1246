// The emergency sheets, dialogs and board, driven as a user drives them.

#include "er_widgets_fixture.h"

#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/hub_action_sets.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "support/shell_frame.h"

#include <QScrollArea>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

class ErWidgetsTest : public test::ErWidgetsFixture {
 protected:
  // Takes in admissions for any case, so an empty list means that none was sent, not just none for
  // the case under test.
  QList<test::ReceivedRequest> admissions() const {
    QList<test::ReceivedRequest> found;
    for (const auto& request : server.received()) {
      if (request.method == "POST" && request.path.endsWith(u"/admit/"_s)) found << request;
    }
    return found;
  }
  static QStringList comboTexts(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
      QString text = combo->itemText(i);
      // Removes the invisible characters that isolate text of one direction inside the other. They
      // would make two labels that look the same compare as different.
      text.remove(QChar(0x2066)).remove(QChar(0x2068)).remove(QChar(0x2069));
      texts << text;
    }
    return texts;
  }
};

TEST_F(ErWidgetsTest, IntakeSendsOnlyTheVitalsThatWereTaken) {
  offline = true;
  auto* dialog = inSheet(new TriageIntakeDialog(er));
  auto* commit = child<QPushButton>(dialog, "triageCommit");

  // Blank name and complaint are refused.
  typeText(child<QLineEdit>(dialog, "triageName"), u"   "_s);
  // Three blanks in the name count as no name, so both required fields report an error and nothing
  // is queued.
  click(commit);
  EXPECT_TRUE(child<QLabel>(dialog, "triageNameError")->isVisible());
  EXPECT_EQ(child<QLabel>(dialog, "triageNameError")->text(), u"Required"_s);
  EXPECT_TRUE(child<QLabel>(dialog, "triageComplaintError")->isVisible());
  EXPECT_TRUE(outbox->writes.empty());

  // The usual readings are placeholders: nothing is filled in for the nurse.
  EXPECT_TRUE(child<QLineEdit>(dialog, "triageSpo2")->text().isEmpty());
  EXPECT_EQ(child<QLineEdit>(dialog, "triageSpo2")->placeholderText(), u"98"_s);
  // Takes out the blanks typed above, so that only the new name is in the field.
  child<QLineEdit>(dialog, "triageName")->clear();
  typeText(child<QLineEdit>(dialog, "triageName"), u"Mona Hassan"_s);
  typeText(child<QPlainTextEdit>(dialog, "triageComplaint")->viewport(), u"Headache"_s);
  typeText(child<QLineEdit>(dialog, "triageHeartRate"), u"104"_s);
  typeText(child<QLineEdit>(dialog, "triageBloodPressure"), u"130/85"_s);
  click(commit);
  // The click only starts the submission, so the test waits for the write. It asserts because the
  // lines below index the first entry.
  ASSERT_TRUE(test::waitUntil([this] { return !outbox->writes.empty(); }));

  const Json& body = outbox->writes[0].payload;
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(body["new_patient_name"], "Mona Hassan");
  // Text fields left alone are sent as empty text, whereas readings that were not taken are sent
  // as null further down.
  EXPECT_EQ(body["new_patient_phone"], "");
  EXPECT_EQ(body["new_patient_age"], "");
  // The test never touches the gender, so this is the form's preset value.
  EXPECT_EQ(body["new_patient_gender"], "M");
  EXPECT_EQ(body["chief_complaint"], "Headache");
  EXPECT_EQ(body["triage_level"], "yellow") << "from the heart rate alone";
  EXPECT_EQ(body["vitals_hr"], 104);
  EXPECT_EQ(body["vitals_bp"], "130/85");
  // A null keeps "not measured" apart from a normal reading. If the placeholder 98 were sent for
  // the saturation, the server would store a value nobody took.
  for (const char* untaken : {"vitals_spo2", "vitals_temp", "vitals_resp_rate", "gcs_score"}) {
    EXPECT_TRUE(body[untaken].is_null()) << untaken;
  }
  EXPECT_TRUE(test::waitUntil([this] { return !sheet || !sheet->isOpen(); }))
      << "the sheet closes once queued";
}

TEST_F(ErWidgetsTest, IntakeRefusesUnreadableOrImpossibleVitalsAndComputesNoAcuity) {
  offline = true;
  auto* dialog = inSheet(new TriageIntakeDialog(er));
  typeText(child<QLineEdit>(dialog, "triageName"), u"Omar Saleh"_s);
  typeText(child<QPlainTextEdit>(dialog, "triageComplaint")->viewport(), u"Fall"_s);
  struct Case {
    const char* field;
    QString typed;
    QString message;
  };
  // Each row breaks a rule in its own way: "8O" ends in a letter, 140 lies above the range, 2 is
  // just below the lowest score of 3, "37,5" uses a decimal comma, 1200 is beyond the systolic
  // limit and the phone number contains a letter.
  const Case cases[] = {
      {"triageSpo2", u"8O"_s, u"SpO2 must be a whole number from 0 to 100 %."_s},
      {"triageSpo2", u"140"_s, u"SpO2 must be a whole number from 0 to 100 %."_s},
      {"triageGcs", u"2"_s, u"GCS must be a whole number from 3 to 15."_s},
      {"triageTemperature", u"37,5"_s, u"Temperature must be a number from 25 to 45 °C."_s},
      {"triageBloodPressure", u"1200/80"_s,
       u"Blood pressure is written systolic/diastolic, e.g. 120/80, within 0-300 / 0-200 mmHg."_s},
      {"triagePhone", u"05x1234"_s, u"Phone numbers take digits, blanks and one leading + only."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    auto* field = child<QLineEdit>(dialog, c.field);
    field->setText(c.typed);
    click(child<QPushButton>(dialog, "triageCommit"));
    // An error label is named after its field, so "triageSpo2" has "triageSpo2Error"; a new field
    // needs the same pattern to be tested here.
    auto* error = child<QLabel>(dialog, (std::string(c.field) + "Error").c_str());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), c.message);
    // Emptied again so that the next row is refused for its own field and not for this one.
    field->clear();
  }
  EXPECT_FALSE(er.state().isSubmitting);
  EXPECT_TRUE(er.state().cases.empty()) << "no case, so no acuity, from what could not be read";
  EXPECT_TRUE(outbox->writes.empty());
  // No vibration either: a refused form must not feel like a registered case.
  EXPECT_TRUE(haptics->played.empty());

  // Emptied, the sign takes no part; the line goes with the next commit.
  click(child<QPushButton>(dialog, "triageCommit"));
  ASSERT_TRUE(test::waitUntil([this] { return !outbox->writes.empty(); }));
  EXPECT_FALSE(child<QLabel>(dialog, "triageSpo2Error")->isVisible());
  // With name and complaint but not a single reading, the case comes out green. That the commit
  // goes through also shows that emptied fields no longer block it.
  EXPECT_EQ(outbox->writes[0].payload["triage_level"], "green");
}

TEST_F(ErWidgetsTest, AdmissionOffersOnlyFreeBedsAndAsksForOne) {
  auto* dialog = openAdmission(9);
  auto* beds = child<QComboBox>(dialog, "erAdmissionBed");
  // Only beds 1 and 3 of the four served are free, and they keep the order they were served in.
  // Bed 3 has an empty floor, so its label shows the plain word "Floor" in the brackets.
  EXPECT_EQ(comboTexts(beds), (QStringList{u"General Ward A — Bed A-1 (1st Floor)"_s,
                                           u"Surgical Ward B — Bed B-1 (Floor)"_s}));
  EXPECT_EQ(child<QPlainTextEdit>(dialog, "erAdmissionDiagnosis")->toPlainText(),
            u"[ER Transfer]: Chest pain"_s);
  auto* confirm = child<QPushButton>(dialog, "erAdmissionConfirm");
  // Confirm can be pressed before a bed is chosen, since free beds exist; the press is answered
  // with a message and sends nothing.
  ASSERT_TRUE(confirm->isEnabled());

  click(confirm);
  EXPECT_EQ(messages->texts(), QStringList{u"Please select an available ward bed."_s});
  EXPECT_TRUE(admissions().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());

  // A chosen bed that is taken meanwhile is dropped at the next reload.
  beds->setFocus();
  // Nothing is selected at first, so the first key press goes to bed 1 and the second to bed 3.
  QTest::keyClick(beds, Qt::Key_Down);
  QTest::keyClick(beds, Qt::Key_Down);
  EXPECT_EQ(dialog->selectedBedId(), 3);
  serveBeds(Json::array({bedRow(1, "available", "General Ward A", "A-1", "1st Floor"),
                         bedRow(3, "occupied", "Surgical Ward B", "B-1", "")}));
  // The load is started on the board, not on the dialog: the open dialog follows the board's state
  // and updates its list and selection itself.
  test::await(board.loadHospitalStats());
  // The selection is cleared and does not jump to the remaining bed 1, so the patient cannot end
  // up in a bed that nobody chose.
  EXPECT_EQ(dialog->selectedBedId(), std::nullopt);
  EXPECT_EQ(beds->count(), 1);

  // No free bed: the alert replaces the list and confirm is disabled.
  serveBeds(Json::array({bedRow(1, "occupied", "General Ward A", "A-1", "1st Floor")}));
  test::await(board.loadHospitalStats());
  EXPECT_TRUE(child<QWidget>(dialog, "erAdmissionNoBed")->isVisible());
  EXPECT_FALSE(beds->isVisible());
  EXPECT_FALSE(confirm->isEnabled());
}

TEST_F(ErWidgetsTest, AdmissionConfirmedOfflineClosesAndQueues) {
  cacheCases(Json::array({caseRow(9, "orange", "Mona Hassan", "2026-03-01T08:00:00")}));
  // The cases are read from the cache while offline. The beds have to come from the server, so the
  // flag goes back to false for openAdmission(), which waits for that request.
  offline = true;
  test::await(er.loadTriageCases());
  serveBeds(Json::array({bedRow(1, "available", "General Ward A", "A-1", "1st Floor")}));
  offline = false;  // the board's reload reads the beds
  auto* dialog = openAdmission(9);
  // Offline again only after the beds have arrived, so that the confirmation is what ends up in
  // the outbox.
  offline = true;
  auto* beds = child<QComboBox>(dialog, "erAdmissionBed");
  beds->setFocus();
  // One key press is enough here, as bed 1 is the only one served.
  QTest::keyClick(beds, Qt::Key_Down);
  click(child<QPushButton>(dialog, "erAdmissionConfirm"));

  ASSERT_TRUE(test::waitUntil([this] { return !sheet || !sheet->isOpen(); }));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"hospital/er/triage/9/admit/"_s);
  EXPECT_EQ(outbox->writes[0].payload["bed_id"], 1);
  // The board marks the patient as admitted at once, before the queued write has reached the
  // server.
  EXPECT_TRUE(er.state().cases[0].isAdmitted());
}

TEST_F(ErWidgetsTest, TheHubTileOnAnAdmissionAdmitsNothing) {
  // The hub tile opens the dialog by its registered name, so the test registers a builder that
  // hands the arguments on just as they arrive. SetUp() has emptied the registry, and this entry
  // is the only one.
  featureDialogRegistry().addDialog(u"ErToIpdAdmissionDialog"_s, [this](const DialogArguments& a) {
    return new ErToIpdAdmissionDialog({.emergency = er, .board = board}, a.integer(u"erCaseId"_s),
                                      a.text(u"patientName"_s), a.text(u"chiefComplaint"_s));
  });
  // The tile is looked up by its English label, so the search depends on the fixture's language.
  const auto tiles = hubActionsFor(7, u"/hospital/inpatient/7"_s, false, u"NURSE"_s);
  const auto tile = std::find_if(tiles.begin(), tiles.end(), [](const HubAction& a) {
    return a.label == u"ER Triage Quick Admit"_s;
  });
  // Asserted because the next line dereferences the iterator, and doing that at the end of the
  // list is undefined.
  ASSERT_NE(tile, tiles.end());
  tile->run(HubTileContext{&host, {}});

  auto* dialog = host.findChild<ErToIpdAdmissionDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(child<QWidget>(dialog, "erAdmissionNoCase")->isVisible());
  auto* confirm = child<QPushButton>(dialog, "erAdmissionConfirm");
  EXPECT_FALSE(confirm->isEnabled());
  // Called directly to get round the disabled button: the method has to refuse a missing case by
  // itself, as the button is not its only way in.
  dialog->submitErAdmission();
  // Gives a request that was wrongly started the chance to show up before the two checks for
  // "nothing sent".
  QCoreApplication::processEvents();
  EXPECT_TRUE(admissions().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(ErWidgetsTest, CodeBlueSendsItsDefaultsAndStaysOpenUnlessConfirmed) {
  // The answer is HTTP 200 with an error status, so the dialog has to look at the body before it
  // reports an alarm as sent.
  server.once("POST", u"/api/hospital/emergency/code-blue/"_s,
              Reply::json(200, {{"status", "error"}, {"message", "Paging system offline"}}));
  auto* content = new CodeBlueDialog(repository);
  // Guarded, because a closed dialog may be destroyed; the last check accepts either a null
  // pointer or a closed dialog.
  QPointer<CentredDialog> dialog = CentredDialog::open(&host, content, {.dismissible = false});
  click(child<QPushButton>(content, "codeBlueSend"));
  // Waits for the message and not for the request, since the message appears only after the answer
  // has been handled.
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));

  const auto sent = server.received("POST", u"/api/hospital/emergency/code-blue/"_s);
  ASSERT_EQ(sent.size(), 1);
  // Nothing was chosen before the click, so these are the preset code and place, and the body
  // holds nothing else.
  EXPECT_EQ(sent[0].json(),
            (test::ServerJson{{"emergency_type", "CODE_BLUE"},
                              {"location", "Emergency Room (ER) / Resuscitation Bay"}}));
  EXPECT_EQ(messages->texts(), QStringList{u"Broadcast failed: Paging system offline"_s});
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isOpen());
  // The busy state has to end after a failure too, or the second attempt below could not be sent.
  EXPECT_FALSE(content->isBroadcasting());

  // A confirmed alarm for the chosen code closes the dialog.
  server.once("POST", u"/api/hospital/emergency/code-blue/"_s, Reply::success(Json::object()));
  // Index 1 is the Code Red entry, as the wording of the message below shows.
  child<QComboBox>(content, "codeBlueCode")->setCurrentIndex(1);
  click(child<QPushButton>(content, "codeBlueSend"));
  // The failure message is still recorded, so the second message brings the count to 2.
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 2; }));
  EXPECT_EQ(messages->last().text, u"🚨 CODE RED EMERGENCY BROADCAST SENT TO ALL MEDICAL STAFF!"_s);
  EXPECT_EQ(messages->last().duration, std::chrono::milliseconds(5000));
  EXPECT_TRUE(!dialog || !dialog->isOpen());
}

TEST_F(ErWidgetsTest, BedCodeBlueShowsTheServersWordOnceAtATime) {
  // The 50 ms delay keeps the first alarm under way while the second call is made; with an
  // immediate answer the two might not overlap.
  server.on("POST", u"/api/hospital/beds/12/code-blue/"_s,
            Reply::success(Json::object()).after(std::chrono::milliseconds(50)));
  QWidget screen;
  auto first = dispatchBedCodeBlue(&screen, 12, false, repository);
  auto second = dispatchBedCodeBlue(&screen, 12, false, repository);
  // The second call is awaited first. It finishes without a request or message of its own, which
  // the counts of 1 below confirm.
  test::await(std::move(second));
  test::await(std::move(first));
  EXPECT_EQ(server.received("POST", u"/api/hospital/beds/12/code-blue/"_s).size(), 1);
  EXPECT_EQ(messages->texts(), QStringList{u"🚨 CODE BLUE ALARM DISPATCHED"_s});
  EXPECT_TRUE(messages->last().bold);

  server.on("POST", u"/api/hospital/beds/12/code-blue/"_s,
            Reply::json(200, {{"status", "error"}, {"message", "Bed has no patient"}}));
  // The earlier alarm is finished, so a new one for the same bed goes through, and the server's
  // own words are shown in place of the success text.
  test::await(dispatchBedCodeBlue(&screen, 12, false, repository));
  EXPECT_EQ(messages->last().text, u"Bed has no patient"_s);
}

TEST_F(ErWidgetsTest, BoardCountsFiltersAndCards) {
  serveCases(Json::array({caseRow(1, "red", "Red Admitted", "2026-03-01T08:00:00", "admitted"),
                          caseRow(2, "orange", "Orange Waiting", "2026-03-01T08:10:00")}));
  // Loaded before the screen exists, so the screen has to take its first content from the
  // notifier's present state and not wait for a change.
  test::await(er.loadTriageCases());
  ErTriageScreen screen(router, &er);
  screen.resize(1000, 800);
  screen.show();
  const auto text = [&screen](const char* name) {
    // When the label is missing, child() records a failure and the text is empty, so the remaining
    // checks still run.
    return child<QLabel>(&screen, name) ? child<QLabel>(&screen, name)->text() : QString();
  };
  const auto button = [&screen](const char* name) { return child<QPushButton>(&screen, name); };
  EXPECT_EQ(text("erPanicCount"), u"1"_s);
  EXPECT_EQ(text("erActiveCount"), u"1"_s);
  EXPECT_EQ(text("erLastSync"), clock.now().toString(u"HH:mm:ss"_s));
  EXPECT_EQ(button("erTab0")->text(), u"Waiting (1)"_s);
  EXPECT_EQ(button("erTab1")->text(), u"Admitted (1)"_s);
  EXPECT_EQ(button("erTab2")->text(), u"All (2)"_s);
  // The chips count all cases, whatever tab is open: the red one is admitted and hidden from the
  // Waiting tab, yet P1 shows 1.
  EXPECT_EQ(button("erChipP1")->text(), u"P1 Red (1)"_s);
  EXPECT_EQ(button("erChipP2")->text(), u"P2 Orange (1)"_s);
  EXPECT_EQ(button("erChipP3")->text(), u"P3 Yellow (0)"_s);

  // Level and tab apply together. Red within Waiting leaves no case, so the empty notice appears
  // although the chip says 1.
  click(button("erChipP1"));
  EXPECT_EQ(er.state().levelFilter, TriageAcuityLevel::red);
  EXPECT_TRUE(child<QWidget>(&screen, "erEmpty")->isVisible()) << "the red case is admitted";
  // Pressing the active chip again takes the filter off, which also lets the All tab below show
  // both cases.
  click(button("erChipP1"));
  EXPECT_EQ(er.state().levelFilter, std::nullopt);
  click(button("erTab2"));
  EXPECT_EQ(er.state().tab, ERFilterTab::all);
  EXPECT_EQ(child<LazyListView>(&screen, "erCaseList")->rowCount(), 2);

  // The search field shows the kept query on the next visit.
  typeText(child<DebouncedSearchField>(&screen, "erSearch")->lineEdit(), u" orange "_s);
  // The blanks around the word are dropped before the query is kept.
  EXPECT_EQ(er.state().searchQuery, u"orange"_s);
  // The query lives in the notifier and not in the screen, so a second screen on the same notifier
  // starts with it.
  ErTriageScreen again(router, &er);
  EXPECT_EQ(child<DebouncedSearchField>(&again, "erSearch")->text(), u"orange"_s);
}

TEST_F(ErWidgetsTest, TheIntakeButtonBesideTheCollapsedHubOpensTheIntakeSheet) {
  serveCases(Json::array());
  // Holds only this one screen, built with the fixture's notifier, so the shell frame shows the
  // board under test.
  ScreenRegistry shown;
  shown.add(u"ErTriageScreen"_s, [this](const ScreenContext& context) {
    return new ErTriageScreen(context.router, &er);
  });
  test::expectFloatingButtonOpensSheet<TriageIntakeDialog>(
      shown, ShellUser{u"Salma Ali"_s, u"NURSE"_s, u"14"_s, u"hospital"_s},
      u"/hospital/er-triage"_s, u"erIntakeButton"_s, &setLanguage);
}

// The board's cards are rows of a lazily built list: a reload binds them
// again in place, an opened card stays open, and a card's action acts on
// the case the card shows now.
TEST_F(ErWidgetsTest, BoardCardsFollowReloadsAndActOnTheirOwnCase) {
  // Odd ids are red and even ones green, so thirty red cases fill the top. All arrive at the same
  // minute, and the later check on row 0 relies on case 1 staying first among them.
  Json rows = Json::array();
  for (int id = 1; id <= 60; ++id) {
    rows.push_back(caseRow(id, id % 2 ? "red" : "green", ("Case " + std::to_string(id)).c_str(),
                           "2026-03-01T08:00:00"));
  }
  serveCases(rows);
  test::await(er.loadTriageCases());
  std::vector<DialogArguments> opened;
  // Records the arguments and returns an empty widget, so the card's action can be checked without
  // the real admission dialog and its bed request.
  featureDialogRegistry().addDialog(u"ErToIpdAdmissionDialog"_s,
                                    [&opened](const DialogArguments& arguments) {
                                      opened.push_back(arguments);
                                      return new QWidget;
                                    });
  ErTriageScreen screen(router, &er, &host);
  screen.resize(host.size());
  screen.show();
  // The list builds cards for the visible area, so it needs its size and first layout before rows
  // are counted or fetched.
  QCoreApplication::processEvents();
  auto* list = child<LazyListView>(&screen, "erCaseList");
  ASSERT_EQ(list->rowCount(), 60);
  EXPECT_LT(list->boundCount(), 30) << "only the cards in view are built";

  // The cast is unchecked and relies on every row of this list being a TriageCaseCard. A row that
  // is not built at the moment may give null, hence the assertion.
  auto* second = static_cast<TriageCaseCard*>(list->rowWidget(1));
  ASSERT_NE(second, nullptr);
  const int closedHeight = list->rowRect(1).height();
  // Read from the card and compared later, so the test does not depend on which case is in the
  // second row.
  const QString caseName = second->findChild<QLabel*>(u"triagePatientName"_s)->text();
  QTest::mouseClick(second->findChild<QWidget*>(u"triageCaseHead"_s), Qt::LeftButton);
  EXPECT_TRUE(second->isExpanded());
  EXPECT_GT(list->rowRect(1).height(), closedHeight) << "the list measures the opened card";
  // QRect::bottom() is the last line inside the rectangle, so a row that follows directly has a
  // top one greater. The check fails only if the opened card overlaps the next by more than that
  // line.
  EXPECT_GE(list->rowRect(2).top(), list->rowRect(1).bottom());

  // A reload that changes another case binds it in place and keeps the
  // opened card open.
  rows[0]["chief_complaint"] = "Now worse";
  serveCases(rows);
  test::await(er.loadTriageCases());
  // Compares the pointers: the very same widget has to stay in the row. A new card would lose its
  // open state and the keyboard focus.
  EXPECT_EQ(list->rowWidget(1), second);
  EXPECT_TRUE(second->isExpanded());
  EXPECT_EQ(second->findChild<QLabel*>(u"triagePatientName"_s)->text(), caseName);
  // Row 0 is the case that changed, so its card shows that rebinding really carries new content
  // and does not only keep the old.
  EXPECT_EQ(list->rowWidget(0)->findChild<QLabel*>(u"triageComplaint"_s)->text(), u"Now worse"_s);

  auto* action = second->findChild<QPushButton*>(u"triageCaseAction"_s);
  action->setFocus();
  // Uses the keyboard, so it also shows that the action works without a mouse.
  QTest::keyClick(action, Qt::Key_Space);
  ASSERT_EQ(opened.size(), 1u);
  // The id is taken from the card at the moment of the press. An action tied to the case the card
  // was first built for would admit the wrong patient after a reload.
  EXPECT_EQ(opened[0].integer(u"erCaseId"_s), second->caseId());
  EXPECT_EQ(opened[0].text(u"patientName"_s), caseName);
  delete host.findChild<BottomSheet*>();

  // Far down the list the pooled cards show other cases, closed unless
  // opened.
  list->scrollToRow(59);
  QCoreApplication::processEvents();
  auto* last = static_cast<TriageCaseCard*>(list->rowWidget(59));
  ASSERT_NE(last, nullptr);
  // A card used for another case before must not bring its open state along; whether a card is
  // open belongs to the case.
  EXPECT_FALSE(last->isExpanded());
  // Cards in use and cards kept for reuse together stay below 40 for 60 cases, so scrolling reuses
  // cards and does not pile them up.
  EXPECT_LT(list->boundCount() + list->pooledCount(), 40);
}

TEST_F(ErWidgetsTest, CardChipsShowMissingValuesAndAlarms) {
  // The card is built straight from a case, without list or server. Only saturation and
  // temperature are set, so the other chips have to cope with missing readings.
  TriageCase c;
  c.id = 5;
  c.patientName = u"Mona"_s;
  c.level = TriageAcuityLevel::blue;
  c.spo2 = 91;
  c.temperature = 37.0;
  TriageCaseCard card(c, false, true);
  const auto chip = [&card](const char* name) { return child<QLabel>(&card, name); };
  EXPECT_TRUE(chip("vital_SpO2")->property("alarming").toBool());
  EXPECT_EQ(chip("vital_SpO2")->accessibleName(), u"SpO2: 91%"_s);
  // A missing reading shows dashes and raises no alarm; treating it as 0 would mark every patient
  // who was not measured.
  EXPECT_FALSE(chip("vital_HR")->property("alarming").toBool());
  EXPECT_EQ(chip("vital_HR")->accessibleName(), u"HR: -- bpm"_s);
  EXPECT_EQ(chip("vital_BP")->accessibleName(), u"BP: --/--"_s);
  // The temperature keeps one decimal even when it is whole, so 37.0 is not shortened to 37.
  EXPECT_EQ(chip("vital_Temp")->accessibleName(), u"Temp: 37.0°C"_s);
  EXPECT_EQ(chip("vital_GCS")->accessibleName(), u"GCS: --/15"_s);
  EXPECT_FALSE(chip("vital_GCS")->property("alarming").toBool());
  EXPECT_EQ(child<QLabel>(&card, "triageBadge")->text(), u"P5"_s);

  // A case made on this device waits for the server before it is admitted.
  c.isOfflineMock = true;
  // The same case with only the offline mark set. The server does not know its id yet, so an
  // admission would have nothing to refer to; the button is disabled and a pending line is shown.
  TriageCaseCard local(c, false, true);
  EXPECT_FALSE(child<QPushButton>(&local, "triageCaseAction")->isEnabled());
  EXPECT_NE(local.findChild<QLabel*>(u"triagePendingSync"_s), nullptr);
}

}  // namespace
}  // namespace hc
