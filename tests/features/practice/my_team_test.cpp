// The doctor's team: the notifier over a double of the auth repository, the
// generated passwords, and the team screen, the hire sheet, the quick-add
// dialog and its credentials driven offscreen as a doctor would.

#include "features/practice/state/my_team_notifier.h"
#include "features/practice/ui/manage_my_team_screen.h"
#include "features/practice/ui/quick_add_receptionist_dialog.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_response.h"
#include "core/offline/write_report.h"
#include "core/typed_entry.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"
#include "support/shell_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QUrlQuery>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Sets the repository's answers before each call, then checks both the calls it recorded and what
// the user gets to see. The notifier tests await a task directly; the screen tests click widgets,
// let the event loop run and wait for a recorded call, a state or a message. Screen, sheet and
// dialog work on one notifier, so a write made in one of them, and the roster load after it, also
// reaches the others. Closed gates hold an answer back to make the busy state visible, and they
// must be open again before the fixture is taken apart.
TeamMember member(qint64 id, const QString& name, bool active = true, bool local = false) {
  return TeamMember{.id = id,
                    .username = u"+96777%1"_s.arg(id),
                    .email = u"m%1@clinic.test"_s.arg(id),
                    .fullName = name,
                    .isActive = active,
                    .isOfflineMock = local};
}

// The message given here is the text the tests later expect word for word in the state or the
// message bar. For a plain runtime_error or StateError they check just that some error text is
// set.
ApiReplyError refusal(const char* message) {
  return ApiReplyError(QString::fromUtf8(message), Json{{"status", "error"}});
}

// --- passwords ----------------------------------------------------------------

TEST(ReceptionistPassword, EightCharactersWithoutLookAlikes) {
  // The blank in the middle is forbidden as well, along with the letters and digits that are
  // easily mistaken for one another.
  const QString forbidden = u"ilo IO01"_s;
  // The result is random, so one password could lack a bad character by luck; 200 of them give
  // 1600 characters to check.
  for (int i = 0; i < 200; ++i) {
    const QString password = generateReceptionistPassword();
    ASSERT_EQ(password.size(), 8);
    for (const QChar c : password) {
      EXPECT_FALSE(forbidden.contains(c)) << password.toStdString();
      EXPECT_TRUE(c.isLetterOrNumber());
    }
  }
  // Bytes 220 and above would favour the first characters: they are drawn again.
  int call = 0;
  // In the first batch each 230 is thrown away, which leaves 0, 54 and 55. They give a, then 9
  // (the last of 55 characters), then a again, because 55 wraps round to 0. Later batches are all
  // zeros and fill the other five places with a, hence a9aaaaaa.
  const QString drawn = generateReceptionistPassword([&call](int count) {
    QByteArray bytes(count, char(0));
    if (call++ == 0) {
      bytes.fill(char(230));
      // The odd places put usable bytes between rejected ones, so skipping must go byte by byte
      // and not drop the batch. Index 5 needs a first request of at least six bytes.
      bytes[1] = char(0);
      bytes[3] = char(54);
      bytes[5] = char(55);
    }
    return bytes;
  });
  EXPECT_EQ(drawn, u"a9aaaaaa"_s);
}

// --- the notifier ---------------------------------------------------------------

class MyTeamNotifierTest : public ::testing::Test {
 protected:
  // Must stay above the notifier: members are built in the order of declaration, and the notifier
  // is built from this pointer.
  std::shared_ptr<test::FakeAuthRepository> repo = std::make_shared<test::FakeAuthRepository>();
  MyTeamNotifier notifier{repo};
};

TEST_F(MyTeamNotifierTest, ALoadFailureKeepsTheStaffAndSaysWhy) {
  repo->roster = {member(1, u"Sara"_s)};
  // The first load has to succeed, otherwise there would be no list for the failing one to keep.
  test::await(notifier.loadMyTeam());
  EXPECT_EQ(notifier.state().staff.size(), 1u);
  repo->rosterFailure = std::make_exception_ptr(StateError("the cache box is closed"));
  test::await(notifier.loadMyTeam());
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(notifier.state().staff.size(), 1u);
  EXPECT_TRUE(notifier.state().errorText.has_value());
}

