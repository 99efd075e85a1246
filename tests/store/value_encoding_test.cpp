/*
 * Pins down the binary form of stored values and keys from both sides. encode() runs a value
 * through a ValueWriter and decode() runs bytes through a ValueReader; the tests compare the
 * outcome with the original value, with exact bytes or with the expected exception. Inputs the
 * writer would refuse are given as hex text or assembled call by call. The error type is part of
 * what is checked: short input gives std::out_of_range, malformed text FormatError, unknown types
 * and refused keys ZorelError. The last tests cover the order of keys, partly against a plain
 * UTF-16 conversion written here.
 */
#include "store/errors.h"
#include "store/format.h"
#include "store/type_registry.h"
#include "store/value_reader.h"
#include "store/value_writer.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace hc::store {
namespace {

using test::ByteVector;
using test::hexBytes;
using test::hexText;

ByteVector encode(const Value& value, const TypeRegistry* registry = nullptr) {
  ValueWriter writer(registry);
  writer.write(value);
  const auto bytes = writer.toBytes();
  return ByteVector(bytes.begin(), bytes.end());
}

// The leftover check is non-fatal and runs only when read() returns. An exception goes straight to
// the caller, while a value that stops short of the end is still returned for comparison.
Value decode(const ByteVector& bytes, const TypeRegistry* registry = nullptr) {
  ValueReader reader(bytes, registry);
  Value value = reader.read();
  EXPECT_EQ(reader.availableBytes(), 0u) << "bytes left over";
  return value;
}

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}

struct RoundTrip {
  const char* name;
  Value value;
  format::TypeId id;
};

