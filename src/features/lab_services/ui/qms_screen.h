#pragma once
// The laboratory's quality incidents (route "/lis/qms"): one card per
// non-conformance report with its phase, number, description, immediate
// action and whether a CAPA investigation is required, and "Report
// Incident" for a new one (NonConformanceReportSheet).
//
// Online only through LabServicesRepository. A failed load keeps the list
// it had and says nothing (a reply of another shape counts as failed); the
// refresh action tries again. A recorded report loads the list again.

#include "features/lab_services/data/non_conformance_report.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class LabServicesRepository;
class LazyListView;
class SheetActionButton;
struct LabServicesBar;
template <typename T>
class RowListModel;

class QmsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit QmsScreen(std::shared_ptr<LabServicesRepository> repository, QWidget* parent = nullptr);
  ~QmsScreen() override;

  const std::vector<NonConformanceReport>& reports() const { return reports_; }
  bool isLoading() const { return loading_; }

  // Never throws.
  QCoro::Task<> loadNonConformanceReports();
  void openReportSheet();

  struct Row {
    NonConformanceReport report;
    QString key;
    bool arabic = false;
    bool operator==(const Row&) const = default;
  };

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void retranslate();
  void placeReportButton();
  QWidget* buildCard(const Row& row);

  std::shared_ptr<LabServicesRepository> repository_;
  std::vector<NonConformanceReport> reports_;
  bool loading_ = true;

  std::unique_ptr<LabServicesBar> bar_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* listPage_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
  QPushButton* reportButton_;
};

// A new non-conformance report: its phase, description, immediate action
// and CAPA flag, posted to "lis/qms/non-conformance/". Both texts are
// required as typed (blanks pass and are sent trimmed, so empty); nothing is
// sent or said while one is empty. The button is disabled while the post
// runs. Success closes the sheet, runs `recorded` and says "✅ NCR Incident
// recorded." in green; a failure keeps the sheet with its texts and shows
// netErrorMessage in red.
class NonConformanceReportSheet : public QWidget {
  Q_OBJECT
 public:
  NonConformanceReportSheet(std::shared_ptr<LabServicesRepository> repository, bool arabic,
                            std::function<void()> recorded, QWidget* parent = nullptr);

  bool isSubmitting() const { return submitting_; }
  void submitNonConformanceReport();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool stillShown() const;

  std::shared_ptr<LabServicesRepository> repository_;
  bool arabic_;
  std::function<void()> recorded_;
  QComboBox* phase_;
  QPlainTextEdit* description_;
  QPlainTextEdit* action_;
  QCheckBox* capa_;
  SheetActionButton* submit_;
  bool submitting_ = false;
};

void openNonConformanceReportSheet(QWidget* context,
                                   std::shared_ptr<LabServicesRepository> repository, bool arabic,
                                   std::function<void()> recorded);

}  // namespace hc
