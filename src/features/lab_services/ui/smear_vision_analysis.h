#pragma once
// The quick action "AI 100x Smear Vision Analysis" of a requisition (the
// area opener "runSmearVisionAnalysis" {specimenId, arabic}): the user picks
// a blood smear image, it is uploaded under a progress dialog that cannot be
// dismissed (LisRepository::uploadSmearForVision, the requisition sent as
// "specimen_id"), and the three findings of the reply open in
// SmearVisionResultDialog. A failure shows "AI Vision Error: " with
// netErrorMessage in the hub's language, in red. Nothing happens once
// `context` is gone.

#include "core/json.h"

#include <QWidget>

#include <memory>

namespace hc {

class LisRepository;

class SmearVisionResultDialog : public QWidget {
  Q_OBJECT
 public:
  SmearVisionResultDialog(const Json& reply, bool arabic, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Never throws; returns at once.
void runSmearVisionAnalysis(QWidget* context, std::shared_ptr<LisRepository> repository,
                            qint64 specimenId, bool arabic);

}  // namespace hc
