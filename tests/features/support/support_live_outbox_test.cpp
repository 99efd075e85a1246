// The helpdesk on the real outbox and sync engine against the development
// server: a ticket and a message made offline stand in as local rows, go
// with the next push, and the server's lists replace the local rows.

#include "features/support/data/support_repository.h"
#include "features/support/state/support_notifier.h"

#include "core/i18n/locale_notifier.h"
#include "core/session_manager.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/live_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::waitUntil;

// Drives one notifier through an offline spell and back online, so queueing, the push and the
// reload are checked as one chain. The notifier sits on a repository that writes through the live
// outbox's channel, and that outbox's offline switch decides whether a write goes out or waits.
// The steps build on each other: the demo tickets read at the start give the base for each later
// count.
class SupportLiveOutboxTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  // Member initialisers run before this body, so the outbox and notifier already exist here.
  // English is fixed because the texts below are compared word for word.
  SupportLiveOutboxTest() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  }
  // The notifier goes before the singletons are reset; as a member it would otherwise outlive this
  // body.
  ~SupportLiveOutboxTest() override {
    notifier.reset();
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  test::LiveOutbox live{storage(), u"doctor"_s};
  std::unique_ptr<SupportNotifier> notifier =
      std::make_unique<SupportNotifier>(std::make_shared<SupportRepository>(live.channel()));
};

TEST_F(SupportLiveOutboxTest, OfflineTicketAndReplyReachTheServerWithTheNextPush) {
  ASSERT_TRUE(waitUntil([&] { return !notifier->state().isLoading; }));
  const std::vector<SupportTicket> demo = notifier->state().tickets;
  ASSERT_FALSE(demo.empty());

  live.offline = true;
  ASSERT_TRUE(test::await(notifier->createTicket(u"Scanner offline"_s, u"It stopped."_s,
                                                 u"technical"_s, u"high"_s, std::nullopt)));
  ASSERT_EQ(notifier->state().tickets.size(), demo.size() + 1);
  EXPECT_TRUE(notifier->state().tickets[0].pendingSync);
  ASSERT_TRUE(test::await(
      notifier->sendTicketMessage(demo[0].id, u"Any news?"_s, std::nullopt, std::nullopt)));
  ASSERT_FALSE(notifier->state().messages.empty());
  EXPECT_EQ(notifier->state().messages.back().senderName, u"You"_s);
  // One entry for the ticket and one for the message, both still unsent.
  EXPECT_EQ(live.waiting().size(), 2u);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  // The state is compared only after a fresh load. The size stays demo.size() + 1, so the server's
  // row takes the local row's place instead of joining it.
  test::await(notifier->loadTickets());
  ASSERT_EQ(notifier->state().tickets.size(), demo.size() + 1);
  EXPECT_FALSE(notifier->state().tickets[0].pendingSync) << "the server's list replaced it";
  EXPECT_EQ(notifier->state().tickets[0].subject, u"Scanner offline"_s);
  test::await(notifier->loadTicketMessages(demo[0].id));
  ASSERT_FALSE(notifier->state().messages.empty());
  EXPECT_EQ(notifier->state().messages.back().message, u"Any news?"_s);
  // "You" is the sender name of a local row, so another name shows that this one came from the
  // server.
  EXPECT_NE(notifier->state().messages.back().senderName, u"You"_s);

  // A refusal from the server: nothing kept, its message told.
  EXPECT_FALSE(test::await(
      notifier->createTicket(u"No body"_s, u" "_s, u"general"_s, u"low"_s, std::nullopt)));
  EXPECT_EQ(notifier->state().errorMessage, u"Subject and description are required."_s);
  EXPECT_EQ(notifier->state().tickets.size(), demo.size() + 1);
}

}  // namespace
}  // namespace hc
