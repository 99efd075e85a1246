// The accession and quick-action services against the loopback server: what
// they send, how they read the replies, and the controller's states.

#include "features/lab/state/accession_controller.h"

#include "core/errors.h"
#include "core/network/error_kinds.h"
#include "lab_test_fixture.h"
#include "support/await.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Runs the accession and quick operation services against the loopback server, checking the bodies
// sent, the reading of replies and the states a controller passes through. A scan sets the loading
// state, looks the barcode up, receives the first tube found, and ends in a loaded or an error
// state. Scan and recording failures end up in that state, while the quick operations throw to
// their caller. Tests that check the sequence call record before they start a scan, since the
// loading state is the first entry they expect. Delayed replies hold a scan open while something
// else happens to the controller.
class AccessionServicesTest : public test::LabTest {
 protected:
  // The controller's states in the order it set them.
  std::vector<AccessionState> record(AccessionController& controller) {
    // Appends a copy of the state at each change, so earlier entries survive later ones. The
    // controller is also the connection's context, which ends the recording when it is destroyed.
    QObject::connect(&controller, &AccessionController::stateChanged, &controller,
                     [this, &controller] { states.push_back(controller.state()); });
    return {};
  }
  std::vector<AccessionState> states;
};

TEST_F(AccessionServicesTest, TubeFieldsAreReadAsTheServerMeansThem) {
  struct Case {
    const char* name;
    ServerJson json;
    SpecimenTube expected;
  };
  // Also the expected result wherever a value cannot be used, which shows that a bad id or flag
  // falls back quietly instead of failing the whole tube.
  SpecimenTube defaults;
  SpecimenTube seventeen;
  seventeen.id = 17;
  SpecimenTube truncated;
  // Truncation goes towards zero, so 12.9 gives 12 and -3.7 gives -3, where rounding down would
  // give -4.
  truncated.hemolysisIndex = 12;
  truncated.icterusIndex = -3;
  SpecimenTube texts;
  texts.accessionBarcode = u"4411"_s;
  texts.tubeColor = u"Gold"_s;
  // An id may be an integer or a text made of digits. The text 17a and the real 17.0 both leave
  // the default, and neither throws.
  const Case cases[] = {
      {"an empty object takes every default", ServerJson::object(), defaults},
      {"a numeric text id", {{"id", "17"}}, seventeen},
      {"an id with a letter", {{"id", "17a"}}, defaults},
      {"a real id", {{"id", 17.0}}, defaults},
      {"nulls take the defaults",
       {{"id", nullptr}, {"tube_color", nullptr}, {"status", nullptr}},
       defaults},
      {"indices truncate towards zero",
       {{"hemolysis_index", 12.9}, {"icterus_index", -3.7}},
       truncated},
      {"a flag given as text is not true", {{"is_rejected", "true"}}, defaults},
      {"texts keep their text form", {{"accession_barcode", 4411}, {"tube_color", "Gold"}}, texts},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpecimenTube::fromJson(c.json), c.expected) << c.name;
  }
  EXPECT_TRUE(SpecimenTube::fromJson(ServerJson{{"is_rejected", true}}).isRejected);
  // Indices are stricter than ids: a number sent as text is an error here, though the id accepts
  // one. The same goes for a list where the tube object belongs.
  EXPECT_THROW(SpecimenTube::fromJson(ServerJson{{"lipemia_index", "40"}}), FormatError);
  EXPECT_THROW(SpecimenTube::fromJson(ServerJson::array()), FormatError);
}

TEST_F(AccessionServicesTest, OnlyTheFirstOfTwoTubesForABarcodeIsReceived) {
  // Here the tubes come inside an object under results, while other tests send a bare list; the
  // lookup reads both forms.
  server.on("GET", u"/api/lis/accessions/"_s,
            Reply::json(200, {{"results", {test::tubeJson(5, "ABC"), test::tubeJson(6, "ABC")}}}));
  server.on("POST", u"/api/lis/accessions/5/receive-tube/"_s,
            Reply::json(200, test::tubeJson(5, "ABC", "received_in_lab")));
  AccessionController controller(accessions());
  record(controller);
  test::await(controller.scanAndReceive(u"ABC"_s));

  EXPECT_EQ(server.received("GET", u"/api/lis/accessions/"_s)[0].queryItem(u"barcode"_s), u"ABC"_s);
  EXPECT_EQ(server.received("POST", u"/api/lis/accessions/6/receive-tube/"_s).size(), 0);
  const auto& received = server.received("POST", u"/api/lis/accessions/5/receive-tube/"_s);
  ASSERT_EQ(received.size(), 1);
  // The tube is named by the path alone, so the request carries no body.
  EXPECT_TRUE(received[0].body.isEmpty());
  // Loading covers the lookup and the receipt together; no state is set between the two requests.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<AccessionLoading>(states[0]));
  EXPECT_EQ(std::get<AccessionLoaded>(states[1]).tube.status, u"received_in_lab"_s);
}

