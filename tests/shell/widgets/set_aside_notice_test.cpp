// The notice that changes were set aside, through a real push of the outbox.

#include "shell/widgets/ui/set_aside_notice.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/outbox_fixture.h"
#include "support/recording_message_bar.h"

namespace hc {
namespace {

using test::Reply;

class SetAsideNoticeTest : public test::OutboxFixture {
 protected:
  // The language state is shared by the whole process, so it is reset here for the tests that
  // follow.
  ~SetAsideNoticeTest() override { testing::resetLocaleNotifier(); }

  test::ScopedMessageBar messages;
  QWidget window;
};

TEST_F(SetAsideNoticeTest, EachPushThatSetsChangesAsideIsAnnouncedOnce) {
  announceSetAsideChanges(*engine, [this] { return &window; });
  queueQuietly("appointments/", "POST", Json::object());
  queueQuietly("appointments/", "PUT", Json::object());
  // The 422 refuses the whole push, so one answer sets both queued changes aside and a single
  // notice counts 2.
  server.on("POST", "/api/sync/push/", Reply::error(422, QStringLiteral("invalid")));
  flush();
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last().text, setAsideNotice(2).pick(currentLanguageCode()));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(messages->shown[0].context, &window);

  queueQuietly("appointments/", "POST", Json::object());
  answerEach("COMMITTED");
  flush();
  // The recorder still holds the first notice, so a count that stays at 1 means this push added
  // none.
  EXPECT_EQ(messages->shown.size(), 1u) << "a push that sets nothing aside says nothing";
}

}  // namespace
}  // namespace hc
