// The partner workspace's notifier: what each role's load leaves in the
// state, and what each write sends, keeps and tells the user.

#include "core/offline/write_report.h"
#include "features/partners/partners_fixture.h"
#include "support/await.h"
#include "support/log_capture.h"

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;

// Runs the notifier's loads and writes to their end and compares the state, the requests, the
// outbox and the texts it told the user. The load tests feed it from the loopback server or,
// offline, from rows put straight into the cache. The writes are driven by a table: everyWrite
// holds a row for each, and one test takes every row through offline, unanswered, refused and
// accepted. The texts stay in the state until cleared, so dropShownTexts runs between rounds that
// share a notifier.
class PartnerPortalNotifierTest : public test::PartnersFixture {
 protected:
  // Returns when the whole load has ended, so the state can be read right after it.
  void load(const QString& role) { test::await(notifier->loadDashboard(role)); }
  // As a screen does once it has shown them.
  void dropShownTexts() {
    notifier->clearError();
    notifier->clearSuccess();
    // Last, so that states sent out by the two clears above are not taken for results of the next
    // write.
    states.clear();
  }
};

// --- loads ---

TEST_F(PartnerPortalNotifierTest, FirstUseOfflineShowsEmptyListsAndNoError) {
  // Nothing has been cached yet, so each load finds neither a server nor a kept copy. That is a
  // normal first start, not an error.
  setOffline(true);
  for (const char* role : {"PHARMACY", "LABORATORY", "RADIOLOGY", "SUPPLIER", "AGGREGATOR"}) {
    load(QString::fromLatin1(role));
  }
  test::await(notifier->loadContracts());
  const PartnerPortalState& s = notifier->state();
  EXPECT_FALSE(s.isLoading);
  EXPECT_FALSE(s.errorMessage);
  EXPECT_TRUE(s.pharmacyQueue.empty() && s.pharmacyShelf.empty() && s.partnerOrders.empty());
  EXPECT_TRUE(s.claimableCatalog.empty() && s.pendingPurchaseOrders.empty());
  EXPECT_TRUE(s.recentBookings.empty() && s.contracts.empty() && s.branches.empty());
  // An empty map, not a null value: the two do not compare equal in Json.
  EXPECT_EQ(s.supplierDashboard, Json::object());
  // Offline, the loads do not even try the server.
  EXPECT_TRUE(server.received().isEmpty());
}

// The flag tells that the role has a branch network, not that branches were read: offline, with
// nothing cached, it is still true for the three owner roles.
TEST_F(PartnerPortalNotifierTest, BranchNetworkIsLoadedForTheOwnerRolesOnly) {
  setOffline(true);
  const std::pair<const char*, bool> cases[] = {
      {"PHARMACY", true},  {"LABORATORY", true}, {"RADIOLOGY", true},
      {"LAB_TECH", false}, {"RAD_TECH", false},  {"HOSPITAL_ADMIN", false},
  };
  for (const auto& [role, loadsBranches] : cases) {
    SCOPED_TRACE(role);
    // A new notifier for each role, so the flag left by "PHARMACY" cannot pass for the answer of
    // "LAB_TECH".
    auto fresh = std::make_unique<PartnerPortalNotifier>(repository);
    test::await(fresh->loadDashboard(QString::fromLatin1(role)));
    EXPECT_EQ(fresh->state().hasBranchNetwork, loadsBranches);
    EXPECT_FALSE(fresh->state().isLoading);
  }
}

