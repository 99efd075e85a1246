// The pharmacy's writes: the shelf and the queue change on this device
// before the server answers and change back when the server refuses; a
// dispense kept for later says so in the server's place; a controlled
// dispense carries its audit token the same way online and queued; the
// online-only calls fail as the server or its silence says.

#include "core/errors.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "features/partners/partners_fixture.h"
#include "support/await.h"

#include <QFile>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;

// Calls the repository directly, without the notifier's texts in between, and checks each write
// from four sides: the row kept in the cache box, the request the server received, the outcome
// returned and the recording outbox. A write changes its kept row first; then it is posted,
// refused with the row put back, or queued with the row left changed. The online-only calls have
// no such outcome and throw when they fail. The outbox and the offline id counter run on within a
// test, so a second queued write is found at index 1 with "offline-2".
class PharmacyWritesTest : public test::PartnersFixture {
 protected:
  PharmacyWritesTest() {
    // Shelf row 8 and prescription 42 lack some members on purpose: undoing a write must remove
    // what it added, not leave a default behind.
    putRows(partner_cache::box,
            {{partner_cache::pharmacyInventory,
              Json::array({Json{{"id", 7},
                                {"quantity_in_stock", 12},
                                {"safety_stock_level", 5},
                                {"is_in_stock", true}},
                           Json{{"id", 8}, {"quantity_in_stock", 3}}})},
             {partner_cache::pharmacyQueue,
              Json::array({Json{{"id", 41}, {"status", "sent"}}, Json{{"id", 42}}})}});
  }
  // Reads the box anew on each call, so it can also be used inside a server handler to see the row
  // in the middle of a write. A missing row throws through at() and fails the test.
  Json keptRow(const QString& key, std::size_t index) {
    return storedValue(partner_cache::box, key).value_or(Json::array()).at(index);
  }
};

TEST_F(PharmacyWritesTest, StockLevelsReachTheKeptShelfBeforeTheServerAnswers) {
  struct Case {
    long long quantity;
    bool inStock;
  };
  // The flag follows the quantity and not the safety level: 1 is below the level of 4 sent here
  // and still counts as in stock, while 0 does not.
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.quantity);
    // Empty until the handler runs, so a write that never reached the server cannot pass for one
    // that showed the right row.
    std::optional<Json> seenByServer;
    // The handler runs before the client has its answer, so the row it reads can only come from
    // the local edit. Reading after the await could not tell the two orders apart.
    server.on("POST", "/api/pharmacy/inventory/adjust-stock/7/", [&](const test::ReceivedRequest&) {
      seenByServer = keptRow(partner_cache::pharmacyInventory, 0);
      return Reply::success(nullptr);
    });
    const WriteOutcome outcome = test::await(repository->adjustPharmacyStock(7, c.quantity, 4));
    EXPECT_TRUE(outcome.isPosted());
    ASSERT_TRUE(seenByServer);
    EXPECT_EQ((*seenByServer)["is_in_stock"], c.inStock);
    EXPECT_EQ((*seenByServer)["quantity_in_stock"], c.quantity);
    EXPECT_EQ((*seenByServer)["safety_stock_level"], 4);
    const Json body =
        server.received("POST", "/api/pharmacy/inventory/adjust-stock/7/").back().json();
    EXPECT_EQ(body["quantity_in_stock"], c.quantity);
    EXPECT_EQ(body["safety_stock_level"], 4);
  }
  EXPECT_EQ(keptRow(partner_cache::pharmacyInventory, 1)["quantity_in_stock"], 3) << "other row";
}

