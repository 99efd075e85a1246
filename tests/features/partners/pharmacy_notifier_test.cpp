// The pharmacy's actions on the workspace notifier: a controlled medicine
// goes only after the user confirmed themselves, with its token bound to the
// patient, the medication and the moment; a dispense says what the server
// (or the outbox) said; a prescription is never dispensed twice at once; the
// online-only calls never report a refusal as done; the import keeps its
// preview between its two steps.

#include "core/app_settings.h"
#include "features/partners/partners_fixture.h"
#include "support/await.h"
#include "support/fake_device_authenticator.h"

#include <QFile>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;

// Answers as told and notes whether the workspace showed its loading state
// while the user was asked.
class WatchingAuthenticator final : public DeviceAuthenticator {
 public:
  // Keeps a reference to the fixture's pointer, not a copy of it: the authenticator is built while
  // that pointer is still null, and the fixture's constructor fills it in afterwards.
  explicit WatchingAuthenticator(const PartnerPortalNotifier*& notifier) : notifier_(notifier) {}
  // Samples the notifier's state at the moment of the prompt; afterwards the loading state is
  // already gone and could not be checked.
  QCoro::Task<bool> authenticate(QString reason) override {
    reasons << reason;
    loadingWhileAsked = notifier_ && notifier_->state().isLoading;
    co_return confirms;
  }
  QCoro::Task<bool> isSupported() override { co_return true; }

  bool confirms = true;
  bool loadingWhileAsked = false;
  QStringList reasons;

 private:
  const PartnerPortalNotifier*& notifier_;
};

class PharmacyNotifierTest : public test::PartnersFixture {
 protected:
  // The base constructor has already built the notifier, so watched can point at it here. The key
  // has to be in the settings before a controlled dispense, whose token is signed with it.
  PharmacyNotifierTest() {
    watched = notifier.get();
    AppSettings settings = appSettings();
    settings.requestSigningKey = u"pharmacy-key"_s;
    setAppSettings(settings);
    // Row 41 starts as "sent", so a local change to "dispensed" can be told from an untouched row.
    putRows(partner_cache::box,
            {{partner_cache::pharmacyQueue, Json::array({Json{{"id", 41}, {"status", "sent"}}})}});
  }
  // Clears just the key, so that tests running later in the same process do not inherit it.
  ~PharmacyNotifierTest() override {
    AppSettings settings = appSettings();
    settings.requestSigningKey.clear();
    setAppSettings(settings);
  }
  // Reads the cache box and not the notifier's state, so it shows what was really kept on the
  // device.
  Json keptQueueRow() {
    return storedValue(partner_cache::box, partner_cache::pharmacyQueue).value_or(Json())[0];
  }

  // Must stay declared before authenticator, which binds a reference to it while the members are
  // being built.
  const PartnerPortalNotifier* watched = nullptr;
  std::shared_ptr<WatchingAuthenticator> authenticator =
      std::make_shared<WatchingAuthenticator>(watched);
  test::ScopedDeviceAuthenticator scopedAuthenticator{authenticator};
};

