/*
 * Drives the visit booking sheet through its widgets and checks what leaves it: the request to the
 * server, the message at the desk and the text sent to the printer. SetUp scripts the doctor and
 * procedure lists that a sheet loads, the tests script the reply to the booking POST, and open()
 * returns once loading has ended. Reply handlers must be in place before the request they answer,
 * so a test that changes a catalog list does so before open(). Sheets are destroyed before the
 * client and printer service they use.
 */
#include "features/reception/ui/visit_booking_sheet.h"

#include "core/print/thermal_printer_service.h"
#include "core/service_locator.h"
#include "front_desk_widgets_fixture.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "support/recording_printer_channel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

class VisitBookingSheetTest : public test::FrontDeskWidgetsFixture {
 protected:
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    // The sheet prints through a process-wide service, so that instance is replaced by one writing
    // to the recording channel. The channel is shared: the service writes to it and the tests read
    // its calls.
    ThermalPrinterService::setInstance(std::make_unique<ThermalPrinterService>(
        printer, [] { return u"https://clinic.example"_s; }));
    // Doctor 6 has neither specialization nor fee, so this row is the one that shows the "General"
    // label and the fallback fee of 5000.
    server.on("GET", "/api/catalog/doctors/",
              Reply::success({{{"id", 5},
                               {"full_name", "Amal Nasser"},
                               {"specialization", "Cardiology"},
                               {"consultation_fee", "7000"}},
                              {{"id", 6}, {"full_name", "Omar Said"}}}));
    server.on("GET", "/api/catalog/procedures/",
              Reply::success({{{"id", 31}, {"name_ar", "إيكو القلب"}, {"price", 4000}},
                              {{"id", 32}, {"name", "ECG"}, {"cost", "1500"}},
                              {{"id", 33}, {"name", "Holter"}, {"price", "abc"}, {"cost", 900}},
                              {{"id", 34}, {"name", "Consult"}}}));
  }
  void TearDown() override {
    // An open sheet holds the client.
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    // Deleting a sheet can leave deleteLater() calls pending. They are run here, while the client
    // and the registered services still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The hub test registers a factory that captures this fixture, so the registration has to go
    // before the fixture does.
    serviceLocator().clear();
    FrontDeskWidgetsFixture::TearDown();
    ThermalPrinterService::setInstance(nullptr);
  }

  // Opens a sheet in the host and waits for its catalog lists, so callers may read the doctor and
  // procedure widgets at once. The wait uses EXPECT because ASSERT can't return from a function
  // that yields a value.
  VisitBookingSheet* open(const Json& patient) {
    auto* sheet = new VisitBookingSheet(patient, {.client = client, .desk = notifier.get()});
    SheetOptions options;
    options.transparent = true;
    options.heightFactor = 0.9;
    bottom = BottomSheet::open(&host, sheet, options);
    EXPECT_TRUE(test::waitUntil([sheet] { return !sheet->isLoading(); }));
    return sheet;
  }
  // Replaces the fee by key presses, as a user would, which also emits textEdited; setText() would
  // not. Selecting first makes the new keys overwrite the old text. An empty text sends no keys,
  // so Backspace removes the selection instead.
  static void typeFee(VisitBookingSheet* sheet, const QString& text) {
    auto* fee = child<QLineEdit>(sheet, "bookingFee");
    fee->selectAll();
    QTest::keyClicks(fee, text);
    if (text.isEmpty()) QTest::keyClick(fee, Qt::Key_Backspace);
  }
  // The index is the position in the procedure list, not the service id. It clicks rather than
  // sets, so a second call for the same row unticks it.
  static void tick(VisitBookingSheet* sheet, int index) {
    child<QCheckBox>(sheet, QStringLiteral("procedure_%1").arg(index).toLatin1().constData())
        ->click();
  }
  QList<test::ReceivedRequest> bookings() const {
    return server.received("POST", u"/api/reception/booking-and-pos/"_s);
  }

  std::shared_ptr<test::RecordingPrinterChannel> printer =
      std::make_shared<test::RecordingPrinterChannel>();
  // Becomes null when the sheet is deleted, so the tests can tell "gone" from "still open" without
  // touching a dead object.
  QPointer<BottomSheet> bottom;
};

