#pragma once
// The doctor's radiology orders ("/doctor/rads/review"): the pending and
// completed-today counters, search, time frame and status filters, and one
// card per order with the call, report and image actions.

#include "features/clinical/ui/result_review_screen.h"

namespace hc {

class RadiologyReviewScreen : public ResultReviewScreen {
  Q_OBJECT
 public:
  // `router` must outlive the screen; without a notifier the screen watches
  // the shared radiology one.
  explicit RadiologyReviewScreen(Router& router, ResultReviewsNotifier* notifier = nullptr,
                                 QWidget* parent = nullptr);
};

}  // namespace hc
