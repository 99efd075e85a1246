// The sign-up screen driven as a user: roles per edition, the workspace
// section, the field checks, what is sent, loading, errors and success.

#include "shell/auth/ui/signup_screen.h"

#include "core/network/error_kinds.h"
#include "shell/auth/signup_notifier.h"
#include "shell/widgets/ui/dial_code_picker.h"
#include "sign_in_test_fixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Records the registration requests and answers through the fake.
class RecordingRepository final : public AuthRepository {
 public:
  // Wraps the fixture's own fake, so answers and the gate set on that fake still decide what a
  // call returns.
  explicit RecordingRepository(std::shared_ptr<test::FakeAuthRepository> inner)
      : inner_(std::move(inner)) {}
  QCoro::Task<UserProfile> login(QString n, QString p) override { return inner_->login(n, p); }
  QCoro::Task<UserProfile> signInWithGoogle(QString t) override {
    return inner_->signInWithGoogle(t);
  }
  QCoro::Task<UserProfile> registerWithGoogle(QString t, QString p, QString r) override {
    return inner_->registerWithGoogle(t, p, r);
  }
  QCoro::Task<UserProfile> registerAccount(RegistrationRequest request) override {
    // Recorded before the call is passed on, so a request counts even while the fake's gate holds
    // its answer back. The copy must be made before the request is moved from.
    requests.push_back(request);
    return inner_->registerAccount(std::move(request));
  }
  QCoro::Task<UserProfile> persistSession(Json s) override { return inner_->persistSession(s); }
  QCoro::Task<std::optional<UserProfile>> fetchCurrentUser() override {
    return inner_->fetchCurrentUser();
  }
  QCoro::Task<> logout() override { return inner_->logout(); }
  QCoro::Task<> storeOfflineCredentials(QString p, UserProfile u, QString n) override {
    return inner_->storeOfflineCredentials(p, u, n);
  }
  QCoro::Task<std::optional<UserProfile>> verifyOfflineCredentials(QString p, QString n) override {
    return inner_->verifyOfflineCredentials(p, n);
  }
  QCoro::Task<std::vector<TeamMember>> loadMyTeamRoster() override {
    return inner_->loadMyTeamRoster();
  }
  QCoro::Task<WriteStatus> toggleStaffStatus(qint64 id) override {
    return inner_->toggleStaffStatus(id);
  }
  QCoro::Task<TeamMember> hireReceptionist(HireRequest r) override {
    return inner_->hireReceptionist(std::move(r));
  }
  QCoro::Task<Json> quickCreateReceptionist(QuickReceptionistRequest r) override {
    return inner_->quickCreateReceptionist(std::move(r));
  }

  std::vector<RegistrationRequest> requests;

 private:
  std::shared_ptr<test::FakeAuthRepository> inner_;
};

class SignupScreenTest : public test::SignInScreenTest {
 protected:
  void SetUp() override {
    // The base set-up creates auth, which the SignupNotifier needs, so it has to run first. Only
    // sign-up calls go through the recorder; auth keeps using the fake directly.
    SignInScreenTest::SetUp();
    recording = std::make_shared<RecordingRepository>(repository);
    notifier = std::make_unique<SignupNotifier>(recording, *auth);
  }
  void TearDown() override {
    // Taken down from the outside in: the screen uses the notifier, and the notifier uses auth,
    // which the base then destroys.
    page.reset();
    notifier.reset();
    SignInScreenTest::TearDown();
  }
  // Replaces the current page. The returned reference is valid until the next call or until
  // TearDown, since page owns the screen.
  SignupScreen& open(AppFlavor edition = AppFlavor::veltaris, int width = 1100) {
    // The edition decides the roles, so it must be set before the screen is built.
    hc::testing::overrideEditionProfile(edition);
    auto* screen = new SignupScreen(*notifier);
    page.reset(screen);
    page->resize(width, 900);
    page->show();
    QCoreApplication::processEvents();
    return *screen;
  }
  // Fills what every role needs. The spaces around the first name and phone are there to test
  // trimming. The organisation is left out, so a test whose role has a workspace section must type
  // it as well.
  void fillValidForm() {
    type(u"firstNameField"_s, u" Sara "_s);
    type(u"lastNameField"_s, u"Ali"_s);
    type(u"phoneField"_s, u" 771234567 "_s);
    type(u"signupPasswordField"_s, u"secret1"_s);
    type(u"confirmPasswordField"_s, u"secret1"_s);
  }
  // Asks whether the widget would show if the page did, which counts a hidden parent: a field
  // inside a hidden section is not shown. A missing widget also gives false.
  bool shown(const QString& name) const {
    auto* w = page->findChild<QWidget*>(name);
    return w && w->isVisibleTo(page.get());
  }
  QString textOf(const QString& name) const {
    auto* l = page->findChild<QLabel*>(name);
    return l ? l->text() : QString();
  }

