// The profile settings notifier against the loopback server and real core
// boxes: the local-first load, saves online, offline and after a failed call,
// server refusals, image copies and the offline sign-in after a save.

#include "shell/profile/profile_settings_notifier.h"

#include "profile_test_fixture.h"

#include <QFileInfo>
#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;
using test::serverProfile;

// Exercises ProfileSettingsNotifier's load and save paths, with the fixture supplying the server,
// the caches, the connectivity, the outbox and the recorded sign-in entries. A test usually starts
// from loadedNotifier(), sets the network state or the server's reply, and calls updateFullProfile
// with a cityEdit(). It then compares four places that have to agree: the notifier's state, the
// stored user and profile, the queued writes and the stored credentials. The last test checks
// buildProfilePayload alone, without a notifier.
class ProfileSettingsNotifierTest : public ::testing::Test, public test::ProfileFixture {
 protected:
  // A doctor's edit of the city, as the form sends it.
  static ProfileUpdate cityEdit(const QString& city = u"Taiz"_s) {
    // Holds neither passwords nor image files, so a test that needs them adds them and the others
    // can't touch credentials or media by accident. Its city differs from the Aden of the cached
    // profile, which makes a saved edit visible.
    ProfileUpdate update;
    update.firstName = u"Sara"_s;
    update.lastName = u"Ali"_s;
    update.email = u"sara@example.com"_s;
    update.phone = u"771234567"_s;
    update.city = city;
    update.country = u"Yemen"_s;
    update.biography = u"Cardiology"_s;
    update.consultationFee = 2500;
    update.specialization = u"cardiology"_s;
    update.clinicName = u"Al Noor"_s;
    update.clinicAddress = u""_s;
    update.primaryColour = u"#10B981"_s;
    return update;
  }

  // The notifier with the cached profile loaded while offline.
  std::unique_ptr<ProfileSettingsNotifier> loadedNotifier() {
    // Both caches are filled before the notifier loads. Going offline keeps the load from sending
    // a GET, so a test's server sees only the requests of the test itself. The former connection
    // kinds are then put back, and the caller decides whether the save runs online.
    cacheUser(serverProfile());
    cacheProfile(serverProfile());
    auto notifier = makeNotifier();
    const auto kinds = connectivity->currentKinds();
    goOffline();
    test::await(notifier->loadProfile());
    connectivity->setCurrent(kinds);
    return notifier;
  }

  // Reads one text part of a multipart body. For city the marker is name="city" followed by an
  // empty line, and the result is what stands up to the next line break, such as Taiz. A missing
  // part gives <absent>, which keeps it apart from a part with an empty value. File parts carry a
  // filename after the name, so the marker does not match them.
  static QString field(const test::ReceivedRequest& request, const QString& name) {
    // The text between the part's header and the next boundary.
    const QByteArray marker = "name=\"" + name.toUtf8() + "\"\r\n\r\n";
    const qsizetype start = request.body.indexOf(marker);
    if (start < 0) return u"<absent>"_s;
    const qsizetype from = start + marker.size();
    return QString::fromUtf8(request.body.mid(from, request.body.indexOf("\r\n", from) - from));
  }
};

TEST_F(ProfileSettingsNotifierTest, LoadShowsTheCacheFirstAndThenTheServersCopy) {
  cacheUser(serverProfile("Sanaa"));
  server.on("GET", "/api/profile/", Reply::success(serverProfile("Aden")));
  auto notifier = makeNotifier();
  // Collects a copy of each state as it is emitted. The final state alone could not show that the
  // cached profile came before the server's.
  std::vector<ProfileSettingsState> states;
  QObject::connect(notifier.get(), &ProfileSettingsNotifier::stateChanged, notifier.get(),
                   [&states](const ProfileSettingsState& s) { states.push_back(s); });

  test::await(notifier->loadProfile());

  // The expected order is loading, then Sanaa from the cache, then Aden from the server. The size
  // is a fatal check because the lines below index the vector.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_TRUE(states[0].isLoading);
  // The cache answers before the server: loading is over while the GET runs,
  // and without a cached detailed map the user's own map stands in.
  EXPECT_FALSE(states[1].isLoading);
  EXPECT_EQ(states[1].profile->at("city"), "Sanaa");
  EXPECT_EQ(states[2].profile->at("city"), "Aden");
  EXPECT_EQ(notifier->state().user->fullName, u"Sara Ali"_s);
  EXPECT_EQ(storedProfile()->at("city"), "Aden");
  EXPECT_EQ(storedUser()->at("full_name"), "Sara Ali");
}

