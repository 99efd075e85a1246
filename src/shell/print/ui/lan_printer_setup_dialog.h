#pragma once
// The dialog that stores the network address of the receipt printer
// ("pos_lan_ip" in secure storage).
//
//   openLanPrinterSetupDialog(this);   // returns at once
//
// It opens with the stored address filled in, saves the trimmed text as it
// is and confirms in a green message bar ("Printer IP Saved!") along the
// bottom of the window it was opened from. Enter saves, Escape cancels.

#include "core/bilingual.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace hc {

class SecureStorage;

class LanPrinterSetupDialog : public QDialog {
  Q_OBJECT
 public:
  static const Bilingual& titleText();
  static const Bilingual& promptText();
  static const Bilingual& saveText();
  static const Bilingual& cancelText();
  static const Bilingual& savedText();
  static const Bilingual& saveFailedText();
  static QString hintText();  // "e.g., 192.168.1.100"

  // `storage` holds the address (the session's secure storage when null).
  // The confirmation shows in the message bar of the parent's window.
  explicit LanPrinterSetupDialog(QWidget* parent = nullptr,
                                 std::shared_ptr<SecureStorage> storage = nullptr);

  bool isBusy() const { return busy_; }
  QString addressText() const;

  // Saves the field's trimmed text; on success the dialog is accepted and the
  // confirmation shown, on failure an error shows and the dialog stays.
  void save();

 Q_SIGNALS:
  // Fires after the stored address was read and filled in (or found absent).
  void addressLoaded();
  // Fires after a save attempt, with whether it was stored.
  void saveFinished(bool saved);

 private:
  QCoro::Task<> loadAddress();
  QCoro::Task<> saveAddress(QString address);
  void setBusy(bool busy);
  void retranslate();

  std::shared_ptr<SecureStorage> storage_;
  QLabel* title_;
  QLabel* prompt_;
  QLineEdit* field_;
  QPushButton* save_;
  QPushButton* cancel_;
  QProgressBar* progress_;
  bool busy_ = false;
};

// Opens the dialog (modal, deleted when closed) over `context`'s window and
// returns at once.
LanPrinterSetupDialog* openLanPrinterSetupDialog(QWidget* context);

}  // namespace hc
