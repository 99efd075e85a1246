// The turnkey records read the server's rows leniently and refuse only values
// of the wrong kind; the state's clear flags win over values given with them.

#include "features/partners/data/turnkey_records.h"
#include "core/errors.h"
#include "features/partners/state/turnkey_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs a table of named cases, each a lambda that builds a record from inline JSON and checks its
// fields, without a server or fixture. The loop at the end calls them in order under a trace with
// the case's name, which tells a failure in one lambda from the others. The checks are EXPECTs, so
// a wrong value does not stop the cases after it.
TEST(TurnkeyRecordsTest, RowsReadWithTheirDefaults) {
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"facility without a type is a clinic",
       [] {
         // The numeric id 12 comes out as the text "12", while the text "true" is not converted to
         // a boolean.
         const ManagedFacility f = ManagedFacility::fromJson({{"id", 12}, {"is_active", "true"}});
         EXPECT_EQ(f.facilityType, u"clinic"_s);
         EXPECT_FALSE(f.isHospital());
         EXPECT_EQ(f.id, u"12"_s);
         EXPECT_EQ(f.name, u"Unknown Facility"_s);
         EXPECT_FALSE(f.isActive) << "only the boolean true is active";
       }},
      {"a type that differs in case is no hospital",
       [] {
         EXPECT_FALSE(ManagedFacility::fromJson({{"facility_type", "Hospital"}}).isHospital());
         EXPECT_TRUE(ManagedFacility::fromJson({{"facility_type", "hospital"}}).isHospital());
       }},
      {"staff without role keys is a receptionist, an unreadable id 0",
       [] {
         // The id "x" becomes 0 and does not throw, so one bad id does not cost the whole row.
         const ProxyStaffMember m = ProxyStaffMember::fromJson({{"id", "x"}});
         EXPECT_EQ(m.role, u"RECEPTIONIST"_s);
         EXPECT_EQ(m.roleDisplay, u"Receptionist"_s);
         EXPECT_EQ(m.id, 0);
         EXPECT_EQ(m.fullName, u"Unknown Personnel"_s);
       }},
      {"beds from a text or a number",
       [] {
         // The text "8" and the number 8 both give 8; a missing key gives 0.
         EXPECT_EQ(ProxyWard::fromJson({{"total_beds", "8"}}).totalBeds, 8);
         EXPECT_EQ(ProxyWard::fromJson({{"total_beds", 8}}).totalBeds, 8);
         EXPECT_EQ(ProxyWard::fromJson(Json::object()).totalBeds, 0);
       }},
      {"credentials with only a doctor's name are a surgeon's",
       [] {
         // doctor_name supplies the name and also decides the role. With no name key at all, both
         // fall back to the administrator's, and the username is still read.
         const auto c = ProvisionedCredentials::fromJson({{"doctor_name", "Dr. Huda"}});
         EXPECT_EQ(c.name, u"Dr. Huda"_s);
         EXPECT_EQ(c.role, u"SURGEON"_s);
         const auto none = ProvisionedCredentials::fromJson({{"username", "777"}});
         EXPECT_EQ(none.name, u"Administrator"_s);
         EXPECT_EQ(none.role, u"ADMIN"_s);
         EXPECT_EQ(none.username, u"777"_s);
       }},
      {"a dashboard without counts or lists",
       [] {
         const ProxyDashboard d = parseProxyDashboard({{"clinic", {{"id", "c1"}}}});
         EXPECT_EQ(d.totalPatients, 0);
         EXPECT_TRUE(d.staff.empty() && d.departments.empty() && d.wards.empty());
         EXPECT_EQ(d.facility.id, u"c1"_s);
       }},
      {"a dashboard of the wrong kind is refused",
       [] {
         // Four refusals: the clinic as text, no clinic at all, staff holding a bare number where
         // a row belongs, and a count of "x". Leniency differs by field: a staff id of "x" above
         // reads as 0, but total_patients of "x" throws.
         EXPECT_THROW(parseProxyDashboard({{"clinic", "c1"}}), FormatError);
         EXPECT_THROW(parseProxyDashboard(Json::object()), FormatError);
         EXPECT_THROW(parseProxyDashboard({{"clinic", Json::object()}, {"staff", {1}}}),
                      FormatError);
         EXPECT_THROW(parseProxyDashboard({{"clinic", Json::object()}, {"total_patients", "x"}}),
                      FormatError);
       }},
      {"an error given with clearMessages is dropped",
       [] {
         // Designated initialisers must follow the order in which the fields are declared, so
         // clearMessages stays last. Both "boom" and "ok" come out empty.
         const TurnkeyState s = TurnkeyState{}.copyWith(
             {.errorMessage = u"boom"_s, .successMessage = u"ok"_s, .clearMessages = true});
         EXPECT_FALSE(s.errorMessage);
         EXPECT_FALSE(s.successMessage);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

}  // namespace
}  // namespace hc
