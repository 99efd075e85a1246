// The booking wizard as a patient drives it: the doctors and times it
// offers, the day's bounds, the payload it books (never a time the patient
// was not shown), the complaint check, and what it does once the booking is
// kept or refused.

#include "features/patient/ui/patient_booking_screen.h"
#include "features/patient/patient_screens_fixture.h"

#include "core/i18n/language.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/message_bar.h"
#include "support/fake_date_time_picker.h"
#include "support/gate.h"
#include "support/recording_message_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Runs the booking wizard against scripted replies and follows the chosen doctor, day and time
// into a booking. Doctors and times come from the test server, the date from a queued picker
// answer, and a confirmed booking lands in repo->bookings, where the tests read it back. Replies
// and picker answers must be set up before the wizard or the click that asks for them. The doctors
// below have ids 12 and 15, which the slot addresses and expected payloads repeat; the first in
// the list is the one preselected.
const ServerJson kDoctors = ServerJson::array(
    {{{"id", 12}, {"full_name", "Samir Haddad"}, {"specialization", "internal_medicine"}},
     {{"id", 15}, {"full_name", "Lina Faris"}, {"specialization", "pediatrics"}}});

class PatientBookingScreenTest : public test::PatientScreensFixture {
 protected:
  // Starting at the wizard's own address makes leaving it visible as a changed router location.
  PatientBookingScreenTest() { router.push(u"/patient/book"_s); }

  // The wizard shown, once its doctors (and the first doctor's times) are in.
  std::unique_ptr<PatientBookingScreen> openWizard() {
    auto screen = std::make_unique<PatientBookingScreen>(
        router, PatientBookingScreen::Dependencies{
                    .portal = appPortal(),
                    .booking = [this]() -> DoctorDashboardNotifier& { return practice(); },
                    .user = [this] { return std::optional<UserProfile>(user); }});
    screen->resize(900, 1000);
    screen->show();
    // Both conditions are needed: isLoadingDoctors is also false before the load starts, and a
    // request that has been received may still be waiting for its reply.
    EXPECT_TRUE(test::waitUntil([&] {
      return !server.received("GET", u"/api/catalog/network-doctors/"_s).isEmpty() &&
             !appPortal().state().isLoadingDoctors;
    }));
    QCoreApplication::processEvents();
    return screen;
  }

  void serveDoctors(const ServerJson& doctors) {
    server.on("GET", u"/api/catalog/network-doctors/"_s, Reply::success(doctors));
  }

  // Gives null while no chip for that time exists, which lets tests wait for the times to arrive
  // by polling it.
  static QPushButton* chip(PatientBookingScreen& s, const QString& time) {
    return s.findChild<QPushButton*>(u"bookingSlot_"_s + time);
  }
  static void typeComplaint(PatientBookingScreen& s, const QString& text) {
    s.findChild<QPlainTextEdit*>(u"bookingComplaint"_s)->setPlainText(text);
  }
  static void confirm(PatientBookingScreen& s) {
    QTest::mouseClick(s.findChild<QPushButton*>(u"bookingConfirmButton"_s), Qt::LeftButton);
  }

  test::ScopedDateTimePicker picker;
  test::ScopedMessageBar messages;
};

