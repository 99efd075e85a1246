/*
 * Encodes receipt content as ESC/POS bytes in two independent ways. A server payload is parsed by
 * fromJson and laid out by buildEscPosJob, which leaves the QR code to the channel, between head
 * and tail. The escPos functions below encode single operations and set their own alignment, so
 * they do not depend on what was printed before. Line text in both passes through printableText.
 */
#include "core/print/esc_pos.h"

#include "core/errors.h"

#include <algorithm>

namespace hc {

namespace {

char byteOf(int value) {
  return static_cast<char>(static_cast<unsigned char>(value & 0xFF));
}

int wholeOr(const Json& map, std::string_view key, int fallback) {
  const Json& value = member(map, key);
  if (!value.is_number()) return fallback;
  // Fractions are cut towards zero, so 1.9 reads as 1.
  return static_cast<int>(value.get<double>());
}

QByteArray justification(int align) {
  const int n = align >= 0 && align <= 2 ? align : 0;
  return QByteArray{"\x1B\x61", 2} + byteOf(n);
}

}  // namespace

EscPosPayload EscPosPayload::fromJson(const Json& payload) {
  if (!payload.is_object()) throw FormatError("the ESC/POS payload is not a map");
  EscPosPayload out;
  const Json& lines = member(payload, "lines");
  if (!lines.is_null() && !lines.is_array())
    throw FormatError("the ESC/POS payload's \"lines\" is not a list");
  if (lines.is_array()) {
    for (const Json& line : lines) {
      if (!line.is_object()) throw FormatError("an ESC/POS line is not a map");
      out.lines.push_back(
          EscPosLine{textOr(line, "text"), wholeOr(line, "size", 0), wholeOr(line, "align", 0)});
    }
  }
  // An empty string is dropped here because buildEscPosJob tests only whether qrData is set.
  if (auto qr = optionalText(payload, "qr_data"); qr && !qr->isEmpty()) out.qrData = *qr;
  return out;
}

QByteArray printableText(const QString& text) {
  QByteArray bytes = text.toUtf8();
  // Working on bytes is enough: UTF-8 encodes characters beyond ASCII with bytes of 0x80 and up,
  // so none of them is hit.
  for (char& c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return bytes;
}

EscPosJob buildEscPosJob(const EscPosPayload& payload) {
  EscPosJob job;
  job.head = esc_pos::initialize;
  for (const EscPosLine& line : payload.lines) {
    job.head += justification(line.align);
    if (line.size == 2) {
      job.head += esc_pos::doubleSize;
    } else if (line.size == 1) {
      job.head += esc_pos::boldOn + esc_pos::normalSize;
    } else {
      job.head += esc_pos::boldOff + esc_pos::normalSize;
    }
    job.head += printableText(line.text);
    job.head += esc_pos::LF;
  }
  if (payload.qrData) {
    job.head += esc_pos::centre;
    job.qrData = payload.qrData;
  }
  job.tail = QByteArray(3, esc_pos::LF) + esc_pos::feedAndCut;
  return job;
}

namespace {

// Sizes differ from the label payload's: 2 is double height here, but double height and width in
// buildEscPosJob.
char printMode(int size) {
  switch (size) {
    case 1: return 0x08;                // emphasised
    case 2: return 0x08 | 0x10;         // emphasised, double height
    case 3: return 0x08 | 0x10 | 0x20;  // emphasised, double height and width
    default: return 0x00;
  }
}

QByteArray selectMode(char mode) {
  return QByteArray{"\x1B\x21", 2} + mode;
}

}  // namespace

QByteArray escPosTextLine(const QString& text, int size, int align) {
  // The closing mode 0 keeps this size from carrying over into the next line.
  return justification(align) + selectMode(printMode(size)) + printableText(text) + esc_pos::LF +
         selectMode(0);
}

QByteArray escPosLeftRight(const QString& left, const QString& right, int size) {
  const int columns = size == 3 ? kReceiptColumns / 2 : kReceiptColumns;
  // "Total" and "12.50" leave 32 - 10 = 22 spaces, or 6 at size 3. Texts of 20 and 15 characters
  // would give -3, so one space is used and the line runs past the column count.
  const int gap = std::max<int>(1, columns - static_cast<int>(left.size() + right.size()));
  return justification(0) + selectMode(printMode(size)) + printableText(left) +
         QByteArray(gap, ' ') + printableText(right) + esc_pos::LF + selectMode(0);
}

QByteArray escPosQrCode(const QString& data, int width, int align) {
  const QByteArray bytes = data.toUtf8();
  if (bytes.size() > 7089) throw FormatError("the QR code data is too long");
  // Module size in dots from the requested width (a version 3 code is 29
  // modules wide plus the quiet zone).
  const int module = std::clamp(width / 33, 1, 16);
  // The length counts the three bytes 31 50 30 before the data and is sent low byte first: 300
  // bytes give 303, sent as 2F 01.
  const int stored = static_cast<int>(bytes.size()) + 3;
  QByteArray out = justification(align);
  // Lengths are spelled out because these commands contain zero bytes, which would otherwise end
  // the string early.
  out += QByteArray{"\x1D\x28\x6B\x04\x00\x31\x41\x32\x00", 9};  // model 2
  // A width of 200 gives modules of 6 dots; widths under 66 give 1, and 528 or more give 16.
  out += QByteArray{"\x1D\x28\x6B\x03\x00\x31\x43", 7} + byteOf(module);
  out += QByteArray{"\x1D\x28\x6B\x03\x00\x31\x45\x31", 8};  // error correction M
  // The data goes in unfiltered, as the printer takes it by count. It must be stored before the
  // print command that follows.
  out += QByteArray{"\x1D\x28\x6B", 3} + byteOf(stored) + byteOf(stored >> 8) +
         QByteArray{"\x31\x50\x30", 3} + bytes;
  out += QByteArray{"\x1D\x28\x6B\x03\x00\x31\x51\x30", 8};  // print
  out += esc_pos::LF;
  return out;
}

}  // namespace hc
