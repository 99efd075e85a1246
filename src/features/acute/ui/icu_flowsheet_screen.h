#pragma once
// The ICU flowsheet of one admission
// ("/specialties/ipd/:admissionId/icu-flowsheet"): the hourly rows the
// server holds, the fluid balance of the loaded rows, and the entry sheet
// that logs a new hourly row with a live MAP and qSOFA preview. Online
// only, through the shared ApiClient: nothing is cached or queued.
//
// loadIcuFlowsheet runs after the first frame, from the refresh action and
// after each stored commit; a reply other than "success", or a failure,
// keeps the rows on screen and shows nothing. Loads are not guarded: the
// last one to end decides the rows.
//
// The sheet's texts live as long as the screen, so what was typed is there
// again when the sheet reopens. commitIcuFlowsheetEntry (one at a time)
// posts icuFlowsheetPayload(form()), without the readings left empty; a
// reading outside its range (core/vital_ranges.h) is refused under its
// field and nothing is sent. "success" closes the sheet, reloads and
// shows "✅ ICU Hourly Telemetry logged successfully!" in green, whatever
// the reply's "data"; a refusal shows the server's message and a failure
// the shared error mapper's text, in red, keeping the sheet open.

#include "core/bilingual.h"
#include "features/acute/data/icu_flowsheet_entry.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class ApiClient;
class BottomSheet;
class IcuFlowsheetEntrySheet;
class Router;
template <typename T>
class RowListModel;

class IcuFlowsheetScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. The client is the service locator's
  // ApiClient unless one is given.
  IcuFlowsheetScreen(Router& router, qint64 admissionId, const QString& patientName,
                     std::shared_ptr<ApiClient> client = nullptr, QWidget* parent = nullptr);
  ~IcuFlowsheetScreen() override;

  static const Bilingual& committedText();

  qint64 admissionId() const { return admissionId_; }
  bool isLoading() const { return loading_; }
  bool isCommitting() const { return committing_; }
  const QList<IcuFlowsheetEntry>& rows() const { return rows_; }
  // The entry sheet's texts and mode.
  IcuFlowsheetForm& form() { return form_; }
  // The open entry sheet, or nullptr.
  IcuFlowsheetEntrySheet* entrySheet() const;

  QCoro::Task<> loadIcuFlowsheet();
  // The floating button's action.
  void openEntrySheet();
  // The sheet's commit button's action; nothing while a commit runs.
  void commitIcuFlowsheetEntry();

 Q_SIGNALS:
  // Fires when a load has ended (whatever its outcome).
  void loadFinished();
  // Fires when the committing flag changes.
  void committingChanged(bool committing);
  // Fires when a commit has its outcome.
  void commitFinished();

 private:
  void render();
  // The title with the patient's name: the route's, the rows', else the
  // ward board's for the admission.
  void renderTitle();
  QString patientName() const;
  void setCommitting(bool committing);

  qint64 admissionId_;
  QString patientName_;
  std::shared_ptr<ApiClient> client_;
  bool arabic_;
  bool loading_ = true;
  bool committing_ = false;
  QList<IcuFlowsheetEntry> rows_;
  // The hours shown: a lazily built list on the content page.
  RowListModel<IcuFlowsheetEntry>* shownRows_;
  std::size_t rowBinds_ = 0;  // each row widget is built anew when bound
  IcuFlowsheetForm form_;
  QPointer<BottomSheet> sheet_;

  QLabel* title_ = nullptr;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* contentPage_;
  QVBoxLayout* contentColumn_;
  QWidget* content_ = nullptr;
};

}  // namespace hc
