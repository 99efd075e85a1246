#pragma once
// The structured report of a procedure of a visit (an echocardiogram above
// all): seven measurements, the clinical findings, the impression and the
// recommendations. Online only: nothing is queued.
//
// Registered as the feature dialog "ProcedureReportEditor"; a procedure row
// of the workspace's orders tab opens it as a tall sheet with
// "procedureId", "visitId", "procedure" (the name) and "arabic".
//
// Load, started at once: GET "doctor/procedures/<id>/report/". A stored
// report fills the fields it has ("%" and " mm" taken off the measurements);
// a server answer without one (no "data", or a refusal such as not found)
// leaves the starting texts of a normal study. A load that got no answer
// (offline, a time-out, a 5xx, an unreadable report) says so with a retry and
// shows no form: saving the normal-study texts then could replace a stored
// report.
//
// Save: POST the payload (reportPayload) to the same path; a reply whose
// "status" says other than "success" is a refusal. Then GET
// "doctor/procedures/<id>/print-data/" and, for a "success" reply, print its
// "data" (printProcedureReport) and wait for the print job. A stored report
// closes the sheet and reloads the visit's workspace; when its print data or
// printing failed, "Failed to print document. Check network." follows. A
// save that was not stored shows "خطأ في حفظ واعتماد التقرير: " and the
// reason, keeping the sheet and its texts. A save goes on when the sheet is
// closed meanwhile; only the closing, the reload and the messages are
// skipped.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/clinical/state/clinical_workspace_provider.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class ApiClient;
class ProgressSpinner;
struct DialogArguments;

// The editor's fields, in the order of the payload.
enum class ReportField {
  lvef,
  lvedd,
  lvesd,
  ivs,
  pw,
  la,
  aorta,
  findings,
  conclusion,
  recommendations
};
inline constexpr std::size_t kReportFieldCount = 10;
inline constexpr std::size_t kReportMetricCount = 7;

// The key of a field ("LVEF" ... "Aorta", "findings", "conclusion",
// "recommendations") and its starting text (a normal study).
const char* reportFieldKey(ReportField field);
// The normal study's text of `field`, in Arabic or English.
QString reportFieldStartingText(ReportField field, bool arabic);

using ReportTexts = std::array<QString, kReportFieldCount>;

// The payload of a save: "title", the three texts trimmed and
// "structured_metrics" (LVEF followed by "%", the others by " mm"; the
// measurement texts as typed).
Json reportPayload(const ReportTexts& texts);

// The texts of a stored report ("data" of the load) over `texts`: a
// non-empty text replaces its field, a present measurement replaces its field
// with every "%" (LVEF) or " mm" (the others) removed.
ReportTexts applyStoredReport(ReportTexts texts, const Json& report);

class ProcedureReportEditor : public QWidget {
  Q_OBJECT
 public:
  enum class Phase { loading, loadFailed, editing };

  struct Dependencies {
    std::shared_ptr<ApiClient> client;
    // The visits' workspace notifiers (the application's when null).
    ClinicalWorkspaceHolder* workspaces = nullptr;
  };

  static const Bilingual& loadFailedText();
  static const Bilingual& saveFailedPrefix();

  ProcedureReportEditor(qint64 procedureId, qint64 appointmentId, QString procedureName,
                        bool arabic, Dependencies deps, QWidget* parent = nullptr);
  ~ProcedureReportEditor() override;

  // The stored report into the fields (see above); the retry runs it again.
  QCoro::Task<> loadReport();
  // The save button's action; nothing while a save runs or before the
  // server has answered the load.
  QCoro::Task<> saveReport();

  Phase phase() const { return phase_; }
  bool isSaving() const { return saving_; }
  ReportTexts texts() const;
  // The input of a field (LVESD included).
  QWidget* input(ReportField field) const { return inputs_[static_cast<std::size_t>(field)]; }
  void setText(ReportField field, const QString& text);

 Q_SIGNALS:
  void loadFinished();
  // A save has ended: stored (the sheet is closing) or not.
  void saveFinished(bool stored);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showTexts(const ReportTexts& texts);
  void setPhase(Phase phase);
  void setSaving(bool saving);
  bool stillShown() const;

  qint64 procedureId_;
  qint64 appointmentId_;
  bool arabic_;
  Dependencies deps_;
  Phase phase_ = Phase::loading;
  bool saving_ = false;

  std::array<QWidget*, kReportFieldCount> inputs_{};
  QStackedWidget* body_;
  QPushButton* save_;
  ProgressSpinner* spinner_;
};

// The factory of the feature dialog "ProcedureReportEditor": the service
// locator's client and the application's workspace notifiers.
QWidget* buildProcedureReportEditor(const DialogArguments& arguments);

}  // namespace hc
