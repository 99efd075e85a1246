#pragma once
// The doctor's laboratory results ("/doctor/labs/review"): the pending and
// abnormal counters, search, time frame, status and abnormal filters, and one
// card per result with the call and report actions.

#include "features/clinical/ui/result_review_screen.h"

namespace hc {

class LabResultsReviewScreen : public ResultReviewScreen {
  Q_OBJECT
 public:
  // `router` must outlive the screen; without a notifier the screen watches
  // the shared laboratory one.
  explicit LabResultsReviewScreen(Router& router, ResultReviewsNotifier* notifier = nullptr,
                                  QWidget* parent = nullptr);
};

}  // namespace hc
