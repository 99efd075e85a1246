#pragma once
// The labour partogram of one admission
// ("/specialties/ipd/:admissionId/partogram"): the observations that
// partogramEntriesProvider holds for the admission (the server's list, else
// the cached one), newest logged first, and the entry sheet that logs a new
// observation (stored locally first, then posted or queued).
//
// The body follows the holder: a spinner while the first load runs, "Error:
// <error>" when it failed, else the page: the patient line and the bordered
// dilatation card with one row per observation ("--" for values not sent;
// a dilatation below 4.0 cm is red from the sixth row on). Labels are
// English in both languages; the app bar, the floating button and the
// sheet's title and button are bilingual.

#include "core/keyed_async_holder.h"
#include "features/acute/data/partogram_entry.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QScrollArea;

namespace hc {

class BottomSheet;
class PartogramEntrySheet;
class Router;

class PartogramScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen.
  PartogramScreen(Router& router, qint64 admissionId, const QString& patientName,
                  QWidget* parent = nullptr);
  ~PartogramScreen() override;

  qint64 admissionId() const { return admissionId_; }
  // The floating button's action.
  void openEntrySheet();
  // The open entry sheet, or nullptr.
  PartogramEntrySheet* entrySheet() const;

 private:
  void render();

  qint64 admissionId_;
  // The name the route gave, else the ward board's for the admission.
  QString patientName() const;

  QString patientName_;
  QString shownPatient_;
  bool arabic_;
  QPointer<AsyncValueNotifier<QList<PartogramEntry>>> entries_;
  QPointer<BottomSheet> sheet_;

  QStackedWidget* body_;
  QWidget* loadingPage_;
  QLabel* errorText_;
  QScrollArea* dataPage_;
};

}  // namespace hc
