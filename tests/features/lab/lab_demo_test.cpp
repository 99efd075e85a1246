// The laboratory's demo endpoints of the development server, driven by the
// area's own services as a signed-in laboratory technician would.

#include "dev_server.h"

#include "core/network/api_client.h"
#include "core/print/thermal_printer_service.h"
#include "core/session_manager.h"
#include "features/lab/data/lis_report_repository.h"
#include "features/lab/data/lis_repository.h"
#include "features/lab/state/accession_controller.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"
#include "support/recording_printer_channel.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class LabDemoTest : public ::testing::Test {
 protected:
  LabDemoTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64(0); };
    client = std::make_shared<ApiClient>(config, session);
    const ApiReply signIn =
        test::await(client->post(u"token/"_s, Json{{"username", "lab_tech"}, {"password", "pw"}}));
    storage->values.insert(session_keys::accessToken,
                           textOr(member(signIn.body, "data"), "access"));
    ThermalPrinterService::setInstance(std::make_unique<ThermalPrinterService>(printer));
  }
  ~LabDemoTest() override { ThermalPrinterService::setInstance(nullptr); }

  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"pw"_s, std::chrono::seconds(600)}};
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingPrinterChannel> printer =
      std::make_shared<test::RecordingPrinterChannel>();
};

TEST_F(LabDemoTest, ADemoTubeIsReceivedRecordedAndItsLabelPrinted) {
  auto accessions = std::make_shared<AccessionRepository>(client);
  AccessionController station(accessions);
  test::await(station.scanAndReceive(u"ACC-1001"_s));
  ASSERT_TRUE(std::holds_alternative<AccessionLoaded>(station.state()));
  EXPECT_EQ(std::get<AccessionLoaded>(station.state()).tube.status, u"received"_s);
  test::await(station.recordHil(101, 120, 4, 80));
  EXPECT_EQ(std::get<AccessionLoaded>(station.state()).tube.lipemiaIndex, 80);
  EXPECT_EQ(test::await(accessions->printTubeLabel(101)).outcome, LabelPrintOutcome::printed);
  test::await(station.scanAndReceive(u"NOT-A-TUBE"_s));
  EXPECT_TRUE(std::holds_alternative<AccessionError>(station.state()));
}

TEST_F(LabDemoTest, QuickActionsAnswerWithWhatTheirMessagesShow) {
  LisRepository lis(client, std::make_shared<ApiLisQuickOperations>(client));
  EXPECT_EQ(astZoneRecordedMessage(test::await(lis.recordAstZone(3, u"CIPROFLOXACIN"_s, 22))),
            u"✅ CIPROFLOXACIN: S (Susceptible) (22 mm)"_s);
  EXPECT_EQ(dilutionAppliedMessage(test::await(lis.applyDilution(11, 10))),
            u"✅ Diluted Result: 1500.0 (Raw: 150.0)"_s);
  EXPECT_EQ(specimenRejectedMessage(test::await(lis.rejectSpecimen(102, u"Clotted"_s, true))),
            u"🚨 Specimen Rejected! Replacement Barcode: ACC-1002-R"_s);
  // ACC-1001 and the redraw; the two rejected tubes stay out.
  EXPECT_EQ(tubesAccessionedMessage(test::await(lis.receiveAllTubes(u"12"_s))),
            u"✅ Accessioned 2 tubes."_s);
}

TEST_F(LabDemoTest, RequisitionTwelveHasADossierAndAReport) {
  LisReportRepository reports(client);
  const RequisitionDossier dossier = test::await(reports.getWorkbenchDossier(12));
  EXPECT_EQ(dossier.patientName, u"Ahmed Ali Saleh"_s);
  ASSERT_EQ(dossier.results.size(), 7u);  // the rejected tube has none
  EXPECT_TRUE(isCriticalFlag(dossier.results[2]));
  const Json report = test::await(reports.getCumulativeReport(12));
  EXPECT_EQ(member(report, "analytical_results_by_department").size(), 3u);
  EXPECT_ANY_THROW(test::await(reports.getWorkbenchDossier(13)));
}

}  // namespace
}  // namespace hc
