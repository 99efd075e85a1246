// The aggregator's dashboard as an aggregator reads and uses it: figures
// rounded and defaulted, a booking row without a name or a doctor, and the
// direct booking that sends the typed texts (the time from its own field),
// waits for its answer and empties what it should.

#include "features/partners/ui/aggregator_dashboard.h"
#include "features/partners/ui/partner_dashboard_parts.h"

#include "features/partners/partners_fixture.h"
#include "support/await.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Runs the aggregator's dashboard on a real notifier against the fixture's server, with widgets
// found by object name. A test first hands show() the dashboard JSON, which is loaded into the
// notifier before the widget is built on it. It then reads the stat cards and booking row, or
// fills the direct booking form and compares the request the server received. Replies arrive
// through the event loop, so the tests wait on a visible change or on the received request before
// they check further.
class AggregatorDashboardTest : public test::PartnersFixture {
 protected:
  std::unique_ptr<AggregatorDashboard> show(const Json& dashboard) {
    // The reply must be in place before the load starts, and the load is awaited so that the
    // dashboard is built on a notifier that has finished loading.
    server.on("GET", "/api/partners/aggregator/", Reply::success(dashboard));
    test::await(notifier->loadDashboard(u"AGGREGATOR"_s));
    auto shown = std::make_unique<AggregatorDashboard>(*notifier);
    shown->resize(800, 900);
    shown->show();
    QCoreApplication::processEvents();
    return shown;
  }
  static QString figure(QWidget& dashboard, const QString& name) {
    auto* card = dashboard.findChild<PartnerStatCard*>(name);
    // A missing card gives a null string, which equals none of the expected figures, so the test
    // fails with a readable mismatch instead of crashing.
    return card ? card->value() : QString();
  }
  static void type(QWidget& form, const QString& field, const QString& text) {
    auto* edit = form.findChild<QLineEdit*>(field);
    // ASSERT_NE returns from this helper alone, not from the test that called it; it also needs a
    // void function, which is why the helper returns nothing.
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setText(text);
  }
};

TEST_F(AggregatorDashboardTest, FiguresAndRecentRowsReadAsTheyShould) {
  // The figures come as strings. "12.6" rounds to 13 as an amount, while "12.5" as a conversion
  // rate falls back to 0, and the successful count is absent and defaults to 0. The booking row
  // has a status and nothing else.
  auto dashboard = show({{"commission_earned", "12.6"},
                         {"conversion_rate", "12.5"},
                         {"recent_bookings", Json::array({Json{{"status", "confirmed"}}})}});
  EXPECT_EQ(figure(*dashboard, u"aggregatorCommission"_s), u"13"_s);
  EXPECT_EQ(figure(*dashboard, u"aggregatorConversion"_s), u"0%"_s) << "a fraction is no count";
  EXPECT_EQ(figure(*dashboard, u"aggregatorSuccessful"_s), u"0"_s);
  auto* patient = dashboard->findChild<QLabel*>(u"bookingPatient"_s);
  ASSERT_NE(patient, nullptr);
  EXPECT_EQ(patient->text(), u"Palvane Patient"_s);
  // With no doctor and nothing to follow the bullet, the fixed parts of the subtitle remain,
  // including both spaces after "Dr.".
  EXPECT_EQ(dashboard->findChild<QLabel*>(u"bookingSubtitle"_s)->text(), u"Dr.  • "_s);
  EXPECT_EQ(dashboard->findChild<QLabel*>(u"bookingStatus"_s)->text(), u"CONFIRMED"_s);

  auto bare = show(Json::object());
  EXPECT_EQ(figure(*bare, u"aggregatorCommission"_s), u"0"_s);
}

