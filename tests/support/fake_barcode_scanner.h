#pragma once
// A barcode scanner the test drives: it reports the frames and detections the
// test hands it, and says what the test sets for the camera count and the
// torch. Install it with ScopedBarcodeScanner; each scan page then gets a new
// scanner, and `last()` is the page's.
//
//   test::ScopedBarcodeScanner scanners(/*hasCamera=*/true);
//   auto* page = PrescriptionScanPage::open(window, onClosed);
//   scanners.last()->detect({u"RX-1"_s});

#include "shell/navigation/barcode_scanner.h"

#include <QPointer>

namespace hc::test {

class FakeBarcodeScanner final : public BarcodeScanner {
 public:
  explicit FakeBarcodeScanner(bool camera) : camera_(camera) {}

  bool hasCamera() const override { return camera_; }
  void start() override {
    if (!camera_) return;
    running = true;
    torchOn = false;
    startedFacing.push_back(facing());
  }
  void stop() override { running = false; }
  bool isRunning() const override { return running; }
  std::optional<int> cameraCount() const override { return cameras; }
  std::optional<bool> torchAvailable() const override {
    return running ? std::optional<bool>(hasTorch) : std::nullopt;
  }
  bool isTorchOn() const override { return running && torchOn; }
  void setTorchOn(bool on) override {
    if (running && hasTorch) torchOn = on;
  }

  // One detection whose barcodes carry these values (nullopt: no value).
  void detect(const std::vector<std::optional<QString>>& values) {
    BarcodeDetection detection;
    for (const auto& value : values) detection.barcodes.push_back({value});
    Q_EMIT detected(detection);
  }
  void fail() { Q_EMIT cameraFailed(QStringLiteral("camera unplugged")); }

  bool running = false;
  std::optional<int> cameras = 2;
  bool hasTorch = true;
  bool torchOn = false;
  // The facing of every start, in order.
  std::vector<CameraFacing> startedFacing;

 private:
  bool camera_;
};

class ScopedBarcodeScanner {
 public:
  explicit ScopedBarcodeScanner(bool hasCamera) {
    previous_ = setBarcodeScannerFactory([this, hasCamera] {
      auto scanner = std::make_unique<FakeBarcodeScanner>(hasCamera);
      last_ = scanner.get();
      return scanner;
    });
  }
  ~ScopedBarcodeScanner() { setBarcodeScannerFactory(std::move(previous_)); }
  ScopedBarcodeScanner(const ScopedBarcodeScanner&) = delete;
  ScopedBarcodeScanner& operator=(const ScopedBarcodeScanner&) = delete;

  FakeBarcodeScanner* last() const { return last_; }

 private:
  BarcodeScannerFactory previous_;
  QPointer<FakeBarcodeScanner> last_;
};

}  // namespace hc::test
