// The laboratory's demo endpoints of the development server, driven by the
// area's own services as a signed-in laboratory technician would.

#include "dev_server.h"

#include "core/network/api_client.h"
#include "core/print/thermal_printer_service.h"
#include "core/session_manager.h"
#include "features/lab/data/lab_api_repository.h"
#include "features/lab/data/lis_report_repository.h"
#include "features/lab/data/lis_repository.h"
#include "features/lab/state/accession_controller.h"
#include "features/lab/ui/report_view.h"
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
  // Signs in before any test body runs. The client and the server share one signing key, and the
  // address is read from the running server. The access token is taken from "data.access" in the
  // reply and put into the storage behind the session, which is how later calls are made as the
  // technician.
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
    // The service is a global instance. It writes to the recording channel here, and the
    // destructor resets it so that later tests do not inherit this printer.
    ThermalPrinterService::setInstance(std::make_unique<ThermalPrinterService>(printer));
  }
  ~LabDemoTest() override { ThermalPrinterService::setInstance(nullptr); }

  // Members are built in this order and destroyed in reverse. The server therefore outlives the
  // client, and the storage exists before the session that is built from it.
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
  // The state is a variant, so the alternative is asserted before std::get, which would throw on
  // any other.
  ASSERT_TRUE(std::holds_alternative<AccessionLoaded>(station.state()));
  EXPECT_EQ(std::get<AccessionLoaded>(station.state()).tube.status, u"received"_s);
  // The last argument is the lipemia index. The loaded tube in the station must show the 80
  // without a new scan.
  test::await(station.recordHil(101, 120, 4, 80));
  EXPECT_EQ(std::get<AccessionLoaded>(station.state()).tube.lipemiaIndex, 80);
  EXPECT_EQ(test::await(accessions->printTubeLabel(101)).outcome, LabelPrintOutcome::printed);
  // An unknown barcode does not throw out of the controller; it replaces the loaded tube with an
  // error state.
  test::await(station.scanAndReceive(u"NOT-A-TUBE"_s));
  EXPECT_TRUE(std::holds_alternative<AccessionError>(station.state()));
}

TEST_F(LabDemoTest, QuickActionsAnswerWithWhatTheirMessagesShow) {
  LisRepository lis(client, std::make_shared<ApiLisQuickOperations>(client));
  EXPECT_EQ(astZoneRecordedMessage(test::await(lis.recordAstZone(3, u"CIPROFLOXACIN"_s, 22))),
            u"✅ CIPROFLOXACIN: S (Susceptible) (22 mm)"_s);
  // The factor multiplies the stored result: 150.0 × 10 = 1500.0.
  EXPECT_EQ(dilutionAppliedMessage(test::await(lis.applyDilution(11, 10))),
            u"✅ Diluted Result: 1500.0 (Raw: 150.0)"_s);
  // This has to run before the tubes are received, because the redraw it creates is one of the two
  // counted there.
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
  // A requisition the server does not have ends in an exception and not in an empty dossier.
  EXPECT_ANY_THROW(test::await(reports.getWorkbenchDossier(13)));
}

TEST_F(LabDemoTest, QcLotsRunsAndAWestgardVerdict) {
  LabApiRepository lab(client);
  const QcCatalog catalog = test::await(lab.loadQcLots());
  ASSERT_EQ(catalog.lots.size(), 2u);
  EXPECT_EQ(catalog.lots[0].targetMean, 100.0);
  ASSERT_EQ(catalog.analyzers.size(), 2u);
  const auto runs = test::await(lab.loadQcRuns(catalog.lots[0].id));
  ASSERT_EQ(runs.size(), 12u);
  EXPECT_TRUE(runs[10].isRejected);  // 113.4, 3.35 SD above
  // 3.4 SD above the mean breaks 1-3s.
  const qint64 id = test::await(lab.createQcRun(1, 1, 113.6));
  // The verdict is asked for by the id that creating the run returned. With 113.4 at 3.35 SD above
  // a mean of 100, one SD is 4, so the 1-3s limit is 112 and 113.6 lies beyond it.
  const QcVerdict verdict = test::await(lab.evaluateQcRun(id));
  EXPECT_TRUE(verdict.isRejected);
  EXPECT_EQ(verdict.westgardViolation, u"1-3s"_s);
  // The new run is kept: the 12 from before and this one make 13.
  EXPECT_EQ(test::await(lab.loadQcRuns(1)).size(), 13u);
}

TEST_F(LabDemoTest, AnalyzersTakeAFrameAndTheReportOpensAsAPdf) {
  LabApiRepository lab(client);
  ASSERT_EQ(test::await(lab.loadAnalyzers()).size(), 2u);
  test::await(lab.saveAnalyzer(
      newAnalyzerBody(u"Cobas Pure"_s, {}, u"CP-1"_s, u"10.0.0.5"_s, u"5002"_s, true)));
  EXPECT_EQ(test::await(lab.loadAnalyzers()).size(), 3u);
  // The frame has one R record, and the ingested count comes back as text.
  EXPECT_EQ(test::await(lab.sendAstmTestFrame(1, u"H|\\^&\r\nR|1|^^^GLU|145.0\r\nL|1|N"_s)),
            u"1"_s);
  // An empty frame ends in an exception here, so the caller must be ready for it.
  EXPECT_ANY_THROW(test::await(lab.sendAstmTestFrame(1, {})));

  DesktopReportView view(client);
  bool finished = false;
  // Connected before the load starts, so the signal cannot be missed.
  QObject::connect(&view, &ReportView::pageFinished, &view, [&finished] { finished = true; });
  view.load(dev.baseUrl() + u"/api/lis/requisitions/12/report-pdf/"_s);
  ASSERT_TRUE(test::waitUntil([&finished] { return finished; }));
  EXPECT_EQ(view.shownKind(), u"pdf"_s);
  EXPECT_EQ(view.pageCount(), 1);
}

}  // namespace
}  // namespace hc
