#pragma once
// The anatomic pathology work list (route "/lis/pathology"): pending and
// signed-out cases in two counted tabs, a search over the case number,
// pre-operative diagnosis and clinical history, the selected case beside
// the list on a page 900 wide or more (in a details sheet on a narrower
// one), and the sign-out sheet.
//
// Online only through PathologyRepository. A failed load shows the failure
// with "Retry" in place of the lists. A reload keeps the selection; only a
// screen without one selects the first case.

#include "features/lab_services/data/pathology_case.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace hc {

class LazyListView;
class PathologyRepository;
struct LabServicesBar;
template <typename T>
class RowListModel;

class PathologyScreen : public QWidget {
  Q_OBJECT
 public:
  // The page is wide from this width of its body on.
  static constexpr int kWideWidth = 900;

  explicit PathologyScreen(std::shared_ptr<PathologyRepository> repository,
                           QWidget* parent = nullptr);
  ~PathologyScreen() override;

  const std::vector<PathologyCase>& cases() const { return cases_; }
  const std::optional<PathologyCase>& selected() const { return selected_; }
  bool isLoading() const { return loading_; }
  bool isWide() const { return wide_; }

  // Never throws.
  QCoro::Task<> loadPathologyCases();
  // Selects the case (and, on a narrow page, opens its details sheet).
  void select(const PathologyCase& pathologyCase);
  void openSignOut(const PathologyCase& pathologyCase);

  struct Row {
    PathologyCase pathologyCase;
    QString key;
    bool selected = false;
    bool wide = false;
    bool arabic = false;
    bool operator==(const Row&) const = default;
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void retranslate();
  void showDetail();
  void signedOut(const PathologyCase& pathologyCase);
  void openDetailsSheet(const PathologyCase& pathologyCase);
  QWidget* buildCard(const Row& row);

  std::shared_ptr<PathologyRepository> repository_;
  std::vector<PathologyCase> cases_;
  std::optional<PathologyCase> selected_;
  bool loading_ = true;
  QString error_;
  bool wide_ = false;

  std::unique_ptr<LabServicesBar> bar_;
  QTabBar* tabs_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QPushButton* retry_;
  QWidget* contentPage_;
  QLineEdit* search_;
  QStackedWidget* lists_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QWidget* listPage_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
  QWidget* divider_;
  QStackedWidget* detail_;
  QLabel* detailHint_;
  QWidget* detailPanel_ = nullptr;
};

}  // namespace hc
