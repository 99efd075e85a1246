// The front desk's local patient store: registration stores, then queues;
// neither half stands without the other.

#include "core/offline/patient_local_repository.h"
#include "sync_fixture.h"

namespace hc {
namespace {

// Builds repositories over the fixture's engine and boxes, so a test can look at the stored row
// and the queue record behind one registration.
class PatientLocalRepositoryTest : public test::SyncFixture {
 protected:
  PatientLocalRepositoryTest() {
    connectivity->setCurrent({connection_kind::none});  // queued writes stay queued
  }
  PatientLocalRepository repository(QString id) {
    // The generator returns the same id on each call, so a test knows the row's key beforehand. It
    // holds its own copy of the id and can outlive the parameter.
    return PatientLocalRepository(
        engine, [id] { return id; }, patientSsotRepository());
  }
  std::size_t queued() { return box("sync_queue_records").size(); }
  // Leaves patientId alone: registerPatient assigns it from the generator.
  static PatientRecord draft(const char* name) {
    PatientRecord r;
    r.fullName = QString::fromUtf8(name);
    r.phone = "777123456";
    r.age = 34;
    r.nationalId = "NID-1";
    return r;
  }
};

TEST_F(PatientLocalRepositoryTest, RegistrationStoresTheRecordAndQueuesItsInsert) {
  auto repo = repository("pat-new");
  const PatientRecord saved = test::await(repo.registerPatient(draft("سعاد")));
  EXPECT_EQ(saved.patientId, "pat-new");

  // The row must equal the returned record written as JSON, so the caller and the store agree on
  // all written fields, the new id included.
  const Json row = box("patients_ssot").get("pat-new");
  EXPECT_EQ(row, patientToJson(saved));
  EXPECT_TRUE(log.contains(LogLevel::info, "[patients_ssot] Local SSOT Upsert committed: pat-new"));
  ASSERT_EQ(queued(), 1u);
  EXPECT_TRUE(log.contains(LogLevel::info, "Outbox Enqueued: patient [INSERT] (ID: pat-new)"));

  // Searches read the same box, patients from the server included.
  box("patients_ssot").put("p-server", Json{{"patient_id", "p-server"}, {"full_name", "Omar Ali"}});
  EXPECT_EQ(repo.localPatients().size(), 2u);
  ASSERT_EQ(repo.searchLocal("omar").size(), 1u);
  EXPECT_EQ(repo.searchLocal("omar")[0].patientId, "p-server");
  // Outer spaces and letter case are ignored, so " nid-1 " finds "NID-1". Below, "7771" finds the
  // phone 777123456 by a part of it, and an empty query returns both patients.
  EXPECT_EQ(repo.searchLocal(" nid-1 ")[0].patientId, "pat-new");
  EXPECT_EQ(repo.searchLocal("7771")[0].fullName, QStringLiteral("سعاد"));
  EXPECT_EQ(repo.searchLocal("").size(), 2u);
  EXPECT_TRUE(repo.searchLocal("nobody").empty());
  EXPECT_TRUE(repo.searchLocal("pat-new").empty());  // identifiers are not searched
}

TEST(RegistrationDraftTest, TheAgeIsKeptOnlyWhenItsTextIsAWholeNumber) {
  // Spaces around the number are allowed, a sign or a fraction is not, and 99999999999 does not
  // fit an int. Missing text gives no age, whereas patientFromJson reads a missing age as 0.
  const std::vector<std::pair<std::optional<QString>, std::optional<int>>> cases{
      {"42", 42},
      {" 7 ", 7},
      {"abc", std::nullopt},
      {"4.5", std::nullopt},
      {"-3", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
      {"99999999999", std::nullopt}};
  for (const auto& [text, age] : cases) {
    const PatientRecord r = registrationDraft({.fullName = "Ali", .phone = "77", .age = text});
    EXPECT_EQ(r.age, age) << text.value_or("(none)").toStdString();
  }
  const PatientRecord r = registrationDraft(
      {.fullName = "Ali", .phone = "77", .gender = "F", .nationalId = "N1", .address = "Aden"});
  EXPECT_EQ(r.gender, "F");
  EXPECT_EQ(r.genderDisplay, "");
  EXPECT_EQ(r.nationalId, "N1");
  EXPECT_EQ(r.address, "Aden");
  EXPECT_EQ(r.governorate, std::nullopt);
  EXPECT_EQ(r.dateOfBirth, std::nullopt);
  // A draft without a gender gets "M", while the JSON reader falls back to "U".
  EXPECT_EQ(registrationDraft({.fullName = "Ali", .phone = "77"}).gender, "M");
}

TEST_F(PatientLocalRepositoryTest, AnInsertThatCannotBeQueuedTakesTheLocalCopyBack) {
  auto repo = repository("pat-lost");
  storage->unavailable = true;  // the session's tenant cannot be read: nothing is queued
  // The failure must reach the caller, and afterwards neither the row nor a queue record may
  // remain.
  EXPECT_ANY_THROW(test::await(repo.registerPatient(draft("Ali"))));
  storage->unavailable = false;
  EXPECT_FALSE(box("patients_ssot").contains("pat-lost"));
  EXPECT_EQ(queued(), 0u);
}

TEST_F(PatientLocalRepositoryTest, ALocalCopyThatCannotBeStoredQueuesNothing) {
  auto repo = repository(QString(300, u'x'));  // longer than a box key may be
  EXPECT_ANY_THROW(test::await(repo.registerPatient(draft("Ali"))));
  // Storing comes first, so its failure has to stop the registration before anything is queued.
  EXPECT_TRUE(box("patients_ssot").isEmpty());
  EXPECT_EQ(queued(), 0u);
}

TEST_F(PatientLocalRepositoryTest, TheStoreReadsRowsInKeyOrderLeniently) {
  SsotRepository<PatientRecord> store = patientSsotRepository();
  // Stored as "b" then "a" but read back as "a" then "b". The text "41" becomes the number 41, and
  // "id" stands in for the missing patient_id.
  box("patients_ssot").put("b", Json{{"id", "b"}, {"age", "41"}});
  box("patients_ssot").put("a", Json::object());
  const auto all = store.readAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].fullName, "Unknown");  // the row under "a" has no fields at all
  EXPECT_EQ(all[1].age, 41);
  EXPECT_EQ(store.find("b")->patientId, "b");
  EXPECT_EQ(store.find("c"), std::nullopt);
}

}  // namespace
}  // namespace hc
