// Turnkey provisioning from the notifier down to the loopback server: what a
// deploy keeps on this device, what each write sends, queues and tells, and
// what the reads answer when the server cannot.

#include "core/i18n/texts/partners_texts.h"
#include "core/offline/write_report.h"
#include "features/partners/turnkey_fixture.h"
#include "support/await.h"

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Each test runs the notifier over the real repository, a loopback server, on-disk style boxes and
// a recording outbox, then checks what landed in each. A deploy puts its row in the kept network
// list before it sends; the reply then decides whether the server's list replaces that row, the
// outbox takes the write, or the row is dropped. Proxy writes queue when the server gives no
// answer and report a refusal otherwise. Reads fall back to the kept copy. Outbox writes, recorded
// states and server logs pile up within one test, so steps that count them clear them first.
const QString kQueuedAccount = texts::partnerBranchQueued.en.toString();

// The form and the two helpers shared by these tests. The notifier, the repository and the
// recorded states come from the base fixture, which builds them anew for each test.
class TurnkeyNotifierTest : public test::TurnkeyFixture {
 protected:
  // A filled deploy form. It holds no password, so comparing a queued payload with it also shows
  // that none was added on the way.
  static Json clinicBody() {
    return {{"clinic_name", "Al-Noor Clinic"},
            {"hospital_name", "Al-Noor Clinic"},
            {"first_name", "Sara"},
            {"last_name", "Ali"},
            {"director_name", ""},
            {"phone_number", "777123456"},
            {"subdomain", "alnoor"}};
  }
  // Runs one deploy to its end, including the reload of the network list, so the state, the boxes
  // and the outbox can be read as soon as it returns. The result is true for a deploy that was
  // posted with a login or queued, and false for one that was refused, could not be kept or came
  // back without a login.
  bool deploy(bool isHospital, Json body = clinicBody()) {
    return test::await(turnkey->deployFacility(isHospital, std::move(body)));
  }
  // A write's payload without the id it was given.
  static Json withoutOfflineId(Json payload) {
    // The id differs from write to write, so it is taken out of a copy and the rest can be
    // compared as a whole. A field added or lost anywhere else still fails the comparison.
    payload.erase("offline_id");
    return payload;
  }
};

// --- deploy ---

TEST_F(TurnkeyNotifierTest, OfflineDeployIsQueuedWithItsIdAndListedFirstWithoutCredentials) {
  // One row is kept before any deploy, which makes the order visible: new rows have to go in front
  // of it, not replace it.
  putRows(turnkey_cache::box,
          {{turnkey_cache::network, Json::array({Json{{"id", 5}, {"name", "Older Clinic"}}})}});
  setOffline(true);
  for (const auto& [isHospital, display] : {std::pair{false, "Clinic"}, {true, "Hospital"}}) {
    SCOPED_TRACE(display);
    outbox->writes.clear();
    // The text helper folds equal neighbours into one. Without this line the first round's text
    // would still be there, and a second round that said nothing would pass.
    turnkeyStates.clear();

    EXPECT_TRUE(deploy(isHospital));

    ASSERT_EQ(outbox->writes.size(), 1u);
    const auto& queued = outbox->writes.front();
    EXPECT_EQ(queued.endpoint, isHospital ? u"b2b/turnkey/deploy/hospital/"_s
                                          : u"b2b/turnkey/deploy/solo-clinic/"_s);
    EXPECT_EQ(queued.priority, 100);
    // Built from the fixture's counter as it stands, since this loop deploys more than once in the
    // same test.
    const std::string offlineId = toStd(u"offline-%1"_s.arg(offlineIds));
    EXPECT_EQ(queued.payload["offline_id"], offlineId);
    EXPECT_EQ(withoutOfflineId(queued.payload), clinicBody()) << "no password of the client's";

    const TurnkeyState& s = turnkey->state();
    EXPECT_EQ(turnkeySuccessTexts(), QStringList{kQueuedAccount});
    EXPECT_FALSE(s.issuedCredentials);
    EXPECT_FALSE(s.isSubmitting);
    const Json kept = keptNetwork();
    // The newest deploy is at index 0 in both rounds, so the second round's hospital has pushed
    // the first round's clinic down one place.
    EXPECT_EQ(kept[0]["id"], offlineId);
    EXPECT_EQ(kept[0]["facility_type_display"], display);
    EXPECT_EQ(kept[0]["name"], "Al-Noor Clinic");
    EXPECT_EQ(kept[0]["phone"], "777123456");
    ASSERT_FALSE(s.network.empty());
    EXPECT_EQ(s.network.front().id, QString::fromStdString(offlineId)) << "the reload lists it";
    EXPECT_TRUE(s.network.front().pendingSync);
    EXPECT_EQ(s.network.back().name, u"Older Clinic"_s);
  }
  // A later visit, still offline, lists the newest deploy first.
  TurnkeyNotifier later(turnkeyRepository);
  // A second notifier over the same repository starts with a state of its own, so what it lists
  // can come only from the kept rows: the seeded one and the two deploys, three in all.
  test::await(later.loadNetwork());
  ASSERT_EQ(later.state().network.size(), 3u);
  EXPECT_TRUE(later.state().network[0].isHospital());
  EXPECT_TRUE(server.received().isEmpty());
}

