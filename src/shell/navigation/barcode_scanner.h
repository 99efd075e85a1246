#pragma once
// The camera barcode scanner, a platform service.
//
// A scanner streams what its camera sees (frames for the live view) and what
// it reads in them (detections, each with the barcodes of one frame and their
// raw values). The desktop scanner reads the first camera through Qt
// Multimedia and decodes frames with ZXing (ui/camera_barcode_scanner.h);
// tests install a scanner they drive by hand (tests/support/fake_barcode_scanner.h).

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

struct DetectedBarcode {
  // The decoded text; nullopt when the symbol carried none that reads as text.
  std::optional<QString> rawValue;
};

struct BarcodeDetection {
  std::vector<DetectedBarcode> barcodes;
};

class BarcodeScanner : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // True when a camera is present (checked when the scanner is made).
  virtual bool hasCamera() const = 0;
  // Starts and stops the camera; start() without a camera does nothing.
  virtual void start() = 0;
  virtual void stop() = 0;

 Q_SIGNALS:
  // A new frame for the live view.
  void frameReady(const QImage& frame);
  // The barcodes read in one frame (the list may be empty).
  void detected(const BarcodeDetection& detection);
  // The camera stopped working; the scanner shows no more frames.
  void cameraFailed(const QString& error);
};

using BarcodeScannerFactory = std::function<std::unique_ptr<BarcodeScanner>()>;

// Makes the scanner of a scan page (the desktop camera until another factory
// is set).
std::unique_ptr<BarcodeScanner> createBarcodeScanner();
// Installs a factory (empty: back to the desktop camera); returns the previous.
BarcodeScannerFactory setBarcodeScannerFactory(BarcodeScannerFactory factory);

// The texts of the barcodes in `image` (QR, data matrix, PDF417, linear
// codes), in the order the decoder found them; empty when none reads.
std::vector<QString> decodeBarcodes(const QImage& image);

}  // namespace hc