TEST_F(ProfileSettingsNotifierTest, LoadWithoutNetworkOrServerKeepsTheCache) {
  cacheUser(serverProfile());
  cacheProfile(serverProfile("Mukalla"));
  {
    goOffline();
    auto notifier = makeNotifier();
    test::await(notifier->loadProfile());
    EXPECT_EQ(notifier->state().profile->at("city"), "Mukalla");
    EXPECT_FALSE(notifier->state().isLoading);
    EXPECT_TRUE(server.received().isEmpty()) << "no request while offline";
  }
  // The second half has a network but a server that answers 500. A fresh notifier is used, so the
  // city must come from the cache again and not from the first notifier's state.
  connectivity->setCurrent({u"wifi"_s});
  server.on("GET", "/api/profile/", Reply::error(500, u"down"_s));
  auto notifier = makeNotifier();
  test::await(notifier->loadProfile());
  EXPECT_EQ(notifier->state().profile->at("city"), "Mukalla");
  EXPECT_FALSE(notifier->state().errorMessage) << "a failed refresh is not shown";
  EXPECT_TRUE(
      log.contains(LogLevel::warning, u"Profile remote fetch skipped, operating on local data"_s));
}

// A reply whose "data" is no user (a list, a map without "id" or "role")
// never replaces the stored user: after a restart a doctor would land on the
// patient's dashboard.
TEST_F(ProfileSettingsNotifierTest, AMalformedServerUserNeverReplacesTheStoredOne) {
  // Each entry breaks the user in one way: a list, an empty map, a map without id, a map without
  // role. The PATIENT role and the city Ibb would show in the checks below if such a map were
  // taken over.
  const ServerJson malformed[] = {ServerJson::array({1, 2, 3}), ServerJson::object(),
                                  ServerJson{{"username", "x"}, {"role", "PATIENT"}},
                                  ServerJson{{"id", 31}, {"city", "Ibb"}}};
  for (const ServerJson& data : malformed) {
    SCOPED_TRACE(data.dump());
    // The caches are written anew for each case, so damage done by one reply can't carry over into
    // the next.
    cacheUser(serverProfile());
    cacheProfile(serverProfile());
    server.once("GET", "/api/profile/", Reply::success(data));
    auto notifier = makeNotifier();
    test::await(notifier->loadProfile());
    EXPECT_EQ(storedUser()->at("role"), "DOCTOR");
    EXPECT_EQ(notifier->state().user->role, u"DOCTOR"_s);
    EXPECT_EQ(storedProfile()->at("city"), "Aden");
  }
  EXPECT_TRUE(
      log.contains(LogLevel::warning, u"Profile remote fetch skipped, operating on local data"_s));

  // A change the server took, answered without a user: the local copy stands.
  auto notifier = loadedNotifier();
  server.on("PATCH", "/api/profile/", Reply::success(ServerJson::array({1, 2, 3})));
  EXPECT_TRUE(test::await(notifier->updateFullProfile(cityEdit())));
  EXPECT_EQ(storedUser()->at("role"), "DOCTOR");
  EXPECT_EQ(notifier->state().user->role, u"DOCTOR"_s);
  // The PATCH was accepted, so the edit itself has to survive: the city is the form's Taiz, while
  // the role stays that of the stored user.
  EXPECT_EQ(storedProfile()->at("city"), "Taiz");
  EXPECT_EQ(notifier->state().successMessage, profile_messages::savedAndSynced);
}