TEST_F(VisitBookingSheetTest, CollectsWithTheFormAsChosenThenPrintsClosesAndConfirms) {
  server.on("POST", "/api/reception/booking-and-pos/",
            Reply::success({{"queue_number", 14},
                            {"receipt",
                             {{"clinic_name", "Shifa Clinic"},
                              {"receipt_number", "R-77"},
                              {"date", "2026-01-15"}}}}));
  VisitBookingSheet* sheet = open({{"patient_id", "P-9"}, {"full_name", "Huda Ali"}});
  EXPECT_EQ(child<QLabel>(sheet, "bookingPatient")->text(), u"Patient: Huda Ali"_s);
  auto* doctor = child<QComboBox>(sheet, "bookingDoctor");
  EXPECT_EQ(doctor->itemText(0), u"Dr. Amal Nasser (Cardiology)"_s);
  EXPECT_EQ(doctor->itemText(1), u"Dr. Omar Said (General)"_s);
  // The first doctor in the list is chosen without any input, and the fee field starts with that
  // doctor's fee.
  EXPECT_EQ(sheet->selectedDoctorId(), 5);
  EXPECT_EQ(child<QLineEdit>(sheet, "bookingFee")->text(), u"7000"_s);

  // Unreadable fee text is 0; another doctor overwrites the typed fee with
  // its own (5000 without one).
  typeFee(sheet, u"abc"_s);
  EXPECT_EQ(sheet->consultationFee(), Money());
  // Changing the index from code does not emit activated(), which Qt reserves for a choice by the
  // user, so the test emits it as a separate step.
  doctor->setCurrentIndex(1);
  Q_EMIT doctor->activated(1);
  EXPECT_EQ(sheet->selectedDoctorId(), 6);
  EXPECT_EQ(sheet->consultationFee(), Money::whole(5000));
  EXPECT_EQ(child<QLineEdit>(sheet, "bookingFee")->text(), u"5000"_s);

  // Prices: "price", else "cost"; an unreadable "price" and none give 0.
  tick(sheet, 1);
  // Rows are ticked in the order 1, 0, 2. The body below lists their ids as 32, 31, 33, so the
  // order of ticking is kept, not the list order.
  tick(sheet, 0);
  tick(sheet, 2);
  tick(sheet, 3);
  tick(sheet, 3);  // unticked again
  // 1500 from the text "cost", 4000 from the number "price" and 0 for the unreadable "price" make
  // 5500. The 900 in that third row's "cost" is not used, because "price" is present.
  EXPECT_EQ(sheet->servicesTotal(), Money::whole(5500));
  EXPECT_EQ(child<QLabel>(sheet, "summaryTotal")->text(), u"10500 YER"_s);
  // This row has no "name", so its Arabic name appears even in the English interface.
  EXPECT_EQ(child<QCheckBox>(sheet, "procedure_0")->text(), u"إيكو القلب\nTest fee: 4000 YER"_s);

  auto* payment = child<QComboBox>(sheet, "bookingPayment");
  payment->setCurrentIndex(1);
  Q_EMIT payment->activated(1);
  child<QPlainTextEdit>(sheet, "bookingComplaint")->setPlainText(u"  chest pain \n"_s);
  // Counted before the click, so that a higher number at the end can only come from a queue reload
  // after it.
  const qsizetype refreshes = requests("GET", "/api/queue/live/");
  child<QPushButton>(sheet, "bookingCollect")->click();

  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  ASSERT_EQ(bookings().size(), 1u);
  // Comparing the dumped text pins the key order and the form of the numbers as well as the
  // values: the fee goes out as 5000.0, without the services total. The complaint has lost its
  // outer blanks and line break.
  EXPECT_EQ(bookings().front().json().dump(),
            R"({"patient_id":"P-9","doctor_id":6,"consultation_fee":5000.0,)"
            R"("procedure_service_ids":[32,31,33],"chief_complaint":"chest pain",)"
            R"("payment_method":"card"})");
  EXPECT_EQ(
      messages->last(),
      successMessage(
          u"✅ Collected 10500 YER into the till and booked queue number (#14) successfully!"_s));
  // The sheet may be deleted already or only closed at this point, and both count as closed.
  EXPECT_TRUE(!bottom || !bottom->isOpen());
  const QString printed = printer->calls.join(u'\n');
  EXPECT_TRUE(printed.contains(u"Shifa Clinic"_s)) << printed.toStdString();
  EXPECT_TRUE(printed.contains(u"Receipt No: R-77"_s));
  EXPECT_TRUE(printed.contains(u"Date: 2026-01-15"_s));
  EXPECT_TRUE(printed.contains(u"Patient: Huda Ali"_s));
  // The receipt writes the total with a decimal, 10500.0, where the summary label and the message
  // show 10500.
  EXPECT_TRUE(printed.contains(u"TOTAL | 10500.0 YER"_s));
  EXPECT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") > refreshes; }));
}

