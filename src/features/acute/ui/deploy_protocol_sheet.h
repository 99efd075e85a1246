#pragma once
// The start of a multi-cycle care regimen, in a bottom sheet over the care
// protocols screen: five standard presets (which fill the name, the planned
// cycles, the interval and the protocol type), the fields and "DEPLOY
// PROTOCOL".
//
// submitProtocolDeploy sends the payload through SpecialtyClinicalRepository::
// deployProtocol, which stores the regimen on the device first. Sent or
// waiting in the outbox: the patient's list loads again and the sheet
// closes. Refused by the server or not kept: its message in red and the
// sheet stays open. The button is disabled while the write runs. Every
// opening starts afresh.

#include "core/bilingual.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class ErBusyButton;

struct RegimenPreset {
  const char16_t* name;
  int plannedCycles;
  int intervalDays;
  const char16_t* protocolType;
};

// The five presets, in the order the sheet offers them.
const std::vector<RegimenPreset>& regimenPresets();

class DeployProtocolSheet : public QWidget {
  Q_OBJECT
 public:
  DeployProtocolSheet(const QString& patientId, QWidget* parent = nullptr);

  QCoro::Task<> submitProtocolDeploy();
  void applyPreset(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void retranslate();
  // A caption that follows the language.
  QLabel* translatedCaption(Bilingual text);

  QString patientId_;
  bool submitting_ = false;
  QLabel* title_;
  QLabel* presetsLabel_;
  QLabel* typeLabel_;
  QComboBox* protocolType_;
  QLineEdit* name_;
  QLineEdit* planned_;
  QLineEdit* interval_;
  QLineEdit* bsa_;
  QPlainTextEdit* goal_;
  ErBusyButton* deploy_;
  std::vector<std::pair<QLabel*, Bilingual>> captions_;
};

// The sheet over `context` (scroll-controlled, transparent).
void openDeployProtocolSheet(QWidget* context, const QString& patientId);

}  // namespace hc
