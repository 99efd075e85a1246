// The sick-leave certificate and the visit summary: the absence window, and
// both sheets opened as the quick-action hub opens them and driven as a
// doctor would, against the loopback server.

#include "features/practice/data/sick_leave_certificate.h"
#include "features/practice/state/open_consultations.h"
#include "features/practice/ui/sick_leave_dialog.h"
#include "features/practice/ui/whatsapp_visit_summary_dialog.h"

#include "consultation_documents_fixture.h"

#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/launchers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrlQuery>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Checks the date and wording helpers directly, then drives the two sheets through their widgets.
// A test registers the server's replies, opens a sheet for visit 57, finds controls by object
// name, clicks, and waits for the submission or the loading to end. The outcome is read from what
// the doubles recorded: requests, messages, print jobs and opened links. Replies must be
// registered before the click or the opening that sends the request.
const QString kSickLeavePath = u"/api/doctor/workspace/57/quick-sick-leave/"_s;
const QString kSummaryPath = u"/api/doctor/workspace/57/whatsapp-summary/"_s;

// --- the absence window --------------------------------------------------------------

TEST(SickLeaveWindow, CalendarDaysWhateverTheClockDoes) {
  // The end is the last day of rest and counts the start as day one; resume is the day after it.
  struct Case {
    QDate start;
    int days;
    QDate end;
    QDate resume;
  };
  // 30 days from 10 January end 29 days later, on 8 February. Zero days give the same window as
  // one. 27 February plus 3 days ends on the 29th, as 2024 is a leap year, and 90 days from 31
  // December run into the next year.
  const std::vector<Case> cases{
      {{2024, 1, 10}, 30, {2024, 2, 8}, {2024, 2, 9}},
      {{2024, 1, 10}, 1, {2024, 1, 10}, {2024, 1, 11}},
      {{2024, 1, 10}, 0, {2024, 1, 10}, {2024, 1, 11}},
      {{2024, 2, 27}, 3, {2024, 2, 29}, {2024, 3, 1}},
      // Across the spring and autumn clock changes (23- and 25-hour days).
      {{2024, 3, 30}, 3, {2024, 4, 1}, {2024, 4, 2}},
      {{2024, 3, 9}, 2, {2024, 3, 10}, {2024, 3, 11}},
      {{2024, 10, 26}, 2, {2024, 10, 27}, {2024, 10, 28}},
      {{2024, 12, 31}, 90, {2025, 3, 30}, {2025, 3, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " +" + std::to_string(c.days));
    EXPECT_EQ(sickLeaveEndDate(c.start, c.days), c.end);
    EXPECT_EQ(sickLeaveResumeDate(c.start, c.days), c.resume);
  }
  // English tells 1 from the rest, while Arabic needs four forms: one, two, 3 to 10, and the form
  // used here for 14 and 30. The values 3 and 10 pin both ends of the third range.
  const std::vector<std::tuple<int, QString, QString>> units{
      {1, u"Day"_s, u"يوم"_s},    {2, u"Days"_s, u"يومان"_s}, {3, u"Days"_s, u"أيام"_s},
      {10, u"Days"_s, u"أيام"_s}, {14, u"Days"_s, u"يوماً"_s}, {30, u"Days"_s, u"يوماً"_s}};
  for (const auto& [days, english, arabic] : units) {
    EXPECT_EQ(sickLeaveDayUnit(days, false), english) << days;
    EXPECT_EQ(sickLeaveDayUnit(days, true), arabic) << days;
  }
  // The reason is trimmed, and a blank addressee is sent as an empty string, not left out.
  // Comparing the dumped text also fixes the order of the keys.
  EXPECT_EQ(
      sickLeaveRequestBody(5, {2024, 1, 10}, u"  Flu \n"_s, u"  "_s).dump(),
      R"({"days_count":5,"start_date":"2024-01-10","clinical_reason":"Flu","employer_name":""})");
}

// --- the sick-leave sheet -----------------------------------------------------------

class SickLeaveTest : public test::ConsultationDocumentsTest {
 protected:
  void SetUp() override {
    test::ConsultationDocumentsTest::SetUp();
    setLanguage("en");
  }
  // Runs for tests that attached nothing too, so no callback that captured this fixture stays
  // registered after it.
  void TearDown() override {
    openConsultations().detach(57, &owner);
    test::ConsultationDocumentsTest::TearDown();
  }
  // Goes through the opener with just the visit id, so the patient's name on the sheet has to come
  // from the opener's side.
  SickLeaveDialog* open() {
    openSickLeaveSheet(&window, 57);
    return shown<SickLeaveDialog>();
  }
  // The object name goes into the failure text, since a null pointer alone would not tell which
  // control was missing.
  template <typename T>
  static T* child(QWidget* dialog, const QString& name) {
    auto* found = dialog->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  static QString text(QWidget* dialog, const QString& name) {
    return child<QLabel>(dialog, name)->text();
  }
  // Must follow the click at once, before events run: a submissionFinished emitted earlier would
  // not be seen.
  static void waitFor(SickLeaveDialog* dialog) {
    bool done = false;
    QObject::connect(dialog, &SickLeaveDialog::submissionFinished, [&done] { done = true; });
    ASSERT_TRUE(test::waitUntil([&done] { return done; }));
  }
  // The print_url is a path without a host. It leads back to this server because the fixture made
  // its address the site's base, so the second route supplies the PDF.
  void serveCertificate() {
    server.on(
        "POST", kSickLeavePath,
        Reply::success({{"certificate_id", 5}, {"print_url", "/clinic/print/sick-leave/5/"}}));
    server.on("GET", "/clinic/print/sick-leave/5/",
              Reply::text(200, "%PDF-1.4 certificate", "application/pdf"));
  }
  // Visit 57's workspace is open and counts its reloads.
  void openVisit() {
    // The owner pointer is the key with which TearDown detaches the callback again.
    openConsultations().attach(57, &owner, [this] { ++reloads; });
  }

  QObject owner;
  int reloads = 0;
};

TEST_F(SickLeaveTest, TheStepperChipsAndWindowStayInRange) {
  auto* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // Opening the sheet has already played one haptic; later counts in these tests include it.
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::mediumImpact});
  EXPECT_EQ(child<QLabel>(dialog, u"sheetCardSubtitle"_s)->text(), u"Patient: Patient Chart"_s);
  EXPECT_TRUE(child<QPlainTextEdit>(dialog, u"sickLeaveReason"_s)->toPlainText().isEmpty())
      << "the doctor states the reason";
  // The sheet starts at 3 days from the fake clock's date, so 10 January gives a last day of 12
  // January.
  EXPECT_EQ(text(dialog, u"sickLeaveDays"_s), u"3"_s);
  EXPECT_EQ(text(dialog, u"sickLeaveFrom"_s), u"From: 2024-01-10"_s);
  EXPECT_EQ(text(dialog, u"sickLeaveTo"_s), u"To: 2024-01-12"_s);
  EXPECT_TRUE(child<QPushButton>(dialog, u"sickLeaveChip_3"_s)->isChecked());

  auto* minus = child<QToolButton>(dialog, u"sickLeaveMinus"_s);
  auto* plus = child<QToolButton>(dialog, u"sickLeavePlus"_s);
  // Two clicks bring 3 down to 1; the other two must change nothing.
  for (int i = 0; i < 4; ++i) minus->click();
  EXPECT_EQ(dialog->restDays(), 1) << "minus stops at 1";
  EXPECT_EQ(text(dialog, u"sickLeaveTo"_s), u"To: 2024-01-10"_s);
  EXPECT_EQ(text(dialog, u"sickLeaveResume"_s), u"Resume Work Date: 2024-01-11"_s);
  EXPECT_EQ(child<QPushButton>(dialog, u"sickLeaveChip_1"_s)->text(), u"1 Day"_s);

  child<QPushButton>(dialog, u"sickLeaveChip_30"_s)->click();
  EXPECT_EQ(child<QPushButton>(dialog, u"sickLeaveChip_30"_s)->text(), u"30 Days"_s);
  EXPECT_TRUE(child<QPushButton>(dialog, u"sickLeaveChip_30"_s)->isChecked());
  EXPECT_FALSE(child<QPushButton>(dialog, u"sickLeaveChip_3"_s)->isChecked());
  EXPECT_EQ(text(dialog, u"sickLeaveTo"_s), u"To: 2024-02-08"_s);
  EXPECT_EQ(text(dialog, u"sickLeaveResume"_s), u"Resume Work Date: 2024-02-09"_s);
  // From 30, sixty clicks reach 90 and the last ten have no effect.
  for (int i = 0; i < 70; ++i) plus->click();
  EXPECT_EQ(dialog->restDays(), 90) << "plus stops at 90";
  EXPECT_EQ(text(dialog, u"sickLeaveDays"_s), u"90"_s);

  // The start is picked between 14 days back and 30 days ahead; a cancel changes nothing.
  picker->dates = {std::nullopt, QDate(2023, 12, 27)};
  child<QPushButton>(dialog, u"sickLeaveEditStart"_s)->click();
  ASSERT_TRUE(test::waitUntil([this] { return picker->dateRequests.size() == 1; }));
  // The request holds the current start and the two limits: 10 January less 14 days is 27
  // December, and plus 30 days is 9 February.
  EXPECT_EQ(picker->dateRequests[0],
            (DatePickRequest{QDate(2024, 1, 10), QDate(2023, 12, 27), QDate(2024, 2, 9)}));
  EXPECT_EQ(dialog->startDate(), QDate(2024, 1, 10));
  child<QPushButton>(dialog, u"sickLeaveEditStart"_s)->click();
  // This second answer is the earliest date allowed, so it also shows that the lower limit itself
  // is accepted.
  ASSERT_TRUE(test::waitUntil([dialog] { return dialog->startDate() == QDate(2023, 12, 27); }));
  EXPECT_EQ(text(dialog, u"sickLeaveFrom"_s), u"From: 2023-12-27"_s);
}