TEST_F(ProfileSettingsNotifierTest, OfflineSaveStoresLocallyAndQueuesOnePatch) {
  auto notifier = loadedNotifier();
  goOffline();
  ProfileUpdate update = cityEdit();
  // Both passwords are set to show where they may go: into the queued payload, which the server
  // needs later, but not into the stored profile.
  update.currentPassword = u"old-secret"_s;
  update.newPassword = u"new-secret"_s;

  EXPECT_TRUE(test::await(notifier->updateFullProfile(update)));

  ASSERT_EQ(queued.size(), 1u);
  const auto& write = queued.front();
  EXPECT_FALSE(write.multipart);
  EXPECT_EQ(write.endpoint, u"profile/"_s);
  EXPECT_EQ(write.method, u"PATCH"_s);
  EXPECT_EQ(write.priority, 90);
  EXPECT_EQ(write.payload["offline_id"], "uuid-1");
  EXPECT_EQ(write.payload["city"], "Taiz");
  // The fee travels as text with a decimal part, so the number 2500 from the form becomes
  // "2500.0".
  EXPECT_EQ(write.payload["consultation_fee"], "2500.0");
  EXPECT_EQ(write.payload["new_password"], "new-secret");
  EXPECT_EQ(storedProfile()->at("city"), "Taiz");
  // The payload calls the current password old_password, so that is the key to look for in the
  // stored profile.
  EXPECT_FALSE(storedProfile()->contains("old_password"));
  EXPECT_FALSE(storedProfile()->contains("new_password"));
  EXPECT_EQ(notifier->state().successMessage, profile_messages::savedOffline);
  EXPECT_FALSE(notifier->state().isSaving);
}

TEST_F(ProfileSettingsNotifierTest, PickedImagesAreCopiedAndTravelWithTheQueuedChange) {
  auto notifier = loadedNotifier();
  goOffline();
  ProfileUpdate update = cityEdit();
  update.avatarFile = pickedFile(u"me.png"_s);
  update.logoFile = pickedFile(u"logo.jpg"_s);
  update.stampFile = files.path() + u"/gone.png"_s;  // no longer on disk: skipped

  EXPECT_TRUE(test::await(notifier->updateFullProfile(update)));

  ASSERT_EQ(queued.size(), 1u);
  ASSERT_TRUE(queued.front().multipart);
  // A copy is named after its slot, a time stamp and the picked file's own extension: me.png
  // becomes avatar_1765872000000.png, and logo.jpg keeps its jpg.
  const QString avatar = media() + u"/avatar_1765872000000.png"_s;
  const QString logo = media() + u"/logo_1765872000000.jpg"_s;
  // One picked logo goes out under two field names, both pointing to the same copy. The stamp that
  // is not on disk leaves no entry and does not stop the save.
  const FormFiles expected{
      {u"profile_picture"_s, avatar}, {u"clinic_logo"_s, logo}, {u"partner_logo"_s, logo}};
  EXPECT_EQ(queued.front().files, expected);
  EXPECT_TRUE(QFileInfo::exists(avatar));
  // Until the server has the image, the user's picture is the path of the local copy, so the new
  // avatar can be shown while offline.
  EXPECT_EQ(notifier->state().user->profilePicture, avatar);
  EXPECT_EQ(storedProfile()->at("clinic_logo"), toStd(logo));
  EXPECT_EQ(storedProfile()->at("partner_logo"), toStd(logo));
}

TEST_F(ProfileSettingsNotifierTest, OnlineSaveSendsOneMultipartPatchAndTakesTheServersCopy) {
  auto notifier = loadedNotifier();
  ServerJson answer = serverProfile("Taiz");
  // The form sends Al Noor, so a different clinic name in the answer shows whether the server's
  // copy or the form's values end up in the state and the store.
  answer["clinic_name"] = "Al Noor Hospital";
  server.on("PATCH", "/api/profile/", Reply::success(answer));
  ProfileUpdate update = cityEdit();
  update.avatarFile = pickedFile(u"me.png"_s);

  EXPECT_TRUE(test::await(notifier->updateFullProfile(update)));

  const auto sent = server.received("PATCH", "/api/profile/");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(field(sent.front(), u"city"_s), u"Taiz"_s);
  EXPECT_EQ(field(sent.front(), u"offline_id"_s), u"uuid-1"_s);
  // The upload carries the name of the copy, not me.png as the user picked it.
  EXPECT_TRUE(sent.front().body.contains("filename=\"avatar_1765872000000.png\""));
  EXPECT_TRUE(queued.empty());
  EXPECT_EQ(notifier->state().profile->at("clinic_name"), "Al Noor Hospital");
  EXPECT_EQ(storedProfile()->at("clinic_name"), "Al Noor Hospital");
  EXPECT_EQ(notifier->state().successMessage, profile_messages::savedAndSynced);
}