// A successful create is followed by a roster load that goes through the same state. The
// credentials and the success text have to survive that second pass.
TEST_F(MyTeamNotifierTest, AQuickCreateKeepsItsCredentialsThroughTheReload) {
  repo->roster = {member(1, u"Amal"_s)};
  repo->quickCreateAnswer.succeed(Json{{"name", "Amal"}, {"username", "+967777"}});
  std::vector<MyTeamState> seen;
  // Connected before the call and kept as copies, because the busy state is already replaced when
  // the await returns.
  QObject::connect(&notifier, &MyTeamNotifier::stateChanged,
                   [&](const MyTeamState& s) { seen.push_back(s); });
  EXPECT_TRUE(test::await(
      notifier.quickCreateReceptionist(u"Amal"_s, u""_s, u"secret1"_s, u"+967"_s, u"777"_s)));
  // Comparing the whole list proves the order and that there was one write and one load. The entry
  // holds the phone without its dial code.
  EXPECT_EQ(repo->calls, (QStringList{u"quickCreateReceptionist:777"_s, u"loadMyTeamRoster"_s}));
  const MyTeamState& last = notifier.state();
  EXPECT_FALSE(last.isLoading);
  EXPECT_EQ(last.successText, u"Receptionist created successfully!"_s);
  EXPECT_EQ(last.lastCredentials, (Json{{"name", "Amal"}, {"username", "+967777"}}));
  EXPECT_EQ(last.staff.size(), 1u);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front().isLoading);
}

// A refusal by the server and a plain exception end alike: the write reports refused, or false for
// the quick create, and the error text is set.
TEST_F(MyTeamNotifierTest, RefusedWritesSetTheErrorAndDoNotReload) {
  repo->hireAnswer.fail(refusal("This username is already registered."));
  EXPECT_EQ(test::await(notifier.hireNewStaff({.password = u"x"_s, .username = u"u"_s})),
            WriteStatus::refused);
  EXPECT_EQ(notifier.state().errorText, u"This username is already registered."_s);
  EXPECT_FALSE(notifier.state().isLoading);
  repo->quickCreateAnswer.fail(refusal("Phone already in use."));
  EXPECT_FALSE(
      test::await(notifier.quickCreateReceptionist(u"A"_s, {}, u"secret1"_s, u"+967"_s, u"1"_s)));
  EXPECT_FALSE(notifier.state().lastCredentials.has_value());
  repo->toggleAnswer.fail(std::runtime_error("no route to host"));
  EXPECT_EQ(test::await(notifier.toggleStaffStatus(3)), WriteStatus::refused);
  // The list of calls grows over the whole test, so this one check at the end covers the hire, the
  // quick create and the toggle.
  EXPECT_FALSE(repo->calls.contains(u"loadMyTeamRoster"_s));
  EXPECT_TRUE(notifier.state().errorText.has_value());
}

// With clear set, even a text given in the same call is dropped: "new" does not arrive, while
// isLoading is still taken over. Without clear, a field that is not given keeps its value, as the
// empty copyWith shows.
TEST(MyTeamStateCopy, ClearDropsTheTextsAndCredentialsWhateverIsGiven) {
  MyTeamState full;
  full.errorText = u"e"_s;
  full.successText = u"s"_s;
  full.lastCredentials = Json(1);
  const MyTeamState cleared =
      full.copyWith({.isLoading = true, .errorText = u"new"_s, .clear = true});
  EXPECT_TRUE(cleared.isLoading);
  EXPECT_FALSE(cleared.errorText || cleared.successText || cleared.lastCredentials);
  EXPECT_EQ(full.copyWith({}).successText, u"s"_s);
}

// --- the screens ----------------------------------------------------------------

