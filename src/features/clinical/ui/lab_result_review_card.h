#pragma once
// One laboratory result in the review list: patient and test, the status or
// the abnormal badge, the order date, the result box of a completed result,
// the abnormal flags, and the call and report actions. Its texts are those of
// the language in force when it is built.

#include "features/clinical/data/result_review_rows.h"
#include "shell/widgets/ui/app_card.h"

namespace hc {

class LabResultReviewCard : public AppCard {
  Q_OBJECT
 public:
  explicit LabResultReviewCard(LabReviewRow row, QWidget* parent = nullptr);

  const LabReviewRow& row() const { return row_; }

 Q_SIGNALS:
  // "Call Patient" was pressed, with the row's phone.
  void callRequested(const QString& phone);
  // "View PDF Report" was pressed, with the report's address.
  void reportRequested(const QString& address);

 private:
  LabReviewRow row_;
};

}  // namespace hc
