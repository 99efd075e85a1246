// The helpdesk's screens as a user drives them: the tickets screen's tabs,
// counts, chips, priority colours and tiles; the screenshot of each in
// Arabic and English.

#include "features/support/state/support_filters.h"
#include "features/support/support_fixture.h"
#include "features/support/ui/new_ticket_sheet.h"
#include "features/support/ui/support_tickets_screen.h"
#include "features/support/ui/support_ui_parts.h"

#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::waitUntil;

// Drives the tickets screen and its new-ticket sheet through tabs, chips and clicks, with a
// scripted server behind the notifier. A test that opens the screen first sets the rows to serve,
// then reads tile ids, labels, the router's location or the posted body. supportRow makes those
// rows, with a day from 1 to 9 taken from the id, so id 3 is dated 2026-03-04.
Json supportRow(int id, const char* status, const char* priority, const char* category) {
  return Json{{"id", id},
              {"subject", "Ticket " + std::to_string(id)},
              {"status", status},
              {"priority", priority},
              {"category", category},
              {"created_at", "2026-03-0" + std::to_string(id % 9 + 1) + "T09:00:00"}};
}

class SupportScreensTest : public test::SupportFixture {
 protected:
  SupportScreensTest() { BottomSheet::setAnimationDuration(0); }

  void serveTickets(const Json& rows) {
    server.on("GET", u"/api/support/tickets/"_s, Reply::success(rows));
  }

