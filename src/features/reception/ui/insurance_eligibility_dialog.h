#pragma once
// The front desk's insurance check for one patient: asks the server whether
// the patient has an active policy and shows its answer, in a centred dialog
// opened from the queue row's "insurance" entry.
//
//   openInsuranceEligibilityDialog(this, row.patient.patientId);
//
// Registered as the dialog "InsuranceEligibilityDialog" {patientId}.
//
// verifyInsuranceEligibility runs as soon as the dialog is built: GET
// insuranceVerifyPath (online only, never cached). A reply whose "status" is
// "success" with a "data" map shows that policy on the shared InsuranceCard
// (active or expired by its own expiry test). Anything else - another
// status, a success without "data", a reply that does not read, an HTTP
// error, no connection - shows the one text "No active insurance found or
// expired." in red; the dialog neither retries nor says which failure it
// was. "Close" closes it; an answer that comes after it closed changes
// nothing.

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;
class QPushButton;

namespace hc {

class Clock;
class ReceptionRepository;

struct InsuranceEligibilityDependencies {
  // The service locator's when none.
  std::shared_ptr<ReceptionRepository> repository = nullptr;
  // Today for the card's expiry test; appClock() when none.
  Clock* clock = nullptr;
};

class InsuranceEligibilityDialog : public QWidget {
  Q_OBJECT
 public:
  using Dependencies = InsuranceEligibilityDependencies;

  // Starts the check at once.
  explicit InsuranceEligibilityDialog(const QString& patientId, Dependencies deps = {},
                                      QWidget* parent = nullptr);

  // The check (above). Never fails.
  QCoro::Task<> verifyInsuranceEligibility();

  bool isLoading() const { return loading_; }
  const std::optional<Json>& policy() const { return policy_; }
  const std::optional<QString>& errorText() const { return errorText_; }

  // The one text of every failure.
  static QString noInsuranceText();

 Q_SIGNALS:
  // The check has ended, its answer shown.
  void checkFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();

  QString patientId_;
  Dependencies deps_;
  bool loading_ = true;
  std::optional<Json> policy_;
  std::optional<QString> errorText_;
  QVBoxLayout* body_ = nullptr;
  QWidget* shown_ = nullptr;
  QPushButton* close_ = nullptr;
};

// Shows the dialog over `context` and returns at once.
void openInsuranceEligibilityDialog(QWidget* context, const QString& patientId);

}  // namespace hc
