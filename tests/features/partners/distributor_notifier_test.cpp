// The distributor's notifier down to the loopback server: what a load shows
// and keeps, what falls back to the kept payload, and what each write sends,
// queues and tells.

#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/state/distributor_forms.h"
#include "features/partners/state/distributor_texts.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;

// Runs a real notifier and repository against the loopback server and looks at three ends: the
// state shown, the payload kept in the cache box and the writes handed to the recording outbox. A
// test sets the replies and the offline switch first, then awaits a notifier call, then reads the
// result. States, queued writes and received requests pile up for the life of a test, so one that
// acts in several phases clears those it is about to count. A later reply for the same path takes
// the place of the earlier one. The form rules at the end are pure functions and need no fixture.
class DistributorNotifierTest : public test::DistributorFixture {
 protected:
  // Reads the box directly and not through the notifier, so a test sees what was written rather
  // than what was parsed. With no entry it gives a null Json, which differs from the empty object
  // kept for a reply without data.
  Json keptPayload() {
    return storedValue(QString::fromUtf16(distributor_cache::box),
                       QString::fromUtf16(distributor_cache::dashboard))
        .value_or(Json());
  }
  // Works on its own copy, so the recorded write stays whole. The id is made for each write and is
  // not part of the form, so it has to go before the two can be compared.
  static Json withoutOfflineId(Json payload) {
    payload.erase("offline_id");
    return payload;
  }
};

// --- loads ---

TEST_F(DistributorNotifierTest, LoadShowsThePayloadAndKeepsItAsReceived) {
  Json payload = demoPayload();
  // Odd rows join the good ones: a clinic with a text id, no name and a count of 12.0, a clinic
  // whose name is a list, and a ledger entry that is not an object. Three clinics are sent and two
  // survive; two ledger entries are sent and one survives.
  payload["clinics_data"].push_back(Json{{"id", "c-2"}, {"patient_count", 12.0}});
  payload["clinics_data"].push_back(Json{{"id", 9}, {"name", Json::array({"not", "a text"})}});
  payload["payouts_ledger"].push_back("junk");
  serveDashboard(payload);
  // The tree has an endpoint of its own that the same fetch asks, so it needs its own reply. The
  // next test gives none and still gets its dashboard, with the tree left unset.
  server.on("GET", "/api/partners/franchise/endless-tree/",
            Reply::success({{"id", 1}, {"children", Json::array()}}));

  fetch();

  const DistributorState& s = distributor->state();
  EXPECT_FALSE(s.isLoading);
  EXPECT_FALSE(s.errorMessage);
  ASSERT_TRUE(s.agreement);
  EXPECT_EQ(s.agreement->posCommissionPercent, 1.5) << "a number sent as text";
  ASSERT_EQ(s.clinics.size(), 2u) << "the row with a list for its name is left out";
  EXPECT_EQ(s.clinics[0].patientCount, 12);
  EXPECT_EQ(s.clinics[1].patientCount, 12) << "12.0 is twelve patients";
  EXPECT_EQ(s.clinics[1].name, u"Unknown Facility"_s);
  EXPECT_EQ(s.payoutsLedger.size(), 1u);
  EXPECT_EQ(s.availableBalance, 168250.4);
  ASSERT_TRUE(s.endlessTree);
  EXPECT_EQ((*s.endlessTree)["id"], 1);
  // The expected value still holds the two rows that the state leaves out, so the cleaned lists
  // must not be written back to the box.
  EXPECT_EQ(keptPayload(), payload) << "the raw map is kept, not the parsed form";
}

TEST_F(DistributorNotifierTest, ReplyWithoutAgreementOrDataGivesZerosThatAreActive) {
  // A success status without a data key counts as an empty payload and not as a failed load.
  server.on("GET", "/api/partners/distributor/dashboard/",
            Reply::json(200, {{"status", "success"}}));
  fetch();
  const DistributorState& s = distributor->state();
  ASSERT_TRUE(s.agreement);
  // The agreement is present with its default values. An absent agreement means that no data came
  // at all, which the offline test further down relies on.
  EXPECT_EQ(*s.agreement, DistributorAgreement{});
  EXPECT_TRUE(s.agreement->isActive);
  EXPECT_TRUE(s.clinics.empty());
  EXPECT_FALSE(s.endlessTree) << "the tree endpoint answered nothing usable";
  EXPECT_EQ(keptPayload(), Json::object());
}