TEST_F(SickLeaveTest, TheSheetFitsASmallWindowWithItsActionsInView) {
  // Too low for the whole form, which forces the sheet to choose what scrolls.
  window.resize(720, 480);
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    auto* dialog = open();
    ASSERT_NE(dialog, nullptr);
    BottomSheet* sheet = BottomSheet::of(dialog);
    ASSERT_NE(sheet, nullptr);
    EXPECT_LE(sheet->panel()->height(), window.height());
    // Both actions whole inside the window: the form scrolls, not the sheet.
    for (const QString& name : {u"sickLeavePrintButton"_s, u"sickLeaveMessageButton"_s}) {
      auto* button = child<QPushButton>(dialog, name);
      // The button's corner is mapped to window coordinates; contains() then demands the whole
      // button, so one cut off at the edge fails.
      const QRect shown(button->mapTo(&window, QPoint(0, 0)), button->size());
      EXPECT_TRUE(window.rect().contains(shown)) << name.toStdString();
      EXPECT_TRUE(button->isVisibleTo(&window)) << name.toStdString();
    }
    auto* form = child<QScrollArea>(dialog, u"sickLeaveForm"_s);
    // A maximum above zero means that the content is taller than the viewport.
    EXPECT_GT(form->verticalScrollBar()->maximum(), 0) << "the form scrolls inside the card";
    // The reason field is reached by scrolling the form.
    auto* reason = child<QPlainTextEdit>(dialog, u"sickLeaveReason"_s);
    form->ensureWidgetVisible(reason);
    const QRect field(reason->mapTo(form->viewport(), QPoint(0, 0)), reason->size());
    // Overlap is enough here, as the field need not fit whole into so small a viewport.
    EXPECT_TRUE(form->viewport()->rect().intersects(field));
    // The sheet is closed and deleted so that the next language starts with a newly built one.
    BottomSheet::dismissOf(dialog);
    flushDeletes();
  }
}

