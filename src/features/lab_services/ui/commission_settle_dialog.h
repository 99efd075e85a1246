#pragma once
// The batch settlement of a referring doctor's commission lines over a
// date range: "POST CFO DISBURSEMENT" posts
// "lis/commissions/ledgers/settle-batch/" {"doctor_id", "start_date",
// "end_date"}.
//
//   openCommissionSettleDialog(screen, repository, isArabicUi());
//
// The fields start on doctor 1 and the whole of 2026 (fixed texts, not
// dates from today) and are sent trimmed. A doctor ID that is not a whole
// number is refused in amber and nothing is sent. While the request runs
// the action is disabled. Success closes the dialog and shows "Settlement
// Result: " with the reply in its plain text form over `context`; a failure
// keeps the dialog with its texts and shows netErrorMessage in red.

#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace hc {

class CommissionsRepository;

class CommissionSettleDialog : public QWidget {
  Q_OBJECT
 public:
  CommissionSettleDialog(std::shared_ptr<CommissionsRepository> repository, bool arabic,
                         QWidget* messageHost, QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }

  // "POST CFO DISBURSEMENT".
  void submitBatchSettlement();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool stillShown() const;

  std::shared_ptr<CommissionsRepository> repository_;
  bool arabic_;
  QPointer<QWidget> messageHost_;
  QLineEdit* doctorId_;
  QLineEdit* startDate_;
  QLineEdit* endDate_;
  QPushButton* post_;
  bool busy_ = false;
};

void openCommissionSettleDialog(QWidget* context, std::shared_ptr<CommissionsRepository> repository,
                                bool arabic);

}  // namespace hc
