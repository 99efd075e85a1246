// The desktop's device authentication: the password of the saved login name,
// asked in a dialog and checked against its offline credential.

#include "shell/auth/password_device_authenticator.h"

#include "auth_test_fixture.h"
#include "core/session_manager.h"
#include "shell/auth/ui/password_prompt_dialog.h"
#include "support/await.h"
#include "support/fake_device_authenticator.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

// Tests the desktop authenticator in two parts. The fixture tests run it against a scripted
// prompt, so no window opens, and steer it through the login name in the fake storage and the
// credential in the identity boxes. It counts as enrolled when those two belong together, and it
// then asks for the password until one is right, the tries run out or the user cancels. The dialog
// tests open the real prompt instead, act on it with key and mouse events, and await the task that
// carries the answer.
const QString kDevicePassword = QStringLiteral("desk-Pass:9");

class PasswordDeviceAuthenticatorTest : public ::testing::Test {
 protected:
  // Stores a credential for "sara" but saves no login name, so a test starts out not enrolled
  // until it calls saveLoginName.
  PasswordDeviceAuthenticatorTest() {
    UserProfile u;
    u.username = QStringLiteral("sara");
    OfflineCredentialStore(boxes.store).store(kDevicePassword, u, QStringLiteral("Sara"));
  }

  // Writes straight into the fake's map, which session reads through the same storage object. The
  // saved password differs from kDevicePassword, so a confirmation cannot come from comparing the
  // answer with it.
  void saveLoginName(const QString& name) {
    storage->values.insert(session_keys::savedUsername, name);
    storage->values.insert(session_keys::savedPassword, QStringLiteral("not-used"));
  }

  // A prompt that gives the queued answers in turn and records the requests.
  PasswordPrompt scriptedPrompt() {
    // The coroutine reaches the fixture through the lambda's captured pointer, so the lambda
    // object has to outlive each task it returns. The request is taken by value and so lives in
    // the coroutine frame.
    return [this](PasswordPromptRequest request) -> QCoro::Task<std::optional<QString>> {
      requests.push_back(request);
      std::optional<QString> next;
      // With the queue empty the answer is nullopt, the same as a cancelled dialog, so an
      // unexpected extra prompt ends the run instead of waiting.
      if (!answers.empty()) {
        next = answers.front();
        answers.erase(answers.begin());
      }
      co_return next;
    };
  }

  PasswordDeviceAuthenticator authenticator() {
    return PasswordDeviceAuthenticator(session, OfflineCredentialStore(boxes.store),
                                       scriptedPrompt());
  }

  test::IdentityBoxes boxes;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  // Built from storage, so it must stay declared below it.
  SessionManager session{storage};
  std::vector<std::optional<QString>> answers;
  std::vector<PasswordPromptRequest> requests;
};

TEST_F(PasswordDeviceAuthenticatorTest, NoSavedLoginNameOrNoCredentialIsNotEnrolled) {
  auto auth = authenticator();
  // The empty name stands for nothing saved, and the other name has no credential because the
  // fixture stored one for "sara" alone. Both must end in the same notEnrolled error.
  for (const QString& saved : {QString(), QStringLiteral("someone-else")}) {
    storage->values.clear();
    if (!saved.isEmpty()) saveLoginName(saved);
    EXPECT_FALSE(test::await(auth.isSupported()));
    try {
      // Not being enrolled is thrown and not returned as false, which keeps it apart from a user
      // who failed or refused.
      test::await(auth.authenticate(QStringLiteral("r")));
      ADD_FAILURE() << "no platform error";
    } catch (const DeviceAuthenticationError& e) {
      EXPECT_EQ(e.code(), device_auth_error::notEnrolled);
    }
  }
  // Neither pass reached the prompt: enrolment is settled before the user is asked anything.
  EXPECT_TRUE(requests.empty());
}

TEST_F(PasswordDeviceAuthenticatorTest, RightPasswordConfirmsAfterAWrongOne) {
  // The spaces matter. The credential was stored under "sara" and is still found, while the prompt
  // receives the name exactly as saved.
  saveLoginName(QStringLiteral(" sara "));
  auto auth = authenticator();
  EXPECT_TRUE(test::await(auth.isSupported()));
  answers = {QStringLiteral("wrong"), kDevicePassword};
  EXPECT_TRUE(test::await(auth.authenticate(QStringLiteral("Confirm the discharge"))));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].reason, QStringLiteral("Confirm the discharge"));
  EXPECT_EQ(requests[0].loginName, QStringLiteral(" sara "));
  // Only the prompt that follows a wrong answer is marked as a retry.
  EXPECT_FALSE(requests[0].retry);
  EXPECT_TRUE(requests[1].retry);
}

