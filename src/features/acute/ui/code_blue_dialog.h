#pragma once
// The emergency alarms: the crash broadcast dialog and a bed's Code Blue.
// Both are online only: sent now through ErTriageRepository, or reported as
// failed; nothing is queued.
//
// CodeBlueDialog is the feature dialog "CodeBlueDialog", opened through
// openCodeBlueDialog (a heavy haptic, then a centred dialog that a click
// outside does not close) from the emergency board, the hub and the ward map.
// It sends {"emergency_type": the chosen code, "location": the trimmed
// location}. Only a reply whose "status" is "success" counts as sent: the
// dialog closes and "🚨 <code> EMERGENCY BROADCAST SENT TO ALL MEDICAL
// STAFF!" shows on red for 5 s. Any other answer, or a failed request, shows
// "Broadcast failed: " and the server's message (or the shared mapper's text)
// on red for 4 s and leaves the dialog open with its choices. The button is
// disabled while the request runs.
//
// dispatchBedCodeBlue raises a Code Blue for one bed (the area opener
// "dispatchBedCodeBlue" with {"bedId", "arabic"}, for the ward map): a heavy
// haptic, then POST "hospital/beds/<id>/code-blue/". A "success" shows the
// reply's message (else "🚨 CODE BLUE ALARM DISPATCHED") in bold on red for
// 5 s; another status shows the server's message, a failure the shared
// mapper's text, each on red for 4 s, in the language of `arabic`, and only
// while `screen` exists. An alarm for a bed whose alarm is still being sent
// is not sent again.

#include "core/bilingual.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

class ErBusyButton;
class ErTriageRepository;
struct DialogArguments;

class CodeBlueDialog : public QWidget {
  Q_OBJECT
 public:
  // The alert codes, in the order of the list: "CODE_BLUE", "CODE_RED",
  // "CODE_TRAUMA".
  static const QStringList& alertCodes();
  // The location the dialog starts with, in the language of `languageCode`
  // ("Emergency Room (ER) / Resuscitation Bay").
  static QString defaultLocation(QStringView languageCode);

  explicit CodeBlueDialog(std::shared_ptr<ErTriageRepository> repository,
                          QWidget* parent = nullptr);

  // The send button's action: starts the broadcast and returns at once;
  // nothing happens while one runs.
  void broadcastCodeBlue();
  bool isBroadcasting() const { return broadcasting_; }

 Q_SIGNALS:
  // Fires when a broadcast has ended, with whether it was sent.
  void broadcastFinished(bool sent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> runBroadcast();
  void setBroadcasting(bool broadcasting);
  bool stillShown() const;
  void retranslate();

  std::shared_ptr<ErTriageRepository> repository_;
  bool broadcasting_ = false;
  QLabel* title_;
  QLabel* description_;
  QLabel* codeLabel_;
  QComboBox* code_;
  QLabel* locationLabel_;
  QLineEdit* location_;
  QPushButton* cancel_;
  ErBusyButton* send_;
};

// Raises the Code Blue of one bed (see above); never fails. Without a
// repository it uses the service locator's.
QCoro::Task<> dispatchBedCodeBlue(QWidget* screen, qint64 bedId, bool arabic,
                                  std::shared_ptr<ErTriageRepository> repository = nullptr);

// The factory of the feature dialog "CodeBlueDialog".
QWidget* buildCodeBlueDialog(const DialogArguments& arguments);
// The area opener "dispatchBedCodeBlue" {"bedId", "arabic"}.
void runBedCodeBlueOpener(QWidget* context, const DialogArguments& arguments);

}  // namespace hc
