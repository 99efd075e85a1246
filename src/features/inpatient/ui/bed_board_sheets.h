#pragma once
// The bed board's sheets for one bed.
//
// BedActionSheet: the bed's number, ward, status and patient, and what can be
// done from it: "Transfer Patient" and "Discharge Patient" for a bed with an
// admission, "Admit Patient to this Bed" for a free bed (a free bed that
// still names an admission offers all three). Each button closes the sheet
// and emits what was asked; the bed board opens the next step.
//
// BedTransferSheet: the free beds of the board as they were when it opened,
// "Select Target Bed" and "CONFIRM TRANSFER", which does nothing until a bed
// is chosen, then emits transferConfirmed and closes the sheet.
//
// showBoardMessages: the board's successMessage in green and errorMessage in
// red (4 s each), then drops them; the bed board's report of its own writes
// and loads.

#include "features/inpatient/data/bed.h"
#include "shell/widgets/ui/sheet_card.h"

#include <vector>

class QComboBox;
class QLabel;

namespace hc {

class IpdNotifier;

void showBoardMessages(QWidget* context, IpdNotifier& board);

class BedActionSheet : public SheetCard {
  Q_OBJECT
 public:
  BedActionSheet(Bed bed, bool arabic, QWidget* parent = nullptr);

  const Bed& bed() const { return bed_; }

 Q_SIGNALS:
  void transferRequested(qint64 admissionId);
  void dischargeRequested(qint64 admissionId);
  void admitRequested(qint64 bedId);

 private:
  Bed bed_;
};

class BedTransferSheet : public SheetCard {
  Q_OBJECT
 public:
  // `freeBeds`: the choices, taken now.
  BedTransferSheet(qint64 admissionId, std::vector<Bed> freeBeds, bool arabic,
                   QWidget* parent = nullptr);

  // The button's action.
  void confirm();
  QComboBox* choices() const { return choices_; }

 Q_SIGNALS:
  void transferConfirmed(qint64 admissionId, qint64 targetBedId);

 private:
  qint64 admissionId_;
  QComboBox* choices_ = nullptr;
};

}  // namespace hc
