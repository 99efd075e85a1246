/*
 * Checks the conversion between JSON and PatientRecord in both directions. A table of odd inputs
 * goes through patientFromJson, and each row is compared with a default record that the row itself
 * adjusts. A second test fixes the defaults as literal values, and the last one writes a record
 * with patientToJson and reads it back. Together they show a lenient reader: unusable input leads
 * to a default or to no value, not to an error.
 */
#include "core/offline/patient_record.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

// Every case starts from the record of an empty map and states what differs.
TEST(PatientRecordReader, LenientCases) {
  struct Case {
    const char* name;
    const char* json;
    std::function<void(PatientRecord&)> expect;
  };
  // The age rows separate three results: a missing key gives 0, a whole number or its text gives
  // that number, and anything else present gives no age. 34.0 belongs to the last group because
  // JSON parses it as a real.
  const Case cases[] = {
      {"empty map", "{}", [](PatientRecord&) {}},
      {"not a map", "[1,2]", [](PatientRecord&) {}},
      {"numeric id", R"({"id":7})", [](PatientRecord& r) { r.patientId = "7"; }},
      {"patient_id wins over id", R"({"patient_id":"P-1","id":7})",
       [](PatientRecord& r) { r.patientId = "P-1"; }},
      {"null patient_id falls back to id", R"({"patient_id":null,"id":"x9"})",
       [](PatientRecord& r) { r.patientId = "x9"; }},
      {"age as text", R"({"age":"34"})", [](PatientRecord& r) { r.age = 34; }},
      {"age as number", R"({"age":34})", [](PatientRecord& r) { r.age = 34; }},
      {"age as word", R"({"age":"thirty"})", [](PatientRecord& r) { r.age = std::nullopt; }},
      {"age as fraction", R"({"age":34.5})", [](PatientRecord& r) { r.age = std::nullopt; }},
      {"age as real", R"({"age":34.0})", [](PatientRecord& r) { r.age = std::nullopt; }},
      {"age empty text", R"({"age":""})", [](PatientRecord& r) { r.age = std::nullopt; }},
      {"age null", R"({"age":null})", [](PatientRecord& r) { r.age = std::nullopt; }},
      {"age too large", R"({"age":"99999999999"})", [](PatientRecord& r) { r.age = std::nullopt; }},
      {"children as text", R"({"no_of_childrens":"3"})",
       [](PatientRecord& r) { r.noOfChildrens = 3; }},
      {"children as word", R"({"no_of_childrens":"many"})",
       [](PatientRecord& r) { r.noOfChildrens = std::nullopt; }},
      {"numbers become texts", R"({"phone":967700000001,"national_id":12,"job":true})",
       [](PatientRecord& r) {
         // This number is beyond 32 bits, so the row also shows that no digits are lost on the way
         // to text.
         r.phone = "967700000001";
         r.nationalId = "12";
         r.job = "true";
       }},
      {"null texts keep their defaults", R"({"full_name":null,"gender":null,"address":null})",
       [](PatientRecord&) {}},
      {"every text present",
       R"({"full_name":"سعاد علي","gender":"F","gender_display":"Female","phone":"777",
           "date_of_birth":"1990-02-01","allergies":"penicillin","chronic_conditions":"asthma",
           "special_notes":"wheelchair","address":"Street 5","governorate":"Aden",
           "marital_status":"married"})",
       [](PatientRecord& r) {
         r.fullName = QStringLiteral("سعاد علي");
         r.gender = "F";
         r.genderDisplay = "Female";
         r.phone = "777";
         r.dateOfBirth = "1990-02-01";
         r.allergies = "penicillin";
         r.chronicConditions = "asthma";
         r.specialNotes = "wheelchair";
         r.address = "Street 5";
         r.governorate = "Aden";
         r.maritalStatus = "married";
       }},
  };
  for (const auto& c : cases) {
    // Whole records are compared, so a row also fails when a field it does not mention changes.
    PatientRecord expected;
    expected.age = 0;  // a missing "age" reads as "0"
    expected.noOfChildrens = 0;
    c.expect(expected);
    EXPECT_EQ(patientFromJson(parseJson(c.json)), expected) << c.name;
  }
}

// The table above takes most defaults from PatientRecord itself. Here they are written out, so a
// changed default is noticed.
TEST(PatientRecordReader, EmptyMapDefaults) {
  const PatientRecord r = patientFromJson(Json::object());
  EXPECT_EQ(r.patientId, "");
  EXPECT_EQ(r.fullName, "Unknown");
  EXPECT_EQ(r.gender, "U");
  EXPECT_EQ(r.phone, "N/A");
  EXPECT_EQ(r.age, 0);
  EXPECT_EQ(r.noOfChildrens, 0);
  EXPECT_EQ(r.dateOfBirth, std::nullopt);
  EXPECT_EQ(r.nationalId, std::nullopt);
  EXPECT_EQ(r.maritalStatus, std::nullopt);
}

TEST(PatientRecordWriter, RoundTripKeepsTheSixteenKeysAndDropsOthers) {
  const Json input = parseJson(
      R"({"id":7,"full_name":"Omar","age":"41","ward":"B2","date_of_birth":null,"extra":[1]})");
  const Json written = patientToJson(patientFromJson(input));
  // Comparing the text fixes the key order as well as the values. The id 7 returns as patient_id
  // "7", the age "41" as a number, "ward" and "extra" disappear, and absent optional fields are
  // written as null.
  EXPECT_EQ(dumpCompact(written),
            R"({"patient_id":"7","full_name":"Omar","gender":"U","gender_display":"",)"
            R"("phone":"N/A","date_of_birth":null,"age":41,"allergies":"",)"
            R"("chronic_conditions":"","special_notes":"","national_id":null,"address":null,)"
            R"("governorate":null,"job":null,"marital_status":null,"no_of_childrens":0})");
  // Reading the written map gives the same record again, absent ages included.
  PatientRecord noAge = patientFromJson(input);
  // An absent age survives only because it is written as null. If the writer left the key out, it
  // would be read back as 0.
  noAge.age = std::nullopt;
  EXPECT_EQ(patientFromJson(patientToJson(noAge)), noAge);
  EXPECT_EQ(patientFromJson(written), patientFromJson(input));
}

}  // namespace
}  // namespace hc
