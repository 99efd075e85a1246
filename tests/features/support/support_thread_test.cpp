// The ticket thread as a user drives it: its title without a listed ticket,
// the banner of a closed ticket, bubbles on their sides in both languages,
// what a send needs and what it leaves behind, and the addresses it opens.

#include "features/support/support_fixture.h"
#include "features/support/ui/support_ticket_thread_screen.h"

#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "support/fake_file_picker.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::waitUntil;

// Drives one ticket's thread screen with its composer, pick buttons and message bubbles, while
// scripted replies, a fake file picker and a fake launcher stand in for the outside. A test serves
// the ticket list and the thread, opens the screen, waits until its bubbles are on show, and then
// checks what was posted, kept or displayed. The list gives the title and status, the thread reply
// the bubbles, so the two can be varied apart.
Json threadMessage(int id, bool staff, const char* text) {
  return Json{{"id", id},
              {"sender_name", staff ? "Support Engineer" : "Dr. Huda"},
              {"message", text},
              {"is_staff_reply", staff},
              {"created_at", "2026-03-02T10:0" + std::to_string(id % 10) + ":00"}};
}

class SupportThreadTest : public test::SupportFixture {
 protected:
  void serve(const Json& tickets, const Json& messages) {
    server.on("GET", u"/api/support/tickets/"_s, Reply::success(tickets));
    server.on("GET", u"/api/support/tickets/5/"_s, Reply::success(Json{{"messages", messages}}));
  }

  std::unique_ptr<SupportTicketThreadScreen> openThread(const QString& id = u"5"_s) {
    // Old requests are dropped so that the wait below sees this screen's own request, which
    // matters when a test opens a second screen.
    server.clearReceived();
    auto screen = std::make_unique<SupportTicketThreadScreen>(router, id, &makeNotifier());
    screen->resize(480, 760);
    screen->show();
    // The thread loads after the first frame.
    EXPECT_TRUE(waitUntil([&] {
      // Both halves are needed: before the request goes out isLoading may still be false, and once
      // it has arrived the reply may still be pending.
      return !server.received("GET", u"/api/support/tickets/"_s + id + u'/').isEmpty() &&
             !notifier->state().isLoading;
    }));
    // New rows show on the turn after they were laid out.
    EXPECT_TRUE(waitUntil([&] {
      const std::vector<QWidget*> shown = screen->bubbles();
      // all_of is true for an empty list, so a thread without messages passes at once.
      return std::all_of(shown.begin(), shown.end(), [](QWidget* b) { return b->isVisible(); });
    }));
    return screen;
  }

  // Writes a real 40 by 40 picture in a subfolder, so a test can tell the file's name from its
  // full path. The folder has to be made first, as QImage::save creates none.
  QString image() {
    const QString path = dir.path() + u"/shots/screen.png"_s;
    QDir().mkpath(dir.path() + u"/shots"_s);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(path);
    return path;
  }

  static QString text(QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
  }