TEST_F(PasswordDeviceAuthenticatorTest, ThreeWrongPasswordsOrCancellingIsNo) {
  saveLoginName(QStringLiteral("sara"));
  auto auth = authenticator();
  // The right password is fourth in line. Three wrong answers use up the tries, so it is never
  // asked for and the result is false after 3 requests.
  answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), kDevicePassword};
  EXPECT_FALSE(test::await(auth.authenticate(QStringLiteral("r"))));
  EXPECT_EQ(requests.size(), 3u);

  requests.clear();
  // The assignment also drops the unused fourth answer, which would otherwise be taken first and
  // confirm.
  answers = {std::nullopt};
  EXPECT_FALSE(test::await(auth.authenticate(QStringLiteral("r"))));
  // Cancelling ends the run at once and does not use up the remaining tries.
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(PasswordDeviceAuthenticatorTest, GateOverTheDesktopAuthenticatorWarnsWhenNotEnrolled) {
  test::ScopedDeviceAuthenticator scoped(std::make_shared<PasswordDeviceAuthenticator>(
      session, OfflineCredentialStore(boxes.store), scriptedPrompt()));
  test::LogCapture log;
  // No login name is saved yet. The gate answers false and logs a warning where a direct call to
  // authenticate throws.
  EXPECT_FALSE(test::await(authenticateWithBiometrics(QStringLiteral("r"))));
  EXPECT_TRUE(
      log.contains(LogLevel::warning, QStringLiteral("Security not enrolled or available.")));

  saveLoginName(QStringLiteral("sara"));
  answers = {kDevicePassword};
  EXPECT_TRUE(test::await(authenticateWithBiometrics(QStringLiteral("r"))));
  // The log capture covers both calls, so the typed password must not appear in the log text of
  // either.
  EXPECT_FALSE(log.allText().contains(kDevicePassword));
}

// --- the dialog ---------------------------------------------------------------

PasswordPromptDialog* openDialog() {
  PasswordPromptDialog* found = nullptr;
  // Only a visible dialog counts, so one that was closed earlier but still exists is not picked
  // up. If none appears the result stays null, which is why the callers assert it before use.
  test::waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<PasswordPromptDialog*>(w); d && d->isVisible()) found = d;
    return found != nullptr;
  });
  return found;
}

TEST(PasswordPromptDialogTest, TypedPasswordIsGivenOnConfirm) {
  // The task is kept and awaited at the end, because it finishes only when the dialog is answered,
  // and the test itself has to give that answer.
  auto prompt = promptPasswordInDialog(
      {QStringLiteral("Confirm the discharge"), QStringLiteral("sara"), false});
  PasswordPromptDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passwordPromptField"));
  auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("passwordPromptConfirm"));
  ASSERT_TRUE(field && confirm);
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  // Nothing is typed yet, so an empty password cannot be confirmed.
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("passwordPromptError"))->isVisible());
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("passwordPromptMessage"))
                  ->text()
                  .contains(QStringLiteral("sara")));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("passwordPromptReason"))->text(),
            QStringLiteral("Confirm the discharge"));

  QTest::keyClicks(field, kDevicePassword);
  EXPECT_TRUE(confirm->isEnabled());
  QTest::mouseClick(confirm, Qt::LeftButton);
  EXPECT_EQ(test::await(std::move(prompt)), kDevicePassword);
}

TEST(PasswordPromptDialogTest, EnterConfirmsEscapeCancelsAndARetryShowsTheNote) {
  auto retry = promptPasswordInDialog({QStringLiteral("r"), QStringLiteral("sara"), true});
  PasswordPromptDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  // The last request field is the retry flag. It is true here, so the error label is on show from
  // the start.
  EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("passwordPromptError"))->isHidden());
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("passwordPromptField"));
  QTest::keyClicks(field, QStringLiteral("x"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(test::await(std::move(retry)), QStringLiteral("x"));

  auto cancelled = promptPasswordInDialog({QStringLiteral("r"), QStringLiteral("sara"), false});
  dialog = openDialog();
  ASSERT_TRUE(dialog);
  QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("passwordPromptField")),
                   QStringLiteral("typed"));
  // The field already holds "typed", yet Escape must give nullopt and not that text.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(test::await(std::move(cancelled)), std::nullopt);
}

}  // namespace
}  // namespace hc