class TeamScreensTest : public test::WidgetTest {
 protected:
  // The language is fixed before any widget is built, since most tests compare English texts.
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    notifier = std::make_unique<MyTeamNotifier>(repo);
    window.resize(900, 720);
  }
  // The gates open first, and the events run, so that a task still held can finish while notifier
  // and widgets exist. The screen goes before the notifier because it was given a raw pointer to
  // it.
  void TearDown() override {
    repo->rosterGate.open();
    repo->writeGate.open();
    QCoreApplication::processEvents();
    // A QPointer is null when no screen was opened or when it is already gone, and deleting null
    // does nothing.
    delete screen;
    flushDeletes();
    notifier.reset();
    WidgetTest::TearDown();
  }

  // The roster has to be set before this call, as opening the screen loads it. The wait has two
  // steps because a false isLoading does not by itself prove that the load has begun; the recorded
  // call does. The last round of events lets the widgets take in the final state.
  ManageMyTeamScreen& openScreen() {
    screen = new ManageMyTeamScreen(notifier.get(), &window);
    screen->resize(window.size());
    showActive(window);
    EXPECT_TRUE(test::waitUntil([&] { return repo->calls.contains(u"loadMyTeamRoster"_s); }));
    EXPECT_TRUE(test::waitUntil([&] { return !notifier->state().isLoading; }));
    QCoreApplication::processEvents();
    return *screen;
  }
  // The dialog gets the real source of random bytes, so a test can check the length of the
  // generated password and that it changes, but not its value. The reference is valid until the
  // dialog closes.
  QuickAddReceptionistDialog& openDialog(bool arabic = false) {
    showActive(window);
    dialog = new QuickAddReceptionistDialog(arabic, notifier.get(), secureRandomBytes);
    SheetOptions options;
    options.transparent = true;
    BottomSheet::open(&window, dialog, options);
    QCoreApplication::processEvents();
    return *dialog;
  }
  // The names on the cards of `tab`, shown (a list builds the cards in view).
  QStringList names(int tab) const {
    // The tab stays in front afterwards, so a test that goes on with the other tab has to switch
    // back.
    screen->tabs()->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    QStringList shown;
    for (QLabel* label : screen->tabs()->widget(tab)->findChildren<QLabel*>(u"memberName"_s))
      shown << label->text();
    return shown;
  }
  // Reports a missing child by its name. ASSERT cannot be used here, because it returns without a
  // value and this method has to return one.
  template <typename T = QWidget>
  T* in(QWidget* root, const QString& name) const {
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // Searches anew on each call, so it can be polled both for the dialog to appear and for it to
  // go; null means that none is there.
  ReceptionistCredentialsDialog* credentials() const {
    return window.findChild<ReceptionistCredentialsDialog*>();
  }

  std::shared_ptr<test::FakeAuthRepository> repo = std::make_shared<test::FakeAuthRepository>();
  std::unique_ptr<MyTeamNotifier> notifier;
  QWidget window;
  // QPointers turn null when the widget is deleted elsewhere, which is how the tests notice that a
  // dialog has closed.
  QPointer<ManageMyTeamScreen> screen;
  QPointer<QuickAddReceptionistDialog> dialog;
  test::ScopedMessageBar messages;
  test::ScopedUrlLauncher launcher;
};

TEST_F(TeamScreensTest, TheTabsSplitActiveAndSuspendedStaff) {
  // Huda is active but exists just on this device, so she belongs in the active tab with a switch
  // that cannot be used.
  repo->roster = {member(1, u"Sara"_s), member(2, u"Nada"_s, false),
                  member(3, u"Huda"_s, true, true)};
  openScreen();
  EXPECT_EQ(names(0), (QStringList{u"Sara"_s, u"Huda"_s}));
  EXPECT_EQ(names(1), QStringList{u"Nada"_s});
  // names(1) left the suspended tab in front.
  screen->tabs()->setCurrentIndex(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->tabs()->tabText(0), u"Active Staff"_s);
  const QList<QCheckBox*> switches =
      screen->tabs()->widget(0)->findChildren<QCheckBox*>(u"memberSwitch"_s);
  ASSERT_EQ(switches.size(), 2);
  EXPECT_TRUE(switches[0]->isChecked());
  EXPECT_FALSE(switches[1]->isEnabled()) << "created offline: pending sync";
  EXPECT_EQ(in<QLabel>(switches[1]->parentWidget(), u"pendingSyncHint"_s)->text(),
            u"Pending sync"_s);

  repo->toggleAnswer.succeed(WriteStatus::posted);
  switches[0]->click();
  EXPECT_TRUE(test::waitUntil([&] { return repo->calls.contains(u"toggleStaffStatus:1"_s); }));
  // Opening the screen caused the first load, so a count of two means that the toggle caused
  // another.
  EXPECT_TRUE(test::waitUntil([&] { return repo->calls.count(u"loadMyTeamRoster"_s) == 2; }));
  // A toggle that reached the server passes without a message; the refused one below and a queued
  // one do show one.
  EXPECT_TRUE(messages->texts().isEmpty());

  // A toggle the server refuses says why in red; the switch shows the
  // unchanged flag.
  repo->toggleAnswer.fail(refusal("The owner account cannot be suspended."));
  // Looked up afresh, since the roster was loaded again after `switches` was read and its cards
  // may have been replaced.
  QCheckBox* sara = screen->tabs()->widget(0)->findChildren<QCheckBox*>(u"memberSwitch"_s)[0];
  sara->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last().text, u"The owner account cannot be suspended."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // A click flips a QCheckBox at once, before any answer, so a checked box here means the flag was
  // restored after the refusal.
  EXPECT_TRUE(
      screen->tabs()->widget(0)->findChildren<QCheckBox*>(u"memberSwitch"_s)[0]->isChecked());

  // The screen is already open: a change of language has to reach the tab titles without building
  // it again.
  setLanguage("ar");
  EXPECT_EQ(screen->tabs()->tabText(1), u"الموقوفون"_s);
}

