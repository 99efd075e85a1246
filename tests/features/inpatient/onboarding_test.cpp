// The onboarding repository, notifier and wizard over the loopback server:
// what the replies read as (a score that is not an integer, no summary), an
// action refused inside a 2xx reply (its message or the fallback, no reload),
// a bundle import that reloads, the wizard's score colours, its ready line,
// its issues, the same error shown twice, and every action disabled while
// one runs.

#include "ward_map_fixture.h"

#include "features/inpatient/data/onboarding_repository.h"
#include "features/inpatient/state/onboarding_notifier.h"
#include "features/inpatient/ui/onboarding_wizard_screen.h"

#include "shell/widgets/ui/message_bar.h"

#include "core/i18n/locale_notifier.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

const QString kStatePath = u"/api/hospital/onboarding/state/"_s;
const QString kReadinessPath = u"/api/hospital/onboarding/verify-readiness/"_s;
const QString kBundlePath = u"/api/hospital/onboarding/import-specialty-bundle/"_s;

// Calls the two readers directly with hand-built JSON, without a server. A single value of the
// wrong kind falls back to 0 or false, while a list whose entries have the wrong shape makes the
// whole read fail.
TEST(OnboardingRecordsTest, ScoresCountsAndFlagsReadLeniently) {
  const ReadinessReport report =
      readinessReportFromJson({{"readiness_score", 72}, {"is_ready", false}, {"issues", {"x"}}});
  EXPECT_EQ(report.readinessScore, 72);
  EXPECT_FALSE(report.isReady);
  EXPECT_EQ(report.issues, QStringList{u"x"_s});
  // The score is absent here, so it reads as 0. The flag is the text "true" and not the JSON
  // boolean, so the next check gets false.
  EXPECT_EQ(readinessReportFromJson({{"is_ready", "true"}}).readinessScore, 0);
  EXPECT_FALSE(readinessReportFromJson({{"is_ready", "true"}}).isReady) << "exactly true only";
  // Text counts as a score when it holds a whole number: "64" reads as 64, but "72.5" gives 0 and
  // is not cut down to 72.
  EXPECT_EQ(readinessReportFromJson({{"readiness_score", "72.5"}}).readinessScore, 0);
  EXPECT_EQ(readinessReportFromJson({{"readiness_score", "64"}}).readinessScore, 64);

  EXPECT_EQ(onboardingSnapshotFromJson(Json::object()).summary, PillarSummary{});
  // Counts take numeric text too: "12" gives 12 beds, while "many" gives 0 and leaves its
  // neighbours untouched. The reply's theaters_count and staff_count end up in theatres and
  // supportStaff.
  const OnboardingSnapshot snapshot = onboardingSnapshotFromJson(
      {{"clinic", {{"is_active", true}}},
       {"summary", {{"beds_count", "12"}, {"theaters_count", 2}, {"staff_count", "many"}}}});
  EXPECT_TRUE(snapshot.isActive);
  EXPECT_EQ(snapshot.summary.beds, 12);
  EXPECT_EQ(snapshot.summary.theatres, 2);
  EXPECT_EQ(snapshot.summary.supportStaff, 0);
  // The entries of wards are bare numbers where records are needed, and this is not smoothed over
  // as a bad count is.
  EXPECT_THROW(onboardingSnapshotFromJson({{"wards", {1, 2}}}), FormatError);
}

// Puts a real repository and notifier on the fixture's client. The state and readiness replies are
// standing ones, so a test can load at once and replace just the reply it cares about.
class OnboardingTest : public test::WardMapFixture {
 protected:
  void SetUp() override {
    WardMapFixture::SetUp();
    server.on("GET", kStatePath, Reply::success({{"summary", {{"wards_count", 3}}}}));
    server.on(
        "GET", kReadinessPath,
        Reply::success({{"readiness_score", 40}, {"is_ready", false}, {"issues", {"No staff"}}}));
  }
  void TearDown() override {
    // The tests create the wizard without a parent, so it is deleted here, while the notifier it
    // was given still exists. In a test that made no wizard the pointer is null and the delete
    // does nothing.
    delete wizard.data();
    WardMapFixture::TearDown();
  }
  // Counts the state requests the server has received, which is how a test tells whether an action
  // caused a reload.
  qsizetype stateLoads() const { return server.received("GET", kStatePath).size(); }