// The handler reads the box while the request is still open, the one moment at which the temporary
// row can be seen in an online deploy. After the reply the network is fetched, and the server's
// list takes the place of the whole kept list, temporary row included.
TEST_F(TurnkeyNotifierTest, OnlineDeployKeepsItsRowFirstUntilTheServersListReplacesIt) {
  Json keptWhileSending;
  server.on("POST", "/api/b2b/turnkey/deploy/solo-clinic/", [&](const test::ReceivedRequest&) {
    keptWhileSending = keptNetwork();
    return Reply::success({{"clinic_id", 41},
                           {"clinic_name", "Al-Noor Clinic"},
                           {"credentials", {{"username", "777123456"}, {"password", "Tmp-9x"}}}});
  });
  server.on("GET", "/api/b2b/turnkey/network/",
            Reply::success(Json::array({Json{{"id", 41}, {"name", "Al-Noor Clinic"}}, "junk"})));

  EXPECT_TRUE(deploy(false));

  // Still null if the handler never ran, so this stops the test before the value is indexed.
  ASSERT_TRUE(keptWhileSending.is_array());
  EXPECT_EQ(keptWhileSending[0]["id"], "offline-1");
  const TurnkeyState& s = turnkey->state();
  ASSERT_TRUE(s.issuedCredentials);
  EXPECT_EQ(s.issuedCredentials->name, u"Al-Noor Clinic"_s) << "no name: the clinic's";
  EXPECT_EQ(s.issuedCredentials->role, u"Doctor / Surgeon"_s);
  EXPECT_EQ(s.issuedCredentials->password, u"Tmp-9x"_s);
  ASSERT_EQ(s.network.size(), 1u) << "the row that is not a map is left out";
  EXPECT_EQ(s.network[0].id, u"41"_s);
  EXPECT_FALSE(s.network[0].pendingSync);
  // The kept list is the filtered one: the temporary offline-1 row is gone, and so is the entry
  // that is not a map.
  EXPECT_EQ(keptNetwork(), Json::array({Json{{"id", 41}, {"name", "Al-Noor Clinic"}}}));
  EXPECT_TRUE(outbox->writes.empty());
}

