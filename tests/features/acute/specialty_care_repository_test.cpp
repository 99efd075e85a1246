// Specialty assessments, cure certificates and care protocols end to end:
// what the repository and the assessment notifier answer, what reaches the
// server or the outbox, and what the cache boxes keep.

#include "specialty_care_fixture.h"

#include "features/acute/state/specialty_assessment_notifier.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Checks three kinds of record that share one pattern: a read prefers the server and falls back on
// the cache box, and a write is stored locally first, then posted, queued or taken back. Tests
// seed a box or a reply, call the repository or the notifier, and compare the answer with the
// outbox and the box. The server paths here begin with "/api/", while queued endpoints are
// relative. The fixture's clock is fixed at a known instant, which makes local ids and dates
// predictable.
const QString kAssessment = u"/api/specialties/workspace-assessment/7/"_s;
const QString kCertificates = u"/api/specialties/cure-certificates/42/"_s;
const QString kProtocols = u"/api/specialties/protocols/42/"_s;

class SpecialtyCareRepositoryTest : public test::SpecialtyCareFixture {
 protected:
  // Begins with empty text for all the known keys, as an untouched form would give, and then
  // overwrites one of them. A test can thus follow a single value through payload and cache.
  static Json tenFields(const char* fev1 = "") {
    Json body = Json::object();
    for (const char* key : kSpecialtyAssessmentKeys) body[key] = "";
    body["fev1_liters_measured"] = fev1;
    return body;
  }
  // Keeps the map's own order, so comparing two results checks the order of the keys as well as
  // their names.
  static std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items()) keys.push_back(key);
    return keys;
  }
  static Json regimenPayload(const char* name) {
    // Twelve cycles are planned, which the offline test relies on to show that a single one is
    // laid out locally.
    return Json{{"regimen_name", name},         {"planned_cycles_count", 12},
                {"cycle_interval_days", 14},    {"baseline_bsa", 1.73},
                {"target_curative_goal", "CR"}, {"protocol_type", "chemotherapy"}};
  }
};

// --- assessments -------------------------------------------------------------------

TEST_F(SpecialtyCareRepositoryTest, UnreachableServerGivesGeneralAndTheSaveQueuesAllTenKeys) {
  // Both directions are cut, so the load finds neither an answer nor a cached copy and settles on
  // "general" with an empty map, not on an error.
  server.on("GET", kAssessment, Reply::drop());
  server.on("POST", kAssessment, Reply::drop());
  SpecialtyAssessmentNotifier notifier(repository, 7);
  test::await(notifier.load());
  EXPECT_EQ(notifier.state().specialty, u"general"_s);
  EXPECT_EQ(notifier.state().data, Json::object());
  EXPECT_FALSE(notifier.state().loading);

  EXPECT_EQ(test::await(notifier.save(tenFields("3.1"), false)),
            (WriteReport{WriteStatus::queued, write_texts::queued.en}))
      << "queued, so not \"synchronized\"";
  EXPECT_EQ(notifier.state().successText.value_or(QString()), QString())
      << "the reload drops the success text";
  ASSERT_EQ(outbox->writes.size(), 1u);
  const auto& write = outbox->writes[0];
  EXPECT_EQ(write.endpoint, u"specialties/workspace-assessment/7/"_s);
  EXPECT_EQ(write.priority, 90);
  // The payload must list the form keys in their declared order, followed by the specialty and the
  // offline id. The specialty is the "general" that the failed load settled on.
  std::vector<std::string> expected(std::begin(kSpecialtyAssessmentKeys),
                                    std::end(kSpecialtyAssessmentKeys));
  expected.push_back("specialty");
  expected.push_back("offline_id");
  EXPECT_EQ(keysOf(write.payload), expected);
  EXPECT_EQ(write.payload["specialty"], "general");
  const Json cached = stored(specialty_care::assessmentBox, u"assessment_7"_s);
  EXPECT_EQ(cached["specialty_key"], "general");
  EXPECT_EQ(cached["assessment"]["fev1_liters_measured"], "3.1");
  // Eleven keys are one more than the ten form fields and one fewer than the queued payload, so
  // one of the two added keys is not kept in the cached assessment.
  EXPECT_EQ(keysOf(cached["assessment"]).size(), 11u);
}

