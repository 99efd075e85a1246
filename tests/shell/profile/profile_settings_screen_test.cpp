// The profile settings page driven as a user would: the form fills from the
// loaded profile (and only then can be saved), follows the server's copy until
// the user edits it, checks the passwords, sends what the role may change and
// shows the outcome once.

#include "shell/profile/ui/profile_settings_screen.h"

#include "core/theme/ui/theme_widgets.h"
#include "profile_test_fixture.h"
#include "shell/auth/auth_notifier.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_file_picker.h"
#include "support/fake_google_sign_in_client.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QFile>
#include <QImage>
#include <QTabWidget>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;
using test::serverProfile;

// Runs ProfileSettingsScreen with a real notifier, while sign-in, the file picker and the message
// bar are test doubles. open() caches a profile for a role, builds the page and completes a load,
// after which the tests type and click through find(), type() and save(). Results are read from
// the widgets, the recorded messages and the queued writes. Most tests are offline, so a save ends
// in the outbox and settle() is enough to finish it, while a save that reaches the server needs a
// real wait. The page refers to authNotifier and must be destroyed before it.
class ProfileSettingsScreenTest : public test::WidgetTest, public test::ProfileFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    // The page needs an AuthNotifier to refer to. It gets fakes and a callback that does nothing,
    // so no real sign-in takes part.
    authNotifier = std::make_unique<AuthNotifier>(
        repository, session, google,
        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The order matters: the page holds a reference to authNotifier, so it goes first. Events are
    // processed in between so that work it left pending runs while authNotifier still exists.
    page.reset();
    QCoreApplication::processEvents();
    authNotifier.reset();
    WidgetTest::TearDown();
  }

  // Opens the page over the cached profile of `role`; `online` lets the
  // notifier's GET reach the server.
  void open(const char* role, bool online = false, ServerJson cached = serverProfile()) {
    // The role is written into the profile before both caches are filled, so the user and the
    // detailed profile agree on it.
    cached["role"] = role;
    cacheUser(cached);
    cacheProfile(cached);
    // Only ever switches the network off. A test that has opened a page offline stays offline for
    // the pages it opens afterwards.
    if (!online) goOffline();
    auto notifier = makeNotifier();
    // The notifier moves into the page, so a plain pointer is kept to await its load. It stays
    // valid as long as the page owns the notifier.
    ProfileSettingsNotifier* raw = notifier.get();
    page = std::make_unique<ProfileSettingsScreen>(*authNotifier, std::move(notifier));
    page->resize(900, 1100);
    page->show();
    test::await(raw->loadProfile());
    settle();
  }

  // A widget that is not found fails the test with its name in the message. The check is not
  // fatal, and the caller gets null.
  template <typename T = QWidget>
  T* find(const QString& name) const {
    T* w = page->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QString text(const QString& field) const { return find<QLineEdit>(field)->text(); }
  // Selecting everything first makes the typed text replace the old value. Real key events are
  // used because the page tells a user's edit from a value it filled in itself.
  void type(const QString& field, const QString& value) {
    auto* edit = find<QLineEdit>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, value);
  }
  // Shown on its tab (the tab itself may be in the background).
  bool shown(const QString& name) const { return !find(name)->isHidden(); }
  void save() {
    find<QPushButton>(u"saveProfileButton"_s)->click();
    settle();
  }
  // Several passes, because handling one event may post the next. It never waits, so a reply that
  // is still on its way through the network may not have arrived afterwards.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }

  test::ScopedMessageBar messages;
  test::ScopedFilePicker picker;
  std::shared_ptr<test::FakeAuthRepository> repository =
      std::make_shared<test::FakeAuthRepository>();
  std::shared_ptr<test::FakeGoogleSignInClient> google =
      std::make_shared<test::FakeGoogleSignInClient>();
  std::unique_ptr<AuthNotifier> authNotifier;
  std::unique_ptr<ProfileSettingsScreen> page;
};

TEST_F(ProfileSettingsScreenTest, FormFillsFromTheLoadedProfile) {
  ServerJson cached = serverProfile("Taiz");
  // The uneven blanks test the splitting of the name: the first word, Huda, is the first name, and
  // the rest is joined with single blanks to Saleh Omar.
  cached["full_name"] = " Huda  Saleh  Omar ";
  cached["doctor_fee"] = 3000;
  open("DOCTOR", false, cached);
  EXPECT_TRUE(page->isFilled());
  EXPECT_EQ(text(u"firstNameField"_s), u"Huda"_s);
  EXPECT_EQ(text(u"lastNameField"_s), u"Saleh Omar"_s);
  EXPECT_EQ(text(u"cityField"_s), u"Taiz"_s);
  EXPECT_EQ(text(u"feeField"_s), u"3000"_s);
  EXPECT_EQ(text(u"organisationField"_s), u"Al Noor"_s);
  EXPECT_EQ(find<QComboBox>(u"specialtyBox"_s)->currentData().toString(), u"cardiology"_s);
  EXPECT_TRUE(find<QToolButton>(u"swatch:#10B981"_s)->property("selected").toBool());
  EXPECT_TRUE(find<QPushButton>(u"saveProfileButton"_s)->isEnabled());
}

