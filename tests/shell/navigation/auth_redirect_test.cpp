/*
 * Checks the navigation rules as tables of input and expected result, calling plain functions
 * without a router or a widget. One function turns a raw role string into a start path. The other
 * takes the sign-in state and a path, and returns either the path to go to instead or nullopt,
 * which lets the navigation go on unchanged. The cases share no state, so their order does not
 * matter.
 */
#include "shell/navigation/auth_redirect.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Unknown, empty and blank roles fall back to /home instead of failing. Inner characters must
// match exactly: the key "GOV_QUALITY ASSURANCE" has one space, so an underscore or a second space
// in that place ends on /home.
TEST(HomePathForRole, EveryRoleStartsOnItsOwnPath) {
  const std::vector<std::pair<QString, QString>> cases = {
      {u"SUPERUSER"_s, u"/home"_s},
      {u"HOSPITAL_ADMIN"_s, u"/hospital/master-dashboard"_s},
      {u"HR_MANAGER"_s, u"/home"_s},
      {u"SURGEON"_s, u"/doctor/dashboard"_s},
      {u"DOCTOR"_s, u"/doctor/dashboard"_s},
      {u"DENTIST"_s, u"/home"_s},
      {u"STUDENT"_s, u"/home"_s},
      {u"RECEPTIONIST"_s, u"/reception/queue"_s},
      {u"CASHIER"_s, u"/reception/pos"_s},
      {u"ACCOUNTANT"_s, u"/reception/pos"_s},
      {u"NURSE"_s, u"/hospital/interactive-map"_s},
      {u"IPD_MANAGER"_s, u"/hospital/interactive-map"_s},
      {u"LABORATORY"_s, u"/lis/accession"_s},
      {u"LAB_TECH"_s, u"/lis/accession"_s},
      {u"RADIOLOGY"_s, u"/hospital/labs"_s},
      {u"RAD_TECH"_s, u"/home"_s},
      {u"PHARMACY"_s, u"/hospital/labs"_s},
      {u"SUPPLIER"_s, u"/hospital/labs"_s},
      {u"AGGREGATOR"_s, u"/home"_s},
      {u"DISTRIBUTOR"_s, u"/distributor/dashboard"_s},
      {u"SUPERVISOR_DISTRIBUTOR"_s, u"/distributor/dashboard"_s},
      {u"PATIENT"_s, u"/patient/dashboard"_s},
      {u"GOV_MOH"_s, u"/gov/dashboard"_s},
      {u"GOV_SBDMA"_s, u"/gov/dashboard"_s},
      {u"GOV_QUALITY ASSURANCE"_s, u"/gov/dashboard"_s},
      // The role key is trimmed and upper-cased, nothing more.
      {u"  laboratory \t"_s, u"/lis/accession"_s},
      {u"gov_quality assurance"_s, u"/gov/dashboard"_s},
      {u"Gov_Quality Assurance"_s, u"/gov/dashboard"_s},
      {u"GOV_QUALITY_ASSURANCE"_s, u"/home"_s},
      {u"GOV_QUALITY  ASSURANCE"_s, u"/home"_s},
      {u"LAB TECH"_s, u"/home"_s},
      {u"nurse"_s, u"/hospital/interactive-map"_s},
      {u"JANITOR"_s, u"/home"_s},
      {u""_s, u"/home"_s},
      {u"   "_s, u"/home"_s},
  };
  for (const auto& [role, path] : cases) {
    EXPECT_EQ(homePathForRole(role), path) << role.toStdString();
  }
}

// Public paths mix two kinds of match. "/public" and "/login" are bare text prefixes without a
// segment boundary, so "/publicity" and "/loginpage" pass too, while "/splash" is exact and
// "/splash/again" goes to the login page.
TEST(AuthRedirect, SignedOutUsersStayOnPublicPathsAndGoToLoginElsewhere) {
  const AuthRedirectInput signedOut{false, {}};
  const std::vector<std::pair<QString, std::optional<QString>>> cases = {
      {u"/splash"_s, std::nullopt},
      {u"/public/doctors/12"_s, std::nullopt},
      {u"/public/market-insights"_s, std::nullopt},
      {u"/publicity"_s, std::nullopt},
      {u"/reception/tv"_s, std::nullopt},
      {u"/login"_s, std::nullopt},
      {u"/loginpage"_s, std::nullopt},
      {u"/signup"_s, std::nullopt},
      {u"/signup/step-2"_s, std::nullopt},
      {u"/register"_s, std::nullopt},
      {u"/"_s, u"/login"_s},
      {u"/home"_s, u"/login"_s},
      {u"/doctor/dashboard"_s, u"/login"_s},
      {u"/reception/tv/board"_s, u"/login"_s},  // "/reception/tv" is public as an exact path only
      {u"/reception/queue"_s, u"/login"_s},
      {u"/splash/again"_s, u"/login"_s},
      {u"/telemedicine/77"_s, u"/login"_s},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(authRedirect(signedOut, path), expected) << path.toStdString();
  }
}

// Sign-in pages lead to "/", not straight to the role's start path, and "/" itself gives nullopt,
// so the redirect settles after one step. The role is not used as an access check here: a DOCTOR
// may open "/lis/accession", and an unknown path also passes through.
TEST(AuthRedirect, SignedInUsersLeaveTheSignInPagesOnly) {
  const AuthRedirectInput signedIn{true, u"DOCTOR"_s};
  const std::vector<std::pair<QString, std::optional<QString>>> cases = {
      {u"/splash"_s, std::nullopt},
      {u"/login"_s, u"/"_s},
      {u"/loginpage"_s, u"/"_s},
      {u"/signup"_s, u"/"_s},
      {u"/signup/anything/below"_s, u"/"_s},
      {u"/register"_s, u"/"_s},
      {u"/"_s, std::nullopt},
      {u"/home"_s, std::nullopt},
      {u"/public/doctors"_s, std::nullopt},
      {u"/reception/tv"_s, std::nullopt},
      {u"/lis/accession"_s, std::nullopt},
      {u"/no/such/page"_s, std::nullopt},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(authRedirect(signedIn, path), expected) << path.toStdString();
  }
}

}  // namespace
}  // namespace hc
