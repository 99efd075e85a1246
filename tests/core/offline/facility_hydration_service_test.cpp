// The facility hydration against the loopback server.

#include "core/offline/facility_hydration_service.h"
#include "core/offline/delta_pull.h"
#include "sync_fixture.h"

namespace hc {
namespace {

using test::Reply;
using test::ServerJson;

const QString kBootstrap = QStringLiteral("/api/sync/bootstrap/");
const QString kStarted =
    QStringLiteral("Starting Initial Facility Hydration & Catalog Pre-population...");
const QString kDone = QStringLiteral("✅ Initial Offline Hydration completed successfully.");
const QString kNonSuccess =
    QStringLiteral("Bootstrap hydration API responded with non-success state.");

class HydrationTest : public test::SyncFixture {
 protected:
  // The empty deleter stops the shared pointer from freeing a client it does not own. This holds
  // because the service is a member of the derived class, so it is destroyed before the fixture
  // base and its client.
  HydrationTest() {
    // The client is owned by the fixture; the service shares it without owning it.
    service = std::make_unique<FacilityHydrationService>(
        std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
  }
  // The reply is registered before the call starts, because the request goes out as soon as the
  // service runs. The call blocks until the hydration has ended and hands back the service's own
  // verdict.
  bool hydrate(Reply reply) {
    server.once("GET", kBootstrap, std::move(reply));
    return test::await(service->hydrateFacility());
  }
  // A key that was not written reads as null instead of failing, which the tenant test relies on.
  Json metadata(const char* key) { return box("sync_metadata").get(key); }

  std::unique_ptr<FacilityHydrationService> service;
};

// One reply carries good rows next to awkward ones: a medication without an id, a catalogue name
// the store does not know and a patient without a key. None of them may make the hydration fail.
TEST_F(HydrationTest, StoresCataloguesInfrastructureAndPatientsThenMarksTheStore) {
  EXPECT_FALSE(service->isFacilityHydrated());
  ASSERT_TRUE(hydrate(Reply::json(200, ServerJson::parse(R"({
      "status": "success",
      "catalogs": {"medications": [{"id": 1, "name": "Paracetamol"}, {"name": "No id"}],
                   "diagnoses": [{"id": "J06.9"}], "procedures": [], "unknown": [{"id": 1}]},
      "infrastructure": {"beds": [{"id": 11}], "wards": [{"id": 2}], "doctors": [{"id": 5}]},
      "patients": [{"patient_id": "p-1", "id": 3}, {"id": 4}, {"full_name": "no key"}],
      "server_timestamp": "2026-03-01T08:00:00.000Z"})"))));

  EXPECT_EQ(box("medications_catalog").get("1")["name"], "Paracetamol");
  // A catalogue row without an id is kept under the text "null", so two such rows in one catalogue
  // would share that key.
  EXPECT_EQ(box("medications_catalog").get("null")["name"], "No id");
  EXPECT_TRUE(box("diagnoses_catalog").contains("J06.9"));
  EXPECT_TRUE(box("procedures_catalog").isEmpty());
  EXPECT_TRUE(box("beds_ssot").contains("11"));
  EXPECT_TRUE(box("wards_ssot").contains("2"));
  EXPECT_TRUE(box("doctors_ssot").contains("5"));
  JsonBox patients = box("patients_ssot");
  // Three patients are sent and two kept. The first has both keys and is filed under patient_id
  // "p-1", not under its id 3; the second falls back to its id, as "4"; the third has neither and
  // is skipped.
  EXPECT_EQ(patients.size(), 2u);
  EXPECT_TRUE(patients.contains("p-1"));
  EXPECT_TRUE(patients.contains("4"));
  EXPECT_EQ(metadata("last_synced_at"), "2026-03-01T08:00:00.000Z");
  EXPECT_EQ(metadata("is_hydrated"), true);
  EXPECT_TRUE(service->isFacilityHydrated());
  EXPECT_EQ(log.messages(LogLevel::info).filter(kStarted).size(), 1);
  EXPECT_EQ(log.messages(LogLevel::info).filter(kDone).size(), 1);
  // The request is a plain GET of the bootstrap endpoint.
  EXPECT_EQ(server.received("GET", kBootstrap).size(), 1);
}

TEST_F(HydrationTest, MissingMembersStillHydrateAndTheNextPullSendsNoWatermark) {
  // In these nested braces {"id", 9} is a member, the braces around it make an object and the
  // outermost pair makes a list, so "patients" is a list of one row.
  ASSERT_TRUE(hydrate(Reply::json(200, {{"status", "success"}, {"patients", {{{"id", 9}}}}})));
  EXPECT_TRUE(box("patients_ssot").contains("9"));
  EXPECT_TRUE(service->isFacilityHydrated());
  EXPECT_FALSE(box("sync_metadata").contains("last_synced_at"));

  server.on("GET", "/api/sync/pull/",
            Reply::json(200, {{"status", "success"},
                              {"delta", ServerJson::object()},
                              {"tombstones", ServerJson::object()},
                              {"server_timestamp", "t"}}));
  test::await(engine->pullDelta());
  // Without a stored watermark the parameter has to be left out altogether; an empty or null value
  // in the query would fail here.
  EXPECT_TRUE(server.received("GET", "/api/sync/pull/")[0].query.isEmpty());
}

TEST_F(HydrationTest, ANumericTimestampIsKeptAsTextSoLaterPullsWork) {
  ASSERT_TRUE(hydrate(Reply::json(200, {{"status", "success"}, {"server_timestamp", 1772352000}})));
  // The number 1772352000 is stored as the text "1772352000". The pull below reads that entry back
  // and sends it as a query item, so both sides must agree on text.
  EXPECT_EQ(metadata("last_synced_at"), "1772352000");

  server.on("GET", "/api/sync/pull/",
            Reply::json(200, {{"status", "success"},
                              {"delta", {{"patients", {{{"id", 1}}}}}},
                              {"tombstones", ServerJson::object()},
                              {"server_timestamp", "t2"}}));
  test::await(engine->pullDelta());
  EXPECT_EQ(server.received("GET", "/api/sync/pull/")[0].queryItem("last_synced_at"), "1772352000");
  EXPECT_TRUE(box("patients_ssot").contains("1"));
  // The pull replaces the watermark set by the hydration with the timestamp of its own reply.
  EXPECT_EQ(metadata("last_synced_at"), "t2");
}

// Two outcomes are told apart. A reply that arrives but does not report success gives one warning;
// a server error or a reply of the wrong shape gives one error. Both return false and leave
// nothing behind.
TEST_F(HydrationTest, ANonSuccessReplyOrAFailureLeavesTheStoreUnhydrated) {
  struct Case {
    const char* name;
    Reply reply;
    bool reported;  // a failure ("Failed to complete Initial Hydration"), not a warning
  };
  // A 204 is refused although its body says success. In "patients not a list" the value {{"id",
  // 1}} has one pair of braces fewer than a list of rows, which makes it an object.
  const Case cases[] = {
      {"status error", Reply::json(200, {{"status", "error"}, {"patients", {{{"id", 1}}}}}), false},
      {"no status", Reply::json(200, {{"patients", {{{"id", 1}}}}}), false},
      {"another 2xx", Reply::json(204, {{"status", "success"}}), false},
      {"server error", Reply::error(500, "Bootstrap failed"), true},
      {"catalogs a list",
       Reply::json(
           200,
           {{"status", "success"}, {"catalogs", ServerJson::array()}, {"patients", {{{"id", 1}}}}}),
       true},
      {"patients not a list",
       Reply::json(200, {{"status", "success"},
                         {"catalogs", {{"medications", {{{"id", 1}}}}}},
                         {"patients", {{"id", 1}}}}),
       true},
      {"a catalogue row not a map",
       Reply::json(200, {{"status", "success"},
                         {"catalogs", {{"medications", {7}}}},
                         {"patients", {{{"id", 1}}}}}),
       true},
      {"timestamp a list",
       Reply::json(200, {{"status", "success"},
                         {"patients", {{{"id", 1}}}},
                         {"server_timestamp", ServerJson::array()}}),
       true},
  };
  for (const auto& c : cases) {
    // The log grows across the cases, so its sizes are noted first and only the messages added by
    // this case are compared.
    const auto errorsBefore = log.messages(LogLevel::error).size();
    const auto warningsBefore = log.messages(LogLevel::warning).size();
    EXPECT_FALSE(hydrate(c.reply)) << c.name;
    EXPECT_FALSE(service->isFacilityHydrated()) << c.name;
    // The key itself must be absent, not merely false. The cases share one store, so anything left
    // by an earlier case would also show up here.
    EXPECT_FALSE(box("sync_metadata").contains("is_hydrated")) << c.name;
    EXPECT_TRUE(box("patients_ssot").isEmpty()) << c.name;
    // The case with a malformed patients member carries a valid medication row. That row must not
    // stay either, so a bad part anywhere in the reply discards the good parts too.
    EXPECT_TRUE(box("medications_catalog").isEmpty()) << c.name;
    const QStringList errors = log.messages(LogLevel::error).mid(errorsBefore);
    const QStringList warnings = log.messages(LogLevel::warning).mid(warningsBefore);
    if (c.reported) {
      EXPECT_EQ(errors, QStringList{"Failed to complete Initial Hydration"}) << c.name;
      EXPECT_TRUE(warnings.isEmpty()) << c.name;
    } else {
      EXPECT_EQ(warnings, QStringList{kNonSuccess}) << c.name;
      EXPECT_TRUE(errors.isEmpty()) << c.name;
    }
  }
}

TEST_F(HydrationTest, EachTenantIsHydratedIntoItsOwnBoxes) {
  useTenant(QStringLiteral("tenant-a"));
  ASSERT_TRUE(hydrate(Reply::json(200, ServerJson::parse(R"({
      "status": "success", "patients": [{"patient_id": "A-1"}],
      "server_timestamp": "a-1"})"))));
  EXPECT_TRUE(service->isFacilityHydrated());

  // Changing the tenant changes which boxes the same names lead to. The hydrated mark, the
  // patients and the watermark of tenant-a must all be out of sight here.
  useTenant(QStringLiteral("tenant-b"));
  EXPECT_FALSE(service->isFacilityHydrated()) << "the next facility is hydrated too";
  EXPECT_TRUE(box("patients_ssot").isEmpty());
  EXPECT_TRUE(metadata("last_synced_at").is_null());
  useTenant(QStringLiteral("tenant-a"));
  // Coming back finds the first tenant's row still stored, so a switch hides data and does not
  // clear it.
  EXPECT_TRUE(box("patients_ssot").contains("A-1"));
}

}  // namespace
}  // namespace hc
