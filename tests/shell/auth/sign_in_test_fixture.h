#pragma once
// Common set-up of the login and sign-up screen tests: English texts, an
// AuthNotifier over the fake repository and Google sign-in, recorded
// messages and launches, and helpers that act as a user.

#include "shell/auth/auth_notifier.h"

#include "core/edition_profile.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_google_sign_in_client.h"
#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"
#include "support/recording_message_bar.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace hc::test {

inline UserProfile signedInUser(const QString& role = QStringLiteral("SURGEON")) {
  UserProfile u;
  u.id = 41;
  u.username = QStringLiteral("+967771234567");
  u.role = role;
  return u;
}

class SignInScreenTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    auth = std::make_unique<AuthNotifier>(
        repository, session, google,
        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
    QCoreApplication::processEvents();  // the restore it starts
  }
  void TearDown() override {
    repository->gate.open();
    QCoreApplication::processEvents();
    page.reset();
    auth.reset();
    hc::testing::resetEditionProfile();
    WidgetTest::TearDown();
  }

  template <typename T = QWidget>
  T* find(const QString& name) const {
    T* w = page->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  void click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    if (button) button->click();
    QCoreApplication::processEvents();
  }
  void type(const QString& field, const QString& text) {
    auto* edit = find<QLineEdit>(field);
    if (!edit) return;
    edit->setFocus();
    edit->clear();
    edit->insert(text);
  }
  void pressEnter(const QString& field) {
    auto* edit = find<QLineEdit>(field);
    if (edit) QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  // The check message under a field ("" when it passes).
  QString errorOf(const QString& name) const {
    auto* label = page->findChild<QLabel*>(name + QStringLiteral("Error"));
    return label && label->isVisibleTo(page.get()) ? label->text() : QString();
  }
  // Lets the coroutines the screen started run to their end.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  LogCapture log;
  ScopedCrashReporter crash;
  ScopedMessageBar messages;
  ScopedUrlLauncher launcher;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  std::shared_ptr<FakeAuthRepository> repository = std::make_shared<FakeAuthRepository>();
  std::shared_ptr<FakeGoogleSignInClient> google = std::make_shared<FakeGoogleSignInClient>();
  std::unique_ptr<AuthNotifier> auth;
  std::unique_ptr<QWidget> page;
};

}  // namespace hc::test