TEST_F(ProfileSettingsScreenTest, NothingCanBeSavedBeforeAProfileHasLoaded) {
  goOffline();
  auto notifier = makeNotifier();
  page = std::make_unique<ProfileSettingsScreen>(*authNotifier, std::move(notifier));
  page->show();
  settle();
  EXPECT_FALSE(page->isFilled());
  EXPECT_FALSE(find<QPushButton>(u"saveProfileButton"_s)->isEnabled());
  // Called directly because a disabled button ignores clicks. The method itself has to refuse, or
  // an empty form could overwrite the profile.
  page->saveProfile();
  settle();
  EXPECT_TRUE(queued.empty());
  EXPECT_FALSE(storedProfile());
}

TEST_F(ProfileSettingsScreenTest, ServersCopyRefillsTheFormUntilTheUserEdits) {
  server.on("GET", "/api/profile/", Reply::success(serverProfile("Aden")));
  open("DOCTOR", true, serverProfile("Sanaa"));
  EXPECT_EQ(text(u"cityField"_s), u"Aden"_s) << "the server's copy replaced the cached one";

  type(u"cityField"_s, u"Ibb"_s);
  // The server now offers a third city, so the field can show whether this load respected the
  // edit: Ibb stays, Hodeidah would mean it was overwritten.
  server.on("GET", "/api/profile/", Reply::success(serverProfile("Hodeidah")));
  test::await(page->notifier().loadProfile());
  settle();
  EXPECT_EQ(text(u"cityField"_s), u"Ibb"_s) << "an edit is never overwritten";
}

TEST_F(ProfileSettingsScreenTest, PasswordChecksStopTheSave) {
  open("PATIENT");
  struct Case {
    const char* fresh;
    const char* confirm;
    QString message;
  };
  // Each pair breaks one rule only: the first two are long enough but differ, the second two match
  // but are too short.
  const Case cases[] = {
      {"secret-1", "secret-2", ProfileSettingsScreen::passwordsDifferText()},
      {"abc", "abc", ProfileSettingsScreen::passwordTooShortText()},
  };
  for (const Case& c : cases) {
    // Drops the message of the previous case, so the comparison below sees exactly one text.
    messages->clear();
    type(u"newPasswordField"_s, QString::fromLatin1(c.fresh));
    type(u"confirmPasswordField"_s, QString::fromLatin1(c.confirm));
    save();
    EXPECT_EQ(messages->texts(), QStringList{c.message});
    EXPECT_EQ(messages->last().background, errorMessageColor());
  }
  EXPECT_TRUE(queued.empty());
}

TEST_F(ProfileSettingsScreenTest, SavedChangeClearsThePasswordsAndShowsItsTextOnce) {
  open("DOCTOR");
  type(u"cityField"_s, u"Ibb"_s);
  type(u"currentPasswordField"_s, u"old-secret"_s);
  type(u"newPasswordField"_s, u"new-secret"_s);
  type(u"confirmPasswordField"_s, u"new-secret"_s);
  save();

  // The page is offline, so the queued write shows what the form sent, including the specialty and
  // the colour the user never touched.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued.front().payload["city"], "Ibb");
  EXPECT_EQ(queued.front().payload["specialization"], "cardiology");
  EXPECT_EQ(queued.front().payload["primary_color"], "#10B981");
  EXPECT_EQ(messages->texts(), QStringList{profile_messages::savedOffline});
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_FALSE(page->notifier().state().successMessage) << "cleared after it was shown";
  EXPECT_EQ(text(u"newPasswordField"_s), u""_s);
  EXPECT_EQ(text(u"currentPasswordField"_s), u""_s);
}

TEST_F(ProfileSettingsScreenTest, RefusedChangeKeepsTheFormAndShowsTheServersMessage) {
  server.on("GET", "/api/profile/", Reply::success(serverProfile()));
  open("DOCTOR", true);
  server.on("PATCH", "/api/profile/",
            Reply::json(200, {{"status", "error"}, {"message", "Wrong current password"}}));
  type(u"currentPasswordField"_s, u"bad-secret"_s);
  type(u"newPasswordField"_s, u"new-secret"_s);
  type(u"confirmPasswordField"_s, u"new-secret"_s);
  save();
  // The refusal comes back over a real connection, which can take longer than the passes in
  // settle().
  EXPECT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Wrong current password"_s});
  // The typed password stays after a refusal, so the user can correct the current one and try
  // again. After a successful save the fields are emptied.
  EXPECT_EQ(text(u"newPasswordField"_s), u"new-secret"_s);
  EXPECT_TRUE(queued.empty());
}

