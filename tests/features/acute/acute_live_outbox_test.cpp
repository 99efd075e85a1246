// The emergency intake sheet on the real outbox and sync engine against the
// development server: an arrival registered while the server is away says it
// was kept on this device (never "registered"), in Arabic and English, and
// the next push puts it on the server's board once.

#include "features/acute/data/er_triage_repository.h"
#include "features/acute/state/er_triage_notifier.h"
#include "features/acute/ui/triage_intake_dialog.h"

#include "core/offline/write_report.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/live_outbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class AcuteLiveOutboxTest : public test::WidgetTest, protected test::CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    BottomSheet::setAnimationDuration(0);
    window.resize(900, 900);
    showActive(window);
  }
  void TearDown() override {
    while (auto* sheet = window.findChild<BottomSheet*>()) delete sheet;
    flushDeletes();
    BottomSheet::setAnimationDuration(250);
    WidgetTest::TearDown();
  }

  // Registers `name` through the intake sheet as the nurse types it; true
  // when the sheet took it (posted or queued).
  bool registerArrival(const QString& name) {
    auto* dialog = new TriageIntakeDialog(er);
    SheetOptions options;
    options.transparent = true;
    BottomSheet::open(&window, dialog, options);
    QCoreApplication::processEvents();
    dialog->findChild<QLineEdit*>(u"triageName"_s)->setText(name);
    QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(u"triageComplaint"_s)->viewport(),
                     u"Shortness of breath"_s);
    std::optional<bool> done;
    QObject::connect(dialog, &TriageIntakeDialog::submitFinished, dialog,
                     [&done](bool accepted) { done = accepted; });
    dialog->findChild<QPushButton*>(u"triageCommit"_s)->click();
    EXPECT_TRUE(test::waitUntil([&done] { return done.has_value(); }));
    while (auto* sheet = window.findChild<BottomSheet*>()) delete sheet;
    flushDeletes();
    return done.value_or(false);
  }

  int serverCasesNamed(const QString& name) {
    live.offline = false;
    int found = 0;
    for (const TriageCase& c : test::await(repository->fetchTriageCases()))
      if (c.patientName == name) ++found;
    return found;
  }

  test::LiveOutbox live{storage(), u"nurse"_s};
  test::FakeClock clock;
  bool arabic = false;
  std::shared_ptr<ErTriageRepository> repository =
      std::make_shared<ErTriageRepository>(live.channel(), clock);
  ErTriageNotifier er{repository, [this] { return arabic; }};
  QWidget window;
};

TEST_F(AcuteLiveOutboxTest, AQueuedIntakeSaysSoAndThePushRegistersItOnce) {
  const QStringList names{u"Salwa Queued"_s, u"Karim Queued"_s};
  for (const bool inArabic : {true, false}) {
    SCOPED_TRACE(inArabic ? "Arabic" : "English");
    arabic = inArabic;
    setLanguage(inArabic ? "ar" : "en");
    live.offline = true;
    ASSERT_TRUE(registerArrival(names[inArabic ? 0 : 1]));
    EXPECT_EQ(er.state().successMessage, write_texts::queued.pick(inArabic))
        << "not \"registered\"";
  }
  ASSERT_EQ(live.waiting().size(), 2u);
  EXPECT_EQ(serverCasesNamed(names[0]), 0);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  EXPECT_EQ(serverCasesNamed(names[0]), 1);
  EXPECT_EQ(serverCasesNamed(names[1]), 1);
  live.push();
  EXPECT_EQ(serverCasesNamed(names[1]), 1);

  // Online, the same sheet says registered.
  arabic = false;
  ASSERT_TRUE(registerArrival(u"Nabil Online"_s));
  ASSERT_TRUE(er.state().successMessage.has_value());
  EXPECT_NE(er.state().successMessage, write_texts::queued.en);
  EXPECT_EQ(serverCasesNamed(u"Nabil Online"_s), 1);
  EXPECT_TRUE(live.waiting().empty());
}

}  // namespace
}  // namespace hc