TEST_F(PartnerPortalNotifierTest, RowsThatDoNotReadAreLeftOutAndTheRestShow) {
  test::LogCapture log;
  // The pharmacy's load reads these as well; empty lists keep the queue the one source of rows.
  server.on("GET", "/api/partners/branches/", Reply::success(Json::array()));
  server.on("GET", "/api/pharmacy/inventory/", Reply::success(Json::array()));
  // Of the four rows, 1 and 3 are readable. Row 3 has a bare number for its medication and still
  // reads, by its medication_name; row 2 fails on a clinical_record that is text.
  server.once("GET", "/api/pharmacy/queue/",
              Reply::success(Json::array({
                  Json{{"id", 1}, {"medication_name", "Amoxicillin"}},
                  7,                                                 // not a map
                  Json{{"id", 2}, {"clinical_record", "record 9"}},  // no record map
                  Json{{"id", 3}, {"medication", 44}, {"medication_name", "Zinc"}},
              })));

  load(u"PHARMACY"_s);

  const PartnerPortalState& s = notifier->state();
  EXPECT_FALSE(s.errorMessage);
  ASSERT_EQ(s.pharmacyQueue.size(), 2u);
  EXPECT_EQ(s.pharmacyQueue[0].medicationName, u"Amoxicillin"_s);
  EXPECT_EQ(s.pharmacyQueue[1].medicationName, u"Zinc"_s);
  // Two filters are at work: the cache drops only what is not a map, so 4 sent less the 7 leaves
  // 3, while the typed list also loses row 2 and holds 2.
  EXPECT_EQ(storedValue(partner_cache::box, partner_cache::pharmacyQueue)->size(), 3u)
      << "the maps are kept as sent";
  EXPECT_FALSE(
      log.messages(LogLevel::warning).filter(u"prescription row was left out"_s).isEmpty());

  // Offline, the kept copy shows the same.
  setOffline(true);
  // The 3 kept maps go through the same reading again and give the same 2 rows.
  load(u"PHARMACY"_s);
  EXPECT_EQ(notifier->state().pharmacyQueue.size(), 2u);
}

TEST_F(PartnerPortalNotifierTest, SupplierWhoseDashboardCannotBeReadStillGetsTheCatalogue) {
  setOffline(true);
  // Offline, these cached rows are the only source. The dashboard's row is a list where a map is
  // expected.
  putRows(partner_cache::box,
          {{partner_cache::claimableCatalog, Json::array({Json{{"id", 5}, {"name", "Zinc"}}})},
           {partner_cache::supplierDashboard, Json::array({"not a map"})}});

  load(u"SUPPLIER"_s);

  const PartnerPortalState& s = notifier->state();
  EXPECT_FALSE(s.errorMessage);
  ASSERT_EQ(s.claimableCatalog.size(), 1u);
  // An unreadable dashboard falls back to an empty map, and no orders are taken from it; the
  // catalogue is read independently of it.
  EXPECT_EQ(s.supplierDashboard, Json::object());
  EXPECT_TRUE(s.pendingPurchaseOrders.empty());
}

TEST_F(PartnerPortalNotifierTest, SupplierDashboardGivesItsOrdersAndKeepsTheWholeMap) {
  // The order's id is text and is read as the number 7. Its items are bare numbers, yet each of
  // the 3 counts as a line.
  const Json dashboard{
      {"my_drugs_count", 12},
      {"pending_purchase_orders",
       Json::array({Json{{"id", "7"}, {"po_number", "PO-7"}, {"items", Json::array({1, 2, 3})}}})}};
  server.once("GET", "/api/partners/supplier/dashboard/", Reply::success(dashboard));
  load(u"SUPPLIER"_s);
  ASSERT_EQ(notifier->state().pendingPurchaseOrders.size(), 1u);
  EXPECT_EQ(notifier->state().pendingPurchaseOrders[0].id, 7);
  EXPECT_EQ(notifier->state().pendingPurchaseOrders[0].lines.size(), 3u);
  // The map is kept as sent, with my_drugs_count, which has no field checked here, and the id
  // still as text.
  EXPECT_EQ(notifier->state().supplierDashboard, dashboard);
}

