// The accession station driven as a technician would: typing, the camera
// double, the tube card, the HIL dialog and the label reprint sheet.

#include "features/lab/ui/accession_screen.h"

#include "features/lab/ui/hil_indices_dialog.h"
#include "features/lab/ui/tube_label_reprint_sheet.h"
#include "lab_test_fixture.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/fake_barcode_scanner.h"
#include "support/visible_text_scan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Drives the accession screen through clicks, typed text and a camera double, and checks the
// requests, labels, messages and haptic pulses that follow. A scan runs as a lookup by barcode,
// then a receive request for the tube found, then the loaded state that fills the tube card. SetUp
// registers the replies for tube 5 before it builds the screen, and a test that needs another
// outcome registers its own reply before acting. Replies arrive through the event loop, so the
// tests wait on a condition before they read a result.
class AccessionScreenTest : public test::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    // The tests compare English texts, so the language is set before the screen builds its labels.
    setLanguage("en");
    server.on("GET", u"/api/lis/accessions/"_s,
              Reply::json(200, ServerJson::array({test::tubeJson(5, "ABC")})));
    server.on("POST", u"/api/lis/accessions/5/receive-tube/"_s,
              Reply::json(200, test::tubeJson(5, "ABC", "received")));
    // The screen takes ownership of the controller, and the tests reach its state through
    // screen->controller().
    screen =
        new AccessionScreen(std::make_unique<AccessionController>(accessions()), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
  }

  // Searches below the screen by object name and gives null when the name or the type does not
  // match. Dialogs and sheets are looked up from the window instead.
  template <typename T = QWidget>
  T* child(const char* name) const {
    return screen->findChild<T*>(QString::fromLatin1(name));
  }
  // Lists the barcodes asked for, in the order of the requests, so one comparison checks the texts
  // and also how many lookups were made.
  QStringList lookups() const {
    QStringList barcodes;
    for (const auto& r : server.received("GET", u"/api/lis/accessions/"_s)) {
      barcodes << r.queryItem(u"barcode"_s);
    }
    return barcodes;
  }
  // Returns right after the click, without waiting for a reply. Callers can check the cleared
  // field at once but must wait for everything the server decides.
  void typeAndReceive(const QString& text) {
    child<QLineEdit>("barcodeField")->setText(text);
    QTest::mouseClick(child<QPushButton>("receiveButton"), Qt::LeftButton);
  }
  bool loaded() const {
    return std::holds_alternative<AccessionLoaded>(screen->controller().state());
  }
  // Brings up the tube card that many tests start from. It returns nothing because ASSERT_TRUE can
  // be used only in a void function.
  void receiveTube() {
    typeAndReceive(u"ABC"_s);
    ASSERT_TRUE(test::waitUntil([this] { return loaded(); }));
  }

  // A member, so it is in place before SetUp builds the screen that asks for a scanner;
  // scanners.last() then gives the double to steer.
  test::ScopedBarcodeScanner scanners{true};
  // Does not own the screen, and turns null when the screen is deleted.
  QPointer<AccessionScreen> screen;
};

TEST_F(AccessionScreenTest, ATypedBarcodeIsTrimmedLookedUpAndTheFieldCleared) {
  EXPECT_TRUE(screens.contains(u"AccessionScreen"_s));  // what "/lis/accession" shows
  EXPECT_EQ(child<QLabel>("accessionPlaceholder")->text(),
            u"Scan specimen tube barcode to initiate accessioning."_s);
  // Notes how many pulses had been played when each request arrived. A first entry of 1 shows that
  // the pulse came before the lookup and did not wait for its reply.
  std::vector<std::size_t> pulsesAtRequest;
  QObject::connect(&server, &test::LoopbackServer::requestReceived, &window,
                   [&] { pulsesAtRequest.push_back(haptics->played.size()); });

  typeAndReceive(u"   "_s);  // blanks: nothing is looked up
  EXPECT_TRUE(child<QLineEdit>("barcodeField")->text().isEmpty());
  EXPECT_TRUE(haptics->played.empty());

  typeAndReceive(u" ABC "_s);
  EXPECT_TRUE(child<QLineEdit>("barcodeField")->text().isEmpty());
  ASSERT_TRUE(test::waitUntil([this] { return loaded(); }));
  EXPECT_EQ(lookups(), QStringList{u"ABC"_s});
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::selectionClick});
  EXPECT_EQ(pulsesAtRequest.front(), 1u);

  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>("tubeBarcode")->text()), u"ABC"_s);
  // The card shows the tube from the receive reply, whose status received is put in capitals.
  EXPECT_EQ(child<QLabel>("tubeStatusChip")->text(), u"RECEIVED"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>("tubeProfile")->text()),
            u"Tube Profile: Lavender"_s);
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>("tubeHil")->text()),
            u"HIL Photometrics: H(0) • I(0) • L(0)"_s);
}

