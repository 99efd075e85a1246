#pragma once
// The accession station's controller: looks a scanned barcode up, receives
// the first tube found and records serum indices, through four states.
//
// The route "/lis/accession" creates one controller for its screen, which
// closes it when it goes; results that arrive after close() are dropped.
// Calls are neither queued nor cancelled: overlapping scans (the camera
// reports a code in view again and again) each set the state when they
// end, and the last to end decides what is shown. Main thread only.

#include "features/lab/data/accession_repository.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

namespace hc {

// Nothing scanned yet (the state a controller starts in).
struct AccessionInitial {};
// A lookup and receipt is under way.
struct AccessionLoading {};
// The tube received last, or updated last by recordHil.
struct AccessionLoaded {
  SpecimenTube tube;
};
// A lookup, receipt or recording failed: the failure's own text, or the
// not-found message.
struct AccessionError {
  QString message;
};

using AccessionState =
    std::variant<AccessionInitial, AccessionLoading, AccessionLoaded, AccessionError>;

class AccessionController : public QObject {
  Q_OBJECT
 public:
  explicit AccessionController(std::shared_ptr<AccessionRepository> repository,
                               QObject* parent = nullptr);

  const AccessionState& state() const { return state_; }
  AccessionRepository& repository() const { return *repository_; }

  // Loading, then the first tube found for `barcode` (trimmed and not empty:
  // the screen sees to it) received and loaded; further matches are ignored.
  // None found: "Specimen with barcode '<barcode>' not found in database.".
  // A failure sets the error with its own text. Never throws.
  QCoro::Task<> scanAndReceive(QString barcode);
  // Records the indices of `tubeId` without a loading state. The returned
  // tube replaces the loaded one only while a tube is loaded (any tube: a
  // scan that ended meanwhile is not undone); a failure sets the error.
  // Never throws.
  QCoro::Task<> recordHil(qint64 tubeId, qint64 hemolysis, qint64 icterus, qint64 lipemia);

  // Ends the controller: no state is set after it.
  void close() { closed_ = true; }
  bool isClosed() const { return closed_; }

  // The not-found message for `barcode` (English in both languages).
  static QString notFoundMessage(const QString& barcode);

 Q_SIGNALS:
  // Fires for every state set, also one equal to the previous.
  void stateChanged();

 private:
  void setState(AccessionState state);

  std::shared_ptr<AccessionRepository> repository_;
  AccessionState state_;
  bool closed_ = false;
};

}  // namespace hc
