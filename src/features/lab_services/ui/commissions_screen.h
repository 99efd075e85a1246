#pragma once
// The referral commission ledger of the laboratory (route
// "/lis/commissions"): one card per commission line, pending or settled,
// with the batch settlement dialog and a refresh in the bar.
//
// Online only through CommissionsRepository. A failed load shows the
// failure with "Retry" in place of the list (no earlier list is shown under
// it); a reply of another shape is no failure and shows the empty page.

#include "features/lab_services/data/commission_ledger.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class CommissionsRepository;
class LazyListView;
struct LabServicesBar;
template <typename T>
class RowListModel;

class CommissionsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CommissionsScreen(std::shared_ptr<CommissionsRepository> repository,
                             QWidget* parent = nullptr);
  ~CommissionsScreen() override;

  const std::vector<CommissionLedgerEntry>& entries() const { return entries_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }

  // Never throws. Each finishing load overwrites what the screen holds.
  QCoro::Task<> loadCommissionLedger();
  // The batch settlement dialog over this screen.
  void openSettleDialog();

  struct Row {
    CommissionLedgerEntry entry;
    QString key;
    bool arabic = false;
    bool operator==(const Row&) const = default;
  };

 private:
  void render();
  void retranslate();
  QWidget* buildCard(const Row& row);

  std::shared_ptr<CommissionsRepository> repository_;
  std::vector<CommissionLedgerEntry> entries_;
  bool loading_ = true;
  std::optional<QString> error_;

  std::unique_ptr<LabServicesBar> bar_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QPushButton* retry_;
  QWidget* listPage_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QWidget* emptyPage_;
  QLabel* emptyTitle_;
  QLabel* emptyHint_;
};

}  // namespace hc