TEST_F(AggregatorDashboardTest, BookingSendsWhatWasTypedAndKeepsTheDate) {
  auto dashboard = show(Json::object());
  DirectBookingForm& form = *dashboard->bookingForm();
  // The trailing space is deliberate: the request below must carry "D-7 " untrimmed.
  type(form, u"bookingDoctorField"_s, u"D-7 "_s);
  type(form, u"bookingPatientField"_s, u"Mona"_s);
  auto* confirm = form.findChild<QPushButton*>(u"bookingConfirmButton"_s);
  confirm->click();
  // Gives a request the chance to leave before the test claims that none was sent.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", "/api/partners/aggregator/quick-book-ajax/").isEmpty())
      << "no mobile: nothing";

  type(form, u"bookingPhoneField"_s, u"777000111"_s);
  // Clears the prefilled date. Unlike the missing mobile, an empty date does not hold the booking
  // back and is sent as "".
  type(form, u"bookingDateField"_s, u""_s);
  form.findChild<QTimeEdit*>(u"bookingTimeField"_s)->setTime(QTime(14, 30));
  form.findChild<QPlainTextEdit*>(u"bookingNotesField"_s)->setPlainText(u"fever"_s);
  // The 150 ms delay keeps the request under way long enough to see the button disabled; its
  // return to enabled then marks the answer as handled.
  server.on("POST", "/api/partners/aggregator/quick-book-ajax/",
            Reply::error(422, u"Physician unknown."_s).after(150ms));
  confirm->click();
  EXPECT_FALSE(confirm->isEnabled()) << "one press, one booking";
  ASSERT_TRUE(waitUntil([&] { return confirm->isEnabled(); }));
  // Compares the whole body, so an extra or a missing key fails too. The time goes out as "14:30",
  // hours and minutes without seconds.
  EXPECT_EQ(server.received("POST", "/api/partners/aggregator/quick-book-ajax/")[0].json(),
            (Json{{"doctor", "D-7 "},
                  {"patient_name", "Mona"},
                  {"patient_phone", "777000111"},
                  {"date", ""},
                  {"time", "14:30"},
                  {"complaint", "fever"},
                  {"offline_id", "offline-1"}}));
  EXPECT_EQ(form.findChild<QLineEdit*>(u"bookingPatientField"_s)->text(), u"Mona"_s)
      << "refused: everything stays";

  // A real date is needed here: with the field still empty, a kept date and a cleared one would
  // look the same.
  type(form, u"bookingDateField"_s, u"2026-12-20"_s);
  server.on("POST", "/api/partners/aggregator/quick-book-ajax/", Reply::success(nullptr));
  confirm->click();
  // The emptied patient field is the sign that the success was handled; doctor, phone and notes
  // must be empty by then, while date and time stay.
  ASSERT_TRUE(waitUntil(
      [&] { return form.findChild<QLineEdit*>(u"bookingPatientField"_s)->text().isEmpty(); }));
  EXPECT_EQ(form.findChild<QLineEdit*>(u"bookingDateField"_s)->text(), u"2026-12-20"_s);
  for (const char* field : {"bookingDoctorField", "bookingPhoneField"})
    EXPECT_TRUE(form.findChild<QLineEdit*>(QString::fromLatin1(field))->text().isEmpty()) << field;
  EXPECT_TRUE(form.findChild<QPlainTextEdit*>(u"bookingNotesField"_s)->toPlainText().isEmpty());
  EXPECT_EQ(form.findChild<QTimeEdit*>(u"bookingTimeField"_s)->time(), QTime(14, 30));
}

TEST_F(AggregatorDashboardTest, TimeFieldShowsTheDefaultAndSendsItUntouched) {
  auto dashboard = show(Json::object());
  DirectBookingForm& form = *dashboard->bookingForm();
  EXPECT_EQ(form.findChild<QTimeEdit*>(u"bookingTimeField"_s)->text(), u"09:00"_s);
  EXPECT_EQ(form.findChild<QLineEdit*>(u"bookingDateField"_s)->text(),
            QDate::currentDate().toString(u"yyyy-MM-dd"_s));
  type(form, u"bookingDoctorField"_s, u"7"_s);
  type(form, u"bookingPatientField"_s, u"Ali"_s);
  type(form, u"bookingPhoneField"_s, u"1"_s);
  server.on("POST", "/api/partners/aggregator/quick-book-ajax/", Reply::success(nullptr));
  form.findChild<QPushButton*>(u"bookingConfirmButton"_s)->click();
  // Waits for the request itself, not for its answer, because the check that follows reads nothing
  // but the sent body.
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("POST", "/api/partners/aggregator/quick-book-ajax/").isEmpty();
  }));
  EXPECT_EQ(server.received("POST", "/api/partners/aggregator/quick-book-ajax/")[0].json()["time"],
            "09:00");
}

}  // namespace
}  // namespace hc