TEST_F(TeamScreensTest, EmptyTabsSayThereIsNobody) {
  openScreen();
  // Neither tab is brought to the front, so the notice must exist in both without a visit.
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    EXPECT_EQ(in<QLabel>(screen->tabs()->widget(tab), u"teamEmpty"_s)->text(),
              u"No staff members found in this category."_s);
  }
}

TEST_F(TeamScreensTest, TheHireButtonBesideTheCollapsedHubOpensItsSheet) {
  ScreenRegistry shown;
  // This screen is not stored in `screen`, so TearDown does not delete it.
  shown.add(u"ManageMyTeamScreen"_s,
            [this](const ScreenContext&) { return new ManageMyTeamScreen(notifier.get()); });
  test::expectFloatingButtonOpensSheet<HireStaffSheet>(
      shown, ShellUser{u"Dr. Huda Saleh"_s, u"DOCTOR"_s, u"14"_s, u"clinic"_s},
      u"/doctor/receptionists"_s, u"hireStaffButton"_s, &setLanguage);
}

// A switch flipped while the server is away says where the change waits, in
// the screen's language, and never that the account changed.
TEST_F(TeamScreensTest, AQueuedToggleSaysItWaitsOnThisDevice) {
  repo->roster = {member(1, u"Sara"_s)};
  openScreen();
  repo->toggleAnswer.succeed(WriteStatus::queued);
  // Both rounds use the same open screen, so the language of the message must be chosen when the
  // change is made, not when the screen is built.
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    setLanguage(code);
    // Without this the wait below would end at once on the message of the previous round.
    messages->clear();
    QCheckBox* sara = screen->tabs()->widget(0)->findChildren<QCheckBox*>(u"memberSwitch"_s)[0];
    sara->click();
    ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
    EXPECT_EQ(messages->last(),
              successMessage(write_texts::queued.pick(code == std::string_view("ar"))));
  }
}

// A refusal must leave the sheet open and usable for another try, and a success must close it;
// both are played through on the same sheet.
TEST_F(TeamScreensTest, TheHireSheetWaitsForTheOutcome) {
  openScreen();
  screen->openHireSheet();
  QCoreApplication::processEvents();
  auto* sheet = window.findChild<HireStaffSheet*>();
  ASSERT_NE(sheet, nullptr);
  auto* create = in<QPushButton>(sheet, u"hireCreateButton"_s);
  in<QLineEdit>(sheet, u"hireUsername"_s)->setText(u"+967771000111"_s);
  create->click();  // no password: nothing happens
  EXPECT_TRUE(repo->hires.empty());

  in<QLineEdit>(sheet, u"hirePassword"_s)->setText(u"  "_s);  // blanks count
  // The closed gate keeps the write pending, so that the disabled button can be seen. The answer
  // is set before the click because the click starts the write at once: the hire is recorded
  // without a turn of the event loop.
  repo->writeGate.close();
  repo->hireAnswer.fail(refusal("This username is already registered."));
  create->click();
  ASSERT_EQ(repo->hires.size(), 1u);
  EXPECT_FALSE(create->isEnabled());
  repo->writeGate.open();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"This username is already registered."_s});
  // Carries out deletions that are still waiting, so a sheet closed by mistake would really be
  // gone before the search.
  flushDeletes();
  ASSERT_EQ(window.findChild<HireStaffSheet*>(), sheet) << "a refusal keeps the sheet";
  EXPECT_TRUE(create->isEnabled());

  repo->hireAnswer.succeed(member(9, u"Huda"_s));
  // A successful hire loads the roster again, so the new member must be in it for the card to
  // appear at the end.
  repo->roster = {member(9, u"Huda"_s)};
  // The plain pointer dangles once the sheet is deleted, so its end is watched through this one.
  QPointer<HireStaffSheet> watched = sheet;
  create->click();
  // The message of the refusal is still in the list, hence two.
  ASSERT_TRUE(test::waitUntil([&] { return messages->texts().size() == 2; }));
  EXPECT_EQ(messages->texts().last(), u"🎉 Team member hired successfully!"_s);
  // The deletion is deferred and may be queued some turns after the message, so it is flushed on
  // each try.
  EXPECT_TRUE(test::waitUntil([&] {
    flushDeletes();
    return watched.isNull();
  }));
  EXPECT_EQ(names(0), QStringList{u"Huda"_s});
}