TEST_F(DistributorNotifierTest, OfflineWithAKeptPayloadShowsItAndTheTreeKeepsItsEarlierValue) {
  serveDashboard(demoPayload());
  const Json tree{{"id", 1}, {"children", Json::array({Json{{"id", 2}}})}};
  server.on("GET", "/api/partners/franchise/endless-tree/", Reply::success(tree));
  fetch();
  // Forgets the requests of the first fetch, so the check for no requests counts the second one
  // alone.
  server.clearReceived();

  // The server now offers 1 where the kept payload has 125000.4, so the figure checked below shows
  // which of the two was used.
  Json changed = demoPayload();
  changed["saas_comm"] = 1;
  serveDashboard(changed);
  setOffline(true);
  fetch();

  const DistributorState& s = distributor->state();
  EXPECT_TRUE(server.received().isEmpty()) << "offline with a kept payload asks nothing";
  EXPECT_EQ(s.saasComm, 125000.4);
  EXPECT_EQ(s.suppliers.size(), 1u);
  // The kept dashboard entry holds no tree, so a state built from that entry alone would lose it;
  // the load has to carry the earlier tree over.
  ASSERT_TRUE(s.endlessTree);
  EXPECT_EQ(*s.endlessTree, tree);
  EXPECT_FALSE(s.errorMessage);
}

TEST_F(DistributorNotifierTest, WithoutAReadableKeptPayloadTheRequestIsTriedAndItsFailureShown) {
  struct Case {
    const char* name;
    Json kept;  // null: nothing kept
  };
  // The order of the cases matters, as both share one box: the first needs it empty, and the
  // second then puts in an entry that is valid Json but has a text where the agreement map
  // belongs.
  for (const Case& c : {Case{"nothing kept", Json()}, Case{"a kept payload that cannot be read",
                                                           Json{{"agreement", "not a map"}}}}) {
    SCOPED_TRACE(c.name);
    if (!c.kept.is_null()) {
      putRows(QString::fromUtf16(distributor_cache::box),
              {{QString::fromUtf16(distributor_cache::dashboard), c.kept}});
    }
    server.on("GET", "/api/partners/distributor/dashboard/", Reply::drop());
    server.clearReceived();
    distributorStates.clear();
    setOffline(true);

    fetch();

    // Being offline does not stop a load by itself; it takes a readable kept payload as well, as
    // in the test above. Here the request goes out, is dropped, and that failure gives the error
    // text.
    EXPECT_FALSE(server.received("GET", u"/api/partners/distributor/dashboard/"_s).isEmpty());
    const DistributorState& s = distributor->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.agreement) << "no data came";
    ASSERT_TRUE(s.errorMessage);
    // The text is meant for the user, so the name of an exception type must not end up in it.
    EXPECT_FALSE(s.errorMessage->contains(u"Exception"_s));
  }
}

TEST_F(DistributorNotifierTest, FailedLoadKeepsTheDataItHadAndAPayloadOfTheWrongShapeIsNotKept) {
  serveDashboard(demoPayload());
  fetch();
  // A text in place of a whole list makes the payload unreadable, unlike one bad row, which is
  // left out alone. The load then falls back to the kept copy, so the bad payload must not have
  // overwritten it first.
  serveDashboard(Json{{"clinics_data", "not a list"}});

  fetch();

  const DistributorState& s = distributor->state();
  EXPECT_FALSE(s.errorMessage) << "the kept payload answers";
  EXPECT_EQ(s.clinics.size(), 1u);
  EXPECT_EQ(keptPayload(), demoPayload());

  server.on("GET", "/api/partners/distributor/dashboard/", Reply::json(200, {{"status", "error"}}));
  // Replaces the kept entry with null so that nothing can answer for the failed load; otherwise
  // the fallback of the first half would hide the error again. The reply has no message, which
  // brings up the general text.
  putRows(QString::fromUtf16(distributor_cache::box),
          {{QString::fromUtf16(distributor_cache::dashboard), Json()}});
  fetch();
  EXPECT_EQ(distributor->state().errorMessage, u"Platform Request Failed"_s);
  EXPECT_EQ(distributor->state().clinics.size(), 1u) << "the previous data stays";
}

// --- agents ---

