// The development server's endpoints and demo records of imaging (the
// imaging area): one demo study for every radiology order id, with three
// generated grey-scale slices served as PNG files under "/media/imaging/",
// and the reading assistant's canned answers.

#include "areas/areas.h"
#include "dev_server.h"

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;
using Params = DevServer::RouteParams;

// The file route accepts the names slice-1.png to slice-3.png and the study lists the same
// numbers, both counting up to this constant, so every listed address has a picture. The last
// slice is also the one filed under "image".
constexpr int kImagingSlices = 3;
constexpr int kImagingSide = 384;

// CRC-32 as PNG uses it: the register starts with all bits set, takes one byte per step and is
// inverted at the end. The table is built once, on the first call. The four letters "IEND" alone
// give AE426082.
std::uint32_t imagingCrc(const QByteArray& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // Eight shifts, one for each bit of n; the polynomial is folded in only when the bit shifted
      // out was 1.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends one chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data together. Both are big-endian, so the 13-byte header's length is
// written as 00 00 00 0D. The type must have at least four characters.
void imagingChunk(QByteArray& png, const char* type, const QByteArray& data) {
  char length[4];
  qToBigEndian<std::uint32_t>(static_cast<std::uint32_t>(data.size()), length);
  png.append(length, 4);
  const QByteArray typed = QByteArray(type, 4) + data;
  png.append(typed);
  char crc[4];
  qToBigEndian<std::uint32_t>(imagingCrc(typed), crc);
  png.append(crc, 4);
}

// A grey-scale axial "slice": a skull ring, soft tissue inside with a
// ventricle pair that widens from slice to slice, and a little noise.
QByteArray imagingSlicePng(int slice) {
  const int side = kImagingSide;
  QByteArray raw;
  // Each row is one filter byte and 384 samples, so the buffer needs 385 * 384 = 147,840 bytes.
  raw.reserve((side + 1) * side);
  // The seed depends on the slice alone, so a slice has the same noise on every request. It must
  // not be zero, because the shifts and XORs below would then yield zero for ever.
  std::uint32_t seed = 2463534242u + static_cast<std::uint32_t>(slice);
  const double centre = side / 2.0;
  for (int y = 0; y < side; ++y) {
    raw.append('\0');  // filter: none
    for (int x = 0; x < side; ++x) {
      // Scales the offset so that r is 1 on an ellipse with half-axes of about 138 pixels across
      // and 169 down, the outer edge of the skull.
      const double dx = (x - centre) / (side * 0.36);
      const double dy = (y - centre) / (side * 0.44);
      const double r = std::sqrt(dx * dx + dy * dy);
      double v = 8;
      if (r < 0.92)
        v = 95 + 25 * std::cos(r * 5.0 + slice);
      else if (r < 1.0)
        v = 235;
      // The absolute value folds left onto right, so one ellipse test draws both ventricles. Their
      // centres lie 0.06 * 384 = 23 pixels from the middle on slice 1 and 31 on slice 3; the
      // half-width stays 0.03 * 384, about 11.5 pixels.
      const double vx = std::abs(x - centre) - side * (0.05 + 0.01 * slice);
      const double vy = (y - centre) / (side * 0.16);
      if (r < 0.92 && std::sqrt(vx * vx / (side * side * 0.0009) + vy * vy) < 1.0) v = 30;
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      // Adds -6 to 6. The remainder becomes an int first, since subtracting 6 from an unsigned 0
      // would wrap to a huge number.
      v += static_cast<int>(seed % 13) - 6;
      raw.append(static_cast<char>(std::clamp(static_cast<int>(v), 0, 255)));
    }
  }
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  // The zero fill also sets the last three header bytes: compression, filter and interlace
  // methods.
  QByteArray header(13, '\0');
  qToBigEndian<std::uint32_t>(side, header.data());
  qToBigEndian<std::uint32_t>(side, header.data() + 4);
  header[8] = 8;  // bits per sample
  header[9] = 0;  // grey-scale
  imagingChunk(png, "IHDR", header);
  imagingChunk(png, "IDAT", qCompress(raw).mid(4));  // qCompress: length, then the zlib stream
  imagingChunk(png, "IEND", QByteArray());
  return png;
}

std::string imagingPatientOf(long long id) {
  switch (id) {
    case 61: return "Fatima Yahya";
    case 62: return "عبدالله محمد";
    default: return "Saleh Al-Amri";
  }
}

const char* const kImagingFirstReading =
    "## Preliminary reading\n\n"
    "**Technique:** axial CT of the head without contrast, 3 slices reviewed.\n\n"
    "**Findings**\n\n"
    "- Grey-white matter differentiation is preserved.\n"
    "- The lateral ventricles are symmetric and of normal size.\n"
    "- No intracranial haemorrhage, mass effect or midline shift.\n"
    "- The calvarium is intact.\n\n"
    "**Impression:** no acute intracranial abnormality. Correlate clinically.";

// The first matching branch wins, so a question about ventricles and bone gets the ventricle
// answer. Matching uses the lower-cased copy; the echo in the last branch keeps the prompt's own
// spelling.
ServerJson imagingAnswer(const std::string& prompt) {
  std::string lower = prompt;
  // The cast matters for UTF-8 prompts: tolower is undefined for the negative values that a signed
  // char can give.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string markdown;
  if (lower.find("ventric") != std::string::npos) {
    markdown =
        "The ventricles widen slightly from slice 1 to slice 3, which follows the normal "
        "anatomy at these levels. The **Evans index** stays under 0.3, so there is no sign of "
        "hydrocephalus.";
  } else if (lower.find("bone") != std::string::npos ||
             lower.find("fracture") != std::string::npos) {
    markdown =
        "On the bone window the calvarium is continuous on every slice. No fracture line or "
        "depressed fragment is seen.";
  } else {
    markdown = "You asked: *" + prompt +
               "*\n\nNothing in these slices changes the preliminary impression. Review the "
               "full series on the bone and soft-tissue windows before signing the report.";
  }
  return {{"diagnosis_markdown", markdown},
          {"suggested_prompts", ServerJson::array({"Are the ventricles enlarged?",
                                                   "Any fracture on the bone window?"})}};
}

}  // namespace

