// The panic alerts screen and its read-back dialog against the loopback
// server: the reading of alerts, the two tabs, a failed load and the
// resolve request.

#include "features/lab_services/ui/panic_alerts_screen.h"

#include "features/lab_services/ui/panic_read_back_dialog.h"
#include "lab_services_test_fixture.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

TEST(PanicAlertReading, DefaultsFlagsAndInstants) {
  // An id sent as text is read as a number, "12" giving 12, while text that is no number gives 0.
  // Missing names get placeholder words and a missing time becomes dashes.
  const PanicAlert bare = PanicAlert::fromJson(Json{{"id", "12"}});
  EXPECT_EQ(bare.id, 12);
  EXPECT_EQ(bare.patientName, u"Patient"_s);
  EXPECT_EQ(bare.analyteName, u"Analyte"_s);
  EXPECT_FALSE(bare.alertedAt);
  EXPECT_EQ(panicAlertedText(bare), u"--"_s);
  EXPECT_EQ(PanicAlert::fromJson(Json{{"id", "x"}}).id, 0);

  // Resolved takes both a confirmed read-back and a "resolved_at"; this alert has the first alone.
  const PanicAlert confirmedOnly = PanicAlert::fromJson(Json{{"read_back_confirmed", true}});
  EXPECT_FALSE(confirmedOnly.isResolved());
  // Unlike the id, the flag is not read from text: "true" in quotes counts as not confirmed, so
  // the alert stays unresolved even with its time.
  const PanicAlert textFlag = PanicAlert::fromJson(
      Json{{"read_back_confirmed", "true"}, {"resolved_at", "2026-03-02T09:00:00Z"}});
  EXPECT_FALSE(textFlag.readBackConfirmed);
  EXPECT_FALSE(textFlag.isResolved());
  const PanicAlert resolved = PanicAlert::fromJson(
      Json{{"read_back_confirmed", true}, {"resolved_at", "2026-03-02T09:00:00Z"}});
  EXPECT_TRUE(resolved.isResolved());

  // An instant with an offset is shown in the machine's local time.
  const PanicAlert offset = PanicAlert::fromJson(Json{{"alerted_at", "2026-03-02T08:15:00+03:00"}});
  // 08:15 at +03:00 is 05:15 UTC. The expected text is converted to local time as well, so the
  // test holds in whatever time zone it runs.
  const QDateTime local = QDateTime(QDate(2026, 3, 2), QTime(5, 15), Qt::UTC).toLocalTime();
  EXPECT_EQ(panicAlertedText(offset),
            local.toString(u"HH:mm"_s) + u" • "_s + local.toString(u"yyyy-MM-dd"_s));
  // The repository's path has no "/api/" in front; the server sees it with that prefix, as in the
  // tests below.
  EXPECT_EQ(panicAlertResolvePath(7), u"lis/critical-alerts/7/resolve/"_s);
}

