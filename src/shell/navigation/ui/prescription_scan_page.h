#pragma once
// The full-window page that reads one prescription barcode.
//
// PrescriptionScanPage::open(context, onClosed) covers the window of
// `context` and returns at once. The page shows the camera's live view; the
// first detection whose first barcode has a text closes it, and `onClosed`
// receives that text. The back button or Escape closes it with nullopt.
// Without a camera (or when the camera fails) the page offers a field to type
// the code instead. `onClosed` runs exactly once; the page deletes itself
// after closing.

#include "shell/navigation/barcode_scanner.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class BarcodeLiveView;

class PrescriptionScanPage : public QWidget {
  Q_OBJECT
 public:
  using ResultCallback = std::function<void(const std::optional<QString>& code)>;

  static PrescriptionScanPage* open(QWidget* context, ResultCallback onClosed);

  ~PrescriptionScanPage() override;

  // Closes with `code` (nullopt: no result). Only the first call counts.
  void close(const std::optional<QString>& code);
  bool isClosing() const { return closing_; }
  // True while the typed-in code is offered in place of the camera.
  bool showsTypedEntry() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PrescriptionScanPage(QWidget* window, ResultCallback onClosed);
  void onDetected(const BarcodeDetection& detection);
  void showTypedEntry();
  void submitTyped();
  void retranslate();

  ResultCallback onClosed_;
  std::unique_ptr<BarcodeScanner> scanner_;
  QLabel* title_;
  QPushButton* back_;
  QStackedWidget* body_;
  BarcodeLiveView* preview_;
  QLabel* typedPrompt_;
  QLineEdit* typedCode_;
  QPushButton* typedSubmit_;
  bool closing_ = false;
};

}  // namespace hc