TEST_F(AccessionScreenTest, TheCameraReportsEveryQuarterSecondAndOnlyAFirstReadableCodeCounts) {
  test::FakeBarcodeScanner* camera = scanners.last();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->running);
  EXPECT_EQ(camera->reportInterval(), 250ms);
  EXPECT_EQ(camera->startedFacing.front(), CameraFacing::back);

  camera->detect({});
  camera->detect({std::nullopt, u"LATER"_s});  // the first code has no text
  camera->detect({u"   "_s});
  // An expected absence offers no condition to wait for, so a short pause gives a stray lookup
  // time to arrive.
  QTest::qWait(30);
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(haptics->played.empty());

  // A tube held in view is received at every report.
  camera->detect({u" ABC "_s, u"OTHER"_s});
  // The same barcode again is a new scan, not a duplicate to skip. OTHER is ignored because only
  // the first code of a report counts.
  camera->detect({u"ABC"_s});
  ASSERT_TRUE(test::waitUntil([this] {
    // The receive request is the last one of a scan, so two of them mean that both lookups are
    // done as well.
    return server.received("POST", u"/api/lis/accessions/5/receive-tube/"_s).size() == 2;
  }));
  EXPECT_EQ(lookups(), (QStringList{u"ABC"_s, u"ABC"_s}));
  // A camera scan plays a medium impact, where a typed one plays a selection click.
  EXPECT_EQ(haptics->played,
            (std::vector<HapticKind>{HapticKind::mediumImpact, HapticKind::mediumImpact}));

  // Leaving the screen stops the camera.
  screen->hide();
  EXPECT_FALSE(camera->running);
}

TEST_F(AccessionScreenTest, EveryErrorShowsInRedAndTheLowerHalfFallsBackToThePlaceholder) {
  // A loaded card must be showing first, or the return to the placeholder at the end would prove
  // nothing.
  receiveTube();
  server.on("GET", u"/api/lis/accessions/"_s, Reply::json(200, ServerJson::array()));
  typeAndReceive(u"NOPE"_s);
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 1; }));
  // The same barcode fails with the same text, and must still be announced a second time. Waiting
  // for the first message beforehand keeps the two scans apart.
  typeAndReceive(u"NOPE"_s);
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 2; }));
  EXPECT_EQ(messages->texts(),
            QStringList(2, u"Specimen with barcode 'NOPE' not found in database."_s));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(child<QLabel>("accessionPlaceholder")->isVisible());
}

TEST_F(AccessionScreenTest, TorchAndCameraSwitchFollowWhatTheScannerReports) {
  test::FakeBarcodeScanner* camera = scanners.last();
  QTest::mouseClick(child<QToolButton>("torchButton"), Qt::LeftButton);
  EXPECT_TRUE(camera->torchOn);
  QTest::mouseClick(child<QToolButton>("torchButton"), Qt::LeftButton);
  EXPECT_FALSE(camera->torchOn);
  // The torch is off at this point, so the next press would turn it on if the scanner had one.
  camera->hasTorch = false;
  QTest::mouseClick(child<QToolButton>("torchButton"), Qt::LeftButton);
  EXPECT_FALSE(camera->torchOn);

  // startedFacing gains an entry at each start. With a single camera the press must not restart
  // anything, so only the initial back entry is there.
  camera->cameras = 1;
  QTest::mouseClick(child<QToolButton>("switchCameraButton"), Qt::LeftButton);
  EXPECT_EQ(camera->startedFacing, std::vector<CameraFacing>{CameraFacing::back});
  camera->cameras = 2;
  QTest::mouseClick(child<QToolButton>("switchCameraButton"), Qt::LeftButton);
  // The camera faces front by now, so this switch turns it to the back again and makes the third
  // entry.
  camera->cameras = std::nullopt;  // unknown: the switch is tried
  QTest::mouseClick(child<QToolButton>("switchCameraButton"), Qt::LeftButton);
  EXPECT_EQ(
      camera->startedFacing,
      (std::vector<CameraFacing>{CameraFacing::back, CameraFacing::front, CameraFacing::back}));
  EXPECT_TRUE(camera->running);
}

