// The bedside medication scanner with a scanner the test drives, the device
// authentication double and the loopback server: what a scan sends (the
// digits, the audit timestamp and its token), the scans that must send
// nothing (no digits, a report during processing, admission 0, a refused
// authentication), and what a refusal, a retry, an abort and a success leave.

#include "ward_map_fixture.h"

#include "features/inpatient/data/barcode_administration.h"
#include "features/inpatient/ui/nursing_terminal_screen.h"

#include "shell/widgets/ui/centred_dialog.h"
#include "support/fake_barcode_scanner.h"

#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeDeviceAuthenticator;
using test::Reply;

// Feeds scans to the medication terminal through a scanner double and follows each one to its end:
// a request, an alert, or nothing. A scan with digits stops the camera and marks the terminal as
// processing; authentication and the request come next. Success finishes the screen with true,
// while a failure raises an alert whose retry resumes scanning and whose abort finishes with
// false. openTerminal records that outcome in `result`, which stays empty while the screen has not
// finished.
const QString kAdministerPath = u"/api/hospital/inpatient/501/administer-barcode/"_s;

class NursingTerminalTest : public test::WardMapFixture {
 protected:
  void TearDown() override {
    delete terminal.data();
    WardMapFixture::TearDown();
  }

  NursingTerminalScreen* openTerminal(qint64 admissionId) {
    // Created without a parent, so nothing else deletes it: TearDown or the test has to.
    terminal = new NursingTerminalScreen(nullptr, {.admissionId = admissionId,
                                                   .patientName = u"Mona Hassan"_s,
                                                   .administrations = administrations});
    QObject::connect(terminal, &NursingTerminalScreen::finished, terminal,
                     [this](bool administered) { result = administered; });
    terminal->resize(900, 760);
    terminal->show();
    QCoreApplication::processEvents();
    return terminal;
  }
  // Refers to the most recently created scanner, so it is meaningful only after openTerminal, and
  // a loop that reopens the terminal gets the new one.
  test::FakeBarcodeScanner& scanner() const { return *scanners.last(); }
  QString alertText() const {
    CentredDialog* alert = terminal->safetyAlert();
    // With no alert showing, the result is an empty string, so a text comparison fails instead of
    // crashing.
    auto* text = alert ? alert->findChild<QLabel*>(u"emarAlertMessage"_s) : nullptr;
    return text ? text->text() : QString();
  }
  bool waitForAlert() {
    return test::waitUntil([this] { return terminal->safetyAlert() != nullptr; });
  }

  test::ScopedBarcodeScanner scanners{true};
  // The client is borrowed with a deleter that does nothing, since the fixture owns it. The key is
  // the loopback server's test key, which lets a test recompute the token.
  std::shared_ptr<BarcodeAdministrationRepository> administrations =
      std::make_shared<BarcodeAdministrationRepository>(
          std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
          test::LoopbackServer::testSigningKey(), clock);
  QPointer<NursingTerminalScreen> terminal;
  std::optional<bool> result;
};

TEST_F(NursingTerminalTest, ScanSendsItsDigitsWithTheAuditTokenAndSuccessLeavesWithTrue) {
  // The reply is held back for 150 ms so that the processing state, the overlay and a second scan
  // can all be checked before the answer arrives.
  server.on("POST", kAdministerPath,
            Reply::success(Json::object(), u"Administration recorded."_s).after(150ms));
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    // Requests and outcome from the first language are cleared; otherwise the count of one post
    // and the wait for a result would be wrong in the second pass.
    server.clearReceived();
    result.reset();
    openTerminal(501);
    ASSERT_TRUE(scanner().running) << "the camera starts with the screen";
    scanner().detect({u"MED-00123-A"_s});
    EXPECT_TRUE(terminal->isProcessing());
    EXPECT_FALSE(scanner().running);
    EXPECT_TRUE(child<QWidget>(terminal, "nursingTerminalOverlay")->isVisible());
    // Only the digits of MED-00123-A are kept, and they stay text: the leading zeros survive,
    // where a number would give 123.
    EXPECT_EQ(child<QLabel>(terminal, "nursingTerminalScan")->text(), u"Scan: 00123"_s);
    EXPECT_EQ(haptics->played.back(), HapticKind::heavyImpact);
    scanner().detect({u"MED-00777-B"_s});  // a second package while the first is processed
    ASSERT_TRUE(test::waitUntil([this] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // The success text is the same Arabic one in both passes, whatever the language of the screen.
    EXPECT_EQ(messages->last().text, u"✅ تم التحقق وصرف الدواء وتحديث المخزون بنجاح!"_s);

    const auto posts = server.received("POST", kAdministerPath);
    // One post for two detections: the package read during processing is dropped, not kept for
    // later.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(
        posts[0].json(),
        (test::ServerJson{{"medication_barcode", "00123"},
                          {"notes", "Verified & Administered via Mobile eMAR Barcode Scanner."}}));
    const QByteArray timestamp = posts[0].header("X-Audit-Timestamp");
    // An exact match is possible because the fixture's clock does not advance by itself during the
    // delayed reply.
    EXPECT_EQ(timestamp, QByteArray::number(clock.nowMs()));
    // Recomputes the token independently: an HMAC with SHA-256 over admission, digits and
    // timestamp joined by bars, starting "501|00123|". The timestamp is taken from the header, so
    // the token must cover the very value that was sent.
    const QByteArray expected =
        QMessageAuthenticationCode::hash("501|00123|" + timestamp,
                                         test::LoopbackServer::testSigningKey(),
                                         QCryptographicHash::Sha256)
            .toHex();
    EXPECT_EQ(posts[0].header("X-Audit-Token"), expected);
    // SHA-256 yields 32 bytes, and each takes two hexadecimal characters.
    EXPECT_EQ(expected.size(), 64);
    delete terminal.data();
  }
  const QString key = QString::fromLatin1(test::LoopbackServer::testSigningKey());
  for (const QString& line : log.consoleLines())
    EXPECT_FALSE(line.contains(key)) << "no key logged";
}

