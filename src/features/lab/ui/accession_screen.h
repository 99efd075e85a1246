#pragma once
// The specimen accession station (route "/lis/accession", where the
// laboratory roles start): a tube's barcode, read by the camera or typed,
// is looked up and received in one step, and the received tube is shown on
// a card from which it is rejected, its label printed again or its serum
// indices recorded.
//
// A tube of a requisition leads on to that requisition's dossier.
//
// The camera reports a code in view every 250 ms, and every report starts a
// lookup: a tube held in front of the camera for a second is received about
// four times, as the server expects. The lower half follows the
// controller's state only; each error also shows as a red message. The
// camera runs while the screen is shown and the application is active.

#include "core/bilingual.h"
#include "features/lab/state/accession_controller.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hc {

class BarcodeLiveView;
class BarcodeScanner;
class Router;
struct BarcodeDetection;

class AccessionScreen : public QWidget {
  Q_OBJECT
 public:
  // The screen owns `controller` and closes it when it goes. `router`, when
  // given, outlives the screen and opens a tube's requisition dossier.
  explicit AccessionScreen(std::unique_ptr<AccessionController> controller,
                           Router* router = nullptr, QWidget* parent = nullptr);
  ~AccessionScreen() override;

  AccessionController& controller() const { return *controller_; }
  BarcodeScanner& scanner() const { return *scanner_; }

  static const Bilingual& titleText();
  static const Bilingual& placeholderText();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // "RECEIVE" and the field's submit: the trimmed text, when not empty,
  // after a selection click; the field is cleared either way.
  void receiveTyped();
  // One report of the camera: its first code's trimmed raw text, when it
  // has one, after a medium impact.
  void onDetected(const BarcodeDetection& detection);
  void toggleTorch();
  void switchScannerCamera();
  void startCamera();
  void render();
  QWidget* buildTubeCard(const SpecimenTube& tube);
  void retranslate();

  std::unique_ptr<AccessionController> controller_;
  std::unique_ptr<BarcodeScanner> scanner_;
  Router* router_;
  QLabel* title_;
  QToolButton* torch_;
  QToolButton* switchCamera_;
  BarcodeLiveView* preview_;
  QLabel* noCamera_;
  QLineEdit* barcodeField_;
  QPushButton* receive_;
  QStackedWidget* body_;
  QLabel* placeholder_;
  QWidget* cardPage_;
  QWidget* card_ = nullptr;
  bool cameraFailed_ = false;
};

}  // namespace hc
