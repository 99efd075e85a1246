// The requisition dossier and the cumulative report against the loopback
// server: how the dossier reply is read, the workbench controller's states,
// and the flag rules with their badges.

#include "features/lab/state/lis_workbench_controller.h"
#include "features/lab/ui/result_flag_badge.h"

#include "core/errors.h"
#include "lab_test_fixture.h"
#include "support/await.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

const QString kDossierPath = u"/api/lis/requisitions/7/workbench-dossier/"_s;

ServerJson resultJson(long long id, const char* analyte) {
  return {{"id", id}, {"analyte_name", analyte}, {"numeric_value", "1.0"}, {"flag", "N"}};
}

// load() reads a dossier straight from the repository, while record() follows the states of a
// controller. The recorded states are held by the fixture, which outlives the controllers created
// inside the test bodies.
class RequisitionDossierTest : public test::LabTest {
 protected:
  std::shared_ptr<LisReportRepository> reports() {
    return serviceLocator().get<LisReportRepository>();
  }
  RequisitionDossier load(const ServerJson& body) {
    // The reply is registered for one request just before that request, so a test can call load()
    // several times, each with its own body.
    server.once("GET", kDossierPath, Reply::json(200, body));
    return test::await(reports()->getWorkbenchDossier(7));
  }
  // The controller's states in the order it set them.
  void record(LisWorkbenchController& controller) {
    // The controller is also the context object, so the connection ends with it. Each signal
    // stores a copy of the state at that moment; the initial state is not recorded, since nothing
    // is emitted for it after the connection.
    QObject::connect(&controller, &LisWorkbenchController::stateChanged, &controller,
                     [this, &controller] { states.push_back(controller.state()); });
  }
  std::vector<WorkbenchState> states;
};

TEST_F(RequisitionDossierTest, ResultsOfEverySpecimenFormOneListInOrder) {
  ServerJson first = test::tubeJson(1, "A");
  first["results"] = {resultJson(11, "Glucose"), resultJson(12, "Urea")};
  ServerJson second = test::tubeJson(2, "B");
  second["results"] = {resultJson(21, "Sodium"), resultJson(22, "Potassium")};
  ServerJson withoutResults = test::tubeJson(3, "C");
  ServerJson nullResults = test::tubeJson(4, "D");
  // A null result list counts as an empty one; it adds no results and does not fail the dossier.
  nullResults["results"] = nullptr;
  const RequisitionDossier dossier =
      load({{"id", 7},
            {"requisition_number", "REQ-7"},
            {"specimens", {first, withoutResults, second, nullResults}}});
  std::vector<qint64> ids;
  for (const RequisitionResult& r : dossier.results) ids.push_back(r.id);
  // The results follow the order of the specimens, then the order within each specimen. Specimens
  // without results leave no gap, so Urea (12) is followed directly by Sodium (21).
  EXPECT_EQ(ids, (std::vector<qint64>{11, 12, 21, 22}));
  EXPECT_EQ(dossier.requisitionNumber, u"REQ-7"_s);
  // Without "patient", "priority" and "status": the defaults.
  EXPECT_EQ(dossier.patientName, u"Patient"_s);
  EXPECT_EQ(dossier.patientPhone, QString());
  EXPECT_EQ(dossier.priority, u"ROUTINE"_s);
  EXPECT_EQ(dossier.status, u"ordered"_s);
  EXPECT_EQ(dossier.doctorName, u"Physician"_s);
  EXPECT_EQ(dossier.doctorSpecialty, u"General Practice"_s);

  // Null is treated like an absent field for both the patient and the specimens.
  const RequisitionDossier bare = load({{"patient", nullptr}, {"specimens", nullptr}});
  EXPECT_TRUE(bare.results.empty());
  EXPECT_EQ(bare.patientName, u"Patient"_s);
}