TEST_F(PatientBookingScreenTest, PayloadTable) {
  struct Case {
    const char* name;
    bool doctors;
    const char* language;
    std::optional<QString> tapped;
    bool withPhone;
    const char* doctorName;
    qint64 doctorId;
    const char* time;
    const char* phone;
  };
  // Tomorrow at 09:00 is the default, so a case without a tapped time expects 09:00:00. Without
  // doctors the booking falls to id 1 under a name in the interface language.
  const Case cases[] = {
      {"no doctors, English", false, "en", std::nullopt, true, "Attending Specialist", 1,
       "09:00:00", "+967777123456"},
      {"no doctors, Arabic", false, "ar", std::nullopt, true, "طبيب المركز", 1, "09:00:00",
       "+967777123456"},
      {"a chosen 14:15", true, "en", u"14:15"_s, true, "Dr. Samir Haddad", 12, "14:15:00",
       "+967777123456"},
      {"no phone sends the username", true, "en", std::nullopt, false, "Dr. Samir Haddad", 12,
       "09:00:00", "patient"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A portal notifier kept from the case before could still hold that case's doctors, so the
    // factory is installed anew for each case.
    hc::testing::installPatientPortalFactory(
        [this] { return std::make_unique<PatientPortalNotifier>(channel()); });
    // openWizard waits for a doctors request to have been received; one left over from the case
    // before would end that wait at once.
    server.clearReceived();
    setLanguage(c.language);
    serveDoctors(c.doctors ? kDoctors : ServerJson::array());
    // These times are for doctor 12 and tomorrow, the wizard's starting day. The cases without
    // doctors use id 1 and so do not match this address; there the chips are the standard times.
    server.on("GET",
              u"/api/appointments/slots/12/"_s +
                  todayOnThisMachine().addDays(1).toString(u"yyyy-MM-dd"_s) + u'/',
              Reply::success(ServerJson::array({"09:00", "14:15"})));
    // The fixture's user is not restored between cases, so the phone stays gone for the rest of
    // the loop. The case without a phone therefore has to stay last in the table.
    if (!c.withPhone) user.phoneNumber.reset();
    auto screen = openWizard();
    if (!c.doctors) {
      auto* combo = screen->findChild<QComboBox*>(u"bookingDoctorChoice"_s);
      // An empty doctors list still leaves one choice, with id 1, so a booking remains possible.
      ASSERT_EQ(combo->count(), 1);
      EXPECT_EQ(combo->currentData().toLongLong(), 1);
    }
    // openWizard waits for the doctors but not for the separate times request, so a test has to
    // wait for the chip it needs.
    ASSERT_TRUE(test::waitUntil([&] { return chip(*screen, u"09:00"_s) != nullptr; }));
    EXPECT_TRUE(chip(*screen, u"09:00"_s)->isChecked()) << "the default is drawn chosen";
    if (c.tapped) {
      ASSERT_TRUE(test::waitUntil([&] { return chip(*screen, *c.tapped) != nullptr; }));
      QTest::mouseClick(chip(*screen, *c.tapped), Qt::LeftButton);
      // Choosing 14:15 must clear the default, as one time at most can be chosen.
      EXPECT_FALSE(chip(*screen, u"09:00"_s)->isChecked());
    }
    // Reads the payload without confirming, so nothing is booked in this test.
    const std::optional<Json> payload = screen->bookingPayload();
    ASSERT_TRUE(payload);
    EXPECT_EQ(textOr(*payload, "doctor_name"), QString::fromUtf8(c.doctorName));
    EXPECT_EQ(wholeNumberOr(*payload, "doctor_id"), c.doctorId);
    // The chip shows hours and minutes and the payload adds the seconds: 14:15 becomes 14:15:00.
    EXPECT_EQ(textOr(*payload, "time"), QString::fromUtf8(c.time));
    // With the phone removed the username takes its place, so the field is not left empty.
    EXPECT_EQ(textOr(*payload, "patient_phone"), QString::fromUtf8(c.phone));
    EXPECT_EQ(textOr(*payload, "patient_name"), u"Mona Saleh"_s);
    EXPECT_EQ(wholeNumberOr(*payload, "patient_id"), 42);
    EXPECT_EQ(textOr(*payload, "date"), todayOnThisMachine().addDays(1).toString(u"yyyy-MM-dd"_s));
  }
}

TEST_F(PatientBookingScreenTest, ServerTimesWithoutTheDefaultAskForATimeAndBookNothing) {
  setLanguage("en");
  serveDoctors(kDoctors);
  // Neither time is the default 09:00, so the wizard has no offered time to preselect and must not
  // fall back on 09:00 in the payload.
  server.on("GET",
            u"/api/appointments/slots/12/"_s +
                todayOnThisMachine().addDays(1).toString(u"yyyy-MM-dd"_s) + u'/',
            Reply::success(ServerJson::array({"16:30", "17:15"})));
  auto screen = openWizard();
  ASSERT_TRUE(test::waitUntil([&] { return chip(*screen, u"16:30"_s) != nullptr; }));
  EXPECT_FALSE(screen->findChild<QLabel*>(u"bookingStandardSlotsNote"_s)->isVisible());
  for (const QString& time : screen->shownTimes()) EXPECT_FALSE(chip(*screen, time)->isChecked());
  // With the complaint filled in, the missing time is the one thing left that can stop the
  // booking.
  typeComplaint(*screen, u"Chest pain"_s);
  confirm(*screen);
  EXPECT_TRUE(screen->findChild<QLabel*>(u"bookingSlotError"_s)->isVisible());
  EXPECT_EQ(screen->findChild<QLabel*>(u"bookingSlotError"_s)->text(), u"Please choose a time."_s);
  EXPECT_TRUE(repo->bookings.empty());

  // The complaint typed before is still in place, so choosing a time is all the second confirm
  // needs.
  QTest::mouseClick(chip(*screen, u"17:15"_s), Qt::LeftButton);
  confirm(*screen);
  ASSERT_TRUE(test::waitUntil([&] { return !repo->bookings.empty(); }));
  EXPECT_EQ(textOr(repo->bookings[0], "time"), u"17:15:00"_s);
}

TEST_F(PatientBookingScreenTest, BlankComplaintIsRefusedAndTheDayStaysWithinThirtyDays) {
  setLanguage("en");
  serveDoctors(ServerJson::array());
  // With no doctors there are no server times to show, so the wizard offers its standard ones and
  // says so in a note.
  auto screen = openWizard();
  EXPECT_TRUE(screen->findChild<QLabel*>(u"bookingStandardSlotsNote"_s)->isVisible());
  EXPECT_EQ(screen->shownTimes(), PatientBookingScreen::screenStandardTimes());
  // Three spaces count as blank because the text is trimmed before the check. The time is not in
  // the way, since the default 09:00 is among the standard times.
  typeComplaint(*screen, u"   "_s);
  confirm(*screen);
  auto* error = screen->findChild<QLabel*>(u"bookingComplaintError"_s);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), u"Required"_s);
  EXPECT_TRUE(repo->bookings.empty());

  const QDate today = todayOnThisMachine();
  // The answer is queued before the click that opens the picker.
  picker->dates.push_back(today);
  QTest::mouseClick(screen->findChild<QPushButton*>(u"bookingDateTile"_s), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return screen->selectedDate() == today; }));
  ASSERT_EQ(picker->dateRequests.size(), 1u);
  EXPECT_EQ(picker->dateRequests[0].first, today) << "today can be picked";
  // Counted from today, so with today on 1 March the last day offered is 31 March. The picker
  // opens on tomorrow, the day selected until now.
  EXPECT_EQ(picker->dateRequests[0].last, today.addDays(30)) << "day 31 cannot";
  EXPECT_EQ(picker->dateRequests[0].initial, today.addDays(1));
  EXPECT_EQ(screen->findChild<QLabel*>(u"bookingDateText"_s)->text(),
            formatDate(today, u"dddd, MMMM d, yyyy", u"en"));
}

