#pragma once
// The laboratory's test dictionary (route "/lis/dictionary"): the analytes
// with their tube cap, unit and reference intervals, a search over their
// names and code, the analyte editor, the interval dialog, the catalogue
// sync sheet, and the bridge of the facility's laboratory services into an
// empty dictionary.
//
// Online only through LabServicesRepository: the screen keeps the list it
// loaded and nothing else. A failed load keeps the list it had and tells
// why; a reply of another shape counts as a failed load. Replies that come
// after the screen is gone are dropped.

#include "core/json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hc {

class EmptyStatePage;
class LazyListView;
class LabServicesRepository;
class SheetActionButton;
struct LabServicesBar;
template <typename T>
class RowListModel;

class TestDictionaryScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TestDictionaryScreen(std::shared_ptr<LabServicesRepository> repository,
                                QWidget* parent = nullptr);
  ~TestDictionaryScreen() override;

  const std::vector<Json>& analytes() const { return analytes_; }
  bool isLoading() const { return loading_; }
  bool isSyncing() const { return syncing_; }

  // GET the dictionary; on failure "فشل تحميل القاموس الطبي: <text>" (red,
  // both languages) and the list stays. Never throws.
  QCoro::Task<> loadAnalyteDictionary();
  // The empty dictionary's button: POSTs "sync_clinic", reports the count
  // and loads again. Never throws.
  QCoro::Task<> syncAllClinicLabs();

  // The editor for `analyte` (null: a new one) and the interval dialog.
  void openEditor(const Json& analyte);
  void openIntervalDialog(const Json& analyte);

  // One row of the list: the analyte and the language its card speaks.
  struct Row {
    Json analyte;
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
  QWidget* buildCard(const Json& analyte, bool arabic);
  void placeNewButton();

  std::shared_ptr<LabServicesRepository> repository_;
  std::vector<Json> analytes_;
  bool loading_ = true;
  bool syncing_ = false;
  QString search_;

  std::unique_ptr<LabServicesBar> bar_;
  QToolButton* syncAction_;
  QToolButton* refreshAction_;
  QLineEdit* searchField_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* listPage_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QLabel* noMatches_;
  QWidget* emptyPage_;
  QLabel* emptyTitle_;
  QLabel* emptyText_;
  SheetActionButton* syncAll_;
  QPushButton* newAnalyte_;
};

}  // namespace hc