TEST_F(SickLeaveTest, ABlankReasonSendsNothingAndAPresetReplacesTheReason) {
  setLanguage("ar");
  auto* dialog = open();
  auto* reason = child<QPlainTextEdit>(dialog, u"sickLeaveReason"_s);
  // Not empty but all white space, so the check must work on the trimmed text.
  reason->setPlainText(u"   \n "_s);
  child<QPushButton>(dialog, u"sickLeavePrintButton"_s)->click();
  child<QPushButton>(dialog, u"sickLeaveMessageButton"_s)->click();
  // One message for each of the two buttons: both paths share the same check.
  EXPECT_EQ(messages->texts(), (QStringList{u"يرجى كتابة التشخيص والمبرر الطبي للإجازة"_s,
                                            u"يرجى كتابة التشخيص والمبرر الطبي للإجازة"_s}));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // Gives a wrongly sent request the chance to go out before the server's list is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(child<QPushButton>(dialog, u"sickLeaveChip_2"_s)->text(), u"2 يومان"_s);
  EXPECT_EQ(child<QPushButton>(dialog, u"sickLeaveChip_14"_s)->text(), u"14 يوماً"_s);
  // U+2066 and U+2069 isolate the date as left-to-right text, so its parts keep their order inside
  // the Arabic sentence.
  EXPECT_EQ(text(dialog, u"sickLeaveResume"_s), u"تاريخ العودة للعمل: \u20662024-01-13\u2069"_s);

  reason->setPlainText(u"كلام الطبيب"_s);
  child<QPushButton>(dialog, u"sickLeavePreset_1"_s)->click();
  EXPECT_EQ(reason->toPlainText(),
            u"عدوى تنفسية فيروسية حادة وحمى وتكسر عام بالجسم تتطلب العزل والراحة التامة."_s)
      << "a preset replaces the whole text";
  // The button carries a short label, while clicking it inserts the longer sentence checked above.
  EXPECT_EQ(child<QPushButton>(dialog, u"sickLeavePreset_1"_s)->text(), u"إنفلونزا حادة وحمى"_s);
  EXPECT_EQ(SickLeaveDialog::issuedText(7, true),
            u"✅ تم اعتماد الإجازة المرضية (7 أيام) وتثبيتها بالختم الرقمي!"_s);
}