TEST_F(DistributorNotifierTest, ManageAgentSendsItsActionAndTakesARefusalInsideA200AsAFailure) {
  server.on("POST", "/api/partners/franchise/endless-manage/41/",
            Reply::success(Json::object(), u"Cut updated."_s));
  serveDashboard(demoPayload());

  await(distributor->manageAgent(41, u"update_cut"_s, 22.5));
  // Without a cut the body has no commission_cut key at all, rather than a null one.
  await(distributor->manageAgent(41, u"toggle"_s));

  const auto sent = server.received("POST", u"/api/partners/franchise/endless-manage/41/"_s);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].json(), (Json{{"action", "update_cut"}, {"commission_cut", 22.5}}));
  EXPECT_EQ(sent[1].json(), (Json{{"action", "toggle"}}));
  // Both calls were answered with the same text, and the helper folds equal neighbours into one,
  // so a single entry is right for two successes.
  EXPECT_EQ(distributorSuccessTexts(), QStringList{u"Cut updated."_s});

  distributorStates.clear();
  server.on("POST", "/api/partners/franchise/endless-manage/41/",
            Reply::json(200, {{"status", "error"}, {"message", "Cut above your own."}}));
  // The HTTP status is 200, but the status field in the body decides, and the message beside it
  // becomes the error text.
  await(distributor->manageAgent(41, u"update_cut"_s, 90));
  EXPECT_TRUE(distributorSuccessTexts().isEmpty());
  EXPECT_EQ(distributorErrorTexts(), QStringList{u"Cut above your own."_s});
  EXPECT_FALSE(distributor->state().isLoading);
  EXPECT_TRUE(outbox->writes.empty()) << "online only";
}

// --- writes ---

