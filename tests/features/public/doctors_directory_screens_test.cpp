// The doctors directory and a doctor's public profile as anyone drives them:
// searching on Enter only, the cards' texts in both languages, the tap that
// opens a profile, and the profile's waiting, sparse and full forms.

#include "features/public/ui/doctors_directory_screen.h"
#include "features/public/ui/public_doctor_profile_screen.h"
#include "public_screens_fixture.h"

#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "support/await.h"
#include "support/test_output.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// Both screens are driven through the router and the host, so the tests also cover that a route
// builds the right page and that a tap leads to the right location.
class DoctorsDirectoryScreensTest : public test::PublicScreensTest {
 protected:
  // The reply is set before the page opens, because opening it starts the first search. The helper
  // returns once the page has left its loading form and pending events have run, so the cards can
  // be read directly.
  DoctorsDirectoryScreen* openDirectory(const ServerJson& rows) {
    server.on("GET", u"/api/public/doctors/"_s,
              Reply::success({{"results", rows}, {"has_more", false}}));
    auto* screen = qobject_cast<DoctorsDirectoryScreen*>(open(u"/public/doctors"_s));
    EXPECT_NE(screen, nullptr);
    EXPECT_TRUE(waitUntil([&] { return screen->shownPage() != u"loading"_s; }));
    QCoreApplication::processEvents();
    return screen;
  }
  // Gathers the texts of one kind of label over all cards, in order, so one comparison covers
  // every doctor in the list.
  static QStringList texts(QWidget* screen, const QString& name) {
    QStringList shown;
    for (QLabel* label : screen->findChildren<QLabel*>(name)) shown << label->text();
    return shown;
  }
};

TEST_F(DoctorsDirectoryScreensTest, SearchOnEnterOnlyAndCardsReadInBothLanguages) {
  // The second doctor has nothing but an id and a name, to show what a card falls back on when
  // fields are missing.
  const ServerJson rows = ServerJson::array({{{"id", 7},
                                              {"full_name", "Omar Khalil"},
                                              {"full_name_ar", "عمر خليل"},
                                              {"specialization", "general_surgery"},
                                              {"rating", 4.9},
                                              {"experience_years", 21}},
                                             {{"id", 8}, {"full_name", "Rana Qasem"}}});
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    // Drops the host with the page made in the other language, so the cards are built anew.
    host.reset();
    DoctorsDirectoryScreen* screen = openDirectory(rows);
    ASSERT_EQ(screen->shownPage(), u"list"_s);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    // The "Dr." prefix stays the same in both languages. The second doctor has no Arabic name, so
    // the English one is shown in Arabic too.
    EXPECT_EQ(
        texts(screen, u"doctorCardName"_s),
        (QStringList{arabic ? u"Dr. عمر خليل"_s : u"Dr. Omar Khalil"_s, u"Dr. Rana Qasem"_s}));
    // The code general_surgery is shown with a space for the underscore and in capitals; a doctor
    // without a specialization reads "Specialist".
    EXPECT_EQ(texts(screen, u"doctorCardSpecialty"_s),
              (QStringList{u"GENERAL SURGERY"_s, u"Specialist"_s}));
    EXPECT_EQ(texts(screen, u"doctorCardRating"_s), (QStringList{u"4.9"_s, u"0.0"_s}));
    if (!arabic) {
      EXPECT_EQ(texts(screen, u"doctorCardExperience"_s), (QStringList{u"+21 Yrs"_s, u"+0 Yrs"_s}));
    }
  }

  // Takes up the screen left by the last round, which is the Arabic one, since the loop's own
  // variable is out of scope.
  DoctorsDirectoryScreen* screen = qobject_cast<DoctorsDirectoryScreen*>(host->currentPageWidget());
  // Both rounds have already sent searches, so the later checks count from here instead of from
  // zero.
  const int asked = static_cast<int>(requests(u"/api/public/doctors/"_s).size());
  QTest::keyClicks(screen->searchField(), u"heart"_s);
  // Runs pending events, so that a search set off by typing would have a chance to show up in the
  // count.
  QCoreApplication::processEvents();
  EXPECT_EQ(requests(u"/api/public/doctors/"_s).size(), asked) << "typing alone asks nothing";
  QTest::keyClick(screen->searchField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return requests(u"/api/public/doctors/"_s).size() == asked + 1; }));
  EXPECT_EQ(requests(u"/api/public/doctors/"_s).last().queryItem(u"q"_s), u"heart"_s);

  // The new search may have put the list back into its loading form, so the cards are waited for.
  // The first card belongs to doctor 7, hence the location expected below.
  ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<AppCard*>().isEmpty(); }));
  QTest::mouseClick(screen->findChildren<AppCard*>()[0], Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/public/doctors/7"_s);
}