TEST_F(TeamScreensTest, QuickAddValidatesThenShowsTheCredentials) {
  QuickAddReceptionistDialog& quick = openDialog();
  EXPECT_EQ(in<QLabel>(&quick, u"quickAddTitle"_s)->text(), u"Quick Add Receptionist"_s);
  EXPECT_EQ(in<QPushButton>(&quick, u"quickActivateButton"_s)->text(),
            u"ACTIVATE RECEPTIONIST ACCOUNT"_s);
  auto* password = in<QLineEdit>(&quick, u"quickPassword"_s);
  EXPECT_EQ(password->text().size(), 8);
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  const QString first = password->text();
  in<QPushButton>(&quick, u"quickGenerateButton"_s)->click();
  // Two random passwords of 8 out of 55 characters agree once in about 84 million million draws,
  // so this comparison is dependable.
  EXPECT_NE(password->text(), first);
  EXPECT_EQ(in<QComboBox>(&quick, u"quickDialCode"_s)->currentData().toString(), u"+967"_s);

  // Five characters are one short of the minimum. Together with a name of blanks and an empty
  // phone, this checks that all three errors appear at once instead of stopping at the first.
  password->setText(u"abcde"_s);
  in<QLineEdit>(&quick, u"quickFirstName"_s)->setText(u"   "_s);
  in<QPushButton>(&quick, u"quickActivateButton"_s)->click();
  EXPECT_EQ(in<QLabel>(&quick, u"quickFirstNameError"_s)->text(), u"Required"_s);
  EXPECT_EQ(in<QLabel>(&quick, u"quickPhoneError"_s)->text(), u"Required"_s);
  EXPECT_EQ(in<QLabel>(&quick, u"quickPasswordError"_s)->text(), u"Min 6 characters"_s);
  EXPECT_TRUE(repo->quickCreates.empty());
  // The phone is the login: letters are refused.
  in<QLineEdit>(&quick, u"quickPhone"_s)->setText(u"05x1234"_s);
  in<QPushButton>(&quick, u"quickActivateButton"_s)->click();
  EXPECT_EQ(in<QLabel>(&quick, u"quickPhoneError"_s)->text(),
            entry_texts::phoneInvalid.pick(isArabicUi()));
  EXPECT_TRUE(repo->quickCreates.empty());

  // Blanks at the ends are cut off, but those inside stay: the phone goes out as "0-777 123", with
  // its zero, dash and inner blank. The password has six characters, the shortest that passes.
  in<QLineEdit>(&quick, u"quickFirstName"_s)->setText(u" Amal "_s);
  in<QLineEdit>(&quick, u"quickPhone"_s)->setText(u" 0-777 123 "_s);
  password->setText(u"Zq7kPw"_s);
  // The login expected below, +967777123, is the one in this answer and not the phone as it was
  // typed.
  repo->quickCreateAnswer.succeed(Json{{"id", 1},
                                       {"name", "Amal"},
                                       {"username", "+967777123"},
                                       {"password", "Zq7kPw"},
                                       {"phone", "+967777123"},
                                       {"is_offline", true}});
  in<QPushButton>(&quick, u"quickActivateButton"_s)->click();
  ASSERT_EQ(repo->quickCreates.size(), 1u);
  EXPECT_EQ(repo->quickCreates[0].firstName, u"Amal"_s);
  EXPECT_EQ(repo->quickCreates[0].phoneNumber, u"0-777 123"_s);
  EXPECT_EQ(repo->quickCreates[0].dialCode, u"+967"_s);
  // The dialog has no username to pass on, and says so with an absent value rather than an empty
  // text.
  EXPECT_FALSE(repo->quickCreates[0].username.has_value());

  ASSERT_TRUE(test::waitUntil([&] { return credentials() != nullptr; }));
  ReceptionistCredentialsDialog* shown = credentials();
  EXPECT_EQ(shown->name(), u"Amal"_s);
  EXPECT_EQ(shown->login(), u"+967777123"_s);
  EXPECT_EQ(shown->password(), u"Zq7kPw"_s);
  in<QToolButton>(shown, u"credentialsPasswordCopy"_s)->click();
  EXPECT_EQ(clipboardText(), u"Zq7kPw"_s);
  EXPECT_EQ(messages->texts().last(), u"Password copied!"_s);

  in<QPushButton>(shown, u"credentialsShareButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
  const QUrl chat(launcher->opened[0]);
  // The text is percent-encoded in the address, so it is fully decoded before line breaks and
  // emoji can be compared.
  const QString message = QUrlQuery(chat).queryItemValue(u"text"_s, QUrl::FullyDecoded);
  EXPECT_EQ(
      message.split(u'\n'),
      (QStringList{u"مرحباً *Amal* \U0001F469\u200D\U0001F4BC"_s,
                   u"تم إنشاء حسابك وتعيينك كموظف استقبال في المنظومة الطبية بنجاح."_s, QString(),
                   u"\U0001F464 *اسم المستخدم:* +967777123"_s,
                   u"\U0001F511 *كلمة المرور:* Zq7kPw"_s, QString(),
                   u"يمكنك الآن تسجيل الدخول مباشرة لإدارة طابور الانتظار وحجوزات المرضى."_s}));
  EXPECT_NE(credentials(), nullptr) << "sharing keeps the dialog";

  // Closing the credentials must also end the quick-add dialog beneath them, so both are waited
  // for.
  in<QPushButton>(shown, u"credentialsCloseButton"_s)->click();
  EXPECT_TRUE(test::waitUntil([&] {
    flushDeletes();
    return credentials() == nullptr && dialog.isNull();
  }));
}

TEST_F(TeamScreensTest, ARefusedQuickCreateKeepsTheFormAndShowsNoCredentials) {
  // Arabic comes from the argument alone here; the language set in SetUp is still English.
  QuickAddReceptionistDialog& quick = openDialog(true);
  in<QLineEdit>(&quick, u"quickFirstName"_s)->setText(u"Amal"_s);
  in<QLineEdit>(&quick, u"quickPhone"_s)->setText(u"777"_s);
  repo->quickCreateAnswer.fail(refusal("Phone already in use."));
  // Set up before the click, since the signal may already come during it. wait() counts just new
  // signals and would time out in that case, so the count is looked at first.
  QSignalSpy finished(&quick, &QuickAddReceptionistDialog::submissionFinished);
  in<QPushButton>(&quick, u"quickActivateButton"_s)->click();
  ASSERT_TRUE(finished.count() > 0 || finished.wait());
  EXPECT_EQ(messages->texts(), QStringList{u"Phone already in use."_s});
  EXPECT_EQ(credentials(), nullptr);
  // A dialog closed by mistake would have its deletion pending; flushing makes the QPointer null,
  // so the next check can tell.
  flushDeletes();
  ASSERT_FALSE(dialog.isNull());
  EXPECT_EQ(in<QLineEdit>(&quick, u"quickFirstName"_s)->text(), u"Amal"_s);
  EXPECT_EQ(in<QLabel>(&quick, u"quickAddTitle"_s)->text(), u"إضافة موظف استقبال سريع"_s);
}

// The button follows the busy flag of the shared notifier, so a load the dialog did not start
// blocks it as well.
TEST_F(TeamScreensTest, TheSubmitButtonWaitsForARunningRosterLoad) {
  repo->rosterGate.close();
  QuickAddReceptionistDialog& quick = openDialog();
  // Awaiting the load here would not return, because the gate that holds it is opened further
  // down.
  fireAndForget(notifier->loadMyTeam());
  QCoreApplication::processEvents();
  EXPECT_FALSE(in<QPushButton>(&quick, u"quickActivateButton"_s)->isEnabled());
  repo->rosterGate.open();
  EXPECT_TRUE(test::waitUntil(
      [&] { return in<QPushButton>(&quick, u"quickActivateButton"_s)->isEnabled(); }));
}

}  // namespace
}  // namespace hc