TEST_F(SpecialtyCareRepositoryTest, ServerAssessmentIsShownAndCached) {
  server.on("GET", kAssessment,
            Reply::success(
                {{"specialty_key", "obgyn"}, {"assessment", {{"gestational_age_weeks", 34}}}}));
  SpecialtyAssessmentNotifier notifier(repository, 7);
  test::await(notifier.load(u"obgyn"_s));
  EXPECT_EQ(notifier.state().specialty, u"obgyn"_s);
  EXPECT_EQ(notifier.state().data["gestational_age_weeks"], 34);
  // The specialty passed to load travels as a query parameter, and the answer is cached under the
  // record number alone.
  EXPECT_EQ(server.received("GET", kAssessment).at(0).queryItem(u"specialty"_s), u"obgyn"_s);
  EXPECT_EQ(stored(specialty_care::assessmentBox, u"assessment_7"_s)["specialty_key"], "obgyn");
}

TEST_F(SpecialtyCareRepositoryTest, OfflineWithACachedAssessmentAsksNothing) {
  putRows(specialty_care::assessmentBox,
          {{u"assessment_7"_s,
            Json{{"specialty_key", "neurology"}, {"assessment", {{"nihss_stroke_score", "4"}}}}}});
  offline = true;
  const Json answer = test::await(repository->fetchAssessment(7));
  EXPECT_EQ(answer["specialty_key"], "neurology");
  // Looks at requests of any path: with a cached copy, being offline must cause no traffic
  // whatever.
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(SpecialtyCareRepositoryTest, AssessmentThatIsNotAMapKeepsTheCachedOne) {
  putRows(
      specialty_care::assessmentBox,
      {{u"assessment_7"_s, Json{{"specialty_key", "cardiology"}, {"assessment", Json::object()}}}});
  // Data of the wrong shape is treated like a failed read. The cached map is returned and stays in
  // the box; storing the array would lose the last good assessment.
  server.on("GET", kAssessment, Reply::success(Json::array({1, 2})));
  EXPECT_EQ(test::await(repository->fetchAssessment(7))["specialty_key"], "cardiology");
  EXPECT_EQ(stored(specialty_care::assessmentBox, u"assessment_7"_s)["specialty_key"],
            "cardiology");
}

TEST_F(SpecialtyCareRepositoryTest, RefusedSaveRestoresTheCachedAssessmentAndQueuesNothing) {
  const Json before{{"specialty_key", "cardiology"},
                    {"assessment", {{"echo_ejection_fraction_percent", "50"}}}};
  putRows(specialty_care::assessmentBox, {{u"assessment_7"_s, before}});
  // The read answers with the same map that is cached, so the notifier starts from a known state
  // before the refused save.
  server.on("GET", kAssessment, Reply::success(before));
  server.on("POST", kAssessment, Reply::error(400, u"Record is locked"_s));
  SpecialtyAssessmentNotifier notifier(repository, 7);
  test::await(notifier.load());
  // The server's own words reach both the report and the notifier's error text.
  EXPECT_EQ(test::await(notifier.save(tenFields(), false)),
            (WriteReport{WriteStatus::refused, u"Record is locked"_s}));
  EXPECT_EQ(notifier.state().errorText.value_or(QString()), u"Record is locked"_s);
  EXPECT_FALSE(notifier.state().saving);
  EXPECT_TRUE(outbox->writes.empty());
  // Compares the whole map. The save carried empty text for the ejection fraction, so any trace of
  // the local write would show up as a lost "50".
  EXPECT_EQ(stored(specialty_care::assessmentBox, u"assessment_7"_s), before);
}

// --- cure certificates ---------------------------------------------------------------

TEST_F(SpecialtyCareRepositoryTest, OfflineIssueStandsFirstWithALocalIdAndHashAndIsQueued) {
  putRows(specialty_care::certificateBox,
          {{u"cure_42"_s,
            Json::array({{{"certificate_id", "CERT-1"}}, {{"certificate_id", "CERT-2"}}})}});
  offline = true;
  const Json body{{"disease_condition_name", "Femur Fracture"},
                  {"cure_classification", "radiographic_union"},
                  {"objective_proof_summary", "Union on X-ray"},
                  {"surveillance_recall_months", 6}};
  // Nothing is asked of the server here: the id, hash and date checked below have to be made on
  // the device.
  const WriteOutcome outcome = test::await(repository->issueCureCertificate(u"42"_s, body));
  EXPECT_TRUE(outcome.isQueued());
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"specialties/cure-certificates/42/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["surveillance_recall_months"], 6);

  // Still offline, so this list comes from the box, with the new certificate in front of the two
  // seeded ones.
  const std::vector<CureCertificate> list = test::await(repository->loadCureCertificates(u"42"_s));
  ASSERT_EQ(list.size(), 3u);
  // The digits are the last seven of the fixture's clock: 1714567890123 ms gives 7890123.
  EXPECT_EQ(list[0].certificateId, u"CERT-7890123"_s);
  EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(list[0].verificationHash).hasMatch())
      << list[0].verificationHash.toStdString();
  // The flag marks the certificate as not yet known to the server. The seeded ones carry no such
  // mark and read as false.
  EXPECT_TRUE(list[0].pendingSync);
  EXPECT_EQ(list[0].diseaseConditionName, u"Femur Fracture"_s);
  EXPECT_EQ(list[0].dateOfGraduation, today());
  EXPECT_EQ(list[1].certificateId, u"CERT-1"_s);
  EXPECT_FALSE(list[1].pendingSync);
}

