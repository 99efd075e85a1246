/*
 * Reads barcode texts from an image by handing ZXing an 8-bit grey copy of it.
 */
#include "shell/navigation/barcode_scanner.h"

// Results give their text as UTF-8 (std::string).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace hc {

std::vector<QString> decodeBarcodes(const QImage& image) {
  if (image.isNull()) return {};
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  // The view only points into the pixels of `grey`, which must therefore outlive the read. QImage
  // may pad its rows, hence the explicit stride.
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  std::vector<QString> texts;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (result.isValid()) texts.push_back(QString::fromStdString(result.text()));
  }
  return texts;
}

}  // namespace hc
