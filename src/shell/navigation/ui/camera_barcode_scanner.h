#pragma once
// The desktop's camera barcode scanner: a camera through Qt Multimedia,
// chosen by the facing setting at each start; frames are shown as they come
// and decoded with ZXing at most once per report interval.

#include "shell/navigation/barcode_scanner.h"

#include <QCameraDevice>
#include <QElapsedTimer>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

namespace hc {

class CameraBarcodeScanner final : public BarcodeScanner {
  Q_OBJECT
 public:
  explicit CameraBarcodeScanner(QObject* parent = nullptr);
  ~CameraBarcodeScanner() override;

  bool hasCamera() const override { return hasCamera_; }
  void start() override;
  void stop() override;
  bool isRunning() const override { return running_; }
  std::optional<int> cameraCount() const override;
  std::optional<bool> torchAvailable() const override;
  bool isTorchOn() const override;
  void setTorchOn(bool on) override;

 private:
  // The camera for the facing setting; a null device when there is none.
  QCameraDevice chooseDevice() const;
  void onFrame(const QVideoFrame& frame);

  bool hasCamera_ = false;
  bool running_ = false;
  QCamera* camera_ = nullptr;
  QMediaCaptureSession* session_ = nullptr;
  QVideoSink* sink_ = nullptr;
  QElapsedTimer sinceDecode_;
};

}  // namespace hc
