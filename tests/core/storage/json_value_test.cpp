/*
 * Checks that JSON documents survive conversion to stored values and back. The documents first go
 * through an encrypted box file that is closed and read again by a second store instance, then
 * single values pass straight through jsonToValue and valueToJson, which shows the stored kind
 * behind each number, list or map. The last test drives JsonBox itself with text keys: lookups,
 * batch writes, removals, and use after closing.
 */
#include "core/storage/json_value.h"
#include "core/errors.h"
#include "core/storage/json_box.h"

#include "store/zorel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace hc {
namespace {

using store::Value;

// JSON documents that must come back exactly (text form, key order, number kinds).
const char* const kRoundTrips[] = {
    "null",
    "true",
    "false",
    "0",
    "-7",
    "7.0",
    "-0.5",
    "1e+300",
    "9007199254740992",      // 2^53: still an exact stored integer
    "9007199254740993",      // beyond: kept as a big integer
    "-9223372036854775808",  // int64 minimum
    "18446744073709551615",  // uint64 maximum
    "\"\"",
    "\"مرحبا \\\"quoted\\\" \\u0000 end\"",
    "[]",
    "{}",
    "[1,1.0,\"1\",true,null,[],{}]",
    R"({"z":1,"a":{"y":[1,2.5,{"k":null}],"b":"x"},"m":-3})",
    R"({"id":"p-1","age":41,"weight":72.5,"tags":["a","b"],"address":{"city":"Riyadh"}})",
};

TEST(JsonValue, DocumentsRoundTripThroughAnEncryptedBoxFile) {
  QTemporaryDir dir;
  // Both openings need this same key, so it is made once, outside the inner block that ends the
  // first store's life.
  const std::array<std::uint8_t, 32> key = store::Zorel::generateSecureKey();
  {
    store::Zorel zorel;
    zorel.init(dir.path().toStdString());
    JsonBox box(zorel.openBox("docs", std::make_shared<store::AesBoxCipher>(key)));
    // The position in kRoundTrips is the key, so the reading loop must count in the same order as
    // this one.
    int i = 0;
    for (const char* text : kRoundTrips) box.put(QString::number(i++), parseJson(text));
  }
  store::Zorel zorel;  // a new instance reads the file afresh
  zorel.init(dir.path().toStdString());
  JsonBox box(zorel.openBox("docs", std::make_shared<store::AesBoxCipher>(key)));
  int i = 0;
  for (const char* text : kRoundTrips) {
    SCOPED_TRACE(text);
    const std::optional<Json> back = box.find(QString::number(i++));
    ASSERT_TRUE(back.has_value());
    // The source text is parsed and dumped too, so the comparison does not depend on how a number
    // or escape was spelled.
    EXPECT_EQ(dumpCompact(*back), dumpCompact(parseJson(text)));
    // An unsigned number also counts as an integer here, so 18446744073709551615 must not come
    // back as a real or a string.
    EXPECT_EQ(back->is_number_integer(), parseJson(text).is_number_integer());
    EXPECT_EQ(back->is_number_float(), parseJson(text).is_number_float());
  }
}

TEST(JsonValue, NumberKindsAndMapOrderInTheStoredValue) {
  EXPECT_EQ(jsonToValue(parseJson("7")).kind(), Value::Kind::integer);
  EXPECT_EQ(jsonToValue(parseJson("7.0")).kind(), Value::Kind::real);
  // Integers stay plain up to 2^53 in size; one more, 9007199254740993, switches to bigInt.
  EXPECT_EQ(jsonToValue(parseJson("9007199254740993")).kind(), Value::Kind::bigInt);
  EXPECT_EQ(jsonToValue(parseJson("-9007199254740992")).kind(), Value::Kind::integer);
  // Arrays are untyped lists, so each element keeps its kind.
  EXPECT_EQ(jsonToValue(parseJson("[1,2]")).kind(), Value::Kind::list);

  // The keys are deliberately out of alphabetical order, because sorted keys could not reveal a
  // lost insertion order.
  const Value map = jsonToValue(parseJson(R"({"b":1,"a":2})"));
  std::vector<std::string> keys;
  for (const auto& entry : map.as<store::Map>()) keys.push_back(entry.first.as<std::string>());
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
}

TEST(JsonValue, StoredKindsWithoutAJsonTwinReadAsTheNearestJson) {
  // JSON keys must be text, so the integer key 1 is expected as "1" and the boolean key as "true".
  store::Map intKeys;
  intKeys.set(Value(1), Value("one"));
  intKeys.set(Value(true), Value(2.5));
  // The two big integers take different paths: 42 fits a JSON number, while the 30-digit one
  // becomes a string so that no digit is lost. The date is 1700000000123 ms after the epoch,
  // written in UTC with its milliseconds.
  const struct {
    Value value;
    const char* json;
  } cases[] = {
      {Value(store::IntList{1, -2}), "[1,-2]"},
      {Value(store::DoubleList{1.0, 0.5}), "[1.0,0.5]"},
      {Value(store::BoolList{true, false}), "[true,false]"},
      {Value(store::StringList{"a", "b"}), R"(["a","b"])"},
      {Value(intKeys), R"({"1":"one","true":2.5})"},
      {Value(store::DateTime::fromMilliseconds(1700000000123, true)),
       R"("2023-11-14T22:13:20.123Z")"},
      {Value(store::BigInt::parse("123456789012345678901234567890")),
       R"("123456789012345678901234567890")"},
      {Value(store::BigInt(42)), "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(dumpCompact(valueToJson(c.value)), c.json);
  }
}

TEST(JsonValue, BytesAndBinaryConvertBothWays) {
  const Json binary = Json::binary({0, 1, 255});
  const Value bytes = jsonToValue(binary);
  EXPECT_EQ(bytes, Value(store::Bytes{0, 1, 255}));
  EXPECT_EQ(valueToJson(bytes), binary);
}

struct Record : store::CustomValue {};

// The second case hides the record behind a convertible element, so the error must also come out
// of the recursion into a list.
TEST(JsonValue, RecordsHaveNoJsonFormAtAnyDepth) {
  EXPECT_THROW(valueToJson(Value(std::make_shared<Record>())), FormatError);
  EXPECT_THROW(valueToJson(Value(store::List{Value(1), Value(std::make_shared<Record>())})),
               FormatError);
}

TEST(JsonBoxTest, TextKeysWritesAndRemovals) {
  QTemporaryDir dir;
  store::Zorel zorel;
  zorel.init(dir.path().toStdString());
  JsonBox box(zorel.openBox("Patients_SSOT"));
  EXPECT_EQ(box.name(), QStringLiteral("patients_ssot"));
  EXPECT_FALSE(box.find(QStringLiteral("p1")).has_value());
  EXPECT_EQ(box.get(QStringLiteral("p1"), Json("none")), Json("none"));

  // The batch is given as p2, p1, n, so the sorted result n, p1, p2 below cannot come from
  // insertion order.
  box.putAll({{QStringLiteral("p2"), Json{{"name", "Huda"}}},
              {QStringLiteral("p1"), Json{{"name", "Ali"}}},
              {QStringLiteral("n"), nullptr}});
  EXPECT_EQ(box.size(), 3u);
  EXPECT_EQ(box.get(QStringLiteral("n"), Json("fallback")), Json(nullptr));  // a stored null
  // Values come in key order.
  EXPECT_EQ(dumpCompact(Json(box.values())), R"([null,{"name":"Ali"},{"name":"Huda"}])");

  // Removing a key that is not there must neither throw nor change the size: 3 entries less the 2
  // removed next leaves 1.
  box.remove(QStringLiteral("absent"));
  box.removeAll({QStringLiteral("p1"), QStringLiteral("n")});
  EXPECT_EQ(box.size(), 1u);
  EXPECT_TRUE(box.contains(QStringLiteral("p2")));
  // A key of 300 characters is refused with an exception instead of being cut short.
  EXPECT_THROW(box.put(QString(300, QLatin1Char('k')), 1), store::ZorelError);

  box.box().close();
  EXPECT_THROW(box.find(QStringLiteral("p2")), store::ZorelError);
}

}  // namespace
}  // namespace hc