TEST_F(PatientBookingScreenTest, ANewDoctorOrDayDropsTheChosenTime) {
  setLanguage("en");
  serveDoctors(kDoctors);
  auto screen = openWizard();
  ASSERT_TRUE(test::waitUntil([&] { return chip(*screen, u"10:30"_s) != nullptr; }));
  QTest::mouseClick(chip(*screen, u"10:30"_s), Qt::LeftButton);
  EXPECT_EQ(screen->selectedSlot(), u"10:30"_s);

  auto* combo = screen->findChild<QComboBox*>(u"bookingDoctorChoice"_s);
  combo->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test emits it to act as one.
  Q_EMIT combo->activated(1);
  EXPECT_EQ(screen->selectedDoctorId(), 15);
  // The time is dropped even though 10:30 is offered for the new doctor too, as the next click
  // shows.
  EXPECT_FALSE(screen->selectedSlot());

  // A time is chosen again so that the change of day has something to drop.
  QTest::mouseClick(chip(*screen, u"10:30"_s), Qt::LeftButton);
  picker->dates.push_back(todayOnThisMachine().addDays(3));
  QTest::mouseClick(screen->findChild<QPushButton*>(u"bookingDateTile"_s), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->selectedSlot(); }));
  // The new times must be asked for with both changes in the address, doctor 15 and the day three
  // days from now.
  EXPECT_TRUE(test::waitUntil([&] {
    return !server
                .received("GET", u"/api/appointments/slots/15/"_s +
                                     todayOnThisMachine().addDays(3).toString(u"yyyy-MM-dd"_s) +
                                     u'/')
                .isEmpty();
  }));
}