TEST_F(ProfileSettingsNotifierTest, UnreachableServerQueuesTheChange) {
  auto notifier = loadedNotifier();
  // A 503 says nothing about the change itself, so it is handled like a lost connection: the write
  // is queued and the save still counts as a success. A 400, tested below, is a refusal.
  server.on("PATCH", "/api/profile/", Reply::error(503, u"maintenance"_s));

  EXPECT_TRUE(test::await(notifier->updateFullProfile(cityEdit())));

  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued.front().payload["city"], "Taiz");
  EXPECT_EQ(storedProfile()->at("city"), "Taiz");
  EXPECT_EQ(notifier->state().successMessage, profile_messages::savedAndQueued);
  EXPECT_TRUE(log.contains(LogLevel::warning, u"Online update failed, queuing for offline sync"_s));
}

// A refusal is the server's answer about the change itself: waiting in the
// outbox would not change it, and the user must not be told it was saved.
TEST_F(ProfileSettingsNotifierTest, RefusedChangeIsNeitherSavedNorQueued) {
  // One way for the server to refuse, and the text the user should read. A refusal can come with
  // HTTP 200 and a failing status in the body, so the status code alone does not decide. Without a
  // message from the server a fixed text is shown.
  struct Case {
    const char* name;
    Reply reply;
    QString shown;
  };
  const Case cases[] = {
      {"status error",
       Reply::json(200, {{"status", "error"}, {"message", "Wrong current password"}}),
       u"Wrong current password"_s},
      {"no message", Reply::json(200, {{"status", "failed"}}), profile_messages::serverRefused},
      {"400", Reply::error(400, u"Email already in use"_s), u"Email already in use"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so the recorded writes and credentials are emptied
    // for each case. loadedNotifier() resets the cached profile to Aden as well.
    queued.clear();
    auth->storedCredentials.clear();
    auto notifier = loadedNotifier();
    server.once("PATCH", "/api/profile/", c.reply);
    ProfileUpdate update = cityEdit();
    // A password and an image are added so that the checks below can see the whole change undone,
    // including its side effects outside the profile.
    update.newPassword = u"new-secret"_s;
    update.avatarFile = pickedFile(u"me.png"_s);

    EXPECT_FALSE(test::await(notifier->updateFullProfile(update)));

    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(notifier->state().errorMessage, c.shown);
    EXPECT_FALSE(notifier->state().successMessage);
    EXPECT_EQ(notifier->state().profile->at("city"), "Aden") << "the earlier values are back";
    EXPECT_EQ(storedProfile()->at("city"), "Aden");
    EXPECT_EQ(storedUser()->at("full_name"), "Sara Ali");
    EXPECT_TRUE(auth->storedCredentials.empty()) << "the refused password is not stored";
    // The copy made for the upload is removed again. The file name is the same in every case, so a
    // copy left behind by one would also fail the next.
    EXPECT_FALSE(QFileInfo::exists(media() + u"/avatar_1765872000000.png"_s));
  }
}

TEST_F(ProfileSettingsNotifierTest, OfflineSignInFollowsTheSavedSignInName) {
  // Seeds the sign-in the user saved earlier, which supplies both the login name and the old
  // password used below.
  test::await(session.saveLoginCredentials(u"sara@example.com"_s, u"old-secret"_s));
  auto notifier = loadedNotifier();
  goOffline();

  // Without a new password the saved one is stored again, under the saved name.
  EXPECT_TRUE(test::await(notifier->updateFullProfile(cityEdit())));
  // Every stored entry is recorded, so the list grows by one with each save: entry 0 comes from
  // this save, entry 1 from the one with the new password.
  ASSERT_EQ(auth->storedCredentials.size(), 1u);
  EXPECT_EQ(auth->storedCredentials[0].loginName, u"sara@example.com"_s);
  EXPECT_EQ(auth->storedCredentials[0].password, u"old-secret"_s);

  // A new password replaces the entry the user signs in with.
  ProfileUpdate update = cityEdit();
  update.newPassword = u"new-secret"_s;
  EXPECT_TRUE(test::await(notifier->updateFullProfile(update)));
  ASSERT_EQ(auth->storedCredentials.size(), 2u);
  EXPECT_EQ(auth->storedCredentials[1].loginName, u"sara@example.com"_s);
  EXPECT_EQ(auth->storedCredentials[1].password, u"new-secret"_s);
}

TEST_F(ProfileSettingsNotifierTest, WithoutSavedSignInThePhoneIsTheLoginName) {
  auto notifier = loadedNotifier();
  goOffline();
  // No saved password and no new one: the offline sign-in is left alone.
  EXPECT_TRUE(test::await(notifier->updateFullProfile(cityEdit())));
  EXPECT_TRUE(auth->storedCredentials.empty());

  ProfileUpdate update = cityEdit();
  update.newPassword = u"new-secret"_s;
  EXPECT_TRUE(test::await(notifier->updateFullProfile(update)));
  ASSERT_EQ(auth->storedCredentials.size(), 1u);
  // With no saved sign-in to take a name from, the phone number of the edit is used, although the
  // edit has an email address too.
  EXPECT_EQ(auth->storedCredentials[0].loginName, u"771234567"_s);
  // The sign-in is written to the session as well, so a later save finds a name and a password
  // there.
  const auto saved = test::await(session.readLoginCredentials());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->username, u"771234567"_s);
}

