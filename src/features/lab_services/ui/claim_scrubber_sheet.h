#pragma once
// The pre-billing claim check of one requisition (the dialog
// "ClaimScrubberSheet" {requisition}, opened by openClaimScrubberSheet from
// the requisition dossier and the quick-action hub): the server's verdict,
// clean or at risk of denial, over each billed test against the
// requisition's diagnosis.
//
// The check starts once when the sheet is made; there is no retry (closing
// and opening the sheet checks again). Every failure, a reply the reading
// refuses included, shows "Scrubber engine offline." and nothing else. A
// reply after the sheet closed is dropped.

#include "features/lab_services/data/claim_scrub.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabOperationsRepository;

class ClaimScrubberSheet : public QWidget {
  Q_OBJECT
 public:
  ClaimScrubberSheet(std::shared_ptr<LabOperationsRepository> repository, QString requisition,
                     bool arabic, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  const std::optional<ClaimScrubResult>& result() const { return result_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> load();
  void showResult();
  bool stillShown() const;

  std::shared_ptr<LabOperationsRepository> repository_;
  QString requisition_;
  bool arabic_;
  bool loading_ = true;
  std::optional<ClaimScrubResult> result_;
  QStackedWidget* body_;
  QWidget* offlinePage_;
  QWidget* resultPage_;
};

}  // namespace hc
