// The login screen driven as a user: checks, trimming, loading, errors, the
// recovery sheet, the Google completion dialog and the two layouts.

#include "shell/auth/ui/login_screen.h"

#include "core/app_settings.h"
#include "core/network/error_kinds.h"
#include "core/session_manager.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "sign_in_test_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Drives the login page the way a user would and checks what reaches the repository, the link
// launcher, the message bar and the auth state. A typical test scripts the repository's answer,
// builds the page with open(), acts on widgets found by object name, lets pending work finish with
// settle(), and then compares the recorded calls or messages. The page and the tests share the
// session manager, the app settings, the language and the edition profile, so the order in which a
// test changes them and builds the page matters.
class LoginScreenTest : public test::SignInScreenTest {
 protected:
  // Replaces the page held by the fixture, so a reference from an earlier call must not be used
  // after the next one. The size is set before show(), and the events are processed so that the
  // layout for this width is in place when the test looks at it.
  LoginScreen& open(int width = 1000) {
    auto* screen = new LoginScreen(*auth);
    page.reset(screen);
    page->resize(width, 760);
    page->show();
    QCoreApplication::processEvents();
    return *screen;
  }
  // A dialog is a window of its own, so it is searched among the top-level widgets and not under
  // the page. The visibility check passes over a dialog that is closed but not yet deleted. The
  // cast relies on the object name being given to a QDialog only.
  QDialog* completionDialog() const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == u"completionDialog" && w->isVisible()) return static_cast<QDialog*>(w);
    }
    return nullptr;
  }
  // Google itself succeeds and hands over an account; it is the repository that then refuses it as
  // incomplete, which is what brings up the completion dialog. Call this before clicking the
  // Google button.
  void failGoogleWithIncompleteProfile() {
    google->account = GoogleAccount{u"new@example.com"_s, u"id-token"_s};
    repository->googleAnswer.fail(AppError(ErrorType::validation, u"INCOMPLETE_PROFILE"_s));
  }
};

TEST_F(LoginScreenTest, ASessionTheServerEndedIsToldAboveTheFields) {
  LoginScreen& screen = open();
  auto* notice = screen.findChild<QLabel*>(u"sessionEndedNotice"_s);
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->isVisible()) << "a plain sign-in page says nothing";

  // The server refused the token (and its refresh) while the page is shown
  // and before it is built.
  test::await(SessionManager::instance().clearSession(SessionManager::SessionEnd::refusedByServer));
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), LoginScreen::sessionEndedText().en);
  // This page is built after the session ended, so its notice must come from remembered state,
  // while the first page had to react to the change as it happened.
  LoginScreen& again = open();
  auto* shown = again.findChild<QLabel*>(u"sessionEndedNotice"_s);
  EXPECT_TRUE(shown->isVisible());
  // The page is not rebuilt here: the label already shown has to change its language in place.
  setLanguage("ar");
  EXPECT_EQ(shown->text(), LoginScreen::sessionEndedText().ar);

  // Signing out by hand ends nothing the server did.
  test::await(SessionManager::instance().clearSession());
  EXPECT_FALSE(shown->isVisible());
}

