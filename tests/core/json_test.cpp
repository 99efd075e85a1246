/*
 * Checks the JSON layer in the order a document passes through it: parsing, with its limits on
 * nesting and number range, then turning values into text, then reading fields. The lenient
 * readers take numbers and flags from texts too and return a fallback for what they cannot read,
 * while the strict ones throw a FormatError that names the key. Integers and reals stay distinct
 * throughout, so that 10 and 10.0 are written back as they came.
 */
#include "core/json.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace hc {
namespace {

TEST(JsonTextForm, NumbersKeepTheirKind) {
  struct Case {
    const char* json;
    const char* text;
  };
  // Strings lose their quotes at the top level, reals keep a trailing ".0", and object keys keep
  // their order. The largest unsigned 64-bit number has to survive without turning into a real or
  // a negative number.
  const Case cases[] = {
      {"7", "7"},
      {"-12", "-12"},
      {"1500.0", "1500.0"},
      {"98.0", "98.0"},
      {"0.1", "0.1"},
      {"2500.5", "2500.5"},
      {"true", "true"},
      {"false", "false"},
      {"null", "null"},
      {"\"abc\"", "abc"},
      {"[1,2.5]", "[1,2.5]"},
      {"{\"b\":1,\"a\":2}", "{\"b\":1,\"a\":2}"},
      {"1e21", "1e+21"},
      {"18446744073709551615", "18446744073709551615"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textForm(parseJson(c.json)), c.text) << c.json;
  }
}

TEST(JsonTextForm, IntegerAndRealStayApartThroughARoundTrip) {
  Json doc = parseJson(R"({"z":10,"a":10.0,"m":{"y":1,"b":2}})");
  EXPECT_TRUE(doc["z"].is_number_integer());
  EXPECT_TRUE(doc["a"].is_number_float());
  // Key order is kept, reals keep their fraction.
  EXPECT_EQ(dumpCompact(doc), R"({"z":10,"a":10.0,"m":{"y":1,"b":2}})");
}

// The two entry points differ just in how they report: parseJson throws, tryParseJson gives an
// empty optional.
TEST(JsonParse, MalformedTextIsAFormatError) {
  EXPECT_THROW(parseJson("{\"a\":"), FormatError);
  EXPECT_FALSE(tryParseJson("not json").has_value());
  EXPECT_TRUE(tryParseJson("[]").has_value());
}

// Builds a text of the given depth: nested(2) is [[]] and nested(2, '{') is {"k":{"k":1}}. An
// object needs a value after its key, hence the 1 when no inner text is given; an array may stay
// empty.
std::string nested(int depth, char open = '[', const std::string& inner = "") {
  const char close = open == '[' ? ']' : '}';
  std::string text;
  for (int i = 0; i < depth; ++i) text += open == '[' ? "[" : "{\"k\":";
  text += inner.empty() ? (open == '[' ? "" : "1") : inner;
  text.append(static_cast<std::size_t>(depth), close);
  return text;
}

TEST(JsonParse, NestingIsBoundedAtTheStoresDepth) {
  struct Case {
    std::string text;
    bool parses;
  };
  // The limit itself parses and one level more does not. In the last two cases the string holds
  // one escaped backslash, so the quote after it really closes the string. Reading that quote as
  // escaped would hide the brackets that follow. The outer bracket counts as a level too, so
  // kMaxJsonDepth - 1 inside it just fits.
  const Case cases[] = {
      {nested(kMaxJsonDepth), true},
      {nested(kMaxJsonDepth, '{'), true},
      {nested(kMaxJsonDepth + 1), false},
      {nested(kMaxJsonDepth + 1, '{'), false},
      // A hostile body of 100,000 levels, closed or left open.
      {nested(100'000), false},
      {std::string(100'000, '['), false},
      // Brackets inside strings, escaped quotes included, are text.
      {nested(kMaxJsonDepth, '[', "\"" + std::string(1000, '[') + "\\\"[[[\""), true},
      {"[\"\\\\\"," + nested(kMaxJsonDepth - 1) + "]", true},
      {"[\"\\\\\"," + nested(kMaxJsonDepth) + "]", false},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters, since the longest case has 200,000.
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(tryParseJson(c.text).has_value(), c.parses);
    if (c.parses) {
      EXPECT_NO_THROW(parseJson(c.text));
    } else {
      EXPECT_THROW(parseJson(c.text), FormatError);
    }
  }
}

// 1e500 is valid JSON grammar but beyond the range of a double, and it must not slip through as
// infinity.
TEST(JsonParse, NumberOutOfRangeIsAFormatError) {
  EXPECT_THROW(parseJson("[1e500]"), FormatError);
  EXPECT_FALSE(tryParseJson("[1e500]").has_value());
}

TEST(JsonLenient, NumbersFromNumbersAndTexts) {
  // Texts are trimmed and have to be a number as a whole, so "12a" gives the fallback instead of
  // 12. Booleans and null do not count as numbers.
  Json doc = parseJson(R"({"i":3,"r":2.75,"t":" 12.5 ","bad":"12a","b":true,"n":null})");
  EXPECT_DOUBLE_EQ(numberOr(doc, "i"), 3.0);
  EXPECT_DOUBLE_EQ(numberOr(doc, "r"), 2.75);
  EXPECT_DOUBLE_EQ(numberOr(doc, "t"), 12.5);
  EXPECT_DOUBLE_EQ(numberOr(doc, "bad", -1), -1);
  EXPECT_DOUBLE_EQ(numberOr(doc, "b", -1), -1);
  EXPECT_DOUBLE_EQ(numberOr(doc, "n", -1), -1);
  EXPECT_DOUBLE_EQ(numberOr(doc, "missing", 4), 4);
  // Asking an array for a key is no error; it gives the fallback, like a missing key.
  EXPECT_DOUBLE_EQ(numberOr(Json::array(), "i", 9), 9);

  EXPECT_EQ(wholeNumberOr(doc, "i"), 3);
  EXPECT_EQ(wholeNumberOr(doc, "r"), 2);  // truncated
  EXPECT_EQ(wholeNumberOr(doc, "t"), 12);
  EXPECT_EQ(wholeNumberOr(doc, "bad", -1), -1);
  EXPECT_EQ(readWholeNumber(parseJson("18446744073709551615")), std::nullopt);  // not -1
}

// Stricter than wholeNumberOr, which truncates 2.75 to 2: here 3.0 and "1e3" are refused although
// their values are whole. The last number does not fit a signed 64-bit integer.
TEST(JsonLenient, IntegerTextsRefuseFractionsWhateverTheirForm) {
  const Json doc = parseJson(
      R"([7, " -12 ", "+5", 3.0, "3.0", "1e3", "+-5", "", true, null, "12a", 18446744073709551615])");
  const std::vector<std::optional<long long>> expected{7,
                                                       -12,
                                                       5,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt};
  // Asserted, since the loop below uses one index for both lists.
  ASSERT_EQ(doc.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(readIntegerText(doc[i]), expected[i]) << doc[i].dump();
  }
}

TEST(JsonLenient, FlagsAndTexts) {
  Json doc = parseJson(R"({"a":true,"b":"TRUE","c":"0","d":1,"e":"yes","f":7,"g":null})");
  EXPECT_TRUE(flagOr(doc, "a"));
  EXPECT_TRUE(flagOr(doc, "b"));
  // The fallback is true here, so the false result can only come from reading "0".
  EXPECT_FALSE(flagOr(doc, "c", true));
  EXPECT_TRUE(flagOr(doc, "d"));
  EXPECT_TRUE(flagOr(doc, "e", true));  // unreadable -> fallback
  EXPECT_FALSE(flagOr(doc, "f"));
  EXPECT_EQ(textOr(doc, "f"), QStringLiteral("7"));
  EXPECT_EQ(textOr(doc, "g", QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_FALSE(optionalText(doc, "g").has_value());
  EXPECT_EQ(optionalText(doc, "a"), QStringLiteral("true"));
}

TEST(JsonStrict, WrongTypesNameTheKey) {
  Json doc = parseJson(R"({"i":3,"r":3.0,"t":"x","o":{},"l":[]})");
  // An integer passes as a number, but the real 3.0 does not pass as an integer.
  EXPECT_EQ(requireInt(doc, "i"), 3);
  EXPECT_THROW(requireInt(doc, "r"), FormatError);
  EXPECT_DOUBLE_EQ(requireNumber(doc, "i"), 3.0);
  EXPECT_EQ(requireText(doc, "t"), QStringLiteral("x"));
  EXPECT_NO_THROW(requireObject(doc, "o"));
  EXPECT_NO_THROW(requireArray(doc, "l"));
  try {
    requireText(doc, "missing");
    // Reached when nothing was thrown; without it a missing error would go unnoticed.
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("\"missing\""), std::string::npos);
  }
}

}  // namespace
}  // namespace hc
