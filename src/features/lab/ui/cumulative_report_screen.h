#pragma once
// The cumulative synoptic report of one requisition (route
// "/lis/report/:id", also pushed from the requisition dossier): the
// edition's header, the patient and ordering clinician, and every result
// grouped by laboratory department with its value, reference range and
// flag badge.
//
// The server compiles the report; the screen fetches it once, after its
// first frame, and lays it out. Any failure (a reply that is not an object
// included) shows the fixed failure text, without a retry; leaving and
// opening the screen again loads again. A requisition id below 1 (a route
// id that is not a number) loads nothing and shows the failure text.

#include "core/bilingual.h"
#include "core/json.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabAppBar;
class LisReportRepository;
class Router;

class CumulativeReportScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) gives the back arrow when the report was pushed.
  CumulativeReportScreen(qint64 requisitionId, std::shared_ptr<LisReportRepository> repository,
                         Router* router = nullptr, QWidget* parent = nullptr);

  qint64 requisitionId() const { return requisitionId_; }
  bool isLoading() const { return loading_; }
  const std::optional<Json>& report() const { return report_; }

  // Fetches the report and shows it, or the failure text. Never throws.
  QCoro::Task<> loadCumulativeReport();

  static const Bilingual& titleText();
  static const Bilingual& failureText();

 private:
  void render();
  QWidget* buildReport(const Json& report);
  QWidget* buildDepartment(const QString& name, const Json& rows, QWidget* parent);
  QWidget* buildResultLine(const Json& row, QWidget* parent);

  qint64 requisitionId_;
  std::shared_ptr<LisReportRepository> repository_;
  bool loading_ = true;
  std::optional<Json> report_;
  LabAppBar* bar_;
  QStackedWidget* body_;
  QLabel* failure_;
  QWidget* reportPage_;
  QWidget* reportView_ = nullptr;
};

}  // namespace hc