TEST_F(PharmacyWritesTest, RefusedWritesUndoTheirLocalEditAndQueueNothing) {
  server.on("POST", "/api/pharmacy/inventory/adjust-stock/8/",
            Reply::error(422, u"Quantity exceeds the received batch."_s));
  // Row 8 has neither is_in_stock nor safety_stock_level, and this write sets both. After the
  // refusal the whole row is compared, so a member left over from the edit would be noticed.
  const WriteOutcome stock = test::await(repository->adjustPharmacyStock(8, 0, 2));
  EXPECT_TRUE(stock.isRefused());
  EXPECT_EQ(stock.message(false), u"Quantity exceeds the received batch."_s);
  const Json shelfRow = keptRow(partner_cache::pharmacyInventory, 1);
  EXPECT_EQ(shelfRow, (Json{{"id", 8}, {"quantity_in_stock", 3}})) << "absent members stay absent";

  server.on("POST", "/api/pharmacy/dispense/41/",
            Reply::error(422, u"Prescription already dispensed elsewhere."_s));
  const WriteOutcome dispensed = test::await(repository->dispensePrescription(41));
  EXPECT_TRUE(dispensed.isRefused());
  EXPECT_EQ(dispensed.message(false), u"Prescription already dispensed elsewhere."_s);
  EXPECT_EQ(keptRow(partner_cache::pharmacyQueue, 0)["status"], "sent");

  // A 2xx reply that does not say "success" is a refusal too.
  server.on("POST", "/api/pharmacy/dispense/42/",
            Reply::json(200, {{"status", "error"}, {"message", "Stock exhausted."}}));
  EXPECT_TRUE(test::await(repository->dispenseWithAuditToken(42, u"t"_s, 5)).isRefused());
  // Row 42 had no status to begin with, so the undo has to take the member away, not set it to
  // "sent".
  EXPECT_FALSE(keptRow(partner_cache::pharmacyQueue, 1).contains("status"));
  // Covers all three writes above: a refusal is an answer, and queueing it would send again what
  // the server has already turned down.
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(PharmacyWritesTest, DispenseKeptForLaterMarksTheRowAndAnswersTheQueuedText) {
  setOffline(true);
  const WriteOutcome offline = test::await(repository->dispensePrescription(41));
  ASSERT_TRUE(offline.isQueued());
  EXPECT_EQ(keptRow(partner_cache::pharmacyQueue, 0)["status"], "dispensed");
  EXPECT_EQ(offline.reply, (Json{{"status", "success"},
                                 {"message", toStd(pharmacy_queued_reply::dispensedOffline)}}));
  // The check above uses the constant on both sides and would pass with any wording; this one
  // fixes the text itself.
  EXPECT_EQ(pharmacy_queued_reply::dispensedOffline, u"تم الصرف بنجاح (وضع عدم الاتصال)"_s);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"pharmacy/dispense/41/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload,
            (Json{{"prescription_id", 41}, {"offline_id", "offline-1"}}));

  // A controlled dispense the server never answers: its token goes in the payload.
  setOffline(false);
  // The device counts as online here, so the write is queued because no answer came, not because
  // the connection was known to be down. Its text is a different one from the offline dispense.
  server.on("POST", "/api/pharmacy/dispense/42/", Reply::drop());
  const WriteOutcome unanswered =
      test::await(repository->dispenseWithAuditToken(42, u"ab12"_s, 1767225600123));
  ASSERT_TRUE(unanswered.isQueued());
  EXPECT_EQ(unanswered.reply["message"], toStd(pharmacy_queued_reply::auditedUnanswered));
  EXPECT_EQ(keptRow(partner_cache::pharmacyQueue, 1)["status"], "dispensed");
  ASSERT_EQ(outbox->writes.size(), 2u);
  // A controlled dispense is queued with 100, a plain one with 90.
  EXPECT_EQ(outbox->writes[1].priority, 100);
  // The timestamp is the one the token was made for. It has to be kept with the write, because a
  // new moment at push time would not match the signature.
  EXPECT_EQ(outbox->writes[1].payload, (Json{{"prescription_id", 42},
                                             {"token", "ab12"},
                                             {"timestamp", 1767225600123},
                                             {"offline_id", "offline-2"}}));
}

TEST_F(PharmacyWritesTest, ControlledDispenseCarriesTheTokenAndTheMomentInFourHeaders) {
  server.on("POST", "/api/pharmacy/dispense/42/",
            Reply::success({{"remaining_stock", 4}}, u"Done"_s));
  // The token and moment are passed in ready-made, so the test shows that the repository hands
  // them on unchanged, each under two header names.
  const WriteOutcome outcome =
      test::await(repository->dispenseWithAuditToken(42, u"f00d"_s, 1767225600123));
  ASSERT_TRUE(outcome.isPosted());
  EXPECT_EQ(outcome.reply["message"], "Done");
  const test::ReceivedRequest sent = server.received("POST", "/api/pharmacy/dispense/42/").back();
  EXPECT_EQ(sent.header("X-Audit-Token"), "f00d");
  EXPECT_EQ(sent.header("X-ISO-27001-Token"), "f00d");
  EXPECT_EQ(sent.header("X-Audit-Timestamp"), "1767225600123");
  EXPECT_EQ(sent.header("X-ISO-27001-Timestamp"), "1767225600123");
  EXPECT_TRUE(outbox->writes.empty());
}

