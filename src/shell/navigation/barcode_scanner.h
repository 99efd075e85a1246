#pragma once
// The camera barcode scanner, a platform service.
//
// A scanner streams what its camera sees (frames for the live view) and what
// it reads in them (detections, each with the barcodes of one frame and their
// raw values). It reads at most once per report interval and reports every
// read, so a code that stays in view is reported again at each interval; a
// screen that wants a code once drops the repeats itself. The desktop scanner
// reads a camera through Qt Multimedia and decodes frames with ZXing
// (ui/camera_barcode_scanner.h); tests install a scanner they drive by hand
// (tests/support/fake_barcode_scanner.h).
//
// The camera facing and the report interval are settings for the next
// start(); the torch works on a running camera only. Main thread only.

#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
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

enum class CameraFacing { back, front };

class BarcodeScanner : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The interval of the scan pages unless they set another.
  static constexpr std::chrono::milliseconds kDefaultReportInterval{200};

  // True when a camera is present (checked when the scanner is made).
  virtual bool hasCamera() const = 0;
  // Starts and stops the camera; start() without a camera does nothing.
  // A start turns the torch off.
  virtual void start() = 0;
  virtual void stop() = 0;
  // True from a start() that found a camera until stop().
  virtual bool isRunning() const = 0;

  // How many cameras the device has; nullopt when the platform cannot tell.
  virtual std::optional<int> cameraCount() const = 0;
  // Whether the running camera has a torch; nullopt while none runs.
  virtual std::optional<bool> torchAvailable() const = 0;
  virtual bool isTorchOn() const = 0;
  // Switches the torch of the running camera; nothing while none runs or
  // when it has no torch.
  virtual void setTorchOn(bool on) = 0;

  // The camera the next start() opens: the one facing that way, or, on a
  // device whose cameras say no facing (desktop webcams), the default camera
  // for `back` and another one for `front` when there is one.
  CameraFacing facing() const { return facing_; }
  void setFacing(CameraFacing facing) { facing_ = facing; }

  // Frames are read (and their detections reported) at most this often.
  std::chrono::milliseconds reportInterval() const { return reportInterval_; }
  void setReportInterval(std::chrono::milliseconds interval) { reportInterval_ = interval; }

 Q_SIGNALS:
  // A new frame for the live view.
  void frameReady(const QImage& frame);
  // The barcodes read in one frame (the list may be empty).
  void detected(const BarcodeDetection& detection);
  // The camera stopped working; the scanner shows no more frames.
  void cameraFailed(const QString& error);

 private:
  CameraFacing facing_ = CameraFacing::back;
  std::chrono::milliseconds reportInterval_ = kDefaultReportInterval;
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