TEST_F(RequisitionDossierTest, ResultValuesAreReadAsTheServerMeansThem) {
  struct Case {
    const char* name;
    ServerJson json;
    std::optional<double> numeric;
    std::optional<QString> qualitative;
    std::optional<QString> flag;
  };
  // A numeric value may be a number or a text holding one. A bound such as "<5" is not a number:
  // it leaves the numeric value empty without an error, and the qualitative text carries the
  // result.
  const Case cases[] = {
      {"a numeric text", {{"numeric_value", "12.5"}}, 12.5, std::nullopt, std::nullopt},
      {"a number", {{"numeric_value", 7}, {"flag", "H"}}, 7.0, std::nullopt, u"H"_s},
      {"a bound keeps the qualitative value",
       {{"numeric_value", "<5"}, {"qualitative_value", "<5 mg/dL"}},
       std::nullopt,
       u"<5 mg/dL"_s,
       std::nullopt},
      {"null flag and value",
       {{"numeric_value", nullptr}, {"flag", nullptr}},
       std::nullopt,
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    const RequisitionResult result = RequisitionResult::fromJson(c.json);
    EXPECT_EQ(result.numericValue, c.numeric) << c.name;
    EXPECT_EQ(result.qualitativeValue, c.qualitative) << c.name;
    EXPECT_EQ(result.flag, c.flag) << c.name;
    // None of the cases names an analyte or an analyzer. The analyte gets a default name, while
    // the analyzer stays empty.
    EXPECT_EQ(result.analyteName, u"Analyte"_s) << c.name;
    EXPECT_EQ(result.analyzerName, std::nullopt) << c.name;
  }
}

TEST_F(RequisitionDossierTest, MalformedSpecimensFailTheWholeDossier) {
  ServerJson textIndex = test::tubeJson(1, "A");
  // This index has to be a JSON number. The text "12" is refused here, though numeric_value may be
  // given as text.
  textIndex["hemolysis_index"] = "12";
  ServerJson listResult = test::tubeJson(2, "B");
  listResult["results"] = {ServerJson::array()};
  // The faults lie at different depths: a specimen that is no object, a wrong field in it, a
  // result that is a list, specimens given as text, and a reply that is no object. Each must
  // throw, so a dossier is not returned with parts left out.
  for (const ServerJson& body :
       {ServerJson{{"specimens", {42}}}, ServerJson{{"specimens", {textIndex}}},
        ServerJson{{"specimens", {listResult}}}, ServerJson{{"specimens", "none"}},
        ServerJson::array()}) {
    server.once("GET", kDossierPath, Reply::json(200, body));
    EXPECT_THROW(test::await(reports()->getWorkbenchDossier(7)), FormatError) << body.dump();
  }
}

TEST_F(RequisitionDossierTest, AFailedReloadEndsInTheErrorAndDropsTheDossier) {
  LisWorkbenchController controller(reports());
  record(controller);
  EXPECT_TRUE(std::holds_alternative<WorkbenchInitial>(controller.state()));
  server.once("GET", kDossierPath, Reply::json(200, {{"id", 7}, {"priority", "STAT"}}));
  test::await(controller.loadDossier(7));
  ASSERT_TRUE(std::holds_alternative<WorkbenchLoaded>(controller.state()));
  EXPECT_EQ(std::get<WorkbenchLoaded>(controller.state()).dossier.priority, u"STAT"_s);

  server.once("GET", kDossierPath, Reply::error(500, u"boom"_s));
  test::await(controller.loadDossier(7));
  // The pointer refers to the controller's own state, so it is valid just until that state changes
  // again.
  const auto* error = std::get_if<WorkbenchError>(&controller.state());
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->message.contains(u"500"_s)) << error->message.toStdString();
  // The four states are loading, loaded, loading and error. The reload passes through loading
  // first, so the old dossier is already gone when the failure arrives.
  ASSERT_EQ(states.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<WorkbenchLoading>(states[0]));
  EXPECT_TRUE(std::holds_alternative<WorkbenchLoading>(states[2]));
}

