#pragma once
// One round of bedside vitals for the patient of one bed, entered in a bottom
// sheet over the nursing station and written by IpdNotifier::logBedsideVitals
// (device authentication, then the round posted or queued in the outbox,
// then the ward's rounds reloaded).
//
//   openBedsideVitalsSheet(this, ipdProvider(), bed);  // bed: occupied, its
//                                                      // patient id whole
//
// Each opening starts from the starting texts (37.0, 98, 120, 80, 75, 18 and
// no notes). Saving reads every measurement as typed: a temperature that is
// not a number written with a point, or another measurement that is not a
// whole number (an emptied field included), refuses the save with a message
// that names the field, and nothing is sent; a value is never replaced by a
// normal one. The save button is disabled while the round is being written.
//
// A round that was written closes the sheet with "⚡ Vitals logged to
// Inpatient chart successfully!" (English in both languages); one kept in the
// outbox closes it with the board's queued text; one that was not written
// (refused authentication, a server refusal) leaves the sheet open with its
// inputs and shows the board's error text. After each wait the sheet acts
// only while still shown.

#include "core/bilingual.h"
#include "features/inpatient/data/bed.h"
#include "features/inpatient/data/ipd_repository.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace hc {

class BottomSheet;
class IpdNotifier;

class BedsideVitalsSheet : public SheetCard {
  Q_OBJECT
 public:
  static const Bilingual& saveText();  // "SAVE BEDSIDE RECORD"
  // "⚡ Vitals logged to Inpatient chart successfully!" (English only).
  static QString loggedText();

  // `arabic`: the language of the sheet's texts.
  BedsideVitalsSheet(IpdNotifier& board, Bed bed, bool arabic, QWidget* parent = nullptr);

  // The save button's action: reads the inputs and starts the write; nothing
  // while one runs.
  void saveBedsideVitals();
  bool isSaving() const { return saving_; }

 Q_SIGNALS:
  // A started write has ended: whether the round was written or queued.
  void saveFinished(bool logged);

 private:
  struct Input {
    const Bilingual* label;
    QLineEdit* edit;
    bool fraction;  // a real number (the temperature), else whole
  };

  // The round the inputs give, or none after telling which input does not read.
  std::optional<BedsideVitals> readInputs();
  QCoro::Task<> runSave(BedsideVitals vitals);
  void setSaving(bool saving);

  QPointer<IpdNotifier> board_;
  Bed bed_;
  bool saving_ = false;
  Input inputs_[6];
  QPlainTextEdit* notes_;
  SheetActionButton* save_;
};

// The patient number of the bed's active_patient_id: a whole number, else none
// (no round may be filed for such a bed).
std::optional<qint64> vitalsPatientNumber(const Bed& bed);
// "This bed's patient has no patient number; vitals cannot be filed."
const Bilingual& vitalsNoPatientText();

// Shows the sheet for `bed` over the window of `context` (full height allowed,
// rounded top corners); returns the sheet.
BottomSheet* openBedsideVitalsSheet(QWidget* context, IpdNotifier& board, const Bed& bed);

}  // namespace hc
