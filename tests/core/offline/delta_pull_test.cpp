// The delta pull against the loopback server: watermark, row keys, tombstones
// and replies that must not write anything.

#include "core/offline/delta_pull.h"
#include "sync_fixture.h"

#include <QFileInfo>

namespace hc {
namespace {

using test::Reply;
using test::ServerJson;

const QString kPull = QStringLiteral("/api/sync/pull/");

// An empty delta or empty tombstones is valid and means no changes; leaving the member out makes
// the reply faulty.
const ServerJson kNone = ServerJson::object();

// The timestamp is a JSON value, not a string, so that tests can also send a number.
ServerJson pullReply(ServerJson delta, ServerJson tombstones, ServerJson timestamp) {
  return {{"status", "success"},
          {"delta", std::move(delta)},
          {"tombstones", std::move(tombstones)},
          {"server_timestamp", std::move(timestamp)}};
}

class DeltaPullTest : public test::SyncFixture {
 protected:
  void pull() { test::await(engine->pullDelta()); }
  // Gives null when no pull has stored a watermark in the current tenant's box.
  Json watermark() { return box("sync_metadata").get("last_synced_at"); }
  QStringList sentWatermarks() {
    QStringList sent;
    for (const auto& r : server.received("GET", kPull))
      sent.push_back(r.query.contains("last_synced_at") ? r.queryItem("last_synced_at")
                                                        : QStringLiteral("<none>"));
    return sent;
  }
};

TEST_F(DeltaPullTest, FirstPullSendsNoWatermarkAndLaterPullsSendTheStoredOne) {
  // The three replies are used up one per pull, in this order.
  server.once("GET", kPull, Reply::json(200, pullReply(kNone, kNone, "2026-03-01T10:00:00.000Z")));
  server.once("GET", kPull, Reply::json(200, pullReply(kNone, kNone, 1772359200000)));
  server.once("GET", kPull, Reply::json(200, pullReply(kNone, kNone, "2026-03-02T00:00:00.000Z")));
  pull();
  EXPECT_EQ(watermark(), "2026-03-01T10:00:00.000Z");
  // A numeric timestamp is kept as its text, so the next pull still sends it.
  pull();
  EXPECT_EQ(watermark(), "1772359200000");
  pull();
  // Each pull sends the timestamp of the reply before it, so the last one received is stored but
  // not yet sent.
  EXPECT_EQ(sentWatermarks(), (QStringList{"<none>", "2026-03-01T10:00:00.000Z", "1772359200000"}));
  EXPECT_EQ(watermark(), "2026-03-02T00:00:00.000Z");
  EXPECT_TRUE(log.messages(LogLevel::warning).isEmpty());
}

TEST_F(DeltaPullTest, RowsAreKeyedByTheirOwnIdentifierElseId) {
  // The stored key is the text "7" while the reply carries the number 7. Both must lead to the
  // same row, or the patient would appear twice.
  box("patients_ssot").put("7", Json{{"id", 7}, {"full_name", "Old name"}});
  server.on("GET", kPull,
            Reply::json(200, pullReply(ServerJson::parse(R"({
      "patients": [{"id": 7, "full_name": "New name"},
                   {"patient_id": "P-1", "id": 9, "full_name": "Both"},
                   {"full_name": "Neither"}],
      "appointments": [{"appointment_id": 5, "id": 1}, {"id": "a-2"}]})"),
                                       kNone, "t1")));
  pull();
  JsonBox patients = box("patients_ssot");
  // Three patients arrive and one was stored: id 7 overwrites the old row, P-1 is added under its
  // patient_id and not under 9, and the row without an identifier is skipped.
  EXPECT_EQ(patients.size(), 2u);
  EXPECT_EQ(patients.get("7")["full_name"], "New name");
  EXPECT_EQ(patients.get("P-1")["full_name"], "Both");
  EXPECT_FALSE(patients.contains("9"));
  JsonBox appointments = box("appointments_ssot");
  EXPECT_EQ(appointments.size(), 2u);
  EXPECT_TRUE(appointments.contains("5"));
  EXPECT_TRUE(appointments.contains("a-2"));
  // Rows are stored as received.
  EXPECT_EQ(dumpCompact(appointments.get("5")), R"({"appointment_id":5,"id":1})");
}

TEST_F(DeltaPullTest, TombstonesDeleteFromTheBoxOfTheirEntity) {
  box("patients_ssot").put("7", Json{{"id", 7}});
  box("patients_ssot").put("8", Json{{"id", 8}});
  box("prescriptions_ssot").put("rx-1", Json::object());
  box("prescriptions_ssot").put("rx-2", Json::object());
  box("er_triage_ssot").put("3", Json::object());
  box("appointments_ssot").put("4", Json::object());
  // Tombstones name entities in the singular and in any letter case, while the delta uses plural
  // names. Ids may be numbers or text, so 7 deletes the row stored under "7". An id that is not
  // stored, such as "missing", is passed over and does not fail the pull.
  server.on("GET", kPull,
            Reply::json(200, pullReply(kNone, ServerJson::parse(R"({
      "Patient": [7], "prescription": ["rx-1", "missing"], "EMERGENCY_TRIAGE": [3],
      "invoice": ["4"], "appointments": [4]})"),
                                       "t2")));
  pull();
  EXPECT_FALSE(box("patients_ssot").contains("7"));
  EXPECT_TRUE(box("patients_ssot").contains("8"));
  EXPECT_FALSE(box("prescriptions_ssot").contains("rx-1"));
  EXPECT_TRUE(box("prescriptions_ssot").contains("rx-2"));
  EXPECT_TRUE(box("er_triage_ssot").isEmpty());
  // Entity names without a box ("invoice", the plural "appointments") are ignored.
  EXPECT_TRUE(box("appointments_ssot").contains("4"));
  // Ignored entities do not hold back the watermark; the reply still counts as applied.
  EXPECT_EQ(watermark(), "t2");
}