TEST_F(AccessionScreenTest, HilDialogStartsAtZeroAndSavesTheSliderValues) {
  ServerJson recorded = test::tubeJson(5, "ABC");
  // The reply says 40 while the dialog sends zeros, so a card that reads H(40) must have taken its
  // value from the server and not from the sliders.
  recorded["hemolysis_index"] = 40;
  server.on("POST", u"/api/lis/accessions/5/record-hil/"_s, Reply::json(200, recorded));
  receiveTube();

  QTest::mouseClick(child<QPushButton>("recordHilButton"), Qt::LeftButton);
  auto* dialog = window.findChild<HilIndicesDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->values(), (std::array<int, 3>{0, 0, 0}));
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"hilSaveButton"_s), Qt::LeftButton);
  EXPECT_FALSE(CentredDialog::of(dialog)->isOpen());  // closed at once, without waiting
  ASSERT_TRUE(test::waitUntil([this] {
    // The type is tested first because std::get throws when the state holds another alternative.
    return std::get_if<AccessionLoaded>(&screen->controller().state()) &&
           std::get<AccessionLoaded>(screen->controller().state()).tube.hemolysisIndex == 40;
  }));
  EXPECT_EQ(posted(u"/api/lis/accessions/5/record-hil/"_s).front(),
            (ServerJson{{"hemolysis_index", 0}, {"icterus_index", 0}, {"lipemia_index", 0}}));
  flushDeletes();  // the card shown before the reply must be gone before its label is read
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>("tubeHil")->text()),
            u"HIL Photometrics: H(40) • I(0) • L(0)"_s);

  // The sliders stop at multiples of their step; the labels follow them.
  QTest::mouseClick(child<QPushButton>("recordHilButton"), Qt::LeftButton);
  dialog = window.findChild<HilIndicesDialog*>();
  for (int i = 0; i < 3; ++i) {
    auto* slider = dialog->findChild<QSlider*>(u"hilSlider%1"_s.arg(i));
    // Each slider goes to its end and one single step back. The three results differ, so a mix-up
    // between the indices would show in the values or in the body sent.
    slider->setValue(slider->maximum());
    slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
  }
  EXPECT_EQ(dialog->values(), (std::array<int, 3>{480, 38, 960}));
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"hilSaveButton"_s), Qt::LeftButton);
  // The reply still carries 40, so the state looks the same after both recordings; the number of
  // requests tells them apart.
  ASSERT_TRUE(test::waitUntil([this] {
    return server.received("POST", u"/api/lis/accessions/5/record-hil/"_s).size() == 2;
  }));
  EXPECT_EQ(posted(u"/api/lis/accessions/5/record-hil/"_s).back(),
            (ServerJson{{"hemolysis_index", 480}, {"icterus_index", 38}, {"lipemia_index", 960}}));
}