TEST_F(AccessionServicesTest, LookupsThatFindNothingOrFailEndInTheError) {
  AccessionController controller(accessions());
  // Gives the message of an error state, or a marker text for another state, so that a failed
  // comparison stays readable.
  const auto errorText = [&controller] {
    const auto* error = std::get_if<AccessionError>(&controller.state());
    return error ? error->message : u"(no error)"_s;
  };
  // A bare empty list, and an object whose "results" is missing or null.
  for (const ServerJson& body :
       {ServerJson::array(), ServerJson::object(), ServerJson{{"results", nullptr}}}) {
    // Each of the three bodies is served for one lookup, and all of them mean that no tube was
    // found.
    server.once("GET", u"/api/lis/accessions/"_s, Reply::json(200, body));
    test::await(controller.scanAndReceive(u"SPEC-9"_s));
    EXPECT_EQ(errorText(), u"Specimen with barcode 'SPEC-9' not found in database."_s);
  }
  // A failure keeps its own description, not the bilingual mapper's text.
  server.once("GET", u"/api/lis/accessions/"_s, Reply::error(503, u"down"_s));
  test::await(controller.scanAndReceive(u"SPEC-9"_s));
  EXPECT_TRUE(errorText().contains(u"503"_s)) << errorText().toStdString();
  // A tube whose index is a text fails the read: the error replaces the tube.
  server.once("GET", u"/api/lis/accessions/"_s,
              Reply::json(200, ServerJson::array({test::tubeJson(5, "ABC")})));
  ServerJson broken = test::tubeJson(5, "ABC");
  // The lookup succeeds and the fault lies in the receive reply. The scan turns the reading
  // failure into a state, so the await does not throw.
  broken["hemolysis_index"] = "12";
  server.once("POST", u"/api/lis/accessions/5/receive-tube/"_s, Reply::json(200, broken));
  test::await(controller.scanAndReceive(u"ABC"_s));
  EXPECT_TRUE(std::holds_alternative<AccessionError>(controller.state()));
}

TEST_F(AccessionServicesTest, RecordedIndicesReplaceOnlyALoadedTube) {
  server.on("GET", u"/api/lis/accessions/"_s,
            Reply::json(200, ServerJson::array({test::tubeJson(5, "ABC")})));
  server.on("POST", u"/api/lis/accessions/5/receive-tube/"_s,
            Reply::json(200, test::tubeJson(5, "ABC")));
  ServerJson recorded = test::tubeJson(5, "ABC");
  // The tube starts with an index of 0, so 120 in the state can only come from the recording's
  // reply.
  recorded["hemolysis_index"] = 120;
  server.on("POST", u"/api/lis/accessions/5/record-hil/"_s, Reply::json(200, recorded));
  AccessionController controller(accessions());

  // Nothing loaded yet: the recording is sent and its tube dropped.
  test::await(controller.recordHil(5, 120, 4, 80));
  EXPECT_TRUE(std::holds_alternative<AccessionInitial>(controller.state()));
  // The arguments after the tube id are hemolysis, icterus and lipemia, in that order.
  EXPECT_EQ(posted(u"/api/lis/accessions/5/record-hil/"_s).back(),
            (ServerJson{{"hemolysis_index", 120}, {"icterus_index", 4}, {"lipemia_index", 80}}));

  test::await(controller.scanAndReceive(u"ABC"_s));
  // The same call as before, but with a loaded tube for its reply to replace.
  test::await(controller.recordHil(5, 120, 4, 80));
  EXPECT_EQ(std::get<AccessionLoaded>(controller.state()).tube.hemolysisIndex, 120);

  // A recording that ends while a scan loads is dropped; the scan decides.
  server.once("GET", u"/api/lis/accessions/"_s, Reply::json(200, ServerJson::array()).after(300ms));
  // Not awaited yet: the delayed lookup keeps the controller loading while the recording below
  // runs to its end.
  auto scan = controller.scanAndReceive(u"GONE"_s);
  test::await(controller.recordHil(5, 120, 4, 80));
  // Had the recording's tube been stored, the state would be loaded here and a tube would show in
  // the middle of a scan.
  EXPECT_TRUE(std::holds_alternative<AccessionLoading>(controller.state()));
  test::await(std::move(scan));
  EXPECT_TRUE(std::holds_alternative<AccessionError>(controller.state()));

  // A failed recording is an error whatever was shown.
  server.once("POST", u"/api/lis/accessions/5/record-hil/"_s, Reply::error(400, u"bad"_s));
  test::await(controller.recordHil(5, 1, 1, 1));
  EXPECT_TRUE(std::holds_alternative<AccessionError>(controller.state()));
}

