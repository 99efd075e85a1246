#pragma once
// ESC/POS byte streams for thermal receipt printers.
//
// Two producers:
//  - buildEscPosJob turns the server's label payload into the stream the
//    thermal printer service sends, byte for byte as the label layout asks:
//
//      payload {"lines": [{"text": "X", "size": 2, "align": 1}]}
//      -> 1B 40 | 1B 61 01 1D 21 11 58 0A | 0A 0A 0A 1D 56 42 00
//
//  - the escPos* helpers encode the channel's own operations (a line of a
//    size, a left/right pair, a QR code, the cut) for printers reached over
//    the local network.

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace hc {

namespace esc_pos {
inline constexpr char LF = 0x0A;

inline const QByteArray initialize{"\x1B\x40", 2};          // ESC @
inline const QByteArray boldOn{"\x1B\x45\x01", 3};          // ESC E 1
inline const QByteArray boldOff{"\x1B\x45\x00", 3};         // ESC E 0
inline const QByteArray doubleSize{"\x1D\x21\x11", 3};      // GS ! 0x11: double width and height
inline const QByteArray normalSize{"\x1D\x21\x00", 3};      // GS ! 0
inline const QByteArray feedAndCut{"\x1D\x56\x42\x00", 4};  // GS V 66 0: feed, partial cut
inline const QByteArray centre{"\x1B\x61\x01", 3};          // ESC a 1
}  // namespace esc_pos

// One line of a label payload.
struct EscPosLine {
  QString text;
  int size = 0;   // 2: double size; 1: bold; anything else: plain
  int align = 0;  // 0 left, 1 centre, 2 right
};

// A label payload read from the server's map: "lines" (a list of maps with
// "text", default ""; "size", default 0; "align", default 0) and "qr_data"
// (kept only when not empty). Missing members and sizes or alignments that
// are not numbers take their defaults. Throws FormatError when the payload is
// not a map, "lines" is neither absent nor a list, or a line is not a map.
struct EscPosPayload {
  std::vector<EscPosLine> lines;
  std::optional<QString> qrData;

  static EscPosPayload fromJson(const Json& payload);
};

// The stream of one payload, in the parts the service sends: `head`, then
// (when there is QR data) the QR code printed through the channel, then
// `tail`. Without QR data `head` and `tail` go out as one write.
struct EscPosJob {
  QByteArray head;  // ESC @, the lines, and ESC a 1 before a QR code
  std::optional<QString> qrData;
  QByteArray tail;  // LF LF LF, GS V 66 0
};

// ESC @; for each line ESC a <align>, then by size: 2 -> GS ! 0x11 (the bold
// state stays as the line before left it); 1 -> ESC E 1, GS ! 0; anything
// else -> ESC E 0, GS ! 0; then the text in UTF-8 and LF. With QR data
// ESC a 1 ends the head. The tail is LF LF LF and GS V 66 0.
//
// Alignments other than 0, 1 and 2 print left (0). Control characters in a
// text (ESC, GS, line breaks ...) become spaces, so a text can never send
// printer commands of its own.
EscPosJob buildEscPosJob(const EscPosPayload& payload);

// The text's UTF-8 bytes with every control character (below 0x20, and 0x7F)
// replaced by a space.
QByteArray printableText(const QString& text);

// --- the channel's operations as ESC/POS ---------------------------------------
// Characters per line of the 58 mm paper at the plain size.
inline constexpr int kReceiptColumns = 32;

// ESC a <align>, ESC ! <mode>, the text, LF, ESC ! 0. Sizes: 0 plain, 1 bold,
// 2 bold and double height, 3 bold, double height and double width.
QByteArray escPosTextLine(const QString& text, int size, int align);
// `left` at the start and `right` at the end of one line of the size (16
// columns at size 3, else 32), at least one space between them.
QByteArray escPosLeftRight(const QString& left, const QString& right, int size);
// A QR code (model 2, error correction M) of `data`, its module size chosen
// from `width` (dots), then LF. Throws FormatError for data of more than
// 7089 bytes.
QByteArray escPosQrCode(const QString& data, int width, int align);

}  // namespace hc