  std::shared_ptr<RecordingRepository> recording;
  std::unique_ptr<SignupNotifier> notifier;
};

TEST_F(SignupScreenTest, RolesPerEditionInTheirFixedOrder) {
  // The selected role is the one chosen before the user clicks anything, and it need not be the
  // first: two of the editions start on their second card.
  const struct {
    AppFlavor edition;
    QStringList shown;
    QString selected;
    bool partners;
    QString operationsHeader;  // in English
  } cases[] = {
      {AppFlavor::telvaLis,
       {u"LABORATORY"_s, u"LAB_TECH"_s, u"PATIENT"_s, u"STUDENT"_s},
       u"LABORATORY"_s,
       false,
       u"الأقسام الأساسية والكوادر"_s},
      {AppFlavor::orlendLabHospital,
       {u"LABORATORY"_s, u"LAB_TECH"_s, u"HOSPITAL_ADMIN"_s, u"SURGEON"_s, u"PATIENT"_s,
        u"STUDENT"_s},
       u"LAB_TECH"_s,
       false,
       u"Hospital Operations"_s},
      {AppFlavor::sumaro,
       {u"SURGEON"_s, u"PHARMACY"_s, u"PATIENT"_s, u"STUDENT"_s},
       u"SURGEON"_s,
       true,
       u"الأقسام الأساسية والكوادر"_s},
      {AppFlavor::veltaris,
       {u"LABORATORY"_s, u"HOSPITAL_ADMIN"_s, u"SURGEON"_s, u"PHARMACY"_s, u"RADIOLOGY"_s,
        u"SUPPLIER"_s, u"PATIENT"_s, u"STUDENT"_s},
       u"HOSPITAL_ADMIN"_s,
       true,
       u"Hospital Operations"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(flavorName(c.edition).toStdString());
    SignupScreen& screen = open(c.edition);
    // Comparing lists checks the order as well as the content.
    EXPECT_EQ(screen.shownRoles(), c.shown);
    EXPECT_EQ(screen.selectedRole(), c.selected);
    EXPECT_TRUE(find<QAbstractButton>(u"roleCard_"_s + c.selected)->isChecked());
    EXPECT_EQ(textOf(u"roleGroup1Header"_s), c.operationsHeader);
    // The second group is on show only in the two editions whose list contains PHARMACY.
    EXPECT_EQ(shown(u"roleGroup2Header"_s), c.partners);
    EXPECT_EQ(textOf(u"roleGroup3Header"_s), u"Patients & Students"_s);
    // Of the four starting roles only LAB_TECH has no workspace section.
    EXPECT_EQ(shown(u"workspaceSection"_s), c.selected != u"LAB_TECH");
  }
}

TEST_F(SignupScreenTest, NonWorkspaceRoleHidesTheSectionAndSendsNoOrganisation) {
  repository->registrationAnswer.succeed(test::signedInUser(u"PATIENT"_s));
  open(AppFlavor::veltaris);
  // Typed while the section is still visible, so that the change of role below leaves a filled but
  // hidden field.
  type(u"organisationField"_s, u"Al-Shifa"_s);
  EXPECT_EQ(textOf(u"organisationLabel"_s), u"Hospital / Medical Complex Name *"_s);
  // The identity step is numbered by what comes before it: third after the workspace section,
  // second when that section is hidden.
  EXPECT_TRUE(textOf(u"identityTitle"_s).startsWith(u"3. Personal Identity"_s));
  click(u"roleCard_PATIENT"_s);
  EXPECT_FALSE(shown(u"workspaceSection"_s));
  EXPECT_EQ(textOf(u"identityTitle"_s), u"2. Personal Identity"_s);
  EXPECT_EQ(find<QLineEdit>(u"organisationField"_s)->text(), u"Al-Shifa"_s);  // kept

  fillValidForm();
  click(u"submitButton"_s);
  settle();
  ASSERT_EQ(recording->requests.size(), 1u);
  const RegistrationRequest& sent = recording->requests[0];
  EXPECT_EQ(sent.role, u"PATIENT"_s);
  // The hidden field still contains "Al-Shifa", so the role decides what is sent, not the text.
  EXPECT_FALSE(sent.organizationName.has_value());
  EXPECT_FALSE(sent.specialization.has_value());
  // Typed as " Sara ": names and phone numbers are trimmed when they are sent.
  EXPECT_EQ(sent.firstName, u"Sara"_s);
  EXPECT_EQ(sent.phone, u"771234567"_s);
  // The dial code was not touched, so this is the starting one.
  EXPECT_EQ(sent.phoneCode, u"+967"_s);
  EXPECT_EQ(sent.email, QString());  // an empty e-mail is allowed
  EXPECT_EQ(sent.password, u"secret1"_s);
}

TEST_F(SignupScreenTest, SurgeonSendsTheChosenSpecialtyAndTheChosenDialCode) {
  repository->registrationAnswer.succeed(test::signedInUser());
  open(AppFlavor::sumaro);
  EXPECT_EQ(textOf(u"organisationLabel"_s), u"Clinic Name *"_s);
  auto* specialty = find<QComboBox>(u"specialtyBox"_s);
  EXPECT_EQ(specialty->count(), 37);
  // The item's data is the key that is sent, apart from the text on display. The box is left as it
  // opens, and this same key is expected in the request.
  EXPECT_EQ(specialty->currentData().toString(), u"general_surgery"_s);
  type(u"organisationField"_s, u"  Nour Clinic "_s);
  type(u"emailField"_s, u" sara@example.com "_s);
  fillValidForm();

  click(u"dialCodeButton"_s);
  auto* picker = page->window()->findChild<DialCodePicker*>();
  ASSERT_NE(picker, nullptr);
  // The search must narrow the list to a single country, so that item 0 is certain to be the right
  // one.
  picker->searchField()->setText(u"Saudi"_s);
  ASSERT_EQ(picker->list()->count(), 1);
  // Emits the signal a real click would cause, which spares the test from working out mouse
  // positions.
  Q_EMIT picker->list()->itemClicked(picker->list()->item(0));
  flushDeletes();
  EXPECT_EQ(find<QAbstractButton>(u"dialCodeButton"_s)->text().contains(u"+966"_s), true);

  click(u"submitButton"_s);
  settle();
  ASSERT_EQ(recording->requests.size(), 1u);
  EXPECT_EQ(recording->requests[0].specialization, u"general_surgery"_s);
  // Typed with spaces on both sides. The organisation and the e-mail are trimmed like the names.
  EXPECT_EQ(recording->requests[0].organizationName, u"Nour Clinic"_s);
  EXPECT_EQ(recording->requests[0].email, u"sara@example.com"_s);
  EXPECT_EQ(recording->requests[0].phoneCode, u"+966"_s);
}

TEST_F(SignupScreenTest, FieldChecksStopTheSubmit) {
  const struct {
    const char* language;
    QString required;
    QString tooShort;
  } cases[] = {{"en", u"Required"_s, u"Too short (min 6)"_s},
               {"ar", u"مطلوب"_s, u"ضعيفة جداً (أقل من 6 رموز)"_s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the screen is opened, so it is built in the language under test.
    setLanguage(c.language);
    open(AppFlavor::veltaris);
    // Three spaces must count as nothing typed. The other required fields in the list below are
    // left untouched.
    type(u"firstNameField"_s, u"   "_s);
    // Five characters, one below the minimum of 6. The field is not empty, so the length message
    // is due and not the "required" one.
    type(u"signupPasswordField"_s, u"12345"_s);
    click(u"submitButton"_s);
    // errorOf adds "Error" to each name, so "phone" looks up the label phoneError. The
    // organisation is required because this edition starts on a role with a workspace section.
    for (const char* field : {"organisation", "firstName", "lastName", "phone"}) {
      EXPECT_EQ(errorOf(QString::fromLatin1(field)), c.required) << field;
    }
    EXPECT_EQ(errorOf(u"signupPassword"_s), c.tooShort);
    EXPECT_TRUE(recording->requests.empty());
  }
}

TEST_F(SignupScreenTest, PasswordLengthCountsTheTextAsTyped) {
  repository->registrationAnswer.succeed(test::signedInUser());
  open(AppFlavor::telvaLis);
  type(u"organisationField"_s, u"Lab"_s);
  fillValidForm();
  // Has to follow fillValidForm, which would otherwise put "secret1" back.
  type(u"signupPasswordField"_s, u"      "_s);  // six spaces pass
  type(u"confirmPasswordField"_s, u"      "_s);
  click(u"submitButton"_s);
  settle();
  EXPECT_TRUE(errorOf(u"signupPassword"_s).isEmpty());
  ASSERT_EQ(recording->requests.size(), 1u);
  // The password is sent exactly as typed. Trimming it as the names are would leave nothing of
  // these six spaces.
  EXPECT_EQ(recording->requests[0].password, u"      "_s);
}

TEST_F(SignupScreenTest, DifferentConfirmationShowsAMessageAndSendsNothing) {
  open(AppFlavor::telvaLis);
  type(u"organisationField"_s, u"Lab"_s);
  fillValidForm();
  // Replaces the matching confirmation that fillValidForm typed, so this is the only thing wrong
  // with the form.
  type(u"confirmPasswordField"_s, u"secret2"_s);
  click(u"submitButton"_s);
  // The mismatch is reported once in the message bar.
  EXPECT_EQ(messages->texts(), QStringList{u"Passwords do not match"_s});
  EXPECT_TRUE(recording->requests.empty());
}

TEST_F(SignupScreenTest, OneEyeShowsBothPasswords) {
  open();
  auto* password = find<QLineEdit>(u"signupPasswordField"_s);
  auto* confirm = find<QLineEdit>(u"confirmPasswordField"_s);
  // Either toggle acts on both fields. The second toggle then hides them again instead of showing
  // them, so the two share one state.
  find<QAction>(u"confirmVisibilityToggle"_s)->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(confirm->echoMode(), QLineEdit::Normal);
  find<QAction>(u"passwordVisibilityToggle"_s)->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
}

TEST_F(SignupScreenTest, LoadingBlocksASecondSubmitAndSuccessSignsInAndLeaves) {
  repository->registrationAnswer.succeed(test::signedInUser(u"PATIENT"_s));
  SignupScreen& screen = open();
  QSignalSpy left(&screen, &SignupScreen::registered);
  click(u"roleCard_PATIENT"_s);
  fillValidForm();
  // Holds the fake's answer back, so the screen stays in its loading state while the checks run.
  repository->gate.close();
  pressEnter(u"confirmPasswordField"_s);
  EXPECT_FALSE(find<QAbstractButton>(u"submitButton"_s)->isEnabled());
  // A second Enter during loading must not send anything: the count stays at 1.
  pressEnter(u"confirmPasswordField"_s);
  EXPECT_EQ(recording->requests.size(), 1u);

  repository->gate.open();
  settle();
  // The screen reports success once, although the form was submitted twice by key.
  EXPECT_EQ(left.count(), 1);
  EXPECT_TRUE(auth->state().isAuthenticated);
  EXPECT_EQ(auth->state().user->role, u"PATIENT"_s);
  EXPECT_EQ(notifier->state(), SignupState{});  // reset for the next visit
}

TEST_F(SignupScreenTest, TheSameFailureTwiceIsShownTwiceAndTheFormIsKept) {
  repository->registrationAnswer.fail(AppError(ErrorType::validation, u"Phone already used"_s));
  SignupScreen& screen = open();
  QSignalSpy left(&screen, &SignupScreen::registered);
  click(u"roleCard_STUDENT"_s);
  fillValidForm();
  click(u"submitButton"_s);
  settle();
  // The second attempt ends in the same error as the first, and the message must still appear
  // again. A screen that compared only the final states would miss it.
  click(u"submitButton"_s);
  settle();
  // The parentheses are needed because the comma between the braces would otherwise split the
  // macro's arguments.
  EXPECT_EQ(messages->texts(), (QStringList{u"Phone already used"_s, u"Phone already used"_s}));
  EXPECT_EQ(left.count(), 0);
  EXPECT_FALSE(auth->state().isAuthenticated);
  // The spaces are still there: trimming applies to the request and leaves the user's field alone.
  EXPECT_EQ(find<QLineEdit>(u"firstNameField"_s)->text(), u" Sara "_s);
  EXPECT_TRUE(find<QAbstractButton>(u"submitButton"_s)->isEnabled());
}

TEST_F(SignupScreenTest, LinksAndBackArrow) {
  // At 800 wide the brand panel is hidden, and at 900 below it is shown.
  SignupScreen& screen = open(AppFlavor::veltaris, 800);
  EXPECT_FALSE(shown(u"brandPanel"_s));
  // The links only emit signals; what happens next is up to whoever listens.
  QSignalSpy signIn(&screen, &SignupScreen::signInRequested);
  QSignalSpy back(&screen, &SignupScreen::backRequested);
  click(u"signInLink"_s);
  click(u"backButton"_s);
  EXPECT_EQ(signIn.count(), 1);
  EXPECT_EQ(back.count(), 1);
  // The same screen is resized, so the panel must follow the width while the screen is open and
  // not just when it is built.
  page->resize(900, 900);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown(u"brandPanel"_s));
}

}  // namespace
}  // namespace hc