TEST_F(AccessionServicesTest, AClosedControllerDropsLateResults) {
  // The delay leaves the lookup unanswered when the controller is closed or destroyed.
  server.on("GET", u"/api/lis/accessions/"_s,
            Reply::json(200, ServerJson::array({test::tubeJson(5, "ABC")})).after(100ms));
  server.on("POST", u"/api/lis/accessions/5/receive-tube/"_s,
            Reply::json(200, test::tubeJson(5, "ABC")));
  AccessionController controller(accessions());
  record(controller);
  auto scan = controller.scanAndReceive(u"ABC"_s);
  // Closing does not cancel the running scan, which still has to be awaited; it only stops the
  // result from being stored.
  controller.close();
  test::await(std::move(scan));
  ASSERT_EQ(states.size(), 1u);  // the loading state only
  // The state stays at loading for good, because nothing may change it after the close.
  EXPECT_TRUE(std::holds_alternative<AccessionLoading>(controller.state()));

  // A controller deleted mid-scan is not touched either.
  auto gone = std::make_unique<AccessionController>(accessions());
  auto late = gone->scanAndReceive(u"ABC"_s);
  gone.reset();
  // There is no expectation to check: the scan has to finish without its controller, and using the
  // destroyed object would be the failure.
  test::await(std::move(late));
}

TEST_F(AccessionServicesTest, LabelReprintOutcomes) {
  const QString path = u"/api/lis/accession/7/reprint-label/"_s;
  const ServerJson payload{{"lines", {{{"text", "SPEC-7"}, {"size", 2}, {"align", 1}}}},
                           {"qr_data", "SPEC-7"}};
  struct Case {
    const char* name;
    Reply reply;
    bool printerConnected;
    LabelPrintOutcome outcome;
  };
  // A reply that does not report success, the empty one included, is notAccepted. Once success is
  // reported the payload must be an object, otherwise the outcome is failed, as it is for an HTTP
  // error. A printer that is not connected has an outcome of its own.
  const Case cases[] = {
      {"printed", Reply::success({{"print_payload", payload}}), true, LabelPrintOutcome::printed},
      {"no printer", Reply::success({{"print_payload", payload}}), false,
       LabelPrintOutcome::printerRefused},
      {"the server says error", Reply::json(200, {{"status", "error"}, {"data", nullptr}}), true,
       LabelPrintOutcome::notAccepted},
      {"an empty reply", Reply::text(200, ""), true, LabelPrintOutcome::notAccepted},
      {"success without a payload", Reply::success(ServerJson::object()), true,
       LabelPrintOutcome::failed},
      {"a payload that is not an object", Reply::success({{"print_payload", "SPEC-7"}}), true,
       LabelPrintOutcome::failed},
      {"an HTTP failure", Reply::error(500, u"boom"_s), true, LabelPrintOutcome::failed},
  };
  for (const Case& c : cases) {
    server.once("GET", path, c.reply);
    printer->connected = c.printerConnected;
    // Cleared for each case, so the check further down sees only this attempt's calls.
    printer->calls.clear();
    const LabelPrintResult result = test::await(accessions()->printTubeLabel(7));
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    // The failure text is filled exactly when the outcome is failed; the refusals are told apart
    // by their outcome alone.
    EXPECT_EQ(result.failure.isEmpty(), c.outcome != LabelPrintOutcome::failed) << c.name;
    const bool printed = !printer->calls.isEmpty();
    // The double records a call only in the printed case, so a disconnected printer is never sent
    // the label.
    EXPECT_EQ(printed, c.outcome == LabelPrintOutcome::printed) << c.name;
  }
}

