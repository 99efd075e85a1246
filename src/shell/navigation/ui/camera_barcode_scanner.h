#pragma once
// The desktop's camera barcode scanner: the default camera through Qt
// Multimedia; frames are shown as they come and decoded with ZXing at most
// five times a second.

#include "shell/navigation/barcode_scanner.h"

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

  bool hasCamera() const override { return camera_ != nullptr; }
  void start() override;
  void stop() override;

 private:
  void onFrame(const QVideoFrame& frame);

  QCamera* camera_ = nullptr;
  QMediaCaptureSession* session_ = nullptr;
  QVideoSink* sink_ = nullptr;
  QElapsedTimer sinceDecode_;
};

}  // namespace hc