// An empty receipt object still prints, with default texts in place of its missing values, while a
// missing or null receipt prints nothing. The booking succeeds either way, and the queue number
// goes into the message as text, whether it came as a string or a number.
TEST_F(VisitBookingSheetTest, ReceiptDefaultsAndAReplyWithoutReceiptOrQueueNumber) {
  const struct {
    ServerJson data;
    QStringList printedLines;  // empty: nothing printed
    QString queue;
  } cases[] = {
      {{{"queue_number", "A-3"}, {"receipt", ServerJson::object()}},
       {u"Medical Center"_s, u"Receipt No: REC-00"_s, u"Date: "_s, u"Patient: Patient"_s},
       u"A-3"_s},
      {{{"queue_number", 8}}, {}, u"8"_s},
      {{{"receipt", nullptr}}, {}, u"null"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue.toStdString());
    server.on("POST", "/api/reception/booking-and-pos/", Reply::success(c.data));
    printer->calls.clear();
    // The cases share one message list. Without this, the wait after the click would end at once
    // on the previous case's message.
    messages->clear();
    VisitBookingSheet* sheet = open({{"id", 41}});
    child<QPushButton>(sheet, "bookingCollect")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
    // With no "patient_id" in the patient, the sheet sends its "id", and keeps it a number.
    EXPECT_EQ(bookings().back().json()["patient_id"], 41);
    // No doctor or procedure is picked here, so the total is the first doctor's fee: 7000 + 0.
    EXPECT_EQ(messages->last().text,
              u"✅ Collected 7000 YER into the till and booked queue number (#"_s + c.queue +
                  u") successfully!"_s);
    for (const QString& line : c.printedLines) {
      EXPECT_TRUE(printer->calls.join(u'\n').contains(line)) << line.toStdString();
    }
    if (c.printedLines.isEmpty()) {
      EXPECT_TRUE(printer->calls.isEmpty());
    }
    test::waitUntil([&] { return !bottom; });
  }
}