TEST_F(RequisitionDossierTest, AReplyAfterCloseChangesNothing) {
  // The delay leaves time to close or delete the controller before the reply comes.
  server.on("GET", kDossierPath, Reply::json(200, {{"id", 7}}).after(100ms));
  LisWorkbenchController controller(reports());
  record(controller);
  auto load = controller.loadDossier(7);
  // The loading state is already recorded by now, because the load sets it during the call itself.
  // From here on the reply may change nothing.
  controller.close();
  // A closed controller still lets its load finish; otherwise this await would not end.
  test::await(std::move(load));
  ASSERT_EQ(states.size(), 1u);  // the loading state only
  EXPECT_TRUE(std::holds_alternative<WorkbenchLoading>(controller.state()));

  // A controller deleted mid-load is not touched either.
  auto gone = std::make_unique<LisWorkbenchController>(reports());
  auto late = gone->loadDossier(7);
  // There is no state left to compare. The test passes when the pending load runs to its end
  // without using the deleted controller.
  gone.reset();
  test::await(std::move(late));
}

TEST_F(RequisitionDossierTest, CumulativeReportIsTheReplyObject) {
  const QString path = u"/api/lis/requisitions/7/cumulative-report/"_s;
  server.once("GET", path, Reply::json(200, {{"report_id", "CR-7"}}));
  EXPECT_EQ(test::await(reports()->getCumulativeReport(7)), (Json{{"report_id", "CR-7"}}));
  // The report is handed on as it came, but it must be an object; a list is a format error even
  // with status 200.
  server.once("GET", path, Reply::json(200, ServerJson::array()));
  EXPECT_THROW(test::await(reports()->getCumulativeReport(7)), FormatError);
}

TEST(ResultFlagRules, FramesFollowTheExactFlagBadgesTheUpperCase) {
  const QColor red(0xD6, 0x3B, 0x3B);
  const QColor orange(0xF4, 0x92, 0x0A);
  const QColor green(0x16, 0xC6, 0x0C);
  struct Case {
    std::optional<QString> flag;
    bool critical;
    bool abnormal;
    QString badge;
    QColor text;
  };
  // The two rules compare the exact codes, while the badge ignores case. So "h" is labelled HIGH
  // without counting as abnormal, and "CRITICAL_HIGH" gets the panic badge without counting as
  // critical.
  const Case cases[] = {
      {u"HH"_s, true, true, u"🚨 PANIC HIGH"_s, red},
      {u"LL"_s, true, true, u"🚨 PANIC LOW"_s, red},
      {u"CRITICAL_HIGH"_s, false, false, u"🚨 PANIC HIGH"_s, red},
      {u"critical_low"_s, false, false, u"🚨 PANIC LOW"_s, red},
      {u"H"_s, false, true, u"HIGH ▲"_s, orange},
      {u"h"_s, false, false, u"HIGH ▲"_s, orange},
      {u"L"_s, false, true, u"LOW ▼"_s, QColor(0x38, 0xBD, 0xF8)},
      {u"D"_s, false, true, u"⚡ DELTA FAIL"_s, QColor(0xE0, 0x40, 0xFB)},
      {u"N"_s, false, false, u"NORMAL"_s, green},
      {u"A"_s, false, false, u"NORMAL"_s, green},
      // No flag is no verdict: a neutral badge, not "NORMAL".
      {std::nullopt, false, false, u"--"_s, QColor(0x8A, 0x8F, 0x98)},
  };
  for (const Case& c : cases) {
    RequisitionResult result;
    result.flag = c.flag;
    const std::string name = c.flag ? c.flag->toStdString() : "(none)";
    EXPECT_EQ(isCriticalFlag(result), c.critical) << name;
    EXPECT_EQ(isAbnormalFlag(result), c.abnormal) << name;
    EXPECT_EQ(flagBadgeLook(c.flag).label, c.badge) << name;
    EXPECT_EQ(flagBadgeLook(c.flag).text, c.text) << name;
  }
  // The second argument switches the label to Arabic; the flag is matched in the same way.
  EXPECT_EQ(flagBadgeLook(u"HH"_s, true).label, u"🚨 حرج مرتفع"_s);
  EXPECT_EQ(flagBadgeLook(u"N"_s, true).label, u"طبيعي"_s);
}

}  // namespace
}  // namespace hc