TEST_F(SpecialtyCareRepositoryTest, ServerCertificateListsReplaceTheCache) {
  putRows(specialty_care::certificateBox,
          {{u"cure_42"_s, Json::array({{{"certificate_id", "CERT-1"}}})}});
  // The cases run in order against the same box. Null data is an answer and empties the cache; in
  // the second list the bare 5 is dropped while its neighbours stay.
  struct Case {
    const char* name;
    Json data;
    std::vector<QString> ids;
  } cases[] = {
      {"null data", nullptr, {}},
      {"a malformed row is skipped",
       Json::array({{{"certificate_id", "S-1"}, {"chair_doctor_name", "X"}},
                    5,
                    {{"certificate_id", "S-2"}}}),
       {u"S-1"_s, u"S-2"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", kCertificates, Reply::success(c.data));
    std::vector<QString> ids;
    for (const CureCertificate& cert : test::await(repository->loadCureCertificates(u"42"_s))) {
      ids.push_back(cert.certificateId);
    }
    EXPECT_EQ(ids, c.ids);
    // The box must hold as many rows as were returned, so the malformed one is not stored either.
    EXPECT_EQ(stored(specialty_care::certificateBox, u"cure_42"_s).size(), c.ids.size());
  }
  // Data that is not a list keeps what is cached.
  server.on("GET", kCertificates, Reply::success({{"oops", 1}}));
  // The two are S-1 and S-2, left in the box by the last case; reordering the cases would change
  // this count.
  EXPECT_EQ(test::await(repository->loadCureCertificates(u"42"_s)).size(), 2u);
}

TEST_F(SpecialtyCareRepositoryTest, RefusedCertificateIsTakenBack) {
  server.on("POST", kCertificates, Reply::error(403, u"Not your patient"_s));
  const WriteOutcome outcome =
      test::await(repository->issueCureCertificate(u"42"_s, Json{{"disease_condition_name", "X"}}));
  EXPECT_TRUE(outcome.isRefused());
  EXPECT_EQ(outcome.message(false), u"Not your patient"_s);
  EXPECT_TRUE(outbox->writes.empty());
  // No list was stored before the call. Taking the certificate back leaves an empty array under
  // the key, not a missing one, which would read as null.
  EXPECT_EQ(stored(specialty_care::certificateBox, u"cure_42"_s), Json::array());
}

// --- care protocols ----------------------------------------------------------------------

TEST_F(SpecialtyCareRepositoryTest, OfflineRegimensAreStoredNewestFirstAndQueued) {
  offline = true;
  EXPECT_TRUE(
      test::await(repository->deployProtocol(u"42"_s, regimenPayload("mFOLFOX6"))).isQueued());
  const Json first = stored(specialty_care::protocolBox, u"protocols_42"_s);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["current_cycle"], 1);
  // The local id is the clock's time in whole seconds, unlike the certificate's, which is cut from
  // the milliseconds.
  EXPECT_EQ(first[0]["id"], clock.now().toSecsSinceEpoch());
  // Twelve cycles are planned, but a single one is stored, scheduled for today.
  ASSERT_EQ(first[0]["cycles"].size(), 1u);
  EXPECT_EQ(first[0]["cycles"][0]["scheduled_date"], today().toStdString());
  EXPECT_EQ(first[0]["cycles"][0]["status"], "scheduled");
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"specialties/protocols/42/"_s);
  EXPECT_EQ(outbox->writes[0].method, u"POST"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);

  test::await(repository->deployProtocol(u"42"_s, regimenPayload("R-CHOP")));
  // Reads from the box while still offline. The later regimen stands first, and the earlier one
  // must survive the second write.
  const std::vector<CareProtocol> list = test::await(repository->fetchProtocols(u"42"_s));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].regimenName, u"R-CHOP"_s);
  EXPECT_EQ(list[1].regimenName, u"mFOLFOX6"_s);
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(SpecialtyCareRepositoryTest, RefusedRegimenIsTakenBackAndAFailingServerGivesTheLocalList) {
  // A 200 whose body says "error" is a refusal just like a 4xx: the regimen is taken back and not
  // queued.
  server.on("POST", kProtocols, Reply::json(200, {{"status", "error"}, {"message", "Duplicate"}}));
  EXPECT_TRUE(test::await(repository->deployProtocol(u"42"_s, regimenPayload("A"))).isRefused());
  EXPECT_EQ(stored(specialty_care::protocolBox, u"protocols_42"_s), Json::array());

  // Going offline for one call is a way to get a local regimen into the box. The following read is
  // online again and meets a 500, so "B" can come from the cache alone.
  offline = true;
  test::await(repository->deployProtocol(u"42"_s, regimenPayload("B")));
  offline = false;
  server.on("GET", kProtocols, Reply::error(500, u"boom"_s));
  const std::vector<CareProtocol> list = test::await(repository->fetchProtocols(u"42"_s));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].regimenName, u"B"_s);
  const QStringList infos = log.messages(LogLevel::info);
  // Matches the start of the line, as what follows the colon depends on the failure.
  EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const QString& line) {
    return line.startsWith(u"Protocols remote fetch skipped/failed, using local: "_s);
  })) << infos.join(u'\n').toStdString();
}