// A change the outbox could not keep exists nowhere: the user reads the
// outbox's own message and the form's values are not left looking saved.
TEST_F(ProfileSettingsNotifierTest, FailedQueueingIsAnErrorNotASuccess) {
  auto notifier = loadedNotifier();
  goOffline();
  // Offline and with a failing outbox the change has nowhere to go, so the save returns false and
  // the earlier values come back in both the state and the store.
  outbox->fails = true;
  EXPECT_FALSE(test::await(notifier->updateFullProfile(cityEdit())));
  EXPECT_EQ(notifier->state().errorMessage, u"لم يُحفظ."_s);
  EXPECT_FALSE(notifier->state().successMessage);
  EXPECT_FALSE(notifier->state().isSaving);
  EXPECT_EQ(notifier->state().profile->at("city"), "Aden");
  EXPECT_EQ(storedProfile()->at("city"), "Aden");
}

TEST(ProfilePayloadTest, EntriesFollowTheFormsValues) {
  // Text is trimmed, and blanks are treated by field: a blank biography is sent as an empty
  // string, which can clear it, while a blank clinic name is left out. Fields that were not set do
  // not appear. The comparison is with the dumped text, so the order of the entries counts too.
  ProfileUpdate doctor;
  doctor.firstName = u"  Sara "_s;
  doctor.biography = u"   "_s;
  doctor.consultationFee = 1500;
  doctor.specialization = u"cardiology"_s;
  doctor.clinicName = u"  "_s;
  const Json payload = buildProfilePayload(doctor, u"id-1"_s);
  EXPECT_EQ(payload.dump(),
            R"({"offline_id":"id-1","first_name":"Sara","bio":"","consultation_fee":"1500.0",)"
            R"("specialization":"cardiology"})");

  // Passwords are the exception to trimming, since blanks at either end may be part of them. The
  // biography is not set here, and unlike the blank one above it is missing from the payload.
  ProfileUpdate patient;
  patient.city = u"Aden"_s;
  patient.currentPassword = u" keep spaces "_s;
  EXPECT_EQ(buildProfilePayload(patient, u"id-2"_s).dump(),
            R"({"offline_id":"id-2","city":"Aden","old_password":" keep spaces "})");
}

}  // namespace
}  // namespace hc