TEST_F(ProfileSettingsScreenTest, RoleDecidesTheWorkspaceBlocksAndWhatIsSent) {
  // The role is in lower case here and in upper case elsewhere, and both have to be understood.
  open("patient");
  EXPECT_FALSE(shown(u"doctorBlock"_s));
  EXPECT_FALSE(shown(u"facilityBlock"_s));
  page.reset();

  open("PHARMACY");
  EXPECT_FALSE(shown(u"doctorBlock"_s));
  EXPECT_TRUE(shown(u"facilityBlock"_s));
  // The same field serves several roles: for a pharmacy its text is sent as partner_name and not
  // as clinic_name.
  type(u"organisationField"_s, u"Shifa Pharmacy"_s);
  // The swatch is clicked to show that a pharmacy's choice of colour is still left out of the
  // payload.
  find<QToolButton>(u"swatch:#EF4444"_s)->click();
  save();
  ASSERT_EQ(queued.size(), 1u);
  const Json& payload = queued.front().payload;
  EXPECT_EQ(payload["partner_name"], "Shifa Pharmacy");
  EXPECT_FALSE(payload.contains("clinic_name"));
  EXPECT_FALSE(payload.contains("primary_color"));
  EXPECT_FALSE(payload.contains("bio"));
}

TEST_F(ProfileSettingsScreenTest, PickedStampNamesItsFileAndIsSent) {
  // Another medical role than DOCTOR, to show that the stamp is not tied to that one word.
  open("SURGEON");
  const QString stamp = pickedFile(u"stamp.png"_s);
  // The answer has to be in place before the click, because the picker is asked while the click is
  // handled.
  picker->answers.push_back({stamp});
  find<QPushButton>(u"stampButton"_s)->click();
  settle();
  EXPECT_EQ(find<QPushButton>(u"stampButton"_s)->text(), u"Stamp: "_s + stamp);
  save();
  ASSERT_EQ(queued.size(), 1u);
  ASSERT_EQ(queued.front().files.size(), 1u);
  EXPECT_EQ(queued.front().files.front().first, u"signature_stamp"_s);
}

}  // namespace
}  // namespace hc

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST_F(ProfileSettingsScreenTest, ScreenshotsInBothLanguages) {
  const QPalette savedPalette = QApplication::palette();
  const QFont savedFont = QApplication::font();
  AppTheme::instance().setBrightness(Brightness::light);
  applyThemeToApplication(currentTheme());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const char* role : {"DOCTOR", "PATIENT"}) {
      open(role);
      // The workspace tab has index 1 and is shown for the doctor, the first tab for the patient.
      // The string_view makes this a comparison of text; two char pointers would be compared by
      // address.
      find<QTabWidget>(u"profileTabs"_s)
          ->setCurrentIndex(std::string_view(role) == "DOCTOR" ? 1 : 0);
      QCoreApplication::processEvents();
      const QString path =
          test::saveScreenshot(*page, u"profile"_s,
                               u"profile_%1_%2"_s.arg(QString::fromLatin1(role).toLower(),
                                                      QString::fromLatin1(language)));
      EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
      page.reset();
    }
    // The doctor's workspace tab at the smallest window and the starting size.
    for (const QSize size : {QSize(960, 640), QSize(1280, 820)}) {
      open("DOCTOR");
      // Has to follow open(), which gives the page a size of its own.
      page->resize(size);
      find<QTabWidget>(u"profileTabs"_s)->setCurrentIndex(1);
      QCoreApplication::processEvents();
      // The stamp button is outlined: its icon stands on the page, not on a
      // fill of the icon's own colour.
      auto* stamp = find<QPushButton>(u"stampButton"_s);
      // The button may lie below the visible part at the smaller size. Walking up through all
      // parents scrolls every scroll area around it, with 120 pixels of room above and below, so
      // the screenshot includes the button.
      for (QWidget* up = stamp->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(stamp, 0, 120);
      }
      QCoreApplication::processEvents();
      const QImage button = stamp->grab().toImage();
      // Samples the middle of the button three pixels from its top, above the icon and text. A
      // filled button would show the primary colour there.
      EXPECT_NE(QColor(button.pixel(button.width() / 2, 3)), currentTheme().colors.primary);
      test::saveScreenshot(*page, u"profile"_s,
                           u"profile_doctor_%1x%2_%3"_s.arg(size.width())
                               .arg(size.height())
                               .arg(QString::fromLatin1(language)));
      page.reset();
    }
  }
  qApp->setStyleSheet(QString());
  QApplication::setPalette(savedPalette);
  QApplication::setFont(savedFont);
  hc::testing::resetAppTheme();
}

}  // namespace
}  // namespace hc