TEST_F(PatientBookingScreenTest, AKeptBookingIsToldAndLeavesARefusedOneStaysInRed) {
  setLanguage("en");
  serveDoctors(kDoctors);
  auto screen = openWizard();
  typeComplaint(*screen, u"  Headache  "_s);

  // While the booking runs the button is disabled.
  repo->bookingStatus = WriteStatus::queued;
  auto* button = screen->findChild<QPushButton*>(u"bookingConfirmButton"_s);
  // Holds the button's state at each change of the booking notifier; the first entry is from the
  // start of the booking, when the button must be disabled.
  std::vector<bool> enabledWhileBooking;
  // Qt calls slots in the order they were connected, so this one reads the button after any slot
  // the wizard connected earlier. The screen as context ends the connection when the screen goes.
  QObject::connect(&practice(), &DoctorDashboardNotifier::stateChanged, screen.get(),
                   [&] { enabledWhileBooking.push_back(button->isEnabled()); });
  confirm(*screen);
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == u"/patient/dashboard"_s; }));
  ASSERT_EQ(repo->bookings.size(), 1u);
  ASSERT_FALSE(enabledWhileBooking.empty());
  EXPECT_FALSE(enabledWhileBooking.front());
  // The spaces around the typed text are trimmed before it is sent.
  EXPECT_EQ(textOr(repo->bookings[0], "chief_complaint"), u"Headache"_s);
  // The text for a queued booking; it follows from the status set above and not from a real loss
  // of connection.
  EXPECT_EQ(messages->last().text,
            u"✅ Appointment booked locally! Will sync automatically when connection restores."_s);
  EXPECT_EQ(messages->last().background, successMessageColor());
  // A kept booking also makes the patient's record load again.
  EXPECT_TRUE(test::waitUntil(
      [&] { return !server.received("GET", u"/api/patient/my-health-record/"_s).isEmpty(); }));

  // Refused: the wizard stays with the hub's message in red.
  router.push(u"/patient/book"_s);
  auto second = openWizard();
  typeComplaint(*second, u"Headache"_s);
  repo->bookingFails = true;
  confirm(*second);
  auto* error = second->findChild<QLabel*>(u"bookingError"_s);
  ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
  EXPECT_EQ(error->text(), u"The booking could not be kept."_s);
  EXPECT_EQ(router.location(), u"/patient/book"_s);
  // Enabled again, so the patient can retry after the refusal.
  EXPECT_TRUE(second->findChild<QPushButton*>(u"bookingConfirmButton"_s)->isEnabled());
}

}  // namespace
}  // namespace hc
