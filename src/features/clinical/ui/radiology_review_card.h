#pragma once
// One radiology order in the review list: patient and examination, the order
// date and modality, the radiologist's notes of a completed order, and the
// call, report and image actions. Its texts are those of the language in
// force when it is built.

#include "features/clinical/data/result_review_rows.h"
#include "shell/widgets/ui/app_card.h"

class QBoxLayout;
class QPushButton;

namespace hc {

class RadiologyReviewCard : public AppCard {
  Q_OBJECT
 public:
  explicit RadiologyReviewCard(RadiologyReviewRow row, QWidget* parent = nullptr);

  const RadiologyReviewRow& row() const { return row_; }

 Q_SIGNALS:
  // "Call Patient" was pressed, with the row's phone.
  void callRequested(const QString& phone);
  // "Report PDF" was pressed, with the report's address.
  void reportRequested(const QString& address);
  // "PACS Viewer" was pressed, with the order's identifier.
  void imagesRequested(const QString& orderId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  RadiologyReviewRow row_;
  QPushButton* call_ = nullptr;
  QBoxLayout* buttons_ = nullptr;
};

}  // namespace hc
