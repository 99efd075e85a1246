// The ESC/POS streams built from label payloads, byte for byte, and the
// channel's own encodings.

#include "core/print/esc_pos.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// QByteArray::fromHex skips characters that are not hex digits, so the blanks in the expected
// strings just set the commands apart.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

// Joins the two parts with nothing between them, so it gives the full stream only for a job
// without a QR code.
QByteArray whole(const EscPosJob& job) {
  return job.head + job.tail;
}

EscPosJob jobFor(const char* json) {
  return buildEscPosJob(EscPosPayload::fromJson(parseJson(json)));
}

TEST(EscPosTest, EmptyPayloadIsInitialiseFeedAndCut) {
  EXPECT_EQ(whole(jobFor("{}")), hex("1B40 0A0A0A 1D564200"));
  // An empty qr_data counts as no code: the stream has no centring command before the feeds.
  EXPECT_EQ(whole(jobFor(R"({"lines": [], "qr_data": ""})")), hex("1B40 0A0A0A 1D564200"));
  EXPECT_EQ(jobFor("{}").qrData, std::nullopt);
}

TEST(EscPosTest, LinesBySizeAndAlignment) {
  // Size 2 selects double size (1D2111) and sends no bold command, while size 1 turns bold on and
  // the default turns it off. Values out of range, such as size 5 or align 7, and numbers given as
  // strings fall back to 0. A line without text still feeds its 0A, and text goes out as UTF-8, so
  // one Arabic letter becomes D98A.
  const struct {
    const char* json;
    const char* bytes;  // the line's bytes between ESC @ and the tail
  } cases[] = {
      {R"({"lines": [{"text": "X", "size": 2, "align": 1}]})", "1B6101 1D2111 58 0A"},
      {R"({"lines": [{"text": "X", "size": 1, "align": 2}]})", "1B6102 1B4501 1D2100 58 0A"},
      {R"({"lines": [{"text": "X"}]})", "1B6100 1B4500 1D2100 58 0A"},
      {R"({"lines": [{"text": "X", "size": 5, "align": 7}]})", "1B6100 1B4500 1D2100 58 0A"},
      {R"({"lines": [{"text": "X", "size": "2", "align": "1"}]})", "1B6100 1B4500 1D2100 58 0A"},
      {R"({"lines": [{"size": 1}]})", "1B6100 1B4501 1D2100 0A"},
      {R"({"lines": [{"text": "ي"}]})", "1B6100 1B4500 1D2100 D98A 0A"},
      // Commands hidden in a text are printed as blanks.
      {R"({"lines": [{"text": "A\u001bp\u0000B\nC"}]})",
       "1B6100 1B4500 1D2100 41207020 42 2043 0A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(whole(jobFor(c.json)), hex("1B40") + hex(c.bytes) + hex("0A0A0A 1D564200"));
  }
}

// The printer keeps its bold state between lines. B sends no 1B45 command, so it prints in the
// bold that A switched on, and C has to send 1B4500 to end it.
TEST(EscPosTest, DoubleSizeKeepsTheBoldStateOfTheLineBefore) {
  const EscPosJob job =
      jobFor(R"({"lines": [{"text": "A", "size": 1}, {"text": "B", "size": 2}, {"text": "C"}]})");
  EXPECT_EQ(job.head, hex("1B40"
                          "1B6100 1B4501 1D2100 41 0A"
                          "1B6100 1D2111 42 0A"
                          "1B6100 1B4500 1D2100 43 0A"));
}

TEST(EscPosTest, QrCodeSplitsTheStreamAfterCentring) {
  const EscPosJob job =
      jobFor(R"({"lines": [{"text": "X", "size": 2, "align": 1}], "qr_data": "LBL-1"})");
  // The head ends with its own 1B6101, so the code is centred whatever the last line's alignment
  // was. The caller sends the code between head and tail.
  EXPECT_EQ(job.head, hex("1B40 1B6101 1D2111 58 0A 1B6101"));
  EXPECT_EQ(job.qrData, std::optional<QString>(u"LBL-1"_s));
  EXPECT_EQ(job.tail, hex("0A0A0A 1D564200"));
}

TEST(EscPosTest, UnreadablePayloadsThrow) {
  // All three are valid JSON, so parseJson accepts them and the error comes from reading the
  // payload's shape.
  for (const char* json : {R"([])", R"({"lines": "X"})", R"({"lines": ["X"]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(EscPosPayload::fromJson(parseJson(json)), FormatError);
  }
}

TEST(EscPosTest, ChannelEncodings) {
  EXPECT_EQ(escPosTextLine(u"Hi"_s, 3, 1), hex("1B6101 1B2138 4869 0A 1B2100"));
  EXPECT_EQ(escPosTextLine(u"Hi"_s, 0, 0), hex("1B6100 1B2100 4869 0A 1B2100"));

  // A pair fills 32 columns: 5 for the left text and 10 for the right leave 17 blanks.
  const QByteArray pair = escPosLeftRight(u"TOTAL"_s, u"1500.0 YER"_s, 2);
  EXPECT_EQ(pair, hex("1B6100 1B2118") + "TOTAL" + QByteArray(32 - 15, ' ') + "1500.0 YER" +
                      hex("0A 1B2100"));
  // Two texts of 20 exceed the 32 columns; one blank still parts them and neither is cut.
  const QByteArray tight = escPosLeftRight(QString(20, u'a'), QString(20, u'b'), 3);
  EXPECT_TRUE(tight.contains(QByteArray(20, 'a') + ' ' + QByteArray(20, 'b')));

  const QByteArray qr = escPosQrCode(u"https://h/verify/7"_s, 200, 1);
  EXPECT_TRUE(qr.startsWith(hex("1B6101 1D286B0400314132 00")));
  // The length is sent low byte first and counts the three bytes 315030 as well: 18 characters + 3
  // = 21, or 15 00.
  EXPECT_TRUE(qr.contains(hex("1D286B 1500 315030") + "https://h/verify/7"));
  EXPECT_TRUE(qr.endsWith(hex("1D286B0300315130 0A")));
  // A QR code holds at most 2953 bytes of such text, so 8000 characters must be refused.
  EXPECT_THROW(escPosQrCode(QString(8000, u'x'), 200, 1), FormatError);
}

}  // namespace
}  // namespace hc