TEST_F(VisitBookingSheetTest, TextsAndDirectionFollowTheInterfaceLanguage) {
  // Replaces the default list with one row that has both names, so the label shows which one each
  // language picks. The row has no price, hence the 0 YER.
  server.on("GET", "/api/catalog/procedures/",
            Reply::success({{{"id", 31}, {"name_ar", "إيكو القلب"}, {"name", "Echo"}}}));
  // The empty receipt makes the printout fall back on the default clinic name, which differs by
  // language.
  server.on("POST", "/api/reception/booking-and-pos/",
            Reply::success({{"queue_number", 3}, {"receipt", ServerJson::object()}}));
  const struct {
    const char* language;
    Qt::LayoutDirection direction;
    QString patient, doctor, procedure, collect, message, clinic;
  } cases[] = {
      {"ar", Qt::RightToLeft, u"المريض: Huda Ali"_s, u"د. Omar Said (عام)"_s,
       u"إيكو القلب\nرسوم الفحص: 0 YER"_s, u"استلام المبلغ في الصندوق وطباعة السند"_s,
       u"✅ تم استلام 7000 ريال في الصندوق وحجز طابور رقم (#3) بنجاح!"_s, u"المركز الطبي"_s},
      {"en", Qt::LeftToRight, u"Patient: Huda Ali"_s, u"Dr. Omar Said (General)"_s,
       u"Echo\nTest fee: 0 YER"_s, u"Collect Payment & Print Receipt"_s,
       u"✅ Collected 7000 YER into the till and booked queue number (#3) successfully!"_s,
       u"Medical Center"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the sheet is opened, so its texts and layout direction are built in this
    // language.
    setLanguage(c.language);
    messages->clear();
    printer->calls.clear();
    VisitBookingSheet* sheet = open({{"patient_id", "P-9"}, {"full_name", "Huda Ali"}});
    EXPECT_EQ(sheet->layoutDirection(), c.direction);
    EXPECT_EQ(child<QLabel>(sheet, "bookingPatient")->text(), c.patient);
    EXPECT_EQ(child<QComboBox>(sheet, "bookingDoctor")->itemText(1), c.doctor);
    EXPECT_EQ(child<QCheckBox>(sheet, "procedure_0")->text(), c.procedure);
    EXPECT_EQ(child<QPushButton>(sheet, "bookingCollect")->text(), c.collect);
    // The words line is the Arabic amount in words in both languages.
    EXPECT_EQ(child<QLabel>(sheet, "summaryWords")->text(), u"فقط سبعة آلاف ريال يمني لا غير"_s);
    child<QPushButton>(sheet, "bookingCollect")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
    EXPECT_EQ(messages->last(), successMessage(c.message));
    EXPECT_TRUE(printer->calls.join(u'\n').contains(c.clinic));
    test::waitUntil([&] { return !bottom; });
  }
}

TEST_F(VisitBookingSheetTest, RefusalsAndFailuresKeepTheSheetAndShowTheErrorInRed) {
  VisitBookingSheet* sheet = open({{"patient_id", "P-9"}, {"full_name", "Huda Ali"}});
  auto* collect = child<QPushButton>(sheet, "bookingCollect");
  // The HTTP status is 200 here: the "status" field in the body alone makes this a refusal. The
  // second half of the test covers a real HTTP error.
  server.on("POST", "/api/reception/booking-and-pos/",
            Reply::json(200, {{"status", "error"}, {"message", "The till is closed."}}));
  collect->click();
  EXPECT_FALSE(collect->isEnabled());  // while the write runs
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last(), errorMessage(u"The till is closed."_s));
  // Waited for separately, since the message can appear before the button is enabled again.
  ASSERT_TRUE(test::waitUntil([&] { return collect->isEnabled(); }));
  EXPECT_TRUE(bottom && bottom->isOpen());

  server.on("POST", "/api/reception/booking-and-pos/", Reply::error(400, u"Invalid fee."_s));
  collect->click();
  // The list is not cleared between the two attempts, so the second failure is recognised by the
  // count reaching 2.
  ASSERT_TRUE(test::waitUntil([&] { return messages->shown.size() == 2; }));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(test::waitUntil([&] { return collect->isEnabled(); }));
  EXPECT_TRUE(bottom && bottom->isOpen());
  EXPECT_TRUE(printer->calls.isEmpty());
  EXPECT_EQ(child<QLineEdit>(sheet, "bookingFee")->text(), u"7000"_s);
}

// consultationFee() reads unreadable text as 0, and 0 is a valid fee, so the amount alone can't
// tell "abc" from a free visit. Collecting has to refuse the first and accept the second.
TEST_F(VisitBookingSheetTest, AFeeThatIsNegativeOrUnreadableIsRefusedAtItsField) {
  server.on("POST", "/api/reception/booking-and-pos/", Reply::success({{"queue_number", 3}}));
  VisitBookingSheet* sheet = open({{"patient_id", "P-9"}, {"full_name", "Huda Ali"}});
  auto* error = child<QLabel>(sheet, "bookingFeeError");
  for (const QString& typed : {u"-50"_s, u"abc"_s, QString()}) {
    typeFee(sheet, typed);
    child<QPushButton>(sheet, "bookingCollect")->click();
    // isVisibleTo() asks whether the label would show if the sheet did, so the visibility of the
    // host does not matter.
    EXPECT_TRUE(error->isVisibleTo(sheet)) << typed.toStdString();
    EXPECT_EQ(error->text(), u"Enter the consultation fee as an amount of 0 or more."_s);
  }
  // There is no event to wait for when nothing should happen, so the event loop runs briefly to
  // let a wrongly started request arrive.
  QTest::qWait(20);
  EXPECT_TRUE(bookings().empty());
  EXPECT_TRUE(messages->shown.empty());

  // A free visit is a fee too.
  typeFee(sheet, u"0"_s);
  child<QPushButton>(sheet, "bookingCollect")->click();
  ASSERT_TRUE(test::waitUntil([&] { return !bookings().empty(); }));
  EXPECT_EQ(bookings().front().json()["consultation_fee"], 0.0);
}

