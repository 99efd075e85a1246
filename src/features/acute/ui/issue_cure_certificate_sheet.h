#pragma once
// The issue of a verifiable cure certificate, in a bottom sheet over the
// certificates screen: the diagnosis, the classification, the evidence
// (typed, or one of four presets that replaces it), the recall interval and
// the seal button.
//
// submitCureCertificate checks the diagnosis and the evidence, stores the
// certificate on the device and sends it (SpecialtyClinicalRepository::
// issueCureCertificate). Sent or waiting in the outbox: the patient's list
// loads again, the sheet closes and the green "sealed" bar shows. Refused by
// the server or not kept: its message in red, the sheet stays open. The
// button is disabled while the write runs. Every opening starts afresh.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class ErBusyButton;
class PresetChipRow;

class IssueCureCertificateSheet : public QWidget {
  Q_OBJECT
 public:
  IssueCureCertificateSheet(const QString& patientId, const QString& patientName,
                            QWidget* parent = nullptr);

  QCoro::Task<> submitCureCertificate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void retranslate();
  void applyPreset(int index);

  QString patientId_;
  QString patientName_;
  bool submitting_ = false;
  QLabel* title_;
  QLabel* patientLine_;
  QLabel* diagnosisLabel_;
  QLineEdit* diagnosis_;
  QLabel* classificationLabel_;
  QComboBox* classification_;
  QLabel* presetsLabel_;
  PresetChipRow* presets_;
  QLabel* evidenceLabel_;
  QPlainTextEdit* evidence_;
  QLabel* recallLabel_;
  QComboBox* recall_;
  ErBusyButton* seal_;
};

// Haptic feedback, then the sheet over `context` (scroll-controlled,
// transparent, at most 90% of the window's height).
void openIssueCureCertificateSheet(QWidget* context, const QString& patientId,
                                   const QString& patientName);

}  // namespace hc
