#pragma once
// The partogram's entry sheet, "Record Labor Observation": foetal heart
// rate, dilatation, station, contractions, their duration and the liquor
// (each starting from its initial text whenever the sheet opens), and
// "SAVE TO PARTOGRAM".
//
// savePartogramObservation (one at a time; the button is disabled while it
// runs) hands partogramPayload(form()) to logPartogramEntry, then
// invalidates the admission's partogramEntriesProvider so the screen reads
// the list again. A stored or queued observation closes the sheet; a
// refusal (its local row taken back) or a failure of the local store shows
// the message in red and keeps the sheet open.

#include "features/acute/data/partogram_entry.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace hc {

class SheetSubmitButton;

class PartogramEntrySheet : public QWidget {
  Q_OBJECT
 public:
  explicit PartogramEntrySheet(qint64 admissionId, QWidget* parent = nullptr);

  PartogramForm form() const;
  bool isSaving() const { return saving_; }

  // The save button's action.
  void savePartogramObservation();

 Q_SIGNALS:
  // Fires once a save has its outcome (before the sheet closes).
  void saveFinished();

 private:
  void setSaving(bool saving);

  qint64 admissionId_;
  bool arabic_;
  bool saving_ = false;
  QLineEdit* fetalHeartRate_;
  QLineEdit* dilatation_;
  QLineEdit* station_;
  QLineEdit* contractions_;
  QLineEdit* duration_;
  QComboBox* liquor_;
  SheetSubmitButton* save_;
};

}  // namespace hc