TEST_F(SickLeaveTest, IssuingPrintsTheCertificateReloadsTheVisitAndCloses) {
  serveCertificate();
  openVisit();
  auto* dialog = open();
  child<QPushButton>(dialog, u"sickLeaveChip_30"_s)->click();
  child<QPlainTextEdit>(dialog, u"sickLeaveReason"_s)->setPlainText(u"  Acute flu  "_s);
  child<QLineEdit>(dialog, u"sickLeaveAddressee"_s)->setText(u" Ministry of Health "_s);
  child<QPushButton>(dialog, u"sickLeavePrintButton"_s)->click();
  // Checked before any events run, so the request is still open. Both buttons are off in that
  // time, which keeps a second click from issuing a second certificate.
  EXPECT_FALSE(child<QPushButton>(dialog, u"sickLeavePrintButton"_s)->isEnabled());
  EXPECT_FALSE(child<QPushButton>(dialog, u"sickLeaveMessageButton"_s)->isEnabled());
  waitFor(dialog);
  flushDeletes();

  const auto sent = server.received("POST", kSickLeavePath);
  ASSERT_EQ(sent.size(), 1);
  // The spaces typed around the reason and the addressee are gone from the request.
  EXPECT_EQ(sent[0].json().dump(),
            R"({"days_count":30,"start_date":"2024-01-10","clinical_reason":"Acute flu",)"
            R"("employer_name":"Ministry of Health"})");
  EXPECT_EQ(server.received("GET", "/clinic/print/sick-leave/5/").size(), 1)
      << "the print link is the site's address and the reply's print_url";
  ASSERT_EQ(printer->jobs.size(), 1u);
  // The callback attached by openVisit() ran once, so an open workspace learns of the new
  // certificate.
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(shown<SickLeaveDialog>(), nullptr);
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ Sick leave certificate (30 days) approved & sealed!"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_TRUE(launcher->calls.isEmpty()) << "printing alone opens no chat";
  // One was played on opening the sheet and one more by the time the certificate was issued.
  EXPECT_EQ(haptics->played.size(), 2u);
}