TEST_F(LoginScreenTest, BlankFieldsShowTheirMessagesAndCallNothing) {
  const struct {
    const char* language;
    QString identifierMessage;
    QString passwordMessage;
  } cases[] = {{"en", u"Identifier is required"_s, u"Password is required"_s},
               {"ar", u"هذا الحقل مطلوب"_s, u"الرجاء إدخال كلمة المرور"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    setLanguage(c.language);
    open();
    // Three spaces count as blank once trimmed. The password is left untouched, so both messages
    // must appear from one click.
    type(u"loginNameField"_s, u"   "_s);
    click(u"signInButton"_s);
    EXPECT_EQ(errorOf(u"loginName"_s), c.identifierMessage);
    EXPECT_EQ(errorOf(u"password"_s), c.passwordMessage);
    // The filter matches substrings, so a recorded "login:<name>" call would be caught too.
    EXPECT_TRUE(repository->calls.filter(u"login"_s).isEmpty());
  }
}

TEST_F(LoginScreenTest, EnterSignsInWithTheNameTrimmedAndThePasswordAsTyped) {
  repository->loginAnswer.succeed(test::signedInUser());
  open();
  type(u"loginNameField"_s, u"  +967771234567 "_s);
  type(u"passwordField"_s, u" secret 1 "_s);
  pressEnter(u"passwordField"_s);
  settle();
  EXPECT_TRUE(repository->calls.contains(u"login:+967771234567"_s))
      << repository->calls.join(u' ').toStdString();
  // Only the name is trimmed: "  +967771234567 " goes out as "+967771234567", but spaces can be
  // part of a password, so " secret 1 " must arrive with both outer spaces.
  EXPECT_EQ(repository->lastPassword, u" secret 1 "_s);
  EXPECT_TRUE(auth->state().isAuthenticated);
  EXPECT_TRUE(errorOf(u"loginName"_s).isEmpty());
}

TEST_F(LoginScreenTest, BothButtonsAreDisabledWhileSigningIn) {
  repository->loginAnswer.succeed(test::signedInUser());
  open();
  // Holds the repository's answer back. With the gate open the sign-in could finish before the
  // loading state is looked at.
  repository->gate.close();
  type(u"loginNameField"_s, u"user"_s);
  type(u"passwordField"_s, u"pw"_s);
  click(u"signInButton"_s);
  auto* signIn = find<QAbstractButton>(u"signInButton"_s);
  auto* googleButton = find<QAbstractButton>(u"googleButton"_s);
  EXPECT_FALSE(signIn->isEnabled());
  EXPECT_TRUE(signIn->text().isEmpty());  // the ring replaces the label
  EXPECT_FALSE(googleButton->isEnabled());
  // A second Enter while loading sends nothing more.
  pressEnter(u"passwordField"_s);
  // The gate is still closed, so the one call counted here is the first request, still waiting for
  // its answer.
  EXPECT_EQ(repository->calls.filter(u"login:"_s).size(), 1);

  repository->gate.open();
  settle();
  EXPECT_TRUE(signIn->isEnabled());
  EXPECT_EQ(signIn->text(), u"SECURE LOGIN"_s);
  EXPECT_TRUE(googleButton->isEnabled());
}

// Both attempts end with the same error text. A page that showed a message only when the text
// changed would leave one entry here instead of two.
TEST_F(LoginScreenTest, TheSameFailureTwiceIsShownTwice) {
  repository->loginAnswer.fail(AppError(ErrorType::unauthorized, u"Wrong password"_s));
  open();
  type(u"loginNameField"_s, u"user"_s);
  type(u"passwordField"_s, u"pw"_s);
  click(u"signInButton"_s);
  settle();
  // The first attempt must have settled by now, because the button is disabled while a sign-in is
  // running.
  click(u"signInButton"_s);
  settle();
  EXPECT_EQ(messages->texts(), (QStringList{u"Wrong password"_s, u"Wrong password"_s}));
  EXPECT_EQ(messages->last().duration, kMessageDuration);
}

TEST_F(LoginScreenTest, PasswordEyeShowsAndHidesTheText) {
  open();
  auto* field = find<QLineEdit>(u"passwordField"_s);
  auto* eye = find<QAction>(u"passwordVisibilityToggle"_s);
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  eye->trigger();
  EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
  eye->trigger();
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

TEST_F(LoginScreenTest, RecoverySheetDoesNothingWhenEmptyAndOpensTheChatOtherwise) {
  open();
  click(u"forgotPasswordButton"_s);
  // Searching from the window finds the sheet whether it is attached inside the page or beside it.
  auto* sheetButton = page->window()->findChild<QAbstractButton*>(u"recoveryButton"_s);
  ASSERT_NE(sheetButton, nullptr);
  sheetButton->click();
  settle();
  // An empty field launches nothing and leaves the sheet open for the user to fill in.
  EXPECT_TRUE(launcher->calls.isEmpty());
  ASSERT_NE(BottomSheet::of(sheetButton), nullptr);
  EXPECT_TRUE(BottomSheet::of(sheetButton)->isOpen());
  BottomSheet::of(sheetButton)->dismiss();
  // The dismissed sheet has to be really deleted, or the lookups by name below could find its old
  // field and button.
  flushDeletes();

  // The sheet starts with the login name, trimmed.
  const AppSettings saved = appSettings();
  AppSettings settings = saved;
  // The spaces in the configured number must not reach the link: "+967 1 200 300" becomes
  // "+9671200300" in the address checked below.
  settings.supportPhone = u"+967 1 200 300"_s;
  setAppSettings(settings);
  type(u"loginNameField"_s, u"  777123456 "_s);
  click(u"forgotPasswordButton"_s);
  auto* field = page->window()->findChild<QLineEdit*>(u"recoveryField"_s);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), u"777123456"_s);
  EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
  page->window()->findChild<QAbstractButton*>(u"recoveryButton"_s)->click();
  settle();
  ASSERT_EQ(launcher->opened.size(), 1);
  const QString link = launcher->opened.first();
  EXPECT_TRUE(link.contains(u"Hello%20Support"_s)) << link.toStdString();
  EXPECT_TRUE(link.startsWith(u"https://wa.me/+9671200300?"_s)) << link.toStdString();
  EXPECT_TRUE(link.endsWith(u"777123456"_s)) << link.toStdString();
  flushDeletes();
  // A request that went out closes the sheet, so its field is gone once pending deletions have
  // run.
  EXPECT_EQ(page->window()->findChild<QLineEdit*>(u"recoveryField"_s), nullptr);
  EXPECT_TRUE(messages->texts().isEmpty());
  setAppSettings(saved);
}

