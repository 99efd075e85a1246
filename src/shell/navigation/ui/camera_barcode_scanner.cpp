#include "shell/navigation/ui/camera_barcode_scanner.h"

#include "core/app_logger.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Frames are decoded at most this often, and at most this wide.
constexpr qint64 kDecodeIntervalMs = 200;
constexpr int kDecodeWidth = 1280;

BarcodeScannerFactory& factory() {
  static BarcodeScannerFactory f;
  return f;
}

}  // namespace

std::unique_ptr<BarcodeScanner> createBarcodeScanner() {
  if (factory()) return factory()();
  return std::make_unique<CameraBarcodeScanner>();
}

BarcodeScannerFactory setBarcodeScannerFactory(BarcodeScannerFactory f) {
  auto previous = std::move(factory());
  factory() = std::move(f);
  return previous;
}

CameraBarcodeScanner::CameraBarcodeScanner(QObject* parent) : BarcodeScanner(parent) {
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull()) return;
  camera_ = new QCamera(device, this);
  session_ = new QMediaCaptureSession(this);
  sink_ = new QVideoSink(this);
  session_->setCamera(camera_);
  session_->setVideoSink(sink_);
  connect(sink_, &QVideoSink::videoFrameChanged, this, &CameraBarcodeScanner::onFrame);
  connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
    logWarning(u"Camera failed"_s, text);
    Q_EMIT cameraFailed(text);
  });
}

CameraBarcodeScanner::~CameraBarcodeScanner() {
  stop();
}

void CameraBarcodeScanner::start() {
  if (!camera_) return;
  sinceDecode_.invalidate();
  camera_->start();
}

void CameraBarcodeScanner::stop() {
  if (camera_) camera_->stop();
}

void CameraBarcodeScanner::onFrame(const QVideoFrame& frame) {
  const QImage image = frame.toImage();
  if (image.isNull()) return;
  Q_EMIT frameReady(image);
  if (sinceDecode_.isValid() && sinceDecode_.elapsed() < kDecodeIntervalMs) return;
  sinceDecode_.start();
  const QImage scaled = image.width() > kDecodeWidth
                            ? image.scaledToWidth(kDecodeWidth, Qt::FastTransformation)
                            : image;
  BarcodeDetection detection;
  for (QString& text : decodeBarcodes(scaled)) detection.barcodes.push_back({std::move(text)});
  Q_EMIT detected(detection);
}

}  // namespace hc
