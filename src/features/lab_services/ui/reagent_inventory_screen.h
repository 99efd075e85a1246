#pragma once
// The laboratory's reagents and their open-vial stability (route
// "/lis/reagents"): one card per reagent with its lot, catalogue number,
// stock and stability, valid or expired as the server says, and "Open Vial"
// on each sealed vial (expired ones too).
//
// Online only through ReagentRepository. A failed load never passes for an
// empty stock: without an earlier list the screen shows the failure with
// "Retry"; with one it keeps that list under a short failure notice. An
// opening disables its button while it runs (one request per press);
// success loads the list again, a failure shows netErrorMessage in red.

#include "features/lab_services/data/reagent_record.h"

#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class LazyListView;
class ReagentRepository;
struct LabServicesBar;
template <typename T>
class RowListModel;

class ReagentInventoryScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ReagentInventoryScreen(std::shared_ptr<ReagentRepository> repository,
                                  QWidget* parent = nullptr);
  ~ReagentInventoryScreen() override;

  const std::vector<ReagentRecord>& reagents() const { return reagents_; }
  bool isLoading() const { return loading_; }
  // The text of the last failed load; none once a load succeeded.
  const std::optional<QString>& loadFailure() const { return loadFailure_; }
  bool isOpening(qint64 reagentId) const { return opening_.contains(reagentId); }

  // Never throws.
  QCoro::Task<> loadReagents();
  QCoro::Task<> openVial(qint64 reagentId);

  struct Row {
    ReagentRecord reagent;
    QString key;
    bool opening = false;
    bool arabic = false;
    bool operator==(const Row&) const = default;
  };

 private:
  void render();
  void retranslate();
  QWidget* buildCard(const Row& row);

  std::shared_ptr<ReagentRepository> repository_;
  std::vector<ReagentRecord> reagents_;
  bool loading_ = true;
  bool loadedOnce_ = false;
  std::optional<QString> loadFailure_;
  QSet<qint64> opening_;

  std::unique_ptr<LabServicesBar> bar_;
  QLabel* notice_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QPushButton* retry_;
  QWidget* listPage_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
};

}  // namespace hc