  QTemporaryDir dir;
  Router router{appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
  test::ScopedFilePicker picker;
  test::ScopedUrlLauncher launcher;
  const Json closedTicket{
      {"id", 5}, {"subject", "Printer"}, {"status", "closed"}, {"priority", "high"}};
};

TEST_F(SupportThreadTest, WithoutItsTicketTheTitleSaysTicketSupportAndNoBanner) {
  // The thread loads although the list does not hold ticket 5, so title, status and priority have
  // nothing to draw on; the two spaces in the expected subtitle surround an empty status.
  serve(Json::array(), Json::array());
  auto screen = openThread();
  EXPECT_EQ(text(screen.get(), u"threadTitle"_s), u"Ticket Support"_s);
  EXPECT_EQ(text(screen.get(), u"threadSubtitle"_s), u"Status:  • Priority: "_s);
  EXPECT_FALSE(screen->findChild<QWidget*>(u"resolvedBanner"_s)->isVisible());
}

TEST_F(SupportThreadTest, AClosedTicketShowsTheBannerAndStillSends) {
  serve(Json::array({closedTicket}), Json::array({threadMessage(1, true, "Fixed.")}));
  auto screen = openThread();
  EXPECT_EQ(text(screen.get(), u"threadTitle"_s), u"Printer"_s);
  EXPECT_EQ(text(screen.get(), u"threadSubtitle"_s), u"Status: CLOSED • Priority: HIGH"_s);
  EXPECT_TRUE(screen->findChild<QWidget*>(u"resolvedBanner"_s)->isVisible());

  server.once("POST", u"/api/support/tickets/5/"_s, Reply::success(threadMessage(2, false, "x")));
  screen->composer()->setText(u"  It broke again  "_s);
  screen->sendButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen->composer()->text().isEmpty(); }));
  ASSERT_EQ(server.received("POST", u"/api/support/tickets/5/"_s).size(), 1);
  // The blank line right before the text and the line break right after it show that the outer
  // spaces were trimmed.
  EXPECT_TRUE(server.received("POST", u"/api/support/tickets/5/"_s)[0].body.contains(
      "\r\n\r\nIt broke again\r\n"));
}

TEST_F(SupportThreadTest, OwnBubblesStandRightAndStaffLeftInBothLanguages) {
  serve(Json::array({closedTicket}),
        Json::array({threadMessage(1, false, "Mine"), threadMessage(2, true, "Theirs")}));
  // Arabic reads from right to left, and a mirrored layout would swap the sides; the same checks
  // in both runs show that they stay.
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
    auto screen = openThread();
    const std::vector<QWidget*> bubbles = screen->bubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    QWidget* viewport = screen->messageList()->viewport();
    const int middle = viewport->width() / 2;
    // Edges are taken in viewport coordinates: an own bubble's right edge must lie past the
    // middle, a staff bubble's left edge before it.
    EXPECT_GT(bubbles[0]->mapTo(viewport, QPoint(bubbles[0]->width(), 0)).x(), middle);
    EXPECT_LT(bubbles[1]->mapTo(viewport, QPoint(0, 0)).x(), middle);
    EXPECT_EQ(bubbles[1]->findChild<QLabel*>(u"messageSender"_s)->text(), u"Support Engineer"_s);
    // An own bubble has no sender label at all, not just an empty one.
    EXPECT_FALSE(bubbles[0]->findChild<QLabel*>(u"messageSender"_s));
    notifier.reset();
  }
}

TEST_F(SupportThreadTest, ASendNeedsTextOrAFileAndEmptiesTheComposerAndScrollsToTheEnd) {
  // Fourteen messages are meant to overflow the list, which the wait for a maximum above 0
  // confirms; without overflow the scroll checks would prove nothing.
  Json many = Json::array();
  for (int i = 1; i <= 14; ++i)
    many.push_back(threadMessage(i, i % 2 == 0, "A line of the thread"));
  serve(Json::array({closedTicket}), many);
  auto screen = openThread();
  QScrollBar* bar = screen->messageList()->verticalScrollBar();
  ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }))
      << "a loaded thread opens at its end";

  screen->composer()->setText(u"   "_s);
  screen->sendButton()->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", u"/api/support/tickets/5/"_s).isEmpty()) << "spaces alone";

  picker->answers.push_back({image()});
  screen->findChild<QPushButton*>(u"pickImageButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return screen->pendingScreenshot().has_value(); }));
  EXPECT_TRUE(screen->findChild<QWidget*>(u"pendingStrip"_s)->isVisible());
  test::saveScreenshot(*screen, u"support"_s, u"thread_pending_en"_s);

  // Scrolled to the top on purpose, so that being at the end afterwards comes from the send and
  // not from the opening.
  bar->setValue(0);
  server.once("POST", u"/api/support/tickets/5/"_s, Reply::success(threadMessage(20, false, "")));
  // The spaces are cleared, so the picture alone has to be enough for a send.
  screen->composer()->clear();
  screen->sendButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->pendingScreenshot().has_value(); }));
  const QByteArray body = server.received("POST", u"/api/support/tickets/5/"_s)[0].body;
  // The upload carries the bare file name, without the shots folder or the path before it.
  EXPECT_TRUE(body.contains("name=\"screenshot\"; filename=\"screen.png\""));
  EXPECT_FALSE(screen->findChild<QWidget*>(u"pendingStrip"_s)->isVisible());
  EXPECT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); }));
}

