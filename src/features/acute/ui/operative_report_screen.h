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
// published.
//
// Publishing first checks the fields marked "*": while one is empty nothing
// is sent, their captions turn red, the first one is scrolled to and focused
// and the screen says so. A published report closes the screen with a green
// message that tells what happened to the case: the theatre board is read
// again, and only when it has the surgery's closure recorded does it say
// "published and case closed"; a surgery still running there is said to stay
// open, and a case not on the board is said to be published. A failed
// publish shows the state's error and keeps every entry.
//
// Combo boxes of the form take the mouse wheel only once focused
// (wheel_guard.h).

#include "core/bilingual.h"
#include "core/json.h"
#include "features/acute/data/operative_report.h"
#include "features/acute/state/operative_report_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class HospitalOperationsNotifier;
class OperativeReportNotifier;
class Router;

// Whether the theatre board `board` has the closure of the surgery of case
// `caseId` recorded; none when the case is not on the board.
std::optional<bool> surgeryClosedOnBoard(const std::optional<Json>& board, qint64 caseId);

class OperativeReportScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without `operations` the board is read
  // through hospitalOperationsProvider().
  OperativeReportScreen(Router& router, qint64 caseId, const QString& caseName,
                        OperativeReportNotifier* notifier = nullptr,
                        HospitalOperationsNotifier* operations = nullptr,
                        QWidget* parent = nullptr);

  static const Bilingual& publishedAndClosedText();
  static const Bilingual& publishedText();
  static const Bilingual& publishedStillOpenText();
  static const Bilingual& requiredFieldsText();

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
  // The fields marked "*" that are empty, in the form's order.
  QList<QWidget*> missingFields() const;
  // Once a publish has checked them: empty required fields' captions in red
  // and the note above the button.
  void markMissingFields();

  Router& router_;
  qint64 caseId_;
  QPointer<OperativeReportNotifier> notifier_;
  QPointer<HospitalOperationsNotifier> operations_;
  bool filled_ = false;
  bool checkedOnce_ = false;
  // Between a posted report and its message (the board is read again).
  bool finishing_ = false;
  std::vector<std::pair<QWidget*, QLabel*>> required_;
  QLabel* requiredNote_ = nullptr;
  QScrollArea* formScroll_ = nullptr;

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