TEST_F(PartnerPortalNotifierTest, AggregatorFiguresAreReadFromTheirText) {
  // Figures are accepted as numbers or as text: "12.5" gives 12.5 and "40" gives 40. A fraction
  // for a whole-number figure is not rounded or cut but gives 0, and "junk" is dropped from the
  // bookings because it is no map.
  server.once("GET", "/api/partners/aggregator/",
              Reply::success({{"commission_earned", "12.5"},
                              {"total_referrals", "40"},
                              {"successful_visits", 31},
                              {"conversion_rate", 12.5},
                              {"recent_bookings", Json::array({Json{{"id", 1}}, "junk"})}}));
  load(u"AGGREGATOR"_s);
  const PartnerPortalState& s = notifier->state();
  EXPECT_DOUBLE_EQ(s.commissionEarned, 12.5);
  EXPECT_EQ(s.totalReferrals, 40);
  EXPECT_EQ(s.successfulVisits, 31);
  EXPECT_EQ(s.conversionRate, 0) << "12.5 is no whole number";
  EXPECT_EQ(s.recentBookings, (JsonRows{Json{{"id", 1}}}));
}

TEST_F(PartnerPortalNotifierTest, UnusableCacheShowsTheErrorAndKeepsTheLists) {
  // This first load fills both the state and the cache with one order.
  server.once("GET", "/api/partners/laboratory/", Reply::success(Json::array({Json{{"id", 1}}})));
  load(u"LAB_TECH"_s);
  ASSERT_EQ(notifier->state().partnerOrders.size(), 1u);

  setOffline(true);
  // Replaces the kept list by a map. A cache that is missing shows empty lists without an error;
  // one that is there but has the wrong shape is an error.
  putRows(partner_cache::box, {{partner_cache::labOrders, Json{{"broken", true}}}});
  load(u"LAB_TECH"_s);

  EXPECT_TRUE(notifier->state().errorMessage);
  EXPECT_FALSE(notifier->state().isLoading);
  // The order from the first load survives the failed one.
  EXPECT_EQ(notifier->state().partnerOrders.size(), 1u);
}

// --- writes ---

// What a write answers: its outcome, or none for the writes that answer
// nothing (the texts they leave tell).
using WriteRun = std::function<QCoro::Task<std::optional<WriteOutcome>>(PartnerPortalNotifier&)>;

// Wraps a write that answers with an outcome. The lambda's captures live in the WriteRun, not in
// the coroutine it starts, so the WriteRun must outlive the task; the test awaits each run while
// its row of the table is alive.
WriteRun answering(std::function<QCoro::Task<WriteOutcome>(PartnerPortalNotifier&)> write) {
  return [write](PartnerPortalNotifier& n) -> QCoro::Task<std::optional<WriteOutcome>> {
    co_return co_await write(n);
  };
}

// For writes that return nothing. The empty answer makes expectStatus check nothing, which leaves
// the texts, the outbox and the requests to tell how the write ended. The same lifetime rule holds
// as in answering.
WriteRun withoutAnswer(std::function<QCoro::Task<>(PartnerPortalNotifier&)> write) {
  return [write](PartnerPortalNotifier& n) -> QCoro::Task<std::optional<WriteOutcome>> {
    co_await write(n);
    co_return std::nullopt;
  };
}

// One write with what is expected of it in every round. The last two members have defaults that
// fit most rows; the branch deployment sets its own.
struct WriteCase {
  const char* name;
  QString path;  // as the server sees it
  // Compared with the priority in the outbox; the rows use 50, 90 and 100.
  int priority;
  WriteRun run;
  Json payload;  // the body, without its "offline_id"
  QString success;
  QString queuedSuccess = write_texts::queued.en;
  // An empty map is enough for a write to count as posted, except for the branch, whose reply must
  // hold credentials.
  Reply accepted = Reply::success(Json::object());
};

// The write's answer, when it gives one, has `status`.
void expectStatus(const std::optional<WriteOutcome>& answer, WriteStatus status) {
  // An empty answer comes from withoutAnswer and is no failure.
  if (answer) {
    EXPECT_EQ(answer->status, status);
  }
}