TEST_F(SupportThreadTest, ARefusedSendKeepsTheComposerAndShowsTheServersMessage) {
  serve(Json::array({closedTicket}), Json::array());
  auto screen = openThread();
  server.once("POST", u"/api/support/tickets/5/"_s, Reply::error(403, u"Ticket is locked."_s));
  screen->composer()->setText(u"Hello"_s);
  screen->sendButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().text, u"Ticket is locked."_s);
  // The text stays so that it can be sent again, and the refused message is not queued for a later
  // push.
  EXPECT_EQ(screen->composer()->text(), u"Hello"_s);
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(kept(u"messages_ticket_5"_s), Json::array()) << "the local message was taken back";
}

TEST_F(SupportThreadTest, OnlyWebAddressesOpen) {
  Json attachment = threadMessage(1, true, "");
  attachment["attachment"] = "https://files.example.org/a/report.pdf";
  Json dialer = threadMessage(2, true, "");
  dialer["attachment"] = "tel:+967777000000";
  serve(Json::array({closedTicket}), Json::array({attachment, dialer}));
  auto screen = openThread();
  const auto tiles = screen->findChildren<QPushButton*>(u"messageAttachment"_s);
  ASSERT_EQ(tiles.size(), 2);
  EXPECT_FALSE(tiles[0]->parentWidget()->findChild<QLabel*>(u"messageText"_s))
      << "an empty text shows no line";
  // Both tiles are clicked before the check; the exact list then shows the web address opened and
  // the telephone one passed over.
  tiles[0]->click();
  tiles[1]->click();
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  EXPECT_EQ(launcher->opened, QStringList{u"https://files.example.org/a/report.pdf"_s});
}

TEST_F(SupportThreadTest, ScreenshotsInBothLanguages) {
  Json shot = threadMessage(3, false, "Here is the screen");
  shot["screenshot"] = "https://files.example.org/none.png";
  Json staff = threadMessage(4, true, "Thanks, we are on it.");
  staff["attachment"] = "https://files.example.org/guide.pdf";
  staff["voice_memo"] = "https://files.example.org/memo.m4a";
  serve(Json::array({closedTicket}),
        Json::array({threadMessage(1, false, "Printer is blank"),
                     threadMessage(2, true, "Which model?"), shot, staff}));
  for (const char* code : {"ar", "en"}) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
    auto screen = openThread();
    picker->answers.push_back({image()});
    screen->findChild<QPushButton*>(u"pickImageButton"_s)->click();
    // Nothing is created at this path; the check below needs just its last part, log.txt.
    picker->answers.push_back({u"/tmp/some/where/log.txt"_s});
    screen->findChild<QPushButton*>(u"pickFileButton"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->pendingAttachment().has_value(); }));
    EXPECT_EQ(screen->findChild<QLabel*>(u"pendingAttachmentName"_s)->text(), u"log.txt"_s);
    QWidget* chip = screen->findChild<QWidget*>(u"pendingAttachment"_s);
    // The picture waits until the chip has its full width, or it could be caught half laid out.
    ASSERT_TRUE(
        waitUntil([&] { return chip->isVisible() && chip->width() >= chip->sizeHint().width(); }));
    test::saveScreenshot(*screen, u"support"_s, u"thread_"_s + QString::fromLatin1(code));
    notifier.reset();
  }
}

}  // namespace
}  // namespace hc