// The name is taken from the first place that has one: the login itself, the reply's doctor, the
// reply's clinic, the form's first name, then the word Admin. The role comes from the login, or
// else from the kind of facility deployed. Each case removes one more source than the case before
// it.
TEST_F(TurnkeyNotifierTest, PostedCredentialsTakeTheirNameAndRoleFromTheReplyOrTheForm) {
  struct Case {
    const char* name;
    bool isHospital;
    Json data;
    Json body;
    QString expectedName;
    QString expectedRole;
  };
  const Json login{{"username", "777"}, {"password", "p"}};
  // Adds a login with neither name nor role to the given reply, so both have to be found
  // elsewhere. An empty argument becomes an object when the key is assigned.
  const auto with = [&](Json extra) {
    Json data = extra;
    data["credentials"] = login;
    return data;
  };
  const Case cases[] = {
      {"own name and role",
       false,
       {{"credentials", {{"name", "Dr. Sara"}, {"role", "OWNER"}, {"username", "777"}}}},
       {},
       u"Dr. Sara"_s,
       u"OWNER"_s},
      {"blank name: the doctor's",
       false,
       with({{"doctor_name", "Dr. Huda"}}),
       {},
       u"Dr. Huda"_s,
       u"Doctor / Surgeon"_s},
      {"then the clinic's",
       true,
       with({{"clinic_name", "Aden Care"}}),
       {},
       u"Aden Care"_s,
       u"Hospital Director"_s},
      {"then the form's first name",
       false,
       with({}),
       {{"first_name", "Sara"}},
       u"Sara"_s,
       u"Doctor / Surgeon"_s},
      {"else Admin", true, with({}), {}, u"Admin"_s, u"Hospital Director"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = c.isHospital ? u"/api/b2b/turnkey/deploy/hospital/"_s
                                      : u"/api/b2b/turnkey/deploy/solo-clinic/"_s;
    server.once("POST", path, Reply::success(c.data));
    server.once("GET", "/api/b2b/turnkey/network/", Reply::success(Json::array()));
    // The case's own body is passed even when it is empty. The default form has the first name
    // Sara, which would be picked before Admin in the last case.
    EXPECT_TRUE(deploy(c.isHospital, c.body));
    ASSERT_TRUE(turnkey->state().issuedCredentials);
    EXPECT_EQ(turnkey->state().issuedCredentials->name, c.expectedName);
    EXPECT_EQ(turnkey->state().issuedCredentials->role, c.expectedRole);
  }
}

// The server did create the facility, so this is not a refusal, yet there is no login to hand
// over. The deploy returns false with an error text and stays out of the outbox, because sending
// it again would ask for a second facility.
TEST_F(TurnkeyNotifierTest, DeployAnsweredWithoutCredentialsEndsInTheErrorState) {
  server.once("POST", "/api/b2b/turnkey/deploy/hospital/",
              Reply::success({{"clinic_id", 41}, {"clinic_name", "Aden Care"}}));

  EXPECT_FALSE(deploy(true));

  const TurnkeyState& s = turnkey->state();
  EXPECT_EQ(s.errorMessage,
            u"The facility was deployed, but the server returned no login credentials."_s);
  EXPECT_FALSE(s.isSubmitting);
  EXPECT_FALSE(s.issuedCredentials);
  EXPECT_TRUE(outbox->writes.empty()) << "the server has it: never sent again";
}

// A refusal comes in two shapes, an HTTP error and a 200 whose body has the status error. Both
// must end the same way: the reason shown, nothing queued and the row written before sending taken
// out again.
TEST_F(TurnkeyNotifierTest, RefusedDeployShowsTheServersReasonKeepsNothingAndDropsItsRow) {
  const std::pair<const char*, Reply> refusals[] = {
      {"400", Reply::error(400, u"Subdomain already taken"_s)},
      {"status error",
       Reply::json(200, {{"status", "error"}, {"message", "Subdomain already taken"}})},
  };
  for (const auto& [why, reply] : refusals) {
    SCOPED_TRACE(why);
    turnkeyStates.clear();
    server.once("POST", "/api/b2b/turnkey/deploy/solo-clinic/", reply);

    EXPECT_FALSE(deploy(false));

    EXPECT_EQ(turnkeyErrorTexts(), QStringList{u"Subdomain already taken"_s});
    EXPECT_TRUE(turnkeySuccessTexts().isEmpty());
    EXPECT_FALSE(turnkey->state().isSubmitting);
    EXPECT_TRUE(outbox->writes.empty());
    // An empty array, not null: null would mean that no list had been stored at all.
    EXPECT_EQ(keptNetwork(), Json::array()) << "the facility does not exist";
  }
}

// With no server and no outbox the deploy is held nowhere, so its temporary row has to go too;
// otherwise the list would show a facility that nothing will ever create.
TEST_F(TurnkeyNotifierTest, DeployTheOutboxCannotKeepIsShownAsNotSaved) {
  setOffline(true);
  outbox->fails = true;
  EXPECT_FALSE(deploy(false));
  EXPECT_EQ(turnkeyErrorTexts().size(), 1) << "the outbox's message";
  EXPECT_TRUE(turnkeySuccessTexts().isEmpty());
  EXPECT_EQ(keptNetwork(), Json::array());
}

// --- proxy writes ---

TEST_F(TurnkeyNotifierTest, WardAndDepartmentQueueOnlyWhenTheServerGaveNoAnswer) {
  // One row per kind of write. The path is kept percent-encoded, as it must go over the wire, and
  // run starts the write on the notifier it is given.
  struct Case {
    const char* name;
    QString path;
    std::function<QCoro::Task<bool>(TurnkeyNotifier&)> run;
    QString posted;
  };
  const Json payload{{"name", "Ward A"}, {"total_capacity", 10}};
  const Case cases[] = {
      {"ward", u"/api/b2b/turnkey/proxy/c%2F1/ward/add/"_s,
       [&](TurnkeyNotifier& n) { return n.addWard(u"c/1"_s, payload); },
       u"Ward & Beds generated."_s},
      {"department", u"/api/b2b/turnkey/proxy/c%2F1/department/add/"_s,
       [&](TurnkeyNotifier& n) { return n.addDepartment(u"c/1"_s, payload); },
       u"Department added."_s},
  };
  server.on("GET", "/api/b2b/turnkey/proxy/c/1/dashboard/",
            Reply::success({{"clinic", {{"id", "c/1"}}}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server is matched by decoded path, so c%2F1 is registered as c/1. An id sent without
    // encoding would match as well, which is why the raw path is compared further down.
    const QString decoded = QUrl::fromPercentEncoding(c.path.toUtf8());
    const auto sent = [&] { return server.received("POST", decoded); };
    // Posted.
    turnkeyStates.clear();
    server.once("POST", decoded, Reply::success({}));
    EXPECT_TRUE(test::await(c.run(*turnkey)));
    EXPECT_EQ(turnkeySuccessTexts(), QStringList{c.posted});
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent()[0].rawPath, c.path.toUtf8()) << "the id is one path segment";

    // No answer: kept, and told it was saved on this device.
    turnkeyStates.clear();
    // A 503 counts as no answer: the write is queued and the call returns true. The 400 below is
    // an answer, so the same write is then refused and not queued.
    server.once("POST", decoded, Reply::error(503, u"maintenance"_s));
    EXPECT_TRUE(test::await(c.run(*turnkey)));
    ASSERT_EQ(outbox->writes.size(), 1u);
    // Wards and departments queue at 50, below a hire at 90 and a deploy at 100.
    EXPECT_EQ(outbox->writes[0].priority, 50);
    EXPECT_EQ(withoutOfflineId(outbox->writes[0].payload), payload);
    EXPECT_EQ(turnkeySuccessTexts(), QStringList{write_texts::queued.pick(false)});
    outbox->writes.clear();

    // Refused: the server's reason, nothing kept.
    turnkeyStates.clear();
    server.once("POST", decoded, Reply::error(400, u"Ward name exists"_s));
    EXPECT_FALSE(test::await(c.run(*turnkey)));
    EXPECT_EQ(turnkeyErrorTexts(), QStringList{u"Ward name exists"_s});
    EXPECT_TRUE(turnkeySuccessTexts().isEmpty());
    EXPECT_TRUE(outbox->writes.empty());
    EXPECT_FALSE(turnkey->state().isSubmitting);
    server.clearReceived();
  }
}

// Three hires in a row on one notifier: queued, posted with a login, posted without one. The login
// shown by the second must not remain in the state after the third.
TEST_F(TurnkeyNotifierTest, HireShowsOnlyTheServersCredentials) {
  const Json payload{{"first_name", "Nabil"},
                     {"last_name", "Saeed"},
                     {"role", "receptionist"},
                     {"phone_code", "+967"},
                     {"phone_number", "777"}};
  server.on("GET", "/api/b2b/turnkey/proxy/c1/dashboard/",
            Reply::success({{"clinic", {{"id", "c1"}}}, {"staff", Json::array()}}));
  const QString path = u"/api/b2b/turnkey/proxy/c1/staff/hire/"_s;

  // Offline: queued at 90, no password made up, no credentials shown.
  setOffline(true);
  EXPECT_TRUE(test::await(turnkey->hireStaff(u"c1"_s, payload)));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(withoutOfflineId(outbox->writes[0].payload), payload);
  EXPECT_FALSE(turnkey->state().issuedCredentials);
  EXPECT_EQ(turnkeySuccessTexts(), QStringList{kQueuedAccount});
  setOffline(false);
  // Emptied so that the check at the end speaks of the posted hires alone.
  outbox->writes.clear();

  // Posted with the login: shown once.
  turnkeyStates.clear();
  server.once("POST", path,
              Reply::success({{"credentials",
                               {{"name", "Nabil Saeed"},
                                {"role", "RECEPTIONIST"},
                                {"username", "+967777"},
                                {"password", "Q7-k2"}}}}));
  EXPECT_TRUE(test::await(turnkey->hireStaff(u"c1"_s, payload)));
  ASSERT_TRUE(turnkey->state().issuedCredentials);
  EXPECT_EQ(turnkey->state().issuedCredentials->password, u"Q7-k2"_s);
  EXPECT_EQ(turnkeySuccessTexts(), QStringList{u"Staff Deployed & Hired Successfully!"_s});

  // Posted without it: hired, so never sent again, and said so.
  turnkeyStates.clear();
  server.once("POST", path, Reply::success(Json::object()));
  EXPECT_FALSE(test::await(turnkey->hireStaff(u"c1"_s, payload)));
  EXPECT_FALSE(turnkey->state().issuedCredentials);
  EXPECT_EQ(
      turnkeyErrorTexts(),
      QStringList{u"The staff member was hired, but the server returned no login credentials."_s});
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(server.received("GET", "/api/b2b/turnkey/proxy/c1/dashboard/").size(), 3)
      << "each kept hire reloads the facility";
}

// --- reads ---

TEST_F(TurnkeyNotifierTest, FacilityDashboardIsReadBeforeItIsKept) {
  // The bed total is a string here and is still read as the number 8, while the box keeps the
  // reply as it came.
  const Json good{{"clinic", {{"id", "c1"}, {"name", "Al-Noor"}, {"facility_type", "hospital"}}},
                  {"staff", Json::array({Json{{"id", 3}, {"full_name", "Huda"}}})},
                  {"wards", Json::array({Json{{"id", 1}, {"total_beds", "8"}}})},
                  {"total_patients", 12}};
  const QString path = u"/api/b2b/turnkey/proxy/c1/dashboard/"_s;
  server.once("GET", path, Reply::success(good));
  test::await(turnkey->loadFacility(u"c1"_s));
  EXPECT_EQ(turnkey->state().facility->name, u"Al-Noor"_s);
  EXPECT_EQ(turnkey->state().totalPatients, 12);
  EXPECT_EQ(turnkey->state().wards.at(0).totalBeds, 8);

  // A reply that cannot be shown replaces nothing: the kept copy answers.
  server.once("GET", path, Reply::success({{"clinic", "c1"}}));
  test::await(turnkey->loadFacility(u"c1"_s));
  // The copy is stored under the facility's id, and the unusable reply has not touched it. That is
  // also why c9, asked for next, finds no copy of its own.
  EXPECT_EQ(storedValue(turnkey_cache::box, turnkey_cache::dashboardPrefix + u"c1"_s), good);
  EXPECT_EQ(turnkey->state().facility->name, u"Al-Noor"_s);
  EXPECT_FALSE(turnkey->state().errorMessage);

  // Never fetched, offline and unreachable: the placeholder of that id.
  setOffline(true);
  test::await(turnkey->loadFacility(u"c9"_s));
  EXPECT_EQ(turnkey->state().facility->id, u"c9"_s);
  EXPECT_EQ(turnkey->state().facility->name, u"Offline Facility"_s);
  EXPECT_TRUE(turnkey->state().staff.empty());
  setOffline(false);

  // No id: nothing asked.
  server.clearReceived();
  // An empty id leaves the state alone too, so the placeholder from the step before is still
  // shown.
  test::await(turnkey->loadFacility(QString()));
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(turnkey->state().facility->name, u"Offline Facility"_s);
}

// Both calls are held open for 50 ms by the server, the notifier is destroyed meanwhile, and the
// calls then run to their end without it. The write still reports its own result, but no state is
// emitted and the reload that normally follows a write is not sent.
TEST_F(TurnkeyNotifierTest, NothingChangesAfterTheNotifierIsGone) {
  server.once("GET", "/api/b2b/turnkey/network/",
              Reply::success(Json::array({Json{{"id", 1}}})).after(std::chrono::milliseconds(50)));
  server.once("POST", "/api/b2b/turnkey/proxy/c1/ward/add/",
              Reply::success({}).after(std::chrono::milliseconds(50)));
  QCoro::Task<> load = turnkey->loadNetwork();
  QCoro::Task<bool> ward = turnkey->addWard(u"c1"_s, Json::object());
  // Taken after both calls have started, since starting them may already have emitted loading
  // states. Only growth from here on would come from a notifier that is gone.
  const std::size_t seen = turnkeyStates.size();
  turnkey.reset();
  // The tasks are awaited after the reset on purpose: their replies have to arrive when the
  // notifier no longer exists.
  test::await(std::move(load));
  EXPECT_TRUE(test::await(std::move(ward)));
  EXPECT_EQ(turnkeyStates.size(), seen);
  EXPECT_TRUE(server.received("GET", "/api/b2b/turnkey/proxy/c1/dashboard/").isEmpty());
}

}  // namespace
}  // namespace hc