void addImagingDemo(DevServer& server) {
  // Read once and copied into the study handler, so the addresses keep the base that the server
  // reports at this moment.
  const QString base = server.baseUrl();
  server.serve("GET", QStringLiteral("/media/imaging/:file"),
               [](const ReceivedRequest&, const Params& p) {
                 for (int slice = 1; slice <= kImagingSlices; ++slice) {
                   // Comparing whole names instead of parsing a number sends "slice-01.png" and
                   // "slice-4.png" to the 404.
                   if (p.at("file") == QStringLiteral("slice-%1.png").arg(slice))
                     return Reply::text(200, imagingSlicePng(slice), "image/png");
                 }
                 return Reply::error(404, QStringLiteral("No such image."));
               });
  server.serveSignedIn(
      "GET", QStringLiteral("/api/imaging/dicom/study/:id/"),
      [base](const ReceivedRequest&, const Params& p, const DemoUser&) {
        bool ok = false;
        const long long id = p.at("id").toLongLong(&ok);
        if (!ok) return Reply::error(404, QStringLiteral("No such study."));
        ServerJson instances = ServerJson::array();
        // Instance ids are the study id times ten plus the slice: study 61 has 611, 612 and 613,
        // so two studies do not share an id.
        for (int slice = 1; slice <= kImagingSlices; ++slice) {
          const std::string address =
              (base + QStringLiteral("/media/imaging/slice-%1.png").arg(slice)).toStdString();
          // The server names the address "image_url", or "image" on older uploads.
          instances.push_back({{"id", id * 10 + slice},
                               {slice == kImagingSlices ? "image" : "image_url", address}});
        }
        return Reply::success({{"id", id},
                               {"patient_name", imagingPatientOf(id)},
                               {"modality", "CT"},
                               {"instances", instances}});
      });
  server.serveSignedIn(
      "POST", QStringLiteral("/api/imaging/radiology/:id/ai-diagnose/"),
      [](const ReceivedRequest& r, const Params&, const DemoUser&) {
        const ServerJson body = r.json();
        const auto prompt = body.find("prompt");
        // A body that is not an object also ends here, as find then returns end(). An empty string
        // still counts as a prompt and goes on to imagingAnswer.
        if (prompt == body.end() || !prompt->is_string()) {
          return Reply::success(
              {{"diagnosis_markdown", kImagingFirstReading},
               {"suggested_prompts", ServerJson::array({"Are the ventricles enlarged?",
                                                        "Any fracture on the bone window?",
                                                        "Compare with a normal study"})}});
        }
        return Reply::success(imagingAnswer(prompt->get<std::string>()));
      });
}

}  // namespace hc::devserver