// The tests run on a loaded screen: show() brings it there, cards() reads the list of the current
// tab, and a later server.on() for the same path replaces the reply for the next request.
class PanicAlertsScreenTest : public test::LabServicesTest {
 protected:
  // Takes the whole reply body, so a test can send a bare array or an object with "results"; the
  // screen reads both.
  PanicAlertsScreen* show(const ServerJson& reply) {
    server.on("GET", u"/api/lis/critical-alerts/"_s, Reply::json(200, reply));
    auto* screen = new PanicAlertsScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // The list makes its cards lazily, so they can appear after the load has ended. The wait's
  // result is dropped and the last cards found are returned, which lets the caller's size check
  // report the real number.
  std::vector<QWidget*> cards(PanicAlertsScreen* screen, size_t expected) {
    auto* list = screen->findChild<LazyListView*>(u"panicList"_s);
    std::vector<QWidget*> found;
    test::waitUntil([&] {
      found = slotCards(*list);
      return found.size() == expected;
    });
    return found;
  }
  // The read-back is confirmed but "resolved_at" is left out, and that keeps the alert pending.
  static ServerJson pending(long long id) {
    return {{"id", id},
            {"patient_name", "Ahmed Ali"},
            {"analyte_name", "Potassium"},
            {"value_display", "7.2 mmol/L"},
            {"read_back_confirmed", true},
            {"alerted_at", "2026-03-02T08:15:00Z"}};
  }
};

// Of the three alerts only number 2 has both the confirmation and the time, so the tabs count two
// pending and one resolved.
TEST_F(PanicAlertsScreenTest, TabsSplitPendingFromResolvedWithTheirCounts) {
  PanicAlertsScreen* screen = show({{"results",
                                     {pending(1),
                                      {{"id", 2},
                                       {"read_back_confirmed", true},
                                       {"resolved_at", "2026-03-02T09:00:00Z"},
                                       {"notified_clinician_name", "Huda"}},
                                      {{"id", 3}}}}});
  auto* tabs = screen->findChild<QTabBar*>(u"panicTabs"_s);
  EXPECT_EQ(tabs->tabText(0), u"Pending Alerts (2)"_s);
  EXPECT_EQ(tabs->tabText(1), u"Resolved / Read-Back (1)"_s);
  const std::vector<QWidget*> shown = cards(screen, 2);
  ASSERT_EQ(shown.size(), 2u);
  // A confirmed alert without "resolved_at" keeps its button.
  EXPECT_NE(shown[0]->findChild<QAbstractButton*>(u"documentReadBackButton"_s), nullptr);
  // The second card is alert 3, sent with nothing but its id: the names fall back to placeholders,
  // the result stays empty and the time is dashes.
  EXPECT_EQ(shown[1]->findChild<QLabel*>(u"panicPatient"_s)->text(), u"Patient"_s);
  EXPECT_EQ(shown[1]->findChild<QLabel*>(u"panicResult"_s)->text(),
            u"Analyte: Analyte • Result: "_s);
  EXPECT_EQ(shown[1]->findChild<QLabel*>(u"panicAlerted"_s)->text(), u"Alerted: --"_s);
  tabs->setCurrentIndex(1);
  // Waiting for exactly one card also waits out the two cards of the first tab.
  const std::vector<QWidget*> resolved = cards(screen, 1);
  ASSERT_EQ(resolved.size(), 1u);
  // The reply names no technician, so "Staff" fills that place.
  EXPECT_EQ(resolved[0]->findChild<QLabel*>(u"panicNotified"_s)->text(),
            u"Notified Clinician: Dr. Huda (Audited by Tech: Staff)"_s);
}

TEST_F(PanicAlertsScreenTest, AFailedLoadShowsNoMessageAndKeepsTheList) {
  PanicAlertsScreen* screen = show(ServerJson::array({pending(1)}));
  server.on("GET", u"/api/lis/critical-alerts/"_s, Reply::error(500, u"down"_s));
  click(u"refreshAction"_s);
  // Waits for the second request, the first being the initial load, before looking at isLoading().
  // Otherwise a refresh that had not started yet could pass for one that had ended.
  ASSERT_TRUE(test::waitUntil(
      [this] { return server.received("GET", u"/api/lis/critical-alerts/"_s).size() == 2; }));
  ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
  // The alert from the first load is still there: a failed refresh neither empties the list nor
  // reports anything on the message bar.
  EXPECT_EQ(screen->alerts().size(), 1u);
  EXPECT_TRUE(messages->shown.empty());
}

// The name is checked in two stages: the button needs some text and the tick, and the click then
// refuses a name made only of blanks.
TEST_F(PanicAlertsScreenTest, TheReadBackNeedsANameAndPostsItTrimmed) {
  server.on("POST", u"/api/lis/critical-alerts/1/resolve/"_s, Reply::json(200, {{"id", 1}}));
  PanicAlertsScreen* screen = show(ServerJson::array({pending(1)}));
  cards(screen, 1)[0]->findChild<QAbstractButton*>(u"documentReadBackButton"_s)->click();
  ASSERT_NE(child<PanicReadBackDialog>(u"panicReadBackDialog"_s), nullptr);
  auto* action = child<QAbstractButton>(u"resolveAlertButton"_s);
  child<QCheckBox>(u"readBackConfirmed"_s)->setChecked(true);
  EXPECT_FALSE(action->isEnabled());  // no name yet
  // Three blanks are enough to enable the button, so the refusal has to come from the click, with
  // an error message and no request.
  type(u"clinicianNameField"_s, u"   "_s);
  ASSERT_TRUE(action->isEnabled());
  action->click();
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(server.received("POST", u"/api/lis/critical-alerts/1/resolve/"_s).isEmpty());

  type(u"clinicianNameField"_s, u"  Huda Nasser "_s);
  action->click();
  // The button is off as soon as the click returns, before the reply can arrive, so a second click
  // cannot send the request twice.
  EXPECT_FALSE(action->isEnabled());
  // The dialog goes away by itself once the server has accepted the read-back.
  ASSERT_TRUE(test::waitUntil(
      [this] { return child<PanicReadBackDialog>(u"panicReadBackDialog"_s) == nullptr; }));
  // Comparing the whole list proves that exactly one request went out and that the name lost its
  // outer blanks.
  EXPECT_EQ(bodies("POST", u"/api/lis/critical-alerts/1/resolve/"_s),
            (std::vector<ServerJson>{
                {{"notified_clinician_name", "Huda Nasser"}, {"read_back_confirmed", true}}}));
  // A successful read-back makes the screen load the alerts again, the second GET after the one in
  // show().
  ASSERT_TRUE(test::waitUntil(
      [this] { return server.received("GET", u"/api/lis/critical-alerts/"_s).size() == 2; }));
}

TEST_F(PanicAlertsScreenTest, AFailedReadBackKeepsTheDialog) {
  server.on("POST", u"/api/lis/critical-alerts/1/resolve/"_s, Reply::error(500, u"down"_s));
  PanicAlertsScreen* screen = show(ServerJson::array({pending(1)}));
  // Opens the dialog through the screen's own method, without waiting for a card and its button.
  screen->openReadBack(screen->alerts().front());
  type(u"clinicianNameField"_s, u"Huda"_s);
  child<QCheckBox>(u"readBackConfirmed"_s)->setChecked(true);
  click(u"resolveAlertButton"_s);
  // The typed name passes the local checks, so the first message can only be the server's failure.
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  ASSERT_NE(child<PanicReadBackDialog>(u"panicReadBackDialog"_s), nullptr);
  // The button is enabled again and the name is kept, so the user can retry without typing it
  // anew.
  EXPECT_TRUE(child<QAbstractButton>(u"resolveAlertButton"_s)->isEnabled());
  EXPECT_EQ(child<QLineEdit>(u"clinicianNameField"_s)->text(), u"Huda"_s);
}

}  // namespace
}  // namespace hc
