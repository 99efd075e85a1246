#pragma once
// The operative report of one surgical case
// ("/doctor/surgeries/:caseId/operative-report"): diagnoses and procedure,
// anaesthesia and risk, intra-operative metrics, the implants used, and the
// technique, findings and recovery plan, published in one go. Texts are
// English in both languages.
//
// The screen watches the case's OperativeReportNotifier (operativeReports()
// unless one is given), which reads the report when it is created. The form
// is filled once from the report the server returned, so publishing again
// keeps what was stored. While no read has been answered the screen shows
// the failure with "Retry" instead of the form, and nothing can be
// published. A published report shows "✅ Operative Report published and
// case closed." and closes the screen; a failed one shows the state's error
// and keeps every entry.

#include "features/acute/data/operative_report.h"
#include "features/acute/state/operative_report_state.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class OperativeReportNotifier;
class Router;

class OperativeReportScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen.
  OperativeReportScreen(Router& router, qint64 caseId, const QString& caseName,
                        OperativeReportNotifier* notifier = nullptr, QWidget* parent = nullptr);

  static const QString& publishedText();

  OperativeReportNotifier* notifier() const { return notifier_; }
  // The form as the user filled it.
  OperativeReportForm form() const;
  // The publish button's action.
  void publishOperativeReport();

 Q_SIGNALS:
  // Fires when a publish has its outcome (before the screen closes).
  void publishFinished(bool published);

 private:
  void render(const OperativeReportState& state);
  void fill(const OperativeReportForm& form);
  void renderImplants(const Json& implants);
  QWidget* buildForm();

  Router& router_;
  qint64 caseId_;
  QPointer<OperativeReportNotifier> notifier_;
  bool filled_ = false;

  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QWidget* formPage_;
  QLineEdit* preOp_;
  QLineEdit* postOp_;
  QLineEdit* procedure_;
  QComboBox* asa_;
  QComboBox* anesthesia_;
  QComboBox* wound_;
  QCheckBox* emergency_;
  QLineEdit* bloodLoss_;
  QLineEdit* fluids_;
  QCheckBox* specimen_;
  QPlainTextEdit* findings_;
  QPlainTextEdit* technique_;
  QPlainTextEdit* recovery_;
  QVBoxLayout* implantList_;
  QPushButton* publish_;
  QLabel* publishLabel_;
  QWidget* publishSpinner_;
};

}  // namespace hc
