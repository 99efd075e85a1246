#pragma once
// The quick-action hub's short ICU form ("IcuTelemetryDialog" {admissionId,
// patientLabel}): one hourly row of pressures, GCS, ventilation and fluids
// for an admission, without opening the flowsheet. Online only, through the
// shared ApiClient, to the flowsheet's path (icuFlowsheetPath).
//
// The readings start empty, the usual ones shown as placeholders; what is
// left empty is not sent. A reading outside its range (core/vital_ranges.h)
// is refused under its field and nothing is sent.
//
// submitIcuTelemetry posts icuTelemetryPayload (one request at a time). A
// reply whose "status" is "success" closes the sheet and shows
// "✅ Hourly ICU telemetry & qSOFA score recorded!" in green; a reply that
// says otherwise shows "Submission failed: " with the server's message; a
// failure shows "Submission failed: " with its own description. Both in
// red, keeping the sheet open with what was typed. Field labels and
// messages are English in both languages.

#include "core/bilingual.h"
#include "features/acute/data/icu_flowsheet_entry.h"
#include "features/acute/ui/specialty_widgets.h"

#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;

namespace hc {

class ApiClient;
class SheetSubmitButton;
struct DialogArguments;

class IcuTelemetryDialog : public QWidget {
  Q_OBJECT
 public:
  // The client is the service locator's ApiClient unless one is given.
  explicit IcuTelemetryDialog(const DialogArguments& arguments,
                              std::shared_ptr<ApiClient> client = nullptr,
                              QWidget* parent = nullptr);

  static const Bilingual& recordedText();
  static const Bilingual& failedPrefix();  // "Submission failed: "

  qint64 admissionId() const { return admissionId_; }
  bool isSubmitting() const { return submitting_; }
  IcuTelemetryForm form() const;

  // The button's action; nothing while a submission runs.
  void submitIcuTelemetry();

 Q_SIGNALS:
  // Fires once a submission has its outcome (before the sheet closes).
  void submitFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setSubmitting(bool submitting);

  std::shared_ptr<ApiClient> client_;
  qint64 admissionId_;
  bool submitting_ = false;
  QLineEdit* sbp_;
  QLineEdit* dbp_;
  QLineEdit* cvp_;
  QLineEdit* gcs_;
  QLineEdit* fio2_;
  QLineEdit* peep_;
  QLineEdit* fluidsIn_;
  QLineEdit* urineOut_;
  QComboBox* mode_;
  SheetSubmitButton* submit_;
  std::vector<ReadingField> fields_;  // the eight readings, in the grid's order
};

}  // namespace hc