  // Needs serveTickets first, as the list is loaded in here. It returns once loading has ended, so
  // tiles and counts can be read straight away; the notifier stays with the fixture and the screen
  // gets only a pointer to it.
  std::unique_ptr<SupportTicketsScreen> openTickets() {
    auto screen = std::make_unique<SupportTicketsScreen>(router, &makeNotifier());
    screen->resize(480, 800);
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return !notifier->state().isLoading; }));
    return screen;
  }

  // A missing label and an empty one both give an empty text, so a check against a non-empty text
  // also proves the label is there.
  static QString labelText(QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
  }
  static QStringList tileIds(const SupportTicketsScreen& screen) {
    QStringList ids;
    for (QWidget* tile : screen.tiles()) ids << tile->property("ticketId").toString();
    return ids;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The chip is sought
  // within its own row, so equal values in the two rows cannot be mixed up.
  static void clickChip(SupportTicketsScreen& screen, const QString& row, const QString& value) {
    auto* area = screen.findChild<QScrollArea*>(row);
    ASSERT_TRUE(area);
    auto* chip = area->findChild<QPushButton*>(u"chip_"_s + value);
    ASSERT_TRUE(chip);
    chip->click();
  }

  Router router{appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(SupportScreensTest, TabsHoldTicketsByExactStatusAndCountsIgnoreFilters) {
  serveTickets(Json::array(
      {supportRow(1, "open", "urgent", "general"), supportRow(2, "Resolved", "low", "billing"),
       supportRow(3, "resolved", "high", "emr"), supportRow(4, "closed", "medium", "billing"),
       supportRow(5, "waiting", "medium", "billing")}));
  auto screen = openTickets();
  // Matching is exact: only 3 and 4 count as resolved, while "Resolved" with a capital and the
  // unknown "waiting" stay active. That gives 5 in total, 3 under review and 2 resolved.
  EXPECT_EQ(tileIds(*screen), (QStringList{u"1"_s, u"2"_s, u"5"_s})) << "\"Resolved\" is active";
  EXPECT_EQ(labelText(screen.get(), u"totalValue"_s), u"5"_s);
  EXPECT_EQ(labelText(screen.get(), u"underReviewValue"_s), u"3"_s);
  EXPECT_EQ(labelText(screen.get(), u"resolvedValue"_s), u"2"_s);

  clickChip(*screen, u"categoryChips"_s, u"billing"_s);
  EXPECT_EQ(tileIds(*screen), (QStringList{u"2"_s, u"5"_s})) << "general hidden";
  EXPECT_EQ(labelText(screen.get(), u"totalValue"_s), u"5"_s) << "counts stay";

  // Of the two resolved tickets, 3 is emr and 4 is billing, so the billing filter set on the other
  // tab leaves 4.
  screen->tabs()->setCurrentIndex(1);
  EXPECT_EQ(tileIds(*screen), (QStringList{u"4"_s})) << "the filter survives the tab switch";
  // Both filters apply together: ticket 4 is billing but medium, so nothing is left.
  clickChip(*screen, u"priorityChips"_s, u"urgent"_s);
  EXPECT_TRUE(screen->tiles().empty());
  EXPECT_EQ(screen->findChild<QLabel*>(u"supportEmptyText"_s)->text(),
            u"No matching tickets found."_s);
}

TEST_F(SupportScreensTest, PriorityColoursGoByLowerCase) {
  // An unknown word such as "whenever" falls back to the colour of low.
  const std::pair<QString, QColor> cases[] = {{u"URGENT"_s, QColor(0xF4, 0x43, 0x36)},
                                              {u"High"_s, QColor(0xFF, 0x98, 0x00)},
                                              {u"medium"_s, QColor(0x00, 0x88, 0xFE)},
                                              {u"low"_s, QColor(0x16, 0xC6, 0x0C)},
                                              {u"whenever"_s, QColor(0x16, 0xC6, 0x0C)}};
  for (const auto& [priority, colour] : cases) {
    SCOPED_TRACE(priority.toStdString());
    EXPECT_EQ(supportPriorityColour(priority), colour);
  }
}

TEST_F(SupportScreensTest, ATileOpensItsThreadButAnOfflineTicketSaysPendingAndOpensNothing) {
  serveTickets(Json::array({supportRow(3, "open", "high", "emr")}));
  auto screen = openTickets();
  // The screen loads online first, so ticket 3 is listed before the offline one is put above it.
  setOffline(true);
  EXPECT_TRUE(test::await(
      notifier->createTicket(u"New"_s, u"Body"_s, u"general"_s, u"low"_s, std::nullopt)));
  const std::vector<QWidget*> tiles = screen->tiles();
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_TRUE(tiles[0]->findChild<QWidget*>(u"ticketPendingSync"_s));
  EXPECT_FALSE(tiles[1]->findChild<QWidget*>(u"ticketPendingSync"_s));

  const QString before = router.location();
  QTest::mouseClick(tiles[0], Qt::LeftButton);
  EXPECT_EQ(router.location(), before) << "an offline id is no server path";
  QTest::mouseClick(tiles[1], Qt::LeftButton);
  EXPECT_EQ(router.location(), u"/support/tickets/3"_s);
}

TEST_F(SupportScreensTest, TheSheetSendsTrimmedTextsAndDefaultsAndIgnoresAnEmptyDescription) {
  serveTickets(Json::array());
  auto screen = openTickets();
  screen->openTicketButton()->click();
  NewTicketSheet* sheet = nullptr;
  // The sheet is sought from the window and not from the screen, and waited for because it need
  // not exist when click() returns.
  ASSERT_TRUE(waitUntil([&] {
    sheet = screen->window()->findChild<NewTicketSheet*>();
    return sheet != nullptr;
  }));
  // A QPointer turns null when the sheet is deleted, so the last check can ask about it where the
  // raw pointer could dangle.
  QPointer<NewTicketSheet> alive(sheet);
  // A subject of spaces does not block a send by itself: the empty description stops this click,
  // and the next one posts the subject as an empty text.
  sheet->subjectField()->setText(u"   "_s);
  sheet->submitButton()->click();
  EXPECT_TRUE(server.received("POST", u"/api/support/tickets/"_s).isEmpty());

  sheet->descriptionField()->setPlainText(u"  Printer jams  "_s);
  server.once("POST", u"/api/support/tickets/"_s, Reply::success(Json{{"id", 90}}));
  sheet->submitButton()->click();
  ASSERT_TRUE(
      waitUntil([&] { return !server.received("POST", u"/api/support/tickets/"_s).isEmpty(); }));
  const QByteArray body = server.received("POST", u"/api/support/tickets/"_s)[0].body;
  // Reads one form field from the multipart body: the value lies between the blank line after its
  // name and the next line break. A missing field gives a marker text of its own, so it cannot
  // pass for an empty value.
  auto field = [&](const char* name) {
    const QByteArray marker = QByteArray("name=\"") + name + "\"\r\n\r\n";
    const qsizetype at = body.indexOf(marker);
    if (at < 0) return QByteArray("<absent>");
    const qsizetype from = at + marker.size();
    return body.mid(from, body.indexOf("\r\n", from) - from);
  };
  EXPECT_EQ(field("subject"), QByteArray());
  EXPECT_EQ(field("body"), QByteArray("Printer jams"));
  EXPECT_EQ(field("category"), QByteArray("general"));
  EXPECT_EQ(field("priority"), QByteArray("medium"));
  EXPECT_TRUE(waitUntil([&] { return alive.isNull() || !alive->isVisible(); })) << "posted closes";
}

TEST_F(SupportScreensTest, ScreenshotsInBothLanguages) {
  serveTickets(Json::array({supportRow(1, "open", "urgent", "billing"),
                            supportRow(2, "open", "medium", "emr"),
                            supportRow(3, "resolved", "low", "technical")}));
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
    const QString suffix = u"_"_s + QString::fromLatin1(code);
    {
      auto screen = openTickets();
      test::saveScreenshot(*screen, u"support"_s, u"tickets_active"_s + suffix);
      screen->tabs()->setCurrentIndex(1);
      test::saveScreenshot(*screen, u"support"_s, u"tickets_resolved"_s + suffix);
      // The only resolved ticket has low priority, so high leaves the empty view for the picture.
      clickChip(*screen, u"priorityChips"_s, u"high"_s);
      test::saveScreenshot(*screen, u"support"_s, u"tickets_empty"_s + suffix);
      screen->openTicketButton()->click();
      ASSERT_TRUE(waitUntil([&] { return screen->window()->findChild<NewTicketSheet*>(); }));
      NewTicketSheet* sheet = screen->window()->findChild<NewTicketSheet*>();
      sheet->resize(480, 640);
      test::saveScreenshot(*sheet, u"support"_s, u"new_ticket_sheet"_s + suffix);
    }
    // The block above has already destroyed the screen, which was given a raw pointer to this
    // notifier.
    notifier.reset();
  }
}

}  // namespace
}  // namespace hc