TEST(ValueEncoding, EveryTypeIdRoundTrips) {
  using format::TypeId;
  const std::int64_t maxMs = format::kMaxEpochMilliseconds;
  DateTime zoneless{1'700'000'000'123'000, false, true};
  // Integers are stored as doubles, which makes int64 max the delicate entry: 2^63 - 1 becomes
  // 2^63, one more than int64 can hold, so reading has to bring it back to the maximum. int64 min
  // is -2^63 and exact. The untyped list of ints must keep the list id and not turn into an
  // intList.
  const RoundTrip cases[] = {
      {"null", Value(), TypeId::null},
      {"zero", Value(0), TypeId::integer},
      {"negative", Value(-42), TypeId::integer},
      {"2^53", Value(std::int64_t{1} << 53), TypeId::integer},
      {"int64 max", Value(std::numeric_limits<std::int64_t>::max()), TypeId::integer},
      {"int64 min", Value(std::numeric_limits<std::int64_t>::min()), TypeId::integer},
      {"real", Value(1.5), TypeId::real},
      {"negative zero", Value(-0.0), TypeId::real},
      {"infinity", Value(std::numeric_limits<double>::infinity()), TypeId::real},
      {"true", Value(true), TypeId::boolean},
      {"false", Value(false), TypeId::boolean},
      {"empty text", Value(""), TypeId::text},
      {"arabic text", Value("مرحبا بالعالم"), TypeId::text},
      {"emoji text", Value("\xF0\x9F\x98\x80"), TypeId::text},
      {"empty bytes", Value(Bytes{}), TypeId::bytes},
      {"bytes", Value(Bytes{0, 1, 255}), TypeId::bytes},
      {"empty int list", Value(IntList{}), TypeId::intList},
      {"int list", Value(IntList{1, -2, 3}), TypeId::intList},
      {"double list", Value(DoubleList{0.5, -1e300}), TypeId::doubleList},
      {"bool list", Value(BoolList{true, false, true}), TypeId::boolList},
      {"text list", Value(StringList{"a", "", "ب"}), TypeId::textList},
      {"empty untyped list", Value(List{}), TypeId::list},
      {"untyped list of ints", Value(List{1, 2}), TypeId::list},
      {"list holding a null", Value(List{"a", Value(), "b"}), TypeId::list},
      {"empty map", Value(Map{}), TypeId::map},
      {"nested map",
       Value(Map{{1, "one"}, {"k", List{Map{{true, 2.5}, {Value(), IntList{7}}}}}, {2.5, Value()}}),
       TypeId::map},
      {"date-time utc", Value(DateTime::fromMilliseconds(1'700'000'000'123, true)),
       TypeId::dateTime},
      {"date-time local", Value(DateTime::fromMilliseconds(-5, false)), TypeId::dateTime},
      {"earliest date-time", Value(DateTime::fromMilliseconds(-maxMs, true)), TypeId::dateTime},
      {"latest date-time", Value(DateTime::fromMilliseconds(maxMs, false)), TypeId::dateTime},
      {"zone-less date-time", Value(zoneless), TypeId::zonelessDateTime},
      {"big integer zero", Value(BigInt::parse("0")), TypeId::bigInt},
      {"negative big integer", Value(BigInt::parse("-123456789012345678901234567890")),
       TypeId::bigInt},
      {"255-digit big integer", Value(BigInt::parse(repeat('9', 255))), TypeId::bigInt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector bytes = encode(c.value);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(c.id));
    EXPECT_EQ(decode(bytes), c.value) << decode(bytes).toString();
  }
}

TEST(ValueEncoding, ByteLayoutsMatchTheFormat) {
  // Id 01, then the double 1.0 (0x3FF0000000000000) with its lowest byte first.
  EXPECT_EQ(hexText(encode(Value(1))), "01 00 00 00 00 00 00 F0 3F");
  EXPECT_EQ(hexText(encode(Value(true))), "03 01");
  EXPECT_EQ(hexText(encode(Value("ab"))), "04 02 00 00 00 61 62");
  EXPECT_EQ(hexText(encode(Value(List{}))), "0A 00 00 00 00");
  EXPECT_EQ(hexText(encode(Value(Bytes{}))), "05 00 00 00 00");
  EXPECT_EQ(hexText(encode(Value(BoolList{true, false}))), "08 02 00 00 00 01 00");
  // One pair, whose key and value are each a complete value with an id: 04 01 00 00 00 61 is the
  // text "a", the last 00 is null.
  EXPECT_EQ(hexText(encode(Value(Map{{"a", Value()}}))), "0B 01 00 00 00 04 01 00 00 00 61 00");
  // A big integer is its decimal text behind a single length byte, sign included, so "-12" has
  // length 3. That byte is why 255 characters are the most one can hold.
  EXPECT_EQ(hexText(encode(Value(BigInt::parse("-12")))), "11 03 2D 31 32");
  EXPECT_EQ(hexText(encode(Value(DateTime::fromMilliseconds(1, true)))),
            "12 00 00 00 00 00 00 F0 3F 01");
}

TEST(ValueEncoding, IntegersTravelAsFloat64) {
  // 2^53 + 1 lies midway between two doubles, 2^53 and 2^53 + 2, and rounds to the even one, so
  // 9007199254740993 comes back as 9007199254740992.
  const std::int64_t beyond = (std::int64_t{1} << 53) + 1;
  EXPECT_EQ(decode(encode(Value(beyond))).as<std::int64_t>(), std::int64_t{1} << 53);
  // A stored non-zero boolean byte reads as true.
  EXPECT_EQ(decode(hexBytes("03 07")), Value(true));
  // Finer units than milliseconds are rounded down.
  const Value fine(DateTime{-1'500, true, false});
  // -1,500 microseconds are -1.5 ms; rounding down gives -2 ms, where cutting off the fraction
  // would give -1 ms.
  EXPECT_EQ(decode(encode(fine)).as<DateTime>().microsecondsSinceEpoch, -2'000);
}

TEST(ValueEncoding, AMapKeySeenTwiceKeepsItsPlaceAndTheLastValue) {
  ValueWriter writer;
  // Assembled by hand to get the same key into the bytes twice: 11 is the map id (0B), 3 the
  // number of pairs that follow, repeats included.
  writer.writeByte(11);
  writer.writeUint32(3);
  for (const auto& [k, v] : {std::pair{"a", 1}, {"b", 2}, {"a", 3}}) {
    writer.write(Value(k));
    writer.write(Value(v));
  }
  EXPECT_EQ(decode(ByteVector(writer.toBytes().begin(), writer.toBytes().end())),
            Value(Map{{"a", 3}, {"b", 2}}));
}

TEST(ValueEncoding, WriterGrowsToTwiceWhatIsNeeded) {
  ValueWriter writer;
  EXPECT_EQ(writer.capacity(), 4096u);
  writer.writeString(repeat('x', 3996));  // 4000 bytes with the count
  ASSERT_EQ(writer.offset(), 4000u);
  // 4000 + 200 is 4200, beyond the 4096 in place. Twice the need is 8400, and 16384 is the next
  // power of two above it, although 8192 would already have held 4200 bytes.
  writer.ensureCapacity(200);
  EXPECT_EQ(writer.capacity(), 16384u);
  EXPECT_EQ(writer.offset(), 4000u);
}

struct DecodeFailure {
  const char* name;
  const char* hex;
  const char* message;
};

TEST(ValueEncoding, DecodingErrorsNameTheFault) {
  const char* shortData = "Not enough bytes available.";
  // Each input ends too early: "short text" counts 5 bytes and brings 1. Counts of FF FF FF FF
  // (4,294,967,295) must fail as missing input too, and not by running out of memory for the
  // elements.
  const DecodeFailure rangeCases[] = {
      {"nothing", "", shortData},
      {"short text", "04 05 00 00 00 61", shortData},
      {"huge int list", "06 FF FF FF FF", shortData},
      {"cut double", "02 00 00 00", shortData},
      {"huge untyped list", "0A FF FF FF FF", shortData},
  };
  for (const auto& c : rangeCases) {
    SCOPED_TRACE(c.name);
    try {
      decode(hexBytes(c.hex));
      // Without this, a decode that succeeds would pass unnoticed, as the expectation sits in the
      // catch block.
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // 0D is 13 and 22 is 34 in decimal. decode() gets no registry here, so no adapter can claim
  // either id.
  const DecodeFailure zorelCases[] = {
      {"unassigned id", "0D",
       "Cannot read, unknown typeId: 13. Did you forget to register an adapter?"},
      {"no adapter", "22",
       "Cannot read, unknown typeId: 34. Did you forget to register an adapter?"},
  };
  for (const auto& c : zorelCases) {
    SCOPED_TRACE(c.name);
    try {
      decode(hexBytes(c.hex));
      ADD_FAILURE() << "no error";
    } catch (const ZorelError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(decode(hexBytes("04 01 00 00 00 FF")), FormatError);        // malformed UTF-8
  EXPECT_THROW(decode(hexBytes("04 03 00 00 00 ED A0 80")), FormatError);  // a surrogate
  EXPECT_THROW(decode(hexBytes("01 00 00 00 00 00 00 F8 7F")), std::domain_error);  // NaN as int
  try {
    decode(hexBytes("11 02 31 78"));
    ADD_FAILURE() << "no error";
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "Could not parse BigInt");
  }
  try {
    ValueWriter tooLate;
    // 18 (hex 12) is the date-time id. The bytes are put together by hand because writing a
    // date-time past the limit already throws, before the reader's own check is reached.
    tooLate.writeByte(18);
    tooLate.writeDouble(9e15);
    tooLate.writeBool(true);
    decode(ByteVector(tooLate.toBytes().begin(), tooLate.toBytes().end()));
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("millisecondsSinceEpoch"), std::string::npos);
  }
  std::string deep;
  // Each turn adds a list holding one element, the next list; the 00 at the end is a null. The
  // bytes are well formed, so only a limit on nesting can refuse them.
  for (int i = 0; i < 300; ++i) deep += "0A 01 00 00 00 ";
  EXPECT_THROW(decode(hexBytes(deep + "00")), FormatError);
}

TEST(ValueEncoding, LimitedReaderStopsAtTheLimit) {
  const ByteVector bytes = hexBytes("01 02 03 04 05");
  ValueReader reader(bytes);
  reader.limitAvailableBytes(3);
  try {
    // Four bytes are needed and the limit leaves three, although five are present. The failed read
    // must not move the offset, so that after the reset the same bytes 01 02 03 04 are read,
    // lowest first, as 0x04030201.
    reader.readUint32();
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Not enough bytes available.");
  }
  EXPECT_EQ(reader.offset(), 0u);
  reader.resetAvailableBytes();
  EXPECT_EQ(reader.readUint32(), 0x04030201u);
}

TEST(ValueEncoding, KeysRoundTripAndUnknownKeyTypesFail) {
  ValueWriter writer;
  writer.writeKey(Key(4294967295u));
  writer.writeKey(Key(std::string(255, 'k')));
  writer.writeKey(Key(""));
  ValueReader reader(writer.toBytes());
  EXPECT_EQ(reader.readKey(), Key(4294967295u));
  EXPECT_EQ(reader.readKey(), Key(std::string(255, 'k')));
  EXPECT_EQ(reader.readKey(), Key(""));

  const ByteVector bad = hexBytes("02 00");
  ValueReader badReader(bad);
  try {
    badReader.readKey();
    ADD_FAILURE() << "no error";
  } catch (const ZorelError& e) {
    EXPECT_STREQ(e.what(), "Unsupported key type. Frame might be corrupted.");
  }
}

// The format keeps only 32 bits of an integer key and 8 bits of a text key's
// length: such keys are refused before anything is written.
TEST(ValueEncoding, KeysThatCannotBeReadBackAreRefused) {
  EXPECT_THROW(Key(-1), ZorelError);
  // 2^32, one past the largest key; cut to 32 bits it would turn into 0 and collide with that key.
  EXPECT_THROW(Key(std::int64_t{4294967296}), ZorelError);
  EXPECT_THROW(Key(std::string(256, 'k')), ZorelError);
  EXPECT_THROW(Key(std::string("\xC3")), ZorelError);  // cut-off UTF-8
  EXPECT_THROW(Key(static_cast<const char*>(nullptr)), std::invalid_argument);
  // The literal 0 can also stand for a null pointer, which the line above refuses, so this checks
  // that it is taken as an integer.
  EXPECT_NO_THROW(Key{0});
  std::string arabic;
  for (int i = 0; i < 127; ++i) arabic += "\xD8\xA8";  // 254 bytes
  EXPECT_NO_THROW(Key{arabic});
}

TEST(ValueEncoding, ValuesThatCannotBeReadBackAreRefused) {
  EXPECT_THROW(encode(Value(BigInt::parse(repeat('1', 256)))), ZorelError);
  EXPECT_THROW(encode(Value(std::string("\xFF"))), FormatError);
  EXPECT_THROW(encode(Value(StringList{"ok", "\xC0\x80"})), FormatError);  // overlong form
  EXPECT_THROW(encode(Value(DateTime::fromMilliseconds(format::kMaxEpochMilliseconds + 1))),
               std::out_of_range);
  Value deep = List{};
  // Wraps the list in one more list per turn. The writer refuses this depth with ZorelError, where
  // the reader reports the same nesting as a FormatError.
  for (int i = 0; i < 300; ++i) deep = List{deep};
  EXPECT_THROW(encode(deep), ZorelError);
  try {
    encode(Value(std::make_shared<test::Patient>("x", 1)));
    ADD_FAILURE() << "no error";
  } catch (const ZorelError& e) {
    EXPECT_STREQ(
        e.what(),
        "Cannot write, unknown type: hc::store::test::Patient. Did you forget to register an "
        "adapter?");
  }
}

TEST(ValueEncoding, BigIntParsesDecimalText) {
  EXPECT_EQ(BigInt::parse("  +007 ").toString(), "7");
  EXPECT_EQ(BigInt::parse("-0").toString(), "0");
  EXPECT_EQ(BigInt::parse("-0012").toString(), "-12");
  for (const char* bad : {"", "-", "1.5", "0x10", "1 2"}) {
    EXPECT_THROW(BigInt::parse(bad), FormatError) << bad;
  }
}

// Texts are checked and compared several bytes at a time: a bad byte or the
// first difference counts wherever it lies.
TEST(Utf8Texts, CheckingAndOrderDoNotDependOnWhereABytePlaceLies) {
  // A plain conversion, one character at a time, that serves as the yardstick for
  // compareUtf16Order(). It expects well-formed UTF-8 and checks nothing.
  auto utf16 = [](std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
      // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
      // bytes to follow. F0 9F 98 80 starts as 0 and grows to 0x1F, 0x7D8 and 0x1F600.
      char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      if (cp >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(cp));
      }
      i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
  };
  auto sign = [](auto v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  const std::string base = "patient-0123456789-abcdefghijkl";
  // Characters of one to four bytes. The last two sort one way as UTF-8 bytes (EF before F0) and
  // the other way as UTF-16 (FF21 after D83D), so a plain byte comparison would fail here.
  const std::vector<std::string> pieces{"a", "~", "\xC3\xA9", "\xEF\xBC\xA1", "\xF0\x9F\x98\x80"};
  // The base has 31 bytes, so a piece lands at 32 places, from before the first byte to after the
  // last, and meets every position within an eight-byte step.
  for (std::size_t at = 0; at <= base.size(); ++at) {
    for (const std::string& x : pieces) {
      const std::string a = base.substr(0, at) + x + base.substr(at);
      for (const std::string& y : pieces) {
        const std::string b = base.substr(0, at) + y + base.substr(at);
        ASSERT_EQ(sign(compareUtf16Order(a, b)), sign(utf16(a).compare(utf16(b))))
            << "at " << at << ": " << a << " / " << b;
      }
      ASSERT_EQ(sign(compareUtf16Order(a, base.substr(0, at))), 1) << a;  // a longer text follows
    }
    std::string bad = base;
    bad[std::min(at, bad.size() - 1)] = '\xFF';
    ASSERT_THROW(Key{bad}, ZorelError) << "bad byte at " << at;
    ASSERT_NO_THROW(Key(base.substr(0, at) + "\xD8\xB3" + base.substr(at)));
  }
}

TEST(KeyOrder, IntegersFirstThenTextsByUtf16CodeUnits) {
  std::vector<Key> keys{"b", 10, "a", 2};
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<Key>{2, 10, "a", "b"}));
  // UTF-16 puts U+10000 and up (surrogates) before U+E000..U+FFFF.
  EXPECT_LT(Key("\xF0\x9F\x98\x80"), Key("\xEF\xBC\xA1"));  // U+1F600 < U+FF21
  EXPECT_LT(Key("\xED\x9F\xBF"), Key("\xF0\x90\x80\x80"));  // U+D7FF < U+10000
  EXPECT_LT(Key("ab"), Key("abc"));
}

}  // namespace
}  // namespace hc::store