// The expected payloads also pin down how each request is built. Ids go into the path, not the
// body, and the claim's "abc", which is no number, goes out as id 0. A write without data of its
// own has an empty map once the offline id is taken out.
std::vector<WriteCase> everyWrite() {
  // Serves as both the input and the expected body of the catalogue row.
  Json product{{"name", "Zinc"}, {"strength", "50mg"}, {"price", "1200"}};
  return {
      {"direct booking",
       u"/api/partners/aggregator/quick-book-ajax/"_s,
       90,
       answering([](PartnerPortalNotifier& n) {
         // The body is expected to hold "09:00" for the time and an empty complaint, neither of
         // which is set here.
         DirectBookingRequest booking;  // the time left at its default
         booking.doctor = u"DR-7"_s;
         booking.patientName = u"Sara"_s;
         booking.patientPhone = u"777"_s;
         booking.date = u"2024-05-01"_s;
         return n.createDirectBooking(booking);
       }),
       {{"doctor", "DR-7"},
        {"patient_name", "Sara"},
        {"patient_phone", "777"},
        {"date", "2024-05-01"},
        {"time", "09:00"},
        {"complaint", ""}},
       u"Direct booking created successfully."_s},
      {"contract price",
       u"/api/b2b/contracts/add/"_s,
       90,
       answering([](PartnerPortalNotifier& n) {
         // Form texts become numbers: "44" gives 44 and "950.5" gives 950.5. Neither "2.5" nor
         // "abc" reaches the body: the quantity falls back to 1 and the discount to 0.0.
         return n.addContract(
             *ContractPriceRequest::fromForm(u"44"_s, u"950.5"_s, u"2.5"_s, u"abc"_s, u"net30"_s));
       }),
       {{"medication_id", 44},
        {"price", 950.5},
        {"minimum_order_quantity", 1},
        {"discount_percentage", 0.0},
        {"payment_terms", "net30"}},
       u"B2B contract price registered successfully."_s},
      {"contract toggle", u"/api/management/contract-pricing/5/toggle-ajax/"_s, 50,
       withoutAnswer([](PartnerPortalNotifier& n) { return n.toggleContract(5); }), Json::object(),
       u"Contract status toggled successfully."_s},
      {"claim", u"/api/partners/drugs/claim-ajax/0/"_s, 50,
       withoutAnswer([](PartnerPortalNotifier& n) { return n.claimCatalogProduct("abc"); }),
       Json::object(), u"Claim submitted successfully. Pending system audit."_s},
      {"catalogue product", u"/api/partners/drugs/add/drug/"_s, 90,
       answering([product](PartnerPortalNotifier& n) {
         // A copy, so the stale id stays out of the expected payload. The round offline checks
         // that the id kept is the one just issued.
         Json given = product;
         given["offline_id"] = "stale";  // never reused
         return n.submitCatalogProduct(u"drug"_s, given);
       }),
       product, u"Product submitted to global catalog successfully."_s},
      {"fulfilment", u"/api/partners/supplier/po/31/fulfill/"_s, 100,
       answering([](PartnerPortalNotifier& n) { return n.fulfillPurchaseOrder(31); }),
       Json::object(), u"Purchase order fulfilled and buyer inventory synced successfully."_s},
      {"radiology report",
       u"/api/partners/rads/upload-ajax/12/"_s,
       90,
       answering([](PartnerPortalNotifier& n) {
         // The two empty members leave no key in the body, and "completed" is added by the
         // notifier's side.
         return n.submitRadiologyReport({12, u"No fracture"_s, u"https://pacs/12"_s, {}, {}});
       }),
       {{"radiologist_notes", "No fracture"},
        {"dicom_link", "https://pacs/12"},
        {"status", "completed"}},
       u"Radiology report submitted successfully."_s},
      {"lab result",
       u"/api/partners/labs/upload-ajax/8/"_s,
       90,
       answering([](PartnerPortalNotifier& n) {
         // As with the radiology report, 8 goes into the path and the status is added.
         return n.submitLabResult({8, u"5.4"_s, u"4-6"_s, u"N"_s, {}});
       }),
       {{"result_value", "5.4"},
        {"normal_range", "4-6"},
        {"abnormal_flags", "N"},
        {"status", "completed"}},
       u"Lab result submitted successfully."_s},
      {"branch",
       u"/api/partners/branches/deploy/"_s,
       100,
       answering([](PartnerPortalNotifier& n) {
         // The padding must be gone from the body, and the phone code "+967" is added without
         // being given.
         return n.deployBranch({u"  North  "_s, u" Ali "_s, u" 777123 "_s, u" Sanaa "_s});
       }),
       {{"branch_name", "North"},
        {"manager_name", "Ali"},
        {"phone_number", "777123"},
        {"phone_code", "+967"},
        {"address", "Sanaa"}},
       u"Branch deployed successfully."_s,
       u"Saved offline: the login credentials will be issued once this reaches the server."_s,
       Reply::success({{"credentials", {{"username", "north"}, {"password", "s3cret"}}}})},
  };
}

