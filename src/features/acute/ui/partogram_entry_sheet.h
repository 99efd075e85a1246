#pragma once
// The partogram's entry sheet, "Record Labor Observation": foetal heart
// rate, dilatation, station, contractions, their duration and the liquor,
// and "SAVE TO PARTOGRAM". The readings start empty whenever the sheet
// opens, the usual ones shown as placeholders; one left empty is recorded
// as null, never as a made-up value.
//
// savePartogramObservation (one at a time; the button is disabled while it
// runs) refuses a reading outside its range (core/vital_ranges.h) under its
// field, sending nothing; otherwise it hands partogramPayload(form()) to
// logPartogramEntry, then
// invalidates the admission's partogramEntriesProvider so the screen reads
// the list again. A stored or queued observation closes the sheet; a
// refusal (its local row taken back) or a failure of the local store shows
// the message in red and keeps the sheet open.

#include "features/acute/data/partogram_entry.h"
#include "features/acute/ui/specialty_widgets.h"

#include <QWidget>

#include <vector>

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
  std::vector<ReadingField> fields_;
};

}  // namespace hc