TEST_F(SickLeaveTest, SealAndMessageOpensTheChatWithoutANumberAfterIssuing) {
  serveCertificate();
  auto* dialog = open();
  child<QPlainTextEdit>(dialog, u"sickLeaveReason"_s)->setPlainText(u"Acute flu"_s);
  child<QPushButton>(dialog, u"sickLeaveMessageButton"_s)->click();
  waitFor(dialog);
  ASSERT_EQ(launcher->opened.size(), 1);
  const QUrl link(launcher->opened.front());
  EXPECT_EQ(link.host(), u"wa.me"_s);
  EXPECT_EQ(link.path(), u"/"_s) << "no telephone number";
  // The expected text is built with the same helper as the sheet uses, so this proves that the
  // right values reach it. The checks below then pin the helper's own wording and dates.
  const QString expected =
      sickLeavePatientMessage(u"Patient Chart"_s, u"Acute flu"_s, 3, QDate(2024, 1, 10),
                              server.baseUrl() + u"/clinic/print/sick-leave/5/"_s);
  // Fully decoded, so that Arabic letters and line breaks compare as plain text.
  EXPECT_EQ(QUrlQuery(link).queryItemValue(u"text"_s, QUrl::FullyDecoded), expected);
  EXPECT_TRUE(expected.startsWith(u"مرحباً أ/ *Patient Chart* 📄\n"_s));
  EXPECT_TRUE(expected.contains(
      u"\n\u23F1\uFE0F *المدة:* 3 أيام\n📅 *من:* 2024-01-10  *إلى:* 2024-01-12"_s));
  EXPECT_TRUE(expected.contains(u"*تاريخ استئناف العمل:* 2024-01-13"_s));
  // Messaging the patient comes on top of printing and does not replace it.
  EXPECT_EQ(printer->jobs.size(), 1u);
  EXPECT_EQ(reloads, 0) << "visit 57 is not open here: nothing to reload";
}

TEST_F(SickLeaveTest, ARefusalOrAFailureKeepsTheSheetAndSaysWhy) {
  openVisit();
  auto* dialog = open();
  child<QPlainTextEdit>(dialog, u"sickLeaveReason"_s)->setPlainText(u"Acute flu"_s);
  // The HTTP status is 200 in all three, so the outcome is decided by the body. A server message
  // is shown as it stands; a success without certificate data, or an error without a message,
  // falls back to the general text.
  const std::vector<std::pair<Reply, QString>> cases{
      {Reply::json(200, {{"status", "error"}, {"message", "Visit is closed"}}),
       u"Visit is closed"_s},
      {Reply::json(200, {{"status", "success"}}), u"Failed to issue certificate"_s},
      {Reply::json(200, {{"status", "error"}, {"data", nullptr}}),
       u"Failed to issue certificate"_s},
  };
  for (const auto& [reply, text] : cases) {
    // The new reply takes the place of the previous one on this path, and the same open sheet is
    // submitted again.
    server.on("POST", kSickLeavePath, reply);
    child<QPushButton>(dialog, u"sickLeavePrintButton"_s)->click();
    waitFor(dialog);
    EXPECT_EQ(messages->last().text, text);
    EXPECT_EQ(messages->last().background, errorMessageColor());
    EXPECT_EQ(shown<SickLeaveDialog>(), dialog);
    // The button is usable again, so the doctor can retry without retyping the reason.
    EXPECT_TRUE(child<QPushButton>(dialog, u"sickLeavePrintButton"_s)->isEnabled());
  }
  server.on("POST", kSickLeavePath, Reply::drop());
  child<QPushButton>(dialog, u"sickLeavePrintButton"_s)->click();
  waitFor(dialog);
  // Three from the cases above and one for the dropped connection, whose wording is left open
  // here.
  EXPECT_EQ(messages->shown.size(), 4u);
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(printer->jobs.empty());
  EXPECT_TRUE(launcher->calls.isEmpty());
}

// --- the visit summary sheet -------------------------------------------------------

class VisitSummaryTest : public test::ConsultationDocumentsTest {
 protected:
  // Opening is enough to start loading: no test below clicks anything to fetch the summary.
  WhatsAppVisitSummaryDialog* open() {
    openVisitSummarySheet(&window, 57);
    return shown<WhatsAppVisitSummaryDialog>();
  }
  static void waitFor(WhatsAppVisitSummaryDialog* dialog) {
    ASSERT_TRUE(test::waitUntil([dialog] { return !dialog->isLoading(); }));
  }
  static QString box(WhatsAppVisitSummaryDialog* dialog) {
    return dialog->findChild<QLabel*>(u"visitSummaryMessage"_s)->text();
  }
  // Visibility is asked relative to the dialog, so the result depends on the spinner's own state
  // and not on whether the window is shown.
  static bool spinning(WhatsAppVisitSummaryDialog* dialog) {
    return dialog->findChild<QWidget*>(u"visitSummarySpinner"_s)->isVisibleTo(dialog);
  }
  static void send(WhatsAppVisitSummaryDialog* dialog) {
    dialog->findChild<QPushButton*>(u"visitSummarySendButton"_s)->click();
  }
};