TEST_F(PharmacyNotifierTest, ControlledDispenseWaitsForTheUserAndStopsWhenRefused) {
  authenticator->confirms = false;
  EXPECT_FALSE(test::await(notifier->dispenseControlledPrescription(u"15"_s, u"P-9"_s, 41)));
  EXPECT_TRUE(authenticator->loadingWhileAsked) << "the skeleton stands in during the prompt";
  EXPECT_EQ(
      authenticator->reasons,
      QStringList{u"Security Protocol: Please verify identity to dispense this prescription."_s});
  EXPECT_EQ(errorTexts(), QStringList{u"Biometric authentication failed. Dispensing aborted."_s});
  EXPECT_FALSE(notifier->state().isLoading);
  // The id has to be released on a refusal as well, or the prescription would go on counting as
  // being dispensed and later tries would be turned away.
  EXPECT_TRUE(notifier->state().dispensingIds.empty());
  // Refusing the prompt must leave no trace: the kept row is unchanged, nothing was sent and
  // nothing was queued.
  EXPECT_EQ(keptQueueRow()["status"], "sent");
  EXPECT_TRUE(server.received("POST", "/api/pharmacy/dispense/41/").isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(PharmacyNotifierTest, ControlledDispenseSignsPatientMedicationAndOneMoment) {
  server.on("POST", "/api/pharmacy/dispense/41/",
            Reply::success({{"remaining_stock", 4}}, u"Done"_s));
  EXPECT_TRUE(test::await(notifier->dispenseControlledPrescription(u"15"_s, u"P-9"_s, 41)));
  // The stock figure is added to the server's own message: "Done" and 4 give "Done Remaining
  // Stock: 4".
  EXPECT_EQ(successTexts().value(0), u"Done Remaining Stock: 4"_s);
  const test::ReceivedRequest sent = server.received("POST", "/api/pharmacy/dispense/41/").back();
  const QByteArray moment = sent.header("X-Audit-Timestamp");
  // The token covers the moment, so the body, the header and the signature must share one value; a
  // second reading of the clock could differ and the token would no longer match.
  EXPECT_EQ(sent.json()["timestamp"], moment.toLongLong()) << "one value for token and request";
  // The call takes the medication "15" first and the patient "P-9" second, while the signature
  // takes them the other way round. Swapping them would still compile, as both are strings.
  EXPECT_EQ(sent.header("X-Audit-Token"),
            dispenseSignature(u"P-9"_s, u"15"_s, moment.toLongLong(), "pharmacy-key").toLatin1())
      << "the patient comes first";
  EXPECT_FALSE(notifier->state().isLoading);

  // Without identifiers the message starts "N/A:N/A:".
  server.on("POST", "/api/pharmacy/dispense/43/", Reply::success(nullptr));
  // Prescription 43 is not in the kept queue either, so this also shows that a missing row does
  // not stop a dispense.
  EXPECT_TRUE(test::await(notifier->dispenseControlledPrescription({}, {}, 43)));
  const test::ReceivedRequest bare = server.received("POST", "/api/pharmacy/dispense/43/").back();
  EXPECT_EQ(bare.header("X-Audit-Token"),
            dispenseSignature(u"N/A"_s, u"N/A"_s, bare.header("X-Audit-Timestamp").toLongLong(),
                              "pharmacy-key")
                .toLatin1());
  // Index 1, because the states still hold the first dispense's text. With neither message nor
  // stock in the reply, the notifier's own sentence is shown.
  EXPECT_EQ(successTexts().value(1), u"Prescription dispensed successfully."_s);
}

TEST_F(PharmacyNotifierTest, DispenseTextsFollowTheReplyAndTheOutbox) {
  struct Case {
    const char* name;
    Reply reply;
    bool offline;
    QString shown;
    bool isError;
  };
  // A remaining stock of 0 is a real figure and has to be shown, not treated as absent. In the
  // offline case the reply is only a filler, since the text comes from the outbox side.
  const Case cases[] = {
      {"no message, none left", Reply::success({{"remaining_stock", 0}}), false,
       u"Prescription fulfilled. Remaining Stock: 0"_s, false},
      {"server's own words", Reply::success(nullptr, u"Handed over."_s), false, u"Handed over."_s,
       false},
      {"offline", Reply::success(nullptr), true, pharmacy_queued_reply::dispensedOffline, false},
      {"refused", Reply::error(422, u"Prescription expired."_s), false, u"Prescription expired."_s,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The notifier is shared by all cases; without this, value(0) would return the first case's
    // text each time.
    states.clear();
    outbox->writes.clear();
    setOffline(c.offline);
    server.on("POST", "/api/pharmacy/dispense/41/", c.reply);
    // A dispense queued offline returns true just like a posted one; only the refusal gives false.
    EXPECT_EQ(test::await(notifier->dispensePrescription(41)), !c.isError);
    EXPECT_EQ(c.isError ? errorTexts().value(0) : successTexts().value(0), c.shown);
    EXPECT_EQ(outbox->writes.size(), c.offline ? 1u : 0u);
    // An accepted or queued dispense leaves row 41 marked, so it is put back to "sent" for the
    // next case.
    putRows(partner_cache::box,
            {{partner_cache::pharmacyQueue, Json::array({Json{{"id", 41}, {"status", "sent"}}})}});
  }
}

TEST_F(PharmacyNotifierTest, SecondDispenseOfARunningPrescriptionSendsNothing) {
  // The delay keeps the first dispense open while the other two are tried.
  server.on("POST", "/api/pharmacy/dispense/41/", Reply::success(nullptr).after(200ms));
  bool firstDone = false;
  // The coroutine uses the captures stored in this lambda object, so the lambda is a named local
  // that lives until the wait below has seen it finish.
  auto run = [&]() -> QCoro::Task<> {
    co_await notifier->dispensePrescription(41);
    firstDone = true;
  };
  // A QCoro task runs at once up to its first suspension, so the id is already marked as running
  // when this line returns.
  auto first = run();
  EXPECT_TRUE(notifier->isDispensing(41));
  EXPECT_FALSE(test::await(notifier->dispensePrescription(41)));
  authenticator->confirms = true;
  EXPECT_FALSE(test::await(notifier->dispenseControlledPrescription(u"1"_s, u"2"_s, 41)));
  ASSERT_TRUE(test::waitUntil([&] { return firstDone; }));
  EXPECT_EQ(server.received("POST", "/api/pharmacy/dispense/41/").size(), 1);
  // The running check comes before the prompt: nobody is asked to confirm a dispense that will not
  // be sent.
  EXPECT_TRUE(authenticator->reasons.isEmpty());
  EXPECT_FALSE(notifier->isDispensing(41));
}

TEST_F(PharmacyNotifierTest, OnlineOnlyCallsShowARefusalAsOne) {
  // The HTTP status is 200, so only the "status" member of the body tells that the call was
  // refused.
  server.on("POST", "/api/pharmacy/inventory/7/toggle-stock/",
            Reply::json(200, {{"status", "error"}, {"message", "Row locked by an audit."}}));
  EXPECT_FALSE(test::await(notifier->togglePharmacyStock(7)));
  server.on("POST", "/api/pharmacy/prescriptions/41/query/",
            Reply::json(200, {{"status", "error"}, {"message", "Prescriber unreachable."}}));
  EXPECT_FALSE(test::await(notifier->sendClinicalQuery(41, u"Dose?"_s)));
  EXPECT_EQ(errorTexts(), (QStringList{u"Row locked by an audit."_s,
                                       u"Failed to send query: Prescriber unreachable."_s}));
  EXPECT_TRUE(successTexts().isEmpty());

  server.on("POST", "/api/pharmacy/prescriptions/41/query/", Reply::success(nullptr));
  EXPECT_TRUE(test::await(notifier->sendClinicalQuery(41, u""_s)));
  EXPECT_EQ(successTexts(), QStringList{u"Query sent to the prescribing doctor."_s});

  states.clear();
  setOffline(true);
  EXPECT_FALSE(test::await(notifier->togglePharmacyStock(7)));
  // The one request is from the online try above; the offline try sent none. It is not queued
  // either, so the user gets an error and not a promise.
  EXPECT_EQ(server.received("POST", "/api/pharmacy/inventory/7/toggle-stock/").size(), 1);
  EXPECT_EQ(errorTexts().size(), 1);
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(PharmacyNotifierTest, ImportKeepsItsPreviewUntilConfirmed) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"stock.xlsx"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("PK");
  file.close();

  EXPECT_FALSE(test::await(notifier->confirmPharmacyImport())) << "nothing to confirm yet";
  // This reply has no preview_id and one entry that is not an object. The preview must still
  // succeed, keeping the Zinc row and dropping the other.
  server.on("POST", "/api/pharmacy/excel/preview/",
            Reply::success({{"rows", Json::array({Json{{"name", "Zinc"}}, Json("not a row")})}}));
  EXPECT_TRUE(test::await(notifier->previewPharmacyImport(path)));
  EXPECT_EQ(notifier->state().importPreviewId, QString());
  EXPECT_EQ(notifier->state().importPreviewRows, (JsonRows{Json{{"name", "Zinc"}}}));

  // Only the first confirm gets the 503. The preview has to survive it, so that the user can
  // confirm again without choosing the file anew.
  server.once("POST", "/api/pharmacy/excel/confirm/", Reply::error(503, u"busy"_s));
  EXPECT_FALSE(test::await(notifier->confirmPharmacyImport()));
  EXPECT_EQ(notifier->state().importPreviewRows.size(), 1u) << "kept for another try";
  EXPECT_FALSE(notifier->state().isImporting);

  server.on("POST", "/api/pharmacy/excel/confirm/", Reply::success({{"created_medications", 3}}));
  EXPECT_TRUE(test::await(notifier->confirmPharmacyImport()));
  EXPECT_EQ(server.received("POST", "/api/pharmacy/excel/confirm/").back().json(),
            (Json{{"preview_id", ""}}));
  // The reply names only created_medications; the two missing counts are shown as 0.
  EXPECT_EQ(successTexts().back(), u"Import Complete!\nCreated: 3 | Updated: 0 | Skipped: 0"_s);
  // The id must become unset again, not just empty: after the preview above it was set although
  // the reply had named none.
  EXPECT_FALSE(notifier->state().importPreviewId);
  EXPECT_TRUE(notifier->state().importPreviewRows.empty());
}

}  // namespace
}  // namespace hc