  // The empty deleter leaves the ownership with client; an ordinary one would destroy the same
  // object a second time.
  std::shared_ptr<OnboardingRepository> repository = std::make_shared<OnboardingRepository>(
      std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
  // Has to stay below repository, since members are built in declaration order and this one is
  // handed that pointer.
  OnboardingNotifier onboarding{repository, [] { return false; }};
  QPointer<OnboardingWizardScreen> wizard;
};

TEST_F(OnboardingTest, RefusedActionsTellTheirMessageAndABundleImportReloads) {
  test::await(onboarding.loadOnboarding());
  ASSERT_EQ(stateLoads(), 1);
  EXPECT_EQ(onboarding.state().snapshot->summary.wards, 3);

  const QString presetPath = u"/api/hospital/onboarding/preset-infrastructure/"_s;
  // The HTTP status is 200, so the refusal can be seen only in the body's status field.
  server.once("POST", presetPath,
              Reply::json(200, Json{{"status", "error"}, {"message", "Facility is locked."}}));
  EXPECT_FALSE(test::await(onboarding.presetInfrastructure()));
  EXPECT_EQ(onboarding.state().errorMessage, u"Facility is locked."_s);
  // Without a message in the body, the notifier has to supply its own text.
  server.once("POST", presetPath, Reply::json(200, Json{{"status", "error"}}));
  EXPECT_FALSE(test::await(onboarding.presetInfrastructure()));
  EXPECT_EQ(onboarding.state().errorMessage, u"Infrastructure preset failed."_s);
  EXPECT_EQ(stateLoads(), 1) << "no reload after a refusal";
  EXPECT_EQ(onboarding.state().snapshot->summary.wards, 3) << "what was shown stays";

  server.on("POST", kBundlePath, Reply::success({{"bundle_key", "cardiology"}}));
  QStringList successes;
  // Gathers the texts from each state change, because the reload after the import may already have
  // replaced the state by the time the await returns. The comparison below also demands that
  // exactly one emitted state carried a text.
  QObject::connect(&onboarding, &OnboardingNotifier::stateChanged, &onboarding,
                   [&successes](const OnboardingState& state) {
                     if (state.successMessage) successes << *state.successMessage;
                   });
  EXPECT_TRUE(test::await(onboarding.importSpecialtyBundle(u"cardiology"_s)));
  EXPECT_EQ(successes, QStringList{u"Specialty bundle (cardiology) integrated successfully!"_s});
  EXPECT_EQ(server.received("POST", kBundlePath)[0].json()["bundle_key"], "cardiology");
  // One request came from the first load and one from the import.
  EXPECT_EQ(stateLoads(), 2);
}

TEST_F(OnboardingTest, WizardColoursItsScoreTellsErrorsTwiceAndRestsWhileBusy) {
  // The scores sit on both sides of each limit: 80 is still green, 79 down to 50 is amber, and 49
  // is already red.
  const struct {
    qint64 score;
    QRgb colour;
  } colours[] = {{80, 0x16C60C}, {79, 0xFFD740}, {50, 0xFFD740}, {49, 0xFF5252}};
  // The mask drops the alpha byte that rgb() includes, so an opaque 0xFF16C60C compares equal to
  // 0x16C60C.
  for (const auto& c : colours)
    EXPECT_EQ(readinessScoreColour(c.score).rgb() & 0xFFFFFF, c.colour) << c.score;

  // Score and flag contradict each other on purpose: the line's text has to follow the flag, and
  // its colour the score of 40, which is red.
  server.on("GET", kReadinessPath, Reply::success({{"readiness_score", 40}, {"is_ready", true}}));
  test::await(onboarding.loadOnboarding());
  wizard = new OnboardingWizardScreen(&onboarding);
  wizard->resize(900, 900);
  wizard->show();
  QCoreApplication::processEvents();
  auto* ready = child<QLabel>(wizard, "onboardingReadyLine");
  EXPECT_EQ(ready->text(), u"100% Ready for Live Go-Live"_s) << "the flag alone decides";
  EXPECT_EQ(ready->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, 0xFF5252u);
  // This reply lists no issues, so the heading must not exist at all.
  EXPECT_EQ(wizard->findChild<QLabel*>(u"onboardingIssuesHeading"_s), nullptr);

  const QString seedPath = u"/api/hospital/onboarding/seed-training-sandbox/"_s;
  server.on("POST", seedPath, Reply::error(409, u"Sandbox already seeded."_s));
  // The second refusal carries the same text as the first and must still be shown. Waiting for i +
  // 1 messages keeps the second click from starting before the first error has appeared.
  for (int i = 0; i < 2; ++i) {
    click(child<QPushButton>(wizard, "onboardingSeed"));
    ASSERT_TRUE(test::waitUntil([this, i] { return messages->shown.size() == size_t(i) + 1; }));
  }
  EXPECT_EQ(messages->texts(),
            (QStringList{u"Sandbox already seeded."_s, u"Sandbox already seeded."_s}));
  EXPECT_EQ(messages->last().background, errorMessageColor());

  // The delay of 300 ms keeps the import running while the busy state and the buttons are checked.
  server.on("POST", kBundlePath,
            Reply::success({{"bundle_key", "emergency"}}).after(std::chrono::milliseconds(300)));
  const QList<QPushButton*> pillars =
      wizard->findChildren<QPushButton*>(u"onboardingPillarAction"_s);
  ASSERT_EQ(pillars.size(), 4);
  click(pillars[2]);
  ASSERT_TRUE(onboarding.state().isBusy);
  ASSERT_FALSE(wizard->actionButtons().empty());
  for (QPushButton* button : wizard->actionButtons()) EXPECT_FALSE(button->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return server.received("POST", kBundlePath).size() == 1; }));
  EXPECT_EQ(server.received("POST", kBundlePath)[0].json()["bundle_key"], "emergency");
  // The import is followed by a reload, so both flags must be down before the next click.
  ASSERT_TRUE(test::waitUntil(
      [this] { return !onboarding.state().isBusy && !onboarding.state().isLoading; }));
  // Looks the buttons up again, so the click does not rely on pointers taken before the reload.
  click(wizard->findChildren<QPushButton*>(u"onboardingPillarAction"_s)[3]);
  ASSERT_TRUE(test::waitUntil([this] { return server.received("POST", kBundlePath).size() == 2; }));
  EXPECT_EQ(server.received("POST", kBundlePath)[1].json()["bundle_key"], "general_surgery");
}

// Saves one picture per language and compares nothing. The wizard is already on screen when the
// language changes, so the events must run before each picture. English comes last and is the
// language left behind.
TEST_F(OnboardingTest, ScreenshotsInBothLanguages) {
  test::await(onboarding.loadOnboarding());
  wizard = new OnboardingWizardScreen(&onboarding);
  wizard->resize(1000, 900);
  wizard->show();
  QCoreApplication::processEvents();
  for (const char* code : {"ar", "en"}) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
    QCoreApplication::processEvents();
    test::saveScreenshot(*wizard, u"inpatient"_s, u"onboarding_wizard_"_s + QLatin1String(code));
  }
}

}  // namespace
}  // namespace hc
