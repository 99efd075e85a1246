// The external-report upload on the real outbox and sync engine against the
// development server: made offline it waits with its file, goes with the
// next push, and the patient's record then lists it; a report the server
// refuses is not kept.

#include "features/patient/state/patient_portal_notifier.h"

#include "core/i18n/locale_notifier.h"
#include "core/session_manager.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/live_outbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PatientLiveOutboxTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  PatientLiveOutboxTest() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  }
  ~PatientLiveOutboxTest() override {
    portal.reset();
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  QString reportFile() {
    const QString path = dir.path() + u"/lipids.pdf"_s;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 lipids");
    return path;
  }

  QTemporaryDir dir;
  test::LiveOutbox live{storage(), u"patient"_s};
  std::unique_ptr<PatientPortalNotifier> portal =
      std::make_unique<PatientPortalNotifier>(live.channel());
};

TEST_F(PatientLiveOutboxTest, AnOfflineReportReachesTheRecordWithTheNextPush) {
  test::await(portal->loadMyHealthRecord());
  ASSERT_TRUE(portal->state().healthRecord);
  const std::size_t before = portal->state().healthRecord->labResults.size();

  live.offline = true;
  ASSERT_TRUE(test::await(
      portal->uploadExternalReport(u"LDL 3.1"_s, u"lab"_s, reportFile(), u"Lipid Profile"_s)));
  EXPECT_EQ(portal->state().message, u"Report saved offline. Will sync when connected."_s);
  EXPECT_EQ(live.waiting().size(), 1u);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  test::await(portal->loadMyHealthRecord());
  const std::vector<DossierLabRow>& labs = portal->state().healthRecord->labResults;
  ASSERT_EQ(labs.size(), before + 1);
  EXPECT_EQ(labs.back().serviceName, u"Lipid Profile"_s);
  EXPECT_TRUE(labs.back().reportFile) << "the file went with it";

  // Refused by the server: nothing waits, its message is kept for the sheet.
  EXPECT_FALSE(test::await(portal->uploadExternalReport({}, u"lab"_s, reportFile(), u"  "_s)));
  EXPECT_EQ(portal->state().uploadError, u"Please give the test or scan a name."_s);
  EXPECT_TRUE(live.waiting().empty());
}

}  // namespace
}  // namespace hc