TEST_F(NursingTerminalTest, CodesWithoutDigitsAreIgnoredAndTheCameraFollowsTheApplication) {
  openTerminal(501);
  // One code has text but no digits, the other has no value at all; neither may stop the camera or
  // start processing.
  for (const std::optional<QString>& code :
       {std::optional<QString>(u"NO-DIGITS"_s), std::optional<QString>()}) {
    scanner().detect({code});
    EXPECT_FALSE(terminal->isProcessing());
    EXPECT_TRUE(scanner().running);
  }
  // A report with no codes in it must be tolerated as well.
  scanner().detect({});
  EXPECT_TRUE(haptics->played.empty());
  EXPECT_FALSE(child<QWidget>(terminal, "nursingTerminalOverlay")->isVisible());

  // The lifecycle change is passed in directly, so the test does not depend on the window really
  // losing focus.
  terminal->scannerLifecycleChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(scanner().running);
  terminal->scannerLifecycleChanged(Qt::ApplicationActive);
  EXPECT_TRUE(scanner().running);

  scanner().hasTorch = false;
  terminal->toggleTorch();
  EXPECT_TRUE(terminal->isTorchOn()) << "the button flips";
  EXPECT_FALSE(scanner().torchOn) << "nothing to light";
  // Counts requests of every kind, so neither the ignored codes nor the camera and torch changes
  // contacted the server.
  EXPECT_EQ(server.received().size(), 0);
}

TEST_F(NursingTerminalTest, AdmissionZeroShowsTheAlertAndSendsNothing) {
  openTerminal(0);
  scanner().detect({u"MED-00123-A"_s});
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), NursingTerminalScreen::noAdmissionText().en);
  // The missing admission is noticed before authentication, so nobody is asked to confirm
  // something that cannot be recorded.
  EXPECT_TRUE(device->reasons.isEmpty());
  EXPECT_EQ(server.received("POST", u"/api/hospital/inpatient/0/administer-barcode/"_s).size(), 0);
}

TEST_F(NursingTerminalTest, RefusalsShowTheAlertRetryScansAgainAndAbortLeaves) {
  // The HTTP status is 200 and the refusal sits in the envelope, so the terminal must read the
  // body and not just the status.
  server.on("POST", kAdministerPath,
            Reply::json(200, Json{{"status", "error"}, {"message", "Package expired."}}));
  openTerminal(501);
  device->answer = FakeDeviceAuthenticator::Answer::no;
  scanner().detect({u"MED-00123-A"_s});
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), u"Biometric authentication failed. eMAR Administration Blocked."_s);
  EXPECT_EQ(server.received("POST", kAdministerPath).size(), 0);
  EXPECT_TRUE(terminal->isProcessing()) << "the overlay stays behind the alert";

  // Retry has to undo all that the scan set: the processing mark, the stopped camera and the
  // overlay.
  click(child<QPushButton>(terminal->safetyAlert(), "emarAlertRetry"));
  EXPECT_FALSE(terminal->isProcessing());
  EXPECT_TRUE(scanner().running);
  EXPECT_FALSE(child<QWidget>(terminal, "nursingTerminalOverlay")->isVisible());
  // Lets pending deletions run before the next scan raises an alert of its own.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The same package, still in view, is read again after the retry.
  device->answer = FakeDeviceAuthenticator::Answer::yes;
  scanner().detect({u"MED-00123-A"_s});
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), u"Package expired."_s);
  // One post in total, from the second attempt, since the first was stopped at authentication.
  EXPECT_EQ(server.received("POST", kAdministerPath).size(), 1);

  click(child<QPushButton>(terminal->safetyAlert(), "emarAlertAbort"));
  // The result is there right after the click, with no waiting; the assertion also guards the
  // dereference that follows.
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
}

}  // namespace
}  // namespace hc