TEST_F(DistributorNotifierTest, ToggleOfflineQueuesABodyOfItsIdAloneAndARefusalIsShownNotQueued) {
  setOffline(true);
  await(distributor->toggleSupplier(3));
  // The id is text and is encoded as one path segment: the slash turns into %2F and the question
  // mark into %3F. Left raw, they would add a segment and start a query.
  await(distributor->toggleClinic(u"c/7?x"_s));

  ASSERT_EQ(outbox->writes.size(), 2u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"partners/distributor/ajax/toggle-supplier/3/"_s);
  EXPECT_EQ(outbox->writes[0].method, u"POST"_s);
  EXPECT_EQ(outbox->writes[0].priority, 50);
  // The endpoint already names the supplier, so the queued body needs nothing but the id of the
  // write.
  EXPECT_EQ(outbox->writes[0].payload, (Json{{"offline_id", "offline-1"}}));
  EXPECT_EQ(outbox->writes[1].endpoint, u"partners/distributor/ajax/toggle-clinic/c%2F7%3Fx/"_s)
      << "the clinic's id cannot change the endpoint";

  outbox->writes.clear();
  setOffline(false);
  // A 400 is an answer: the server has decided, so a queued copy would only ask again for what was
  // refused.
  server.on("POST", "/api/partners/distributor/ajax/toggle-supplier/3/",
            Reply::error(400, u"Supplier is locked."_s));
  await(distributor->toggleSupplier(3));
  EXPECT_EQ(distributor->state().errorMessage, u"Supplier is locked."_s);
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(DistributorNotifierTest, ClinicOnboardingTellsOfflineUnansweredAndRefusedApart) {
  // The builder gives an empty optional without a name or a phone; both are set here, so it can be
  // dereferenced.
  const Json form = *clinicOnboardingPayload({.name = u"Al-Noor"_s, .phone = u"777"_s});
  serveDashboard(demoPayload());

  setOffline(true);
  EXPECT_TRUE(await(distributor->onboardClinic(form)));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"partners/distributor/onboard-clinic/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 100);
  EXPECT_EQ(withoutOfflineId(outbox->writes[0].payload), form);
  EXPECT_EQ(distributorSuccessTexts(), QStringList{distributor_texts::clinicQueuedOffline.en});

  setOffline(false);
  outbox->writes.clear();
  distributorStates.clear();
  // A 503 is treated as no answer. The call still returns true, because the write is queued, but
  // the text differs from the offline one.
  server.on("POST", "/api/partners/distributor/onboard-clinic/", Reply::error(503, u"Busy"_s));
  EXPECT_TRUE(await(distributor->onboardClinic(form)));
  ASSERT_EQ(outbox->writes.size(), 1u) << "unanswered: kept for the push";
  EXPECT_EQ(outbox->writes[0].payload,
            server.received("POST", u"/api/partners/distributor/onboard-clinic/"_s).back().json())
      << "the same id goes both ways";
  EXPECT_EQ(distributorSuccessTexts(), QStringList{distributor_texts::clinicQueuedUnanswered.en});

  outbox->writes.clear();
  distributorStates.clear();
  server.on("POST", "/api/partners/distributor/onboard-clinic/",
            Reply::error(400, u"Subdomain taken."_s));
  EXPECT_FALSE(await(distributor->onboardClinic(form)));
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(distributorSuccessTexts().isEmpty());
  EXPECT_EQ(distributorErrorTexts(), QStringList{u"Subdomain taken."_s});
  EXPECT_FALSE(distributor->state().isSubmitting);

  // Makes the outbox fail to keep the write. Offline, the queue is the only place the form could
  // go, so the call has to return false and show an error.
  outbox->fails = true;
  setOffline(true);
  distributorStates.clear();
  EXPECT_FALSE(await(distributor->onboardClinic(form))) << "not kept is never shown as saved";
  EXPECT_TRUE(distributorSuccessTexts().isEmpty());
  EXPECT_EQ(distributorErrorTexts().size(), 1);
}

TEST_F(DistributorNotifierTest, PostedOnboardingAndPayoutTellTheServersOrTheirOwnText) {
  serveDashboard(demoPayload());
  // This reply brings a text with the new login, which must reach the user unchanged; the payout
  // reply below brings none, so the notifier's own text is shown.
  server.on("POST", "/api/partners/distributor/onboard-supplier/",
            Reply::success(Json::object(), u"Username: saba\nPassword: x1"_s));
  server.on("POST", "/api/partners/distributor/ajax/request-payout/", Reply::success({}));

  EXPECT_TRUE(await(
      distributor->onboardSupplier(*supplierOnboardingPayload(u"Saba"_s, u"Ali"_s, u"733"_s))));
  EXPECT_TRUE(await(distributor->requestPayout(u"Bank: 12"_s, 500)));

  EXPECT_EQ(distributorSuccessTexts(), (QStringList{u"Username: saba\nPassword: x1"_s,
                                                    distributor_texts::payoutSubmitted.en}));
  const auto payout = server.received("POST", u"/api/partners/distributor/ajax/request-payout/"_s);
  ASSERT_EQ(payout.size(), 1);
  EXPECT_EQ(withoutOfflineId(payout[0].json()),
            (Json{{"amount", 500.0}, {"justification", "Bank: 12"}}));
  EXPECT_TRUE(outbox->writes.empty());

  distributorStates.clear();
  setOffline(true);
  // An empty justification does not hold the claim back, and the queued text differs from the
  // submitted one.
  EXPECT_TRUE(await(distributor->requestPayout(u""_s, 20)));
  EXPECT_EQ(distributorSuccessTexts(), QStringList{distributor_texts::payoutQueued.en})
      << "a queued claim never says it reached HQ";
  EXPECT_EQ(outbox->writes.at(0).priority, 90);
}

// --- the forms' rules ---

TEST(DistributorFormRules, PayoutAmountIsAcceptedOnlyAboveZeroAndUpToTheBalance) {
  struct Case {
    const char* text;
    double balance;
    bool accepted;
  };
  // The upper bound is included and the lower one is not: 500 of 500 passes, 500.01 and 0 do not.
  // With a balance of 0 nothing can pass, since 0.01 exceeds it and 0 is not above zero. A
  // thousands comma is accepted, so 1,500 fits a balance of 1500, but 12abc is refused as a whole
  // and not read as 12.
  const Case cases[] = {
      {"500", 500, true}, {"0.5", 500, true},  {"1,500", 1500, true},
      {"0", 500, false},  {"-5", 500, false},  {"500.01", 500, false},
      {"", 500, false},   {"abc", 500, false}, {"12abc", 500, false},
      {"0.01", 0, false}, {"0", 0, false},     {"168250.4", 168250.4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(acceptedPayoutAmount(QString::fromUtf8(c.text), c.balance).has_value(), c.accepted);
  }
}

TEST(DistributorFormRules, OnboardingFormsNeedANameAndAPhone) {
  EXPECT_FALSE(supplierOnboardingPayload(u""_s, u"Ali"_s, u"733"_s));
  EXPECT_FALSE(supplierOnboardingPayload(u"Saba"_s, u"Ali"_s, u""_s));
  EXPECT_FALSE(clinicOnboardingPayload({.name = u"Al-Noor"_s}));
  const Json clinic =
      *clinicOnboardingPayload({.name = u"Al-Noor"_s, .phone = u"777"_s, .subdomain = u" noor "_s});
  // The spaces around the typed subdomain are trimmed off.
  EXPECT_EQ(clinic["subdomain"], "noor");
  EXPECT_EQ(clinic["facility_type"], "clinic");
  EXPECT_EQ(clinic["specialization"], "general_surgery");
  // Only three fields were filled in, yet the body carries 15 keys: fields left alone are sent
  // too, some with defaults such as the two above.
  EXPECT_EQ(clinic.size(), 15u);
}

}  // namespace
}  // namespace hc