// The whole reply has to be checked before the first write. The case "patients not a list" also
// carries a good appointment, and "tombstones not a list" a good patient, and neither may be
// stored. If part of a reply were written and the watermark moved, the rest would not be asked for
// again.
TEST_F(DeltaPullTest, AFaultyReplyWritesNothing) {
  struct Case {
    const char* name;
    Reply reply;
    bool warns;
  };
  auto ok = [](const char* body) { return Reply::json(200, ServerJson::parse(body)); };
  // Ten replies count as failures and log a warning. The last three are ignored silently: a status
  // other than success, a 2xx other than 200, and a body that is not JSON.
  const Case cases[] = {
      {"no tombstones",
       ok(R"({"status":"success","delta":{"patients":[{"id":1}]},"server_timestamp":"n"})"), true},
      {"no delta",
       ok(R"({"status":"success","tombstones":{"patient":["p0"]},"server_timestamp":"n"})"), true},
      {"no timestamp",
       ok(R"({"status":"success","delta":{"patients":[{"id":1}]},"tombstones":{}})"), true},
      {"null timestamp",
       ok(R"({"status":"success","delta":{},"tombstones":{},"server_timestamp":null})"), true},
      {"timestamp a map",
       ok(R"({"status":"success","delta":{},"tombstones":{},"server_timestamp":{}})"), true},
      {"delta a list",
       ok(R"({"status":"success","delta":[],"tombstones":{},"server_timestamp":"n"})"), true},
      {"patients not a list",
       ok(R"({"status":"success","delta":{"appointments":[{"id":2}],"patients":{"id":1}},)"
          R"("tombstones":{},"server_timestamp":"n"})"),
       true},
      {"tombstones not a list",
       ok(R"({"status":"success","delta":{"patients":[{"id":1}]},"tombstones":{"patient":"p0"},)"
          R"("server_timestamp":"n"})"),
       true},
      {"server error", Reply::error(500, "down"), true},
      {"no reply", Reply::drop(), true},
      {"status error",
       ok(R"({"status":"error","delta":{"patients":[{"id":1}]},"tombstones":{},"server_timestamp":"n"})"),
       false},
      {"another 2xx",
       Reply::json(202, ServerJson::parse(R"({"status":"success","delta":{"patients":[{"id":1}]},)"
                                          R"("tombstones":{},"server_timestamp":"n"})")),
       false},
      {"not json", Reply::text(200, "<html>"), false},
  };
  for (const auto& c : cases) {
    // Restored for each case, so one case cannot affect the next. The patient p0 is also the
    // target of the tombstones in the table: a wrongly applied deletion leaves 0 rows, and a
    // wrongly applied delta leaves 2.
    box("patients_ssot").put("p0", Json{{"id", "p0"}});
    box("sync_metadata").put("last_synced_at", "before");
    server.once("GET", kPull, c.reply);
    const auto warningsBefore = log.messages(LogLevel::warning).size();
    pull();
    EXPECT_EQ(box("patients_ssot").size(), 1u) << c.name;
    EXPECT_TRUE(box("patients_ssot").contains("p0")) << c.name;
    EXPECT_TRUE(box("appointments_ssot").isEmpty()) << c.name;
    EXPECT_EQ(watermark(), "before") << c.name;
    // The log collects across all cases, so only the entries added by this pull are looked at.
    const QStringList warnings = log.messages(LogLevel::warning).mid(warningsBefore);
    if (c.warns) {
      ASSERT_EQ(warnings.size(), 1) << c.name;
      EXPECT_TRUE(warnings[0].startsWith("Delta pull failure: "))
          << c.name << ": " << warnings[0].toStdString();
    } else {
      EXPECT_TRUE(warnings.isEmpty()) << c.name;
    }
  }
}