// The expected digests come from another tool, so a change in the order, the separator or the
// encoding shows up here. Tests that call dispenseSignature on both sides would go on passing.
TEST_F(PharmacyWritesTest, DispenseSignatureIsTheHmacOfPatientMedicationAndMoment) {
  // Computed apart: printf 'P-77:15:1767225600000' | openssl dgst -sha256 -hmac 'sign-key-01'
  EXPECT_EQ(dispenseSignature(u"P-77"_s, u"15"_s, 1767225600000, "sign-key-01"),
            u"007eafbbb13b021534bcd0b3fc4d85354a72bb1b233c106ea3176b69171e041f"_s);
  EXPECT_EQ(dispenseSignature(u"N/A"_s, u"N/A"_s, 1767225600000, "sign-key-01"),
            u"d186307ded2e55c157b4912858889931a3778875f963355fb0312deaff8b90a6"_s);
  // Texts and key go as UTF-8.
  EXPECT_EQ(dispenseSignature(u"مريض"_s, u"15"_s, 1767225600000, u"مفتاح"_s.toUtf8()),
            u"d4e4bbb7f4d2a547b0f0ce403f535c978a1316480e7d13d069e39c1c6063073e"_s);
}

TEST_F(PharmacyWritesTest, OnlineOnlyCallsFailAsTheServerOrItsSilenceSays) {
  server.on("POST", "/api/pharmacy/inventory/7/toggle-stock/",
            Reply::json(200, {{"status", "error"}, {"message", "Row locked by an audit."}}));
  // Written as try and catch because the message matters too. If nothing is thrown ADD_FAILURE
  // reports it, and an exception of another type leaves the test and fails it.
  try {
    test::await(repository->togglePharmacyStock(7));
    ADD_FAILURE() << "the toggle did not fail";
  } catch (const ApiReplyError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), u"Row locked by an audit."_s);
  }

  server.on("POST", "/api/pharmacy/prescriptions/41/query/", Reply::success(nullptr));
  // The call returns nothing, so not throwing is its success. The empty text is still sent as a
  // member and not left out.
  test::await(repository->sendPrescriptionQuery(41, u""_s));
  EXPECT_EQ(server.received("POST", "/api/pharmacy/prescriptions/41/query/").back().json(),
            (Json{{"query_text", ""}}));

  server.on("POST", "/api/pharmacy/excel/confirm/", Reply::success({{"skipped", 1}}));
  EXPECT_EQ(test::await(repository->confirmPharmacyExcel(u""_s))["data"]["skipped"], 1);
  EXPECT_EQ(server.received("POST", "/api/pharmacy/excel/confirm/").back().json(),
            (Json{{"preview_id", ""}}));
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(PharmacyWritesTest, SpreadsheetGoesUnderItsOwnNameAndAStalledPreviewTimesOut) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"stock list.xlsx"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("PK sheet");
  file.close();

  // Answers the first preview only; the second one, further down, meets the stalled reply.
  server.once("POST", "/api/pharmacy/excel/preview/", Reply::success({{"preview_id", "p1"}}));
  EXPECT_EQ(test::await(repository->previewPharmacyExcel(path))["data"]["preview_id"], "p1");
  const test::ReceivedRequest sent = server.received("POST", "/api/pharmacy/excel/preview/").back();
  EXPECT_TRUE(sent.body.contains("name=\"excel_file\"; filename=\"stock list.xlsx\""))
      << sent.body.left(400).toStdString();

  // A second repository with a limit of 200 ms. It writes through the same channel, so the outbox
  // check at the end covers it as well.
  OfflinePartnerRepository quick(channel(), 200ms);
  server.on("POST", "/api/pharmacy/excel/preview/", Reply::stall());
  std::exception_ptr failure;
  bool done = false;
  // The failure is stored and not thrown to the test, because the test has to go on moving the
  // clock while the call is pending.
  auto run = [&]() -> QCoro::Task<> {
    try {
      co_await quick.previewPharmacyExcel(path);
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  };
  auto task = run();
  // Counts the first preview too, so 2 means that the stalled request has arrived. The clock must
  // not move before that, or the limit could pass while nothing had been sent.
  ASSERT_TRUE(server.waitForRequests(2));
  // Each round moves the test clock by 100 ms and then lets events run for up to 100 ms of real
  // time. The 50 rounds allow 5 s against a limit of 200 ms, so a missing timeout ends the loop
  // and fails below instead of hanging.
  for (int i = 0; i < 50 && !done; ++i) {
    clock.advance(100ms);
    test::waitUntil([&] { return done; }, 100ms);
  }
  ASSERT_TRUE(done);
  ASSERT_TRUE(failure);
  EXPECT_EQ(classifyNetError(failure, false).type(), ErrorType::timeout);
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