// An empty doctor list and a failed request end alike: no doctor is selected, and pressing collect
// sends no booking and shows no message.
TEST_F(VisitBookingSheetTest, WithoutDoctorsNothingIsSent) {
  for (const Reply& doctors : {Reply::success(ServerJson::array()), Reply::error(500, u"x"_s)}) {
    server.on("GET", "/api/catalog/doctors/", doctors);
    VisitBookingSheet* sheet = open({{"patient_id", "P-9"}});
    EXPECT_FALSE(sheet->selectedDoctorId());
    child<QPushButton>(sheet, "bookingCollect")->click();
    QTest::qWait(20);
    EXPECT_TRUE(bookings().empty());
    EXPECT_TRUE(messages->shown.empty());
    bottom->dismiss();
  }
  // A failed procedure list leaves both lists empty.
  server.on("GET", "/api/catalog/procedures/", Reply::error(500, u"x"_s));
  VisitBookingSheet* sheet = open({{"patient_id", "P-9"}});
  EXPECT_FALSE(sheet->selectedDoctorId());
  EXPECT_TRUE(child<QLabel>(sheet, "noProcedures")->isVisible());
}

// No procedure is ticked, so the total equals the typed fee. The cases show the switch in form:
// 1250 is spelled out, 750 stays in digits, and 0.4 gives the words for zero.
TEST_F(VisitBookingSheetTest, TheWordsLineFollowsTheTotal) {
  VisitBookingSheet* sheet = open({{"patient_id", "P-9"}});
  const struct {
    QString fee;
    QString words;
  } cases[] = {
      {u"5000"_s, u"فقط خمسة آلاف ريال يمني لا غير"_s},
      {u"1250"_s, u"فقط ألف ومائتان وخمسون ريال يمني لا غير"_s},
      {u"0.4"_s, u"صفر ريال يمني"_s},
      {u"750"_s, u"750 ريال يمني لا غير"_s},
  };
  for (const auto& c : cases) {
    typeFee(sheet, c.fee);
    EXPECT_EQ(child<QLabel>(sheet, "summaryWords")->text(), c.words) << c.fee.toStdString();
  }
  EXPECT_EQ(visitBookingWords(Money::parse("-0.9").value()), u"صفر ريال يمني"_s);
}

TEST_F(VisitBookingSheetTest, TheHubOpenerSendsTheEmptyPatientText) {
  // The opener receives only the host and the arguments, so the test supplies the client through
  // the service locator.
  serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
  server.on("POST", "/api/reception/booking-and-pos/", Reply::error(400, u"Pick a patient."_s));
  DialogArguments arguments;
  arguments.values.insert(u"patient"_s,
                          QVariantMap{{u"patient_id"_s, QString()}, {u"full_name"_s, u"New"_s}});
  openVisitBookingSheet(&host, arguments);
  // The sheet is looked up under the host because it was not opened through open(); `bottom` stays
  // null in this test.
  auto* sheet = host.findChild<VisitBookingSheet*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(test::waitUntil([sheet] { return !sheet->isLoading(); }));
  // An empty patient id is sent as "" and not held back by the sheet; the refusal comes from the
  // server.
  EXPECT_EQ(sheet->bookingBody()["patient_id"], "");
  child<QPushButton>(sheet, "bookingCollect")->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(bookings().front().json()["patient_id"], "");
  EXPECT_EQ(messages->last().background, errorMessageColor());
}

}  // namespace
}  // namespace hc