TEST_F(AccessionScreenTest, ReprintOutcomesCloseOrKeepTheSheet) {
  receiveTube();
  const QString path = u"/api/lis/accession/5/reprint-label/"_s;
  const ServerJson payload{{"lines", {{{"text", "ABC"}, {"size", 1}, {"align", 1}}}}};
  struct Case {
    const char* name;
    Reply reply;
    bool printerConnected;
    QString message;  // the start of the one message shown; empty: none
    QColor colour;
    // Whether the sheet stays open after the attempt.
    bool kept;
  };
  // A missing printer closes the sheet just as a success does. A reply that does not report
  // success keeps it open without a word, while a success without a payload counts as a failure
  // and shows a message.
  const Case cases[] = {
      {"printed", Reply::success({{"print_payload", payload}}), true,
       u"✅ Tube Barcode Label Printed!"_s, successMessageColor(), false},
      {"no printer", Reply::success({{"print_payload", payload}}), false,
       u"Please connect to a Bluetooth printer first from the side menu."_s, QColor(0xF44336),
       false},
      {"not accepted", Reply::json(200, {{"status", "error"}}), true, {}, {}, true},
      {"failed", Reply::success(ServerJson::object()), true, u"Print failed: "_s,
       errorMessageColor(), true},
  };
  for (const Case& c : cases) {
    server.once("GET", path, c.reply);
    printer->connected = c.printerConnected;
    // Emptied for each case, so that the check for exactly one message covers this attempt alone.
    messages->clear();
    QTest::mouseClick(child<QPushButton>("reprintButton"), Qt::LeftButton);
    // The sheet may be deleted while the test waits, and the guarded pointer then turns null. The
    // print button belongs to the sheet, so it is touched later only if the sheet survived.
    QPointer<TubeLabelReprintSheet> sheet = window.findChild<TubeLabelReprintSheet*>();
    ASSERT_TRUE(sheet) << c.name;
    EXPECT_EQ(test::withoutBidiMarks(sheet->findChild<QLabel*>(u"reprintBarcode"_s)->text()),
              u"Barcode: ABC"_s);
    auto* print = sheet->findChild<QPushButton*>(u"printLabelButton"_s);
    QTest::mouseClick(print, Qt::LeftButton);
    // Read straight after the click, while the job is still running: the button is disabled
    // against a second press.
    EXPECT_EQ(print->text(), u"SENDING TO PRINTER..."_s);
    EXPECT_FALSE(print->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet || !sheet->isPrinting(); })) << c.name;
    // Runs pending deletions, without which a sheet that has closed could still look kept.
    flushDeletes();
    EXPECT_EQ(bool(sheet), c.kept) << c.name;
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages->shown.empty()) << c.name;
    } else {
      ASSERT_EQ(messages->shown.size(), 1u) << c.name;
      // Only the beginning is compared, since a failure message goes on with its cause.
      EXPECT_TRUE(messages->last().text.startsWith(c.message)) << c.name;
      EXPECT_EQ(messages->last().background, c.colour) << c.name;
    }
    if (sheet) {
      EXPECT_EQ(print->text(), u"PRINT BARCODE LABEL"_s);
      EXPECT_TRUE(print->isEnabled());
      // A kept sheet has to go before the next round, or the search in the window could find it
      // instead of the new one.
      BottomSheet::of(sheet)->dismiss();
      flushDeletes();
    }
  }
  // The card still shows the same tube.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>("tubeBarcode")->text()), u"ABC"_s);
}

TEST_F(AccessionScreenTest, TheCardsRejectOpensTheSheetForTheTube) {
  receiveTube();
  QTest::mouseClick(child<QPushButton>("rejectTubeButton"), Qt::LeftButton);
  auto* barcode = window.findChild<QLabel*>(u"rejectBarcode"_s);
  ASSERT_NE(barcode, nullptr);
  EXPECT_EQ(test::withoutBidiMarks(barcode->text()), u"Barcode: ABC"_s);
}

TEST_F(AccessionScreenTest, LeavingTheScreenDropsAScanStillRunning) {
  // The delay keeps the lookup unanswered while the screen is deleted.
  server.on("GET", u"/api/lis/accessions/"_s,
            Reply::json(200, ServerJson::array({test::tubeJson(5, "ABC")})).after(150ms));
  typeAndReceive(u"ABC"_s);
  delete screen;
  // Deleting the screen does not cancel the scan: the tube is still received at the server, and
  // only the outcome goes unreported.
  ASSERT_TRUE(test::waitUntil([this] {
    return server.received("POST", u"/api/lis/accessions/5/receive-tube/"_s).size() == 1;
  }));
  // Leaves time for the receive reply to come back, so that a late message would be caught.
  QTest::qWait(50);
  EXPECT_TRUE(messages->shown.empty());
}

}  // namespace
}  // namespace hc