TEST_F(SpecialtyCareRepositoryTest, ProtocolRowsReadLeniently) {
  // An id of 3.9 is cut down to 3, and the junk entry is dropped, which leaves two of the three
  // cycles. The neutrophil count is accepted as text and the platelets as a number.
  const CareProtocol p =
      careProtocolFromJson(Json{{"id", 3.9},
                                {"planned_cycles_count", 0},
                                {"cycles", Json::array({{{"cycle_number", 2},
                                                         {"pre_cycle_anc_count", "1.5"},
                                                         {"pre_cycle_platelets", 150000},
                                                         {"status", "administered"}},
                                                        "junk",
                                                        {{"cycle_number", 3}}})}});
  EXPECT_EQ(p.id, 3);
  EXPECT_EQ(p.protocolType, u"chemotherapy"_s);
  // No current cycle is given, so it starts at 1.
  EXPECT_EQ(p.currentCycle, 1);
  // With zero planned cycles there is nothing to divide by, so progress is fixed at 0.0.
  EXPECT_EQ(p.progress(), 0.0);
  ASSERT_EQ(p.cycles.size(), 2u);
  EXPECT_EQ(p.cycles[0].ancCount, 1.5);
  EXPECT_EQ(p.cycles[0].platelets, 150000);
  EXPECT_TRUE(p.cycles[0].administered());
  // Counts that were not given stay empty and do not turn into zero, which would look like a
  // measured and alarming result.
  EXPECT_FALSE(p.cycles[1].ancCount.has_value());
  EXPECT_FALSE(p.cycles[1].platelets.has_value());
  // Cycle 9 of 4 would be more than double the plan; progress is capped at 1.0.
  EXPECT_EQ(
      careProtocolFromJson(Json{{"planned_cycles_count", 4}, {"current_cycle", 9}}).progress(),
      1.0);
}

TEST_F(SpecialtyCareRepositoryTest, IdsArePercentEncodedInPaths) {
  // Left as they are, the slash would add a path segment, the question mark would start a query
  // and the hash in the next case a fragment, so the request would go to another address.
  EXPECT_EQ(protocolsPath(u"a/b?c"_s), u"specialties/protocols/a%2Fb%3Fc/"_s);
  EXPECT_EQ(cureCertificatesPath(u"9#"_s), u"specialties/cure-certificates/9%23/"_s);
}

}  // namespace
}  // namespace hc
