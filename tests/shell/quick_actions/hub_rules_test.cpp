/*
 * Checks the rules that decide what a quick-action hub shows: the record number read from a route,
 * whether a user counts as a hospital operator, and the area a path and role lead to. The rules
 * are called directly as functions, so the tests need no window, server or fixture. Area rules are
 * tried in a fixed order and the first match wins, so the area table is mainly a record of that
 * order.
 */
#include "shell/quick_actions/hub_rules.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST(HubRulesTest, RecordNumberIsTheLastSegmentReadAsARouteNumber) {
  struct Case {
    const char* path;
    std::optional<qint64> id;
  };
  // The base comes from the prefix, so 0x1F reads as 31, and a sign is accepted. A trailing slash
  // is skipped: "/lis/dossier/12/" still gives 12. Zero is a number here, not a missing one.
  // "12abc" is refused whole rather than read as 12, and twenty nines overflow qint64 and give
  // nothing.
  for (const Case c :
       {Case{"/doctor/workspace/57", 57}, Case{"/lis/dossier/12/", 12},
        Case{"/hospital/inpatient/0", 0}, Case{"/hospital/inpatient/-3", -3},
        Case{"/lis/report/0x1F", 31}, Case{"/x/+8", 8}, Case{"/hospital/ot-board", std::nullopt},
        Case{"/doctor/dashboard", std::nullopt}, Case{"/", std::nullopt}, Case{"", std::nullopt},
        Case{"/12abc", std::nullopt}, Case{"/x/99999999999999999999", std::nullopt}}) {
    EXPECT_EQ(patientIdFromLocation(QString::fromLatin1(c.path)), c.id) << c.path;
  }
}

TEST(HubRulesTest, HospitalOperatorByExactFacilityTypeOrRole) {
  EXPECT_TRUE(isHospitalOperator(u"hospital"_s, u"DOCTOR"_s));
  EXPECT_TRUE(isHospitalOperator(u"clinic"_s, u"NURSE"_s));
  // The role is trimmed and compared without regard to case, unlike the facility type, where
  // "Hospital" below does not match "hospital".
  EXPECT_TRUE(isHospitalOperator(u""_s, u"  nurse "_s));
  EXPECT_TRUE(isHospitalOperator(u""_s, u"ipd_manager"_s));
  EXPECT_TRUE(isHospitalOperator(u""_s, u"HOSPITAL_ADMIN"_s));
  EXPECT_FALSE(isHospitalOperator(u"Hospital"_s, u"DOCTOR"_s));
  EXPECT_FALSE(isHospitalOperator(u"clinic"_s, u"RECEPTIONIST"_s));
  // The overload taking a ShellUser must reach the same answer from the user's own fields.
  EXPECT_FALSE(isHospitalOperator(ShellUser{u"A"_s, u"DOCTOR"_s, u"1"_s, u"lab"_s}));
}

TEST(HubRulesTest, AreaFollowsTheRuleOrder) {
  struct Case {
    const char* path;
    const char* role;
    HubArea area;
  };
  // Two rows with the same path separate the role rule from the path rules: "/patients/12" is
  // pharmacy for " pharmacy " and none for DOCTOR. A path rule for the laboratory still beats that
  // role, as "/lis/dossier/3" shows.
  for (const Case c : {
           Case{"/finance/hub", "CASHIER", HubArea::finance},
           Case{"/reception/pos", "RECEPTIONIST", HubArea::finance},   // "/pos" before reception
           Case{"/hospital/rcm", "HOSPITAL_ADMIN", HubArea::finance},  // "/rcm" before hospital
           Case{"/doctor/posology", "DOCTOR", HubArea::finance},       // "/pos" anywhere
           Case{"/doctor/workspace/57", "DOCTOR", HubArea::doctor},
           Case{"/x/workspace", "NURSE", HubArea::doctor},
           Case{"/reception/queue", "RECEPTIONIST", HubArea::reception},
           Case{"/hospital/tpa-claims", "HOSPITAL_ADMIN", HubArea::hospital},
           Case{"/ipd/nursing-station", "NURSE", HubArea::hospital},
           Case{"/hospital/labs", "PHARMACY", HubArea::hospital},  // before the pharmacy rule
           Case{"/lis/accession", "LAB_TECH", HubArea::laboratory},
           Case{"/lis/dossier/3", "PHARMACY", HubArea::laboratory},
           Case{"/partner/pharmacy", "DOCTOR", HubArea::pharmacy},
           Case{"/patients/12", " pharmacy ", HubArea::pharmacy},
           Case{"/patients/12", "DOCTOR", HubArea::none},
           Case{"/specialties/patient/12/protocols", "DOCTOR", HubArea::none},
           Case{"/notifications", "", HubArea::none},
           Case{"/Finance/hub", "CASHIER", HubArea::none},  // case-sensitive
       }) {
    EXPECT_EQ(hubAreaFor(QString::fromLatin1(c.path), QString::fromLatin1(c.role)), c.area)
        << c.path << " " << c.role;
  }
}

}  // namespace
}  // namespace hc
