#pragma once
// The bedside medication scanner (route "/hospital/nursing-terminal/
// :admissionId/:patientName", pushed from the nursing station and the ward
// map's bed panel): the nurse holds a medication package to the camera, the
// screen reads its barcode, asks for device authentication and records the
// administration for the admission on the server, which checks the package
// (BarcodeAdministrationRepository, online only).
//
// The scanner reports what is in view at every interval; the screen takes a
// code once, until a different one is seen (each start of the scanner
// forgets the last code, so "RETRY SCAN" may read the same package again).
// A usable report is the first code of a detection with at least one digit:
// its digits are the medication barcode. From it until the nurse retries,
// the screen is processing: the overlay is up, the scanner stopped and every
// report ignored.
//
// Admission 0 (a bed without an admission, or a route whose admissionId is
// no number) has nothing to record against: a usable scan shows the safety
// alert and nothing is asked or sent. A refused or unavailable device
// authentication shows "Biometric authentication failed. eMAR
// Administration Blocked." and sends nothing. A reply whose "status" is not
// "success" shows its "message"; any other failure the mapper's text. Every
// failure ends in the safety alert ("RETRY SCAN" starts the scanner again,
// "ABORT" leaves the screen without a result). A success shows the Arabic
// confirmation (in both languages) and leaves the screen with the result
// true.
//
// The scanner runs while the screen is shown and the application active
// (scannerLifecycleChanged); it is released with the screen.

#include "core/bilingual.h"
#include "shell/navigation/barcode_scanner.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace hc {

class BarcodeAdministrationRepository;
class BarcodeLiveView;
class CentredDialog;
class Router;

class NursingTerminalScreen : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    qint64 admissionId = 0;
    QString patientName;
    std::shared_ptr<BarcodeAdministrationRepository> administrations;
  };

  static const Bilingual& authenticationFailedText();  // "Biometric authentication failed. ..."
  static const Bilingual& noAdmissionText();
  // "✅ تم التحقق وصرف الدواء وتحديث المخزون بنجاح!" (Arabic in both languages).
  static QString administeredText();

  // `router` (may be null in tests) must outlive the screen.
  NursingTerminalScreen(Router* router, Dependencies deps, QWidget* parent = nullptr);
  ~NursingTerminalScreen() override;

  // One report of the scanner.
  void administerMedicationByBarcode(const BarcodeDetection& detection);
  // The blocking alert over the screen, with "RETRY SCAN" and "ABORT".
  void showEmarSafetyAlert(const QString& message);
  void scannerLifecycleChanged(Qt::ApplicationState state);
  void toggleTorch();
  // The alert's actions.
  void retryScan();
  void abort();

  bool isProcessing() const { return isProcessing_; }
  bool isTorchOn() const { return isTorchOn_; }
  const std::optional<QString>& lastScannedDigits() const { return lastScannedDigits_; }
  BarcodeScanner& scanner() const { return *scanner_; }
  CentredDialog* safetyAlert() const;

 Q_SIGNALS:
  // The screen is leaving: true after an administration was recorded.
  void finished(bool administered);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> runAdministration(QString digits);
  void startScanner();
  void leave(bool administered);
  void retranslate();
  void placeLayers();
  void renderOverlay();

  QPointer<Router> router_;
  Dependencies deps_;
  std::unique_ptr<BarcodeScanner> scanner_;
  bool isProcessing_ = false;
  bool isTorchOn_ = false;
  bool scannerStarted_ = false;
  bool leaving_ = false;
  std::optional<QString> lastScannedDigits_;
  std::optional<QString> lastSeenCode_;  // the code last taken since the scanner started
  QPointer<CentredDialog> alert_;
  QWidget* bar_;
  QLabel* title_;
  QToolButton* back_;
  QToolButton* torch_;
  QWidget* stage_;
  BarcodeLiveView* view_;
  QWidget* aim_;
  QWidget* guide_;
  QLabel* guideLine_;
  QLabel* guideDetail_;
  QWidget* overlay_;
  QLabel* overlayScan_;
};

}  // namespace hc
