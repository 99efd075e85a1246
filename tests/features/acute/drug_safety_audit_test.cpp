// The drug-safety audit: how its records read the server's maps, and the
// repository's request, which lets a prescription through whenever the audit
// cannot be obtained.

#include "features/acute/data/drug_safety_audit.h"
#include "features/acute/data/specialty_clinical_repository.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

TEST(DrugSafetyAuditTest, ReadsFlagsOnlyFromJsonTrueAndFallsBackPerKey) {
  const DrugSafetyAudit audit = DrugSafetyAudit::fromJson(parseJson(R"({
      "passed": true, "hasCriticalBlock": "true", "high_alert_medication": 1,
      "highAlertDetails": "Narrow window", "detectedClasses": ["NSAID", 7],
      "alerts": [{"severity": "high", "titleAr": "تنبيه", "title": "Alert",
                  "interactingWith": "Warfarin", "mechanism": "Bleeding",
                  "recommendation_ar": "راقب", "recommendation": "Monitor"},
                 {}]})"));
  EXPECT_TRUE(audit.passedSafetyAudit);
  EXPECT_FALSE(audit.hasCriticalBlock);     // the text "true" is not true
  EXPECT_FALSE(audit.highAlertMedication);  // nor is 1
  EXPECT_EQ(audit.highAlertDetails, u"Narrow window"_s);
  // A class that is not text is turned into text, so the number 7 arrives as "7" and is not
  // dropped.
  EXPECT_EQ(audit.detectedClasses, (std::vector<QString>{u"NSAID"_s, u"7"_s}));
  // An absent total stays 0 even with two alerts in the list; the alerts are counted only when a
  // total is present but cannot be read.
  EXPECT_EQ(audit.totalAlerts, 0);  // absent, whatever the alerts
  ASSERT_EQ(audit.alerts.size(), 2u);

  const DrugSafetyAlert& first = audit.alerts[0];
  // Severity is put in upper case on reading, so "high" and "HIGH" compare equal afterwards.
  EXPECT_EQ(first.severity, u"HIGH"_s);
  EXPECT_EQ(first.titleAr, u"تنبيه"_s);
  EXPECT_EQ(first.interactingWith, u"Warfarin"_s);
  // The input has no Arabic mechanism, so the general "mechanism" text is used for it. The
  // recommendation has both, and there the Arabic one wins.
  EXPECT_EQ(first.mechanismAr, u"Bleeding"_s);
  EXPECT_EQ(first.recommendationAr, u"راقب"_s);
  const DrugSafetyAlert& bare = audit.alerts[1];
  EXPECT_EQ(bare.type, u"DRUG_SAFETY_ALERT"_s);
  EXPECT_EQ(bare.severity, u"WARNING"_s);
  EXPECT_EQ(bare.title, u"Clinical Safety Alert"_s);
  // The default title is not copied into the Arabic one: with neither key present, title gets its
  // default text and titleAr stays empty.
  EXPECT_EQ(bare.titleAr, u""_s);
  EXPECT_EQ(bare.interactingWith, std::nullopt);

  // A wrong shape throws, whereas a missing key only takes its default. The repository relies on
  // that exception to tell an unreadable answer from a sparse one.
  EXPECT_THROW(DrugSafetyAudit::fromJson(parseJson(R"({"alerts": [3]})")), FormatError);
  EXPECT_THROW(DrugSafetyAudit::fromJson(parseJson("[]")), FormatError);
}

TEST(DrugSafetyAuditTest, TotalAlertsReadsTheTextOrCountsTheAlerts) {
  const struct {
    const char* total;  // the member, as JSON text; nullptr: absent
    // The list below always holds two alerts, so 2 is the count to fall back on: "three" cannot be
    // read and gives 2, while "3" and " 4 " are read as numbers, blanks ignored.
    int expected;
  } cases[] = {{R"("3")", 3},     {"3", 3},   {nullptr, 0},
               {R"("three")", 2}, {"2.5", 2}, {R"(" 4 ")", 4}};
  for (const auto& c : cases) {
    Json json = parseJson(R"({"alerts": [{}, {}]})");
    // A null pointer leaves the member out altogether, which gives 0; writing a JSON null here
    // would be a different case.
    if (c.total) json["total_alerts"] = parseJson(c.total);
    EXPECT_EQ(DrugSafetyAudit::fromJson(json).totalAlerts, c.expected)
        << (c.total ? c.total : "absent");
  }
  // The camel-case spelling of the key is read too, with the same conversion from text.
  EXPECT_EQ(DrugSafetyAudit::fromJson(parseJson(R"({"totalAlerts": "5"})")).totalAlerts, 5);
}