TEST_F(PartnerPortalNotifierTest, EachWriteIsPostedQueuedOrRefusedAndSaysSo) {
  // A client that gives up quickly, for the case of a server that never answers.
  ApiClientConfig slowConfig = config();
  // At 300 ms a stalled reply is given up soon, which matters as every row waits for one.
  slowConfig.timeouts = {5s, 5s, 300ms};
  const auto impatient = std::make_unique<ApiClient>(std::move(slowConfig), session, systemClock());
  WriteChannel impatientChannel = channel();
  // The deleter does nothing because the unique_ptr above owns the client. That pointer is
  // declared first and so destroyed last, after the channel and the repository that use the
  // client.
  impatientChannel.client = std::shared_ptr<ApiClient>(impatient.get(), [](ApiClient*) {});
  auto impatientRepository = std::make_shared<OfflinePartnerRepository>(impatientChannel);

  for (const WriteCase& c : everyWrite()) {
    SCOPED_TRACE(c.name);
    // "/api/b2b/contracts/add/" becomes "b2b/contracts/add/", the form the outbox keeps.
    const QString endpoint = c.path.mid(5);  // without "/api/"

    // Offline: kept in the outbox at the write's priority, with a fresh id,
    // and told as queued, never as posted.
    setOffline(true);
    outbox->writes.clear();
    dropShownTexts();
    expectStatus(test::await(c.run(*notifier)), WriteStatus::queued);
    ASSERT_EQ(outbox->writes.size(), 1u);
    const test::RecordingOutbox::Write& kept = outbox->writes.front();
    EXPECT_EQ(kept.endpoint, endpoint);
    EXPECT_EQ(kept.method, u"POST"_s);
    EXPECT_EQ(kept.priority, c.priority);
    // A copy, since the kept write is const and the id has to be erased before the comparison.
    Json payload = kept.payload;
    // offlineIds counts the ids issued, so this is the newest one: after the third it is
    // "offline-3".
    EXPECT_EQ(payload["offline_id"], toStd(u"offline-%1"_s.arg(offlineIds)));
    payload.erase("offline_id");
    EXPECT_EQ(payload, c.payload);
    EXPECT_EQ(successTexts(), QStringList{c.queuedSuccess});
    EXPECT_TRUE(errorTexts().isEmpty());
    setOffline(false);

    // No answer the server stood by: queued, and told so.
    const std::pair<const char*, Reply> unanswered[] = {
        {"503", Reply::error(503, u"maintenance"_s)}, {"time-out", Reply::stall()}};
    // A 503 or silence does not say that the server turned the write down, so it is kept and not
    // reported as an error.
    for (const auto& [why, reply] : unanswered) {
      SCOPED_TRACE(why);
      outbox->writes.clear();
      // Clearing the record is enough here: the notifier below is new and holds no texts from
      // earlier rounds.
      states.clear();
      server.once("POST", c.path, reply);
      PartnerPortalNotifier onSlowClient(impatientRepository);
      // The shared notifier is not in use in this round, so the new one's states are recorded by
      // hand for successTexts to read. The connection ends with the notifier, at the end of each
      // turn.
      QObject::connect(&onSlowClient, &PartnerPortalNotifier::stateChanged,
                       [this](const PartnerPortalState& s) { states.push_back(s); });
      expectStatus(test::await(c.run(onSlowClient)), WriteStatus::queued);
      EXPECT_EQ(outbox->writes.size(), 1u);
      EXPECT_EQ(successTexts(), QStringList{c.queuedSuccess});
    }

    // Refused: the server's reason, nothing kept.
    const std::pair<const char*, Reply> refusals[] = {
        {"400", Reply::error(400, u"Invalid data"_s)},
        {"status error", Reply::json(200, {{"status", "error"}, {"message", "Invalid data"}})}};
    // A 400 and a 200 whose body says "error" must come out alike, so the HTTP status alone does
    // not decide.
    for (const auto& [why, reply] : refusals) {
      SCOPED_TRACE(why);
      outbox->writes.clear();
      dropShownTexts();
      server.once("POST", c.path, reply);
      expectStatus(test::await(c.run(*notifier)), WriteStatus::refused);
      EXPECT_TRUE(outbox->writes.empty());
      EXPECT_EQ(errorTexts(), QStringList{u"Invalid data"_s});
      EXPECT_TRUE(successTexts().isEmpty());
      EXPECT_FALSE(notifier->state().isLoading);
    }

    // Accepted.
    outbox->writes.clear();
    dropShownTexts();
    // The rounds above posted to the same path; without this the count of 1 below would include
    // them.
    server.clearReceived();
    server.once("POST", c.path, c.accepted);
    expectStatus(test::await(c.run(*notifier)), WriteStatus::posted);
    // A write that was posted must not be kept too, or it would be sent twice.
    EXPECT_TRUE(outbox->writes.empty());
    EXPECT_EQ(server.received("POST", c.path).size(), 1u);
    EXPECT_EQ(successTexts(), QStringList{c.success});
  }
}

