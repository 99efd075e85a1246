#pragma once
// The laboratory's critical values (route "/lis/panic-alerts"): the alerts
// still waiting for a clinician to be told, and those whose read-back is on
// record, each tab with its count; a pending alert opens the read-back
// dialog, and a resolved one loads the list again.
//
// Online only through LabServicesRepository. A failed load shows no message
// and keeps the list held before; the refresh action tries again.

#include "features/lab_services/data/panic_alert.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace hc {

class LazyListView;
class LabServicesRepository;
struct LabServicesBar;
template <typename T>
class RowListModel;

class PanicAlertsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PanicAlertsScreen(std::shared_ptr<LabServicesRepository> repository,
                             QWidget* parent = nullptr);
  ~PanicAlertsScreen() override;

  const std::vector<PanicAlert>& alerts() const { return alerts_; }
  bool isLoading() const { return loading_; }

  // Never throws.
  QCoro::Task<> loadCriticalAlerts();
  void openReadBack(const PanicAlert& alert);

  struct Row {
    PanicAlert alert;
    QString key;
    bool arabic = false;
    bool operator==(const Row&) const = default;
  };

 private:
  void render();
  void retranslate();
  QWidget* buildCard(const PanicAlert& alert, bool arabic);

  std::shared_ptr<LabServicesRepository> repository_;
  std::vector<PanicAlert> alerts_;
  bool loading_ = true;

  std::unique_ptr<LabServicesBar> bar_;
  QTabBar* tabs_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* listPage_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
};

}  // namespace hc