TEST_F(DoctorsDirectoryScreensTest, ProfileWaitsForItsDetailsThenShowsWhatItHas) {
  server.on("GET", u"/api/public/doctors/"_s,
            Reply::success({{"results", ServerJson::array()}, {"has_more", false}}));
  // The delay of 200 ms leaves time to see the loading form before the details arrive. The empty
  // list of sub-specialties must hide its section just as the missing clinic hides its own.
  server.once(
      "GET", u"/api/public/doctors/8/"_s,
      Reply::success(
          {{"id", 8}, {"full_name", "Rana Qasem"}, {"sub_specialties", ServerJson::array()}})
          .after(std::chrono::milliseconds(200)));
  setLanguage("en");
  setRole(u"PATIENT"_s);
  auto* profile = qobject_cast<PublicDoctorProfileScreen*>(open(u"/public/doctors/8"_s));
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->shownPage(), u"loading"_s);
  ASSERT_TRUE(waitUntil([&] { return profile->shownPage() == u"profile"_s; }));
  // With no ratings or comments in the reply, the profile states this in words and zeros, whereas
  // the clinic and sub-specialty sections are left out altogether.
  EXPECT_EQ(profile->findChild<QLabel*>(u"doctorProfileNoReviews"_s)->text(), u"No reviews yet."_s);
  EXPECT_EQ(profile->findChild<QWidget*>(u"doctorProfileClinic"_s), nullptr);
  EXPECT_EQ(profile->findChild<QWidget*>(u"doctorProfileSubSpecialties"_s), nullptr);
  EXPECT_EQ(profile->findChild<QLabel*>(u"doctorProfileRating"_s)->text(), u"0.0"_s);
  EXPECT_EQ(profile->findChild<QLabel*>(u"doctorProfileReviews"_s)->text(), u"0"_s);
  EXPECT_EQ(profile->findChild<QLabel*>(u"doctorProfileSpecialty"_s)->text(), u"Specialist"_s);

  // The button is pressed in the patient's role set above, for which it leads to the booking page.
  QTest::mouseClick(profile->findChild<QPushButton*>(u"doctorProfileBook"_s), Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/patient/book"_s);

  // A failed load keeps the indicator.
  server.once("GET", u"/api/public/doctors/9/"_s, Reply::error(500, u"down"_s));
  // Uses another doctor, because number 8 has been loaded by now and could be shown without
  // asking.
  auto* failed = qobject_cast<PublicDoctorProfileScreen*>(open(u"/public/doctors/9"_s));
  ASSERT_NE(failed, nullptr);
  // Waits until the server has been asked. Without this, the loading form would be found simply
  // because the load hadn't begun.
  ASSERT_TRUE(waitUntil([&] { return !requests(u"/api/public/doctors/9/"_s).isEmpty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(failed->shownPage(), u"loading"_s);
}

TEST_F(DoctorsDirectoryScreensTest, ScreenshotsOfTheDirectoryAndFullAndSparseProfiles) {
  // Fills every section that the test above finds hidden or empty; the sparse doctor below has
  // just an id and a name. Together they give the two extremes of the profile's layout.
  const ServerJson full{
      {"id", 7},
      {"full_name", "Omar Khalil"},
      {"full_name_ar", "عمر خليل"},
      {"specialization", "general_surgery"},
      {"rating", 4.9},
      {"experience_years", 21},
      {"reviews_count", 84},
      {"bio", "Consultant surgeon with 21 years in the network's hospitals."},
      {"sub_specialties", ServerJson::array({"Laparoscopy", "Hernia repair"})},
      {"clinic_details", {{"name", "Demo Facility Clinics"}, {"address", "Hadda Street"}}},
      {"recent_reviews",
       ServerJson::array(
           {{{"patient_name", "Ali M."}, {"rating", 5}, {"comment", "Clear explanations."}}})}};
  const ServerJson sparse{{"id", 8}, {"full_name", "Rana Qasem"}};
  server.on("GET", u"/api/public/doctors/7/"_s, Reply::success(full));
  server.on("GET", u"/api/public/doctors/8/"_s, Reply::success(sparse));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    host.reset();
    // A new router as well as a new host, so the last profile of the previous language isn't still
    // on the route.
    router.reset();
    const QString suffix = QLatin1String(language);
    DoctorsDirectoryScreen* directory = openDirectory(ServerJson::array({full, sparse}));
    // The cards are animated as they enter, and a picture taken earlier would catch them half way.
    ASSERT_TRUE(waitUntil([&] { return !directory->list()->isAnimatingEntries(); }));
    test::saveScreenshot(*host, u"public"_s, u"doctors_directory_"_s + suffix);
    // Each pair joins a route to the word that names its screenshot, for example
    // doctor_profile_full_ar.
    for (const auto& [path, name] : {std::pair{u"/public/doctors/7"_s, u"full"_s},
                                     std::pair{u"/public/doctors/8"_s, u"sparse"_s}}) {
      auto* profile = qobject_cast<PublicDoctorProfileScreen*>(open(path));
      ASSERT_NE(profile, nullptr);
      ASSERT_TRUE(waitUntil([&] { return profile->shownPage() == u"profile"_s; }));
      QCoreApplication::processEvents();
      test::saveScreenshot(*host, u"public"_s, u"doctor_profile_%1_%2"_s.arg(name, suffix));
    }
  }
}

}  // namespace
}  // namespace hc