// One facility's cached records and watermark are never another's: the next
// facility's first pull starts from nothing, and its users cannot read the
// previous facility's patients.
TEST_F(DeltaPullTest, EachTenantKeepsItsOwnRecordsAndWatermark) {
  const auto patient = [](const char* id) {
    return ServerJson{{"patients", ServerJson::array({{{"patient_id", id}}})}};
  };
  useTenant(QStringLiteral("tenant-a"));
  server.once("GET", kPull, Reply::json(200, pullReply(patient("A-1"), kNone, "a-1")));
  pull();
  EXPECT_TRUE(box("patients_ssot").contains("A-1"));
  EXPECT_EQ(watermark(), "a-1");

  useTenant(QStringLiteral("tenant-b"));
  // Checked before any pull, so the empty box comes from the switch of tenant alone.
  EXPECT_TRUE(box("patients_ssot").isEmpty());
  server.once("GET", kPull, Reply::json(200, pullReply(patient("B-1"), kNone, "b-1")));
  pull();
  // The second tenant must not send "a-1": the server would then answer with changes since that
  // point and leave out its older records.
  EXPECT_EQ(sentWatermarks(), (QStringList{"<none>", "<none>"}));
  EXPECT_EQ(box("patients_ssot").size(), 1u);
  EXPECT_TRUE(box("patients_ssot").contains("B-1"));

  useTenant(std::nullopt);  // signed out: the shared boxes
  EXPECT_TRUE(box("patients_ssot").isEmpty());
  EXPECT_TRUE(watermark().is_null());

  // Coming back needs no new pull, since the switch away left the records and the watermark in
  // place.
  useTenant(QStringLiteral("tenant-a"));
  EXPECT_EQ(box("patients_ssot").size(), 1u);
  EXPECT_TRUE(box("patients_ssot").contains("A-1"));
  EXPECT_EQ(watermark(), "a-1");
  EXPECT_TRUE(QFileInfo(boxes->tenantFolder(QStringLiteral("tenant-a"))).isDir());
}

TEST_F(DeltaPullTest, AReplyForATenantThatSignedOutMeanwhileIsNotWritten) {
  useTenant(QStringLiteral("tenant-a"));
  // The delay keeps the reply on its way long enough for the tenant to change in between.
  server.once(
      "GET", kPull,
      Reply::json(200, pullReply(ServerJson::parse(R"({"patients": [{"id": 1}]})"), kNone, "a-1"))
          .after(std::chrono::milliseconds(100)));
  auto running = engine->pullDelta();
  // The switch must come after the request has reached the server; any earlier, the pull might run
  // for tenant-b from the start.
  ASSERT_TRUE(test::waitUntil([this] { return !server.received().isEmpty(); }));
  useTenant(QStringLiteral("tenant-b"));
  test::await(std::move(running));
  // Both tenants are checked, because the late reply belongs neither in the boxes now open nor in
  // those it was requested for. With the watermark also unwritten, tenant-a's next pull asks for
  // the same changes again.
  for (const char* tenant : {"tenant-a", "tenant-b"}) {
    useTenant(QString::fromLatin1(tenant));
    EXPECT_TRUE(box("patients_ssot").isEmpty()) << tenant;
    EXPECT_TRUE(watermark().is_null()) << tenant;
  }
}

// Letter case does not matter, but the name has to be the singular one used by tombstones:
// "patients" has no box, and neither has an entity that is not cached, such as "lab_order".
TEST_F(DeltaPullTest, EntityBoxes) {
  EXPECT_EQ(boxForEntity("patient"), "patients_ssot");
  EXPECT_EQ(boxForEntity("Appointment"), "appointments_ssot");
  EXPECT_EQ(boxForEntity("PRESCRIPTION"), "prescriptions_ssot");
  EXPECT_EQ(boxForEntity("emergency_triage"), "er_triage_ssot");
  EXPECT_EQ(boxForEntity("lab_order"), std::nullopt);
  EXPECT_EQ(boxForEntity("patients"), std::nullopt);
}

}  // namespace
}  // namespace hc