TEST(DrugSafetyAuditTest, WritesItsKeysInOrderAndReadsThemBack) {
  DrugSafetyAudit audit;
  audit.hasCriticalBlock = true;
  audit.totalAlerts = 1;
  DrugSafetyAlert alert;
  alert.severity = u"CRITICAL"_s;
  alert.interactingWith = u"Ibuprofen"_s;
  audit.alerts.push_back(alert);
  audit.detectedClasses = {u"Anticoagulant"_s};
  const Json json = audit.toJson();
  // The first 80 characters end right after the quoted "alerts" key, so this fixes the order of
  // the first four members and the values of the first three.
  EXPECT_EQ(dumpCompact(json).substr(0, 80),
            R"({"passed_safety_audit":false,"has_critical_block":true,"total_alerts":1,"alerts")");
  std::vector<std::string> alertKeys;
  // The expected order is not alphabetical, so the comparison holds only while Json keeps its
  // members in the order they were inserted.
  for (const auto& [key, value] : json["alerts"][0].items()) alertKeys.push_back(key);
  EXPECT_EQ(alertKeys, (std::vector<std::string>{"type", "severity", "title", "title_ar",
                                                 "interacting_with", "mechanism", "mechanism_ar",
                                                 "recommendation", "recommendation_ar"}));
  // Equality covers the whole record, so a field that is written but not read back, or the
  // reverse, shows up here once it differs from its default.
  EXPECT_EQ(DrugSafetyAudit::fromJson(json), audit);
  EXPECT_EQ(DrugSafetyAudit::fromJson(DrugSafetyAudit::passing().toJson()),
            DrugSafetyAudit::passing());
}

// Runs the repository against a real client and the loopback server. The client is built over
// session and clock, which are declared before it and so are destroyed after it.
class DrugSafetyAuditRequestTest : public ::testing::Test {
 protected:
  DrugSafetyAuditRequestTest() {
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    repository = std::make_shared<SpecialtyClinicalRepository>(
        WriteChannel{.client = client, .outbox = outbox, .session = &session});
  }
  // The repository holds a copy of the client pointer, so it is released first. The wait then
  // lasts until the fixture's own pointer is the only one left, so that no call still running can
  // reach the session, clock or server while they are being destroyed.
  ~DrugSafetyAuditRequestTest() override {
    repository.reset();
    EXPECT_TRUE(test::waitUntil([this] { return client.use_count() == 1; }));
  }

  DrugSafetyAudit audit() {
    return test::await(repository->auditDrugSafety(u"Warfarin 5 mg"_s, u"7"_s));
  }

  // The 7 in the path is the second argument that audit() passes, so the two have to change
  // together.
  static constexpr char kAuditUrl[] = "/api/specialties/safety-audit/7/";
  test::LogCapture log;
  test::LoopbackServer server;
  test::FakeClock clock;
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  std::shared_ptr<SpecialtyClinicalRepository> repository;
};

TEST_F(DrugSafetyAuditRequestTest, PostsTheNameAndReadsTheData) {
  server.on("POST", kAuditUrl,
            Reply::success({{"passed_safety_audit", false},
                            {"total_alerts", "1"},
                            {"alerts", {{{"severity", "fatal"}}}}}));
  const DrugSafetyAudit result = audit();
  EXPECT_FALSE(result.passedSafetyAudit);
  EXPECT_EQ(result.totalAlerts, 1);
  ASSERT_EQ(result.alerts.size(), 1u);
  // The severity is not limited to a known set: "fatal" comes through, in upper case only.
  EXPECT_EQ(result.alerts[0].severity, u"FATAL"_s);
  const auto sent = server.received("POST", kAuditUrl);
  ASSERT_EQ(sent.size(), 1);
  // The whole body is compared: it carries the medication name and nothing else, as the 7 travels
  // in the path.
  EXPECT_EQ(Json(sent[0].json()), Json({{"medication_name", "Warfarin 5 mg"}}));
  EXPECT_TRUE(outbox->writes.empty());  // never queued
}

TEST_F(DrugSafetyAuditRequestTest, FailsOpenAndLogsOnlyRealFailures) {
  const QString warning = u"CDS safety audit network request failed: "_s;
  const struct {
    const char* name;
    Reply reply;
    // An error status and an empty body count as "no audit available" and pass silently; a failed
    // request or data of the wrong shape passes too, but leaves a warning.
    bool logged;
  } cases[] = {
      {"status error", Reply::json(200, {{"status", "error"}}), false},
      {"no body", Reply::text(200, ""), false},
      {"500", Reply::error(500, u"Boom"_s), true},
      {"data not a map", Reply::success(ServerJson::array()), true},
      {"alert not a map", Reply::success({{"alerts", {1}}}), true},
      {"no answer", Reply::drop(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log keeps growing over the loop, so the number of earlier warnings is noted and only the
    // later ones are searched. Otherwise the line from the "500" case would also satisfy the cases
    // after it.
    const qsizetype earlier = log.messages(LogLevel::warning).size();
    server.on("POST", kAuditUrl, c.reply);
    // Every row expects the same result, a passing audit, so the prescription is never held up;
    // the rows differ only in what is logged.
    EXPECT_EQ(audit(), DrugSafetyAudit::passing());
    bool found = false;
    // Only lines with the audit's own prefix count, so a warning from another part of the client
    // does not change the outcome.
    for (const QString& line : log.messages(LogLevel::warning).mid(earlier))
      found |= line.startsWith(warning);
    EXPECT_EQ(found, c.logged);
  }
}

}  // namespace
}  // namespace hc