TEST_F(LoginScreenTest, ARecoveryRequestThatCannotGoOutSaysWhyInTheMessageBar) {
  const AppSettings saved = appSettings();
  struct Case {
    const char* language;
    QString supportPhone;
    bool anythingOpens;
    QString message;
  };
  // Each pair isolates one cause. The first two have no number although the launcher would work;
  // the last two have a number but nothing that opens.
  const Case cases[] = {
      {"en", QString(), true,
       u"The reset request cannot be sent: no support phone number is configured."_s},
      {"ar", QString(), true,
       u"لا يمكن طلب الاستعادة: لم يُضبط رقم هاتف الدعم الفني في إعدادات التطبيق."_s},
      {"en", u"967100200"_s, false,
       u"Neither WhatsApp nor a web browser could be opened on this computer to send the "
       u"reset request."_s},
      {"ar", u"967100200"_s, false,
       u"تعذر فتح الواتساب أو متصفح الويب على هذا الجهاز لإرسال طلب الاستعادة."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    AppSettings settings = saved;
    settings.supportPhone = c.supportPhone;
    setAppSettings(settings);
    // Both ways must fail together, since one that works would be enough to send the request.
    launcher->opensInNonBrowser = c.anythingOpens;
    launcher->opensInBrowser = c.anythingOpens;
    // The whole message list is compared below, so the previous case's text must not remain in it.
    messages->clear();
    setLanguage(c.language);
    open();
    type(u"loginNameField"_s, u"777123456"_s);
    click(u"forgotPasswordButton"_s);
    page->window()->findChild<QAbstractButton*>(u"recoveryButton"_s)->click();
    settle();
    EXPECT_EQ(launcher->opened.size(), 0);
    EXPECT_EQ(messages->texts(), QStringList{c.message});
    EXPECT_EQ(messages->last().background, errorMessageColor());
    flushDeletes();
  }
  setAppSettings(saved);
}

TEST_F(LoginScreenTest, CompletionDialogStartsWithTheEditionsRoleAndNeedsAPhone) {
  const struct {
    AppFlavor edition;
    QString role;
  } cases[] = {{AppFlavor::veltaris, u"HOSPITAL_ADMIN"_s},
               {AppFlavor::orlendLabHospital, u"HOSPITAL_ADMIN"_s},
               {AppFlavor::sumaro, u"SURGEON"_s},
               {AppFlavor::telvaLis, u"SURGEON"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(flavorName(c.edition).toStdString());
    // The edition is set before the page and its dialog are built, so the preselected role is the
    // one for this case.
    hc::testing::overrideEditionProfile(c.edition);
    open();
    failGoogleWithIncompleteProfile();
    click(u"googleButton"_s);
    settle();
    QDialog* dialog = completionDialog();
    ASSERT_NE(dialog, nullptr);
    // The item's data is the role code sent to the server, which does not depend on the label
    // shown.
    EXPECT_EQ(dialog->findChild<QComboBox*>(u"completionRole"_s)->currentData().toString(), c.role);
    dialog->findChild<QAbstractButton*>(u"completionCancel"_s)->click();
    settle();
    flushDeletes();
    EXPECT_EQ(completionDialog(), nullptr);
    // Cancelling must also clear the pending completion in the auth state, not just close the
    // window.
    EXPECT_FALSE(auth->state().needsRegistrationCompletion);
  }
}

TEST_F(LoginScreenTest, CompletionSendsTheTrimmedPhoneAndTheChosenRole) {
  repository->googleRegistrationAnswer.succeed(test::signedInUser(u"PATIENT"_s));
  open();
  failGoogleWithIncompleteProfile();
  click(u"googleButton"_s);
  settle();
  QDialog* dialog = completionDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QAbstractButton*>(u"completionSubmit"_s)->click();
  // No settle() is needed: the missing phone is reported during the click, and the same dialog
  // stays open.
  EXPECT_EQ(messages->texts(), QStringList{u"Phone number is required."_s});
  EXPECT_EQ(completionDialog(), dialog);

  auto* role = dialog->findChild<QComboBox*>(u"completionRole"_s);
  // Selecting by role code keeps the test independent of the order and language of the entries.
  role->setCurrentIndex(role->findData(u"PATIENT"_s));
  dialog->findChild<QLineEdit*>(u"completionPhone"_s)->setText(u" 771234567 "_s);
  dialog->findChild<QAbstractButton*>(u"completionSubmit"_s)->click();
  settle();
  // The call records phone and role together: " 771234567 " is trimmed to "771234567", and PATIENT
  // replaces the preselected role.
  EXPECT_TRUE(repository->calls.contains(u"registerWithGoogle:771234567:PATIENT"_s))
      << repository->calls.join(u' ').toStdString();
  EXPECT_TRUE(auth->state().isAuthenticated);
  flushDeletes();
  EXPECT_EQ(completionDialog(), nullptr);
}

TEST_F(LoginScreenTest, BrandPanelFromNineHundredPixels) {
  // The two widths sit on either side of the limit: 899 is still narrow and 900 is already wide.
  // The same page is resized, so the switch must also work while it is shown.
  LoginScreen& screen = open(899);
  auto* brand = find<QWidget>(u"brandPanel"_s);
  EXPECT_FALSE(screen.isWideLayout());
  EXPECT_FALSE(brand->isVisible());
  page->resize(900, 760);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen.isWideLayout());
  EXPECT_TRUE(brand->isVisible());
}

TEST_F(LoginScreenTest, RegisterLinkAsksForTheSignUpPage) {
  LoginScreen& screen = open();
  // The spy has to be connected before the click, as it records only later emissions.
  QSignalSpy spy(&screen, &LoginScreen::signUpRequested);
  click(u"registerLink"_s);
  EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace hc