TEST_F(PartnerPortalNotifierTest, BranchLoginComesFromTheServerOnly) {
  const BranchDeployRequest branch{u"North"_s, u"Ali"_s, u"777123"_s, u"Sanaa"_s};
  setOffline(true);
  // Queued counts as neither posted nor refused: the branch will be made later, and its login is
  // not known before that.
  EXPECT_TRUE(test::await(notifier->deployBranch(branch)).isQueued());
  EXPECT_FALSE(notifier->state().deployedCredentials) << "no password made up here";

  setOffline(false);
  const Json credentials{{"username", "north"}, {"password", "s3cret"}};
  server.once("POST", "/api/partners/branches/deploy/",
              Reply::success({{"branch_id", 4}, {"credentials", credentials}}));
  EXPECT_TRUE(test::await(notifier->deployBranch(branch)).isPosted());
  EXPECT_EQ(notifier->state().deployedCredentials, credentials);
  // Without this the check after the next deployment would find the old login.
  notifier->clearCredentials();

  // Accepted without a login to hand over: the user must hear of it.
  dropShownTexts();
  server.once("POST", "/api/partners/branches/deploy/", Reply::success({{"branch_id", 5}}));
  // The server took the branch, but the outcome is refused, because a success would leave the user
  // without a login and without a word about it.
  EXPECT_TRUE(test::await(notifier->deployBranch(branch)).isRefused());
  EXPECT_FALSE(notifier->state().deployedCredentials);
  EXPECT_TRUE(notifier->state().errorMessage);
  EXPECT_TRUE(successTexts().isEmpty());
}

TEST_F(PartnerPortalNotifierTest, WriteTheOutboxCannotKeepIsNeverShownAsSaved) {
  setOffline(true);
  // Makes the outbox refuse to keep writes, so offline there is nowhere left for them to go.
  outbox->fails = true;
  states.clear();
  EXPECT_TRUE(test::await(notifier->fulfillPurchaseOrder(31)).isRefused());
  EXPECT_TRUE(test::await(notifier->deployBranch({u"North"_s, {}, u"777"_s, {}})).isRefused());
  EXPECT_TRUE(successTexts().isEmpty());
  // Both writes fail with the same text, and it is listed once.
  EXPECT_EQ(errorTexts(), QStringList{u"Not kept."_s})
      << "the outbox's own message, in the interface language";
  EXPECT_FALSE(notifier->state().isLoading);
}

}  // namespace
}  // namespace hc