TEST_F(VisitSummaryTest, TheServersMessageIsShownAndItsChatLinkOpened) {
  const QString link = u"https://wa.me/967777100200?text=Hello"_s;
  // The 50 ms delay keeps the reply away long enough for the spinner to be seen first.
  server.on(
      "POST", kSummaryPath,
      Reply::success({{"message", "Hello Huda\nRx: Amoxicillin"}, {"whatsapp_url", toStd(link)}})
          .after(50ms));
  auto* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(spinning(dialog));
  waitFor(dialog);
  EXPECT_FALSE(spinning(dialog));
  EXPECT_EQ(box(dialog), u"Hello Huda\nRx: Amoxicillin"_s);
  send(dialog);
  flushDeletes();
  EXPECT_EQ(shown<WhatsAppVisitSummaryDialog>(), nullptr);
  // The sheet has closed by now, and the launch may follow a little later, so it is waited for.
  ASSERT_TRUE(test::waitUntil([this] { return !launcher->calls.isEmpty(); }));
  EXPECT_EQ(launcher->opened, QStringList{link});
  // Sending uses the link already loaded and does not ask the server again.
  EXPECT_EQ(server.received("POST", kSummaryPath).size(), 1);
}

TEST_F(VisitSummaryTest, AnEmptyOrRefusedSummaryEndsLoadingWithAnEmptyBox) {
  struct Case {
    const char* name;
    Reply reply;
  };
  // Four ways to end up without a text: a map lacking the message, a refusal, a list where a map
  // is expected, and a dropped connection. The refusal's own message must not reach the box or the
  // message bar.
  const std::vector<Case> cases{
      {"success without message", Reply::success(ServerJson::object())},
      {"error", Reply::json(200, {{"status", "error"}, {"message", "No prescription"}})},
      {"data that is no map", Reply::success(ServerJson::array())},
      {"no answer", Reply::drop()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", kSummaryPath, c.reply);
    auto* dialog = open();
    waitFor(dialog);
    EXPECT_FALSE(spinning(dialog));
    EXPECT_TRUE(box(dialog).isEmpty());
    EXPECT_TRUE(messages->texts().isEmpty()) << "no error message";
    // With no link loaded, sending still closes the sheet and opens nothing, which the check after
    // the loop confirms.
    send(dialog);
    flushDeletes();
    EXPECT_EQ(shown<WhatsAppVisitSummaryDialog>(), nullptr) << "the sheet closes all the same";
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(launcher->opened.isEmpty());
}

TEST_F(VisitSummaryTest, OnlyWebAndChatLinksAreOpenedAndAReplyAfterClosingIsDropped) {
  // The link has a file scheme, so sending must close the sheet without handing it to the
  // launcher.
  server.on("POST", kSummaryPath,
            Reply::success({{"message", "x"}, {"whatsapp_url", "file:///etc/passwd"}}));
  auto* dialog = open();
  waitFor(dialog);
  send(dialog);
  flushDeletes();
  QCoreApplication::processEvents();
  EXPECT_TRUE(launcher->opened.isEmpty());

  // The reply is held back 150 ms so that the sheet can be gone before it arrives.
  server.on("POST", kSummaryPath, Reply::success({{"message", "late"}}).after(150ms));
  dialog = open();
  // The guard turns null when the dialog is deleted, which proves that the reply finds no sheet to
  // fill.
  QPointer<WhatsAppVisitSummaryDialog> guard(dialog);
  BottomSheet::dismissOf(dialog);
  flushDeletes();
  EXPECT_TRUE(guard.isNull());
  // Two requests in all: one from the first half and this one, which was sent although its sheet
  // has closed.
  ASSERT_TRUE(server.waitForRequests(2));
  // Twice the reply's delay, so the late answer has had time to arrive before the message bar is
  // checked.
  QTest::qWait(300);
  EXPECT_TRUE(messages->texts().isEmpty());
}

}  // namespace
}  // namespace hc