TEST_F(AccessionServicesTest, QuickOperationsSendTheirBodiesAndReadObjectsOnly) {
  const auto reply = ServerJson{{"ok", true}};
  for (const char* path : {"/api/lis/quick/record-ast-zone/", "/api/lis/quick/emergency-release/",
                           "/api/lis/quick/reject-specimen/", "/api/lis/quick/apply-dilution/",
                           "/api/lis/quick/receive-all/12/"}) {
    server.on("POST", QString::fromLatin1(path), Reply::json(200, reply));
  }
  test::await(lis()->recordAstZone(3, u"CIPROFLOXACIN"_s, 22));
  test::await(lis()->releaseEmergencyBloodUnit(u"PAT-1"_s, 4, 1, u"MTP"_s));
  test::await(lis()->rejectSpecimen(9, u"Hemolyzed"_s, false));
  test::await(lis()->applyDilution(11, 10));
  test::await(lis()->applyDilution(11, 2.5));
  EXPECT_EQ(test::await(lis()->receiveAllTubes(u"12"_s)), (Json{{"ok", true}}));

  // Six operations ran, one request each, and they are checked below in the order they were
  // awaited.
  const auto& sent = server.received();
  ASSERT_EQ(sent.size(), 6);
  // Bodies are compared as text, so the order of the keys and the form of the numbers count too.
  // The dilution factor is always written as a real: 10 goes out as 10.0.
  EXPECT_EQ(sent[0].body,
            R"({"culture_id":3,"antibiotic_name":"CIPROFLOXACIN","zone_diameter_mm":22})");
  EXPECT_EQ(sent[1].body,
            R"({"patient_id":"PAT-1","blood_unit_id":4,"doctor_id":1,"justification":"MTP"})");
  EXPECT_EQ(sent[2].body, R"({"specimen_id":9,"reason":"Hemolyzed","auto_reorder":false})");
  EXPECT_EQ(sent[3].body, R"({"result_id":11,"dilution_factor":10.0})");
  EXPECT_EQ(sent[4].body, R"({"result_id":11,"dilution_factor":2.5})");
  // The id of receive-all stands in the path, and the body stays empty.
  EXPECT_TRUE(sent[5].body.isEmpty());

  // A factor that cannot be written is refused before anything is sent.
  for (double factor : {0.0, -10.0, std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(test::await(lis()->applyDilution(11, factor)), FormatError);
  }
  // A list where an object belongs fails the operation.
  server.once("POST", u"/api/lis/quick/reject-specimen/"_s, Reply::json(200, ServerJson::array()));
  EXPECT_THROW(test::await(lis()->rejectSpecimen(9, u"x"_s, true)), FormatError);
  server.once("POST", u"/api/lis/quick/receive-all/12/"_s, Reply::json(200, ServerJson::array()));
  EXPECT_THROW(test::await(lis()->receiveAllTubes(u"12"_s)), FormatError);
  // Six requests from before plus the two answered with lists make eight, so none of the four
  // refused factors reached the server.
  EXPECT_EQ(server.received().size(), 8);
}

TEST_F(AccessionServicesTest, SuccessMessagesFromTheReplies) {
  EXPECT_EQ(astZoneRecordedMessage(Json{
                {"antibiotic", "CIPROFLOXACIN"}, {"sir_display", "S"}, {"zone_diameter_mm", 22}}),
            u"✅ CIPROFLOXACIN: S (22 mm)"_s);
  EXPECT_EQ(emergencyUnitIssuedMessage(Json{{"din", "W1234"}, {"blood_group", "O-"}}),
            u"🚨 Emergency Unit W1234 (O-) Issued!"_s);
  // An absent replacement barcode and a null one read the same.
  EXPECT_EQ(specimenRejectedMessage(Json::object()),
            u"🚨 Specimen Rejected! Replacement Barcode: None"_s);
  EXPECT_EQ(specimenRejectedMessage(Json{{"replacement_barcode", nullptr}}),
            u"🚨 Specimen Rejected! Replacement Barcode: None"_s);
  // Numbers keep the form the server gave them: 1500.0 holds on to its decimal and 150 gains none.
  // Missing values show as two dashes here, not as the None of the rejection message.
  EXPECT_EQ(dilutionAppliedMessage(Json{{"final_reported_value", 1500.0}, {"raw_measured", 150}}),
            u"✅ Diluted Result: 1500.0 (Raw: 150)"_s);
  EXPECT_EQ(dilutionAppliedMessage(Json::object()), u"✅ Diluted Result: -- (Raw: --)"_s);
}

}  // namespace
}  // namespace hc
