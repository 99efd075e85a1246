/*
 * Turns camera video into images for a live view and into barcode texts. The constructor wires a
 * capture session to a video sink, start() picks the device and creates the camera, and onFrame()
 * forwards the frames and decodes some of them. The camera object survives stop() and is reused
 * while the chosen device stays the same.
 */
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

// Frames are decoded at most this wide.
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
  hasCamera_ = !QMediaDevices::videoInputs().isEmpty();
  // Without a camera session_ and sink_ are not created; hasCamera_ keeps start() from touching
  // them, also when a camera is plugged in later.
  if (!hasCamera_) return;
  session_ = new QMediaCaptureSession(this);
  sink_ = new QVideoSink(this);
  session_->setVideoSink(sink_);
  connect(sink_, &QVideoSink::videoFrameChanged, this, &CameraBarcodeScanner::onFrame);
}

CameraBarcodeScanner::~CameraBarcodeScanner() {
  stop();
}

QCameraDevice CameraBarcodeScanner::chooseDevice() const {
  const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
  if (devices.isEmpty()) return {};
  const QCameraDevice::Position wanted =
      facing() == CameraFacing::front ? QCameraDevice::FrontFace : QCameraDevice::BackFace;
  for (const QCameraDevice& device : devices) {
    if (device.position() == wanted) return device;
  }
  const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
  // Devices often report no position. With two such cameras, back gives the default one and front
  // the other, so switching still has an effect; a single camera serves both.
  if (facing() == CameraFacing::front) {
    for (const QCameraDevice& device : devices) {
      if (device != fallback) return device;
    }
  }
  return fallback.isNull() ? devices.front() : fallback;
}

void CameraBarcodeScanner::start() {
  if (!hasCamera_ || running_) return;
  const QCameraDevice device = chooseDevice();
  if (device.isNull()) return;
  if (!camera_ || camera_->cameraDevice() != device) {
    delete camera_;
    camera_ = new QCamera(device, this);
    session_->setCamera(camera_);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
      logWarning(u"Camera failed"_s, text);
      Q_EMIT cameraFailed(text);
    });
  }
  // An invalid timer lets the first frame after a start be decoded at once.
  sinceDecode_.invalidate();
  // Set before the camera starts, because onFrame() drops frames while this is false.
  running_ = true;
  camera_->start();
  if (camera_->isTorchModeSupported(QCamera::TorchOff)) camera_->setTorchMode(QCamera::TorchOff);
}

void CameraBarcodeScanner::stop() {
  running_ = false;
  if (camera_) camera_->stop();
}

std::optional<int> CameraBarcodeScanner::cameraCount() const {
  return static_cast<int>(QMediaDevices::videoInputs().size());
}

std::optional<bool> CameraBarcodeScanner::torchAvailable() const {
  if (!running_ || !camera_) return std::nullopt;
  return camera_->isTorchModeSupported(QCamera::TorchOn);
}

bool CameraBarcodeScanner::isTorchOn() const {
  return running_ && camera_ && camera_->torchMode() == QCamera::TorchOn;
}

void CameraBarcodeScanner::setTorchOn(bool on) {
  // Covers both a missing torch (false) and a camera that is not running (nullopt).
  if (torchAvailable() != true) return;
  camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void CameraBarcodeScanner::onFrame(const QVideoFrame& frame) {
  if (!running_) return;
  const QImage image = frame.toImage();
  if (image.isNull()) return;
  Q_EMIT frameReady(image);
  // The view has its frame already; only decoding is limited. With an interval of 250 ms, a frame
  // 249 ms after the last decode is shown but not read.
  if (sinceDecode_.isValid() && sinceDecode_.elapsed() < reportInterval().count()) return;
  // Restarted before decoding, so the time spent decoding counts towards the interval.
  sinceDecode_.start();
  const QImage scaled = image.width() > kDecodeWidth
                            ? image.scaledToWidth(kDecodeWidth, Qt::FastTransformation)
                            : image;
  BarcodeDetection detection;
  for (QString& text : decodeBarcodes(scaled)) detection.barcodes.push_back({std::move(text)});
  // Emitted for an empty result too, so listeners also learn that a decoded frame held no barcode.
  Q_EMIT detected(detection);
}

}  // namespace hc
