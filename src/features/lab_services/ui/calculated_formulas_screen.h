#pragma once
// The laboratory's calculated formulas (route "/lis/formulas"): the derived
// analytes the server's engine computes, each with its expression, and the
// editor that deploys a new one.
//
// Online only through LabServicesRepository. It loads the formulas and then
// the analytes (the editor's targets); a failure of either ends the loading
// without a message and keeps what was shown, so a first failed load shows
// the no-formulas page. Formulas can be neither edited nor removed here.

#include "core/json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class LazyListView;
class LabServicesRepository;
struct LabServicesBar;
template <typename T>
class RowListModel;

class CalculatedFormulasScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CalculatedFormulasScreen(std::shared_ptr<LabServicesRepository> repository,
                                    QWidget* parent = nullptr);
  ~CalculatedFormulasScreen() override;

  const std::vector<Json>& formulas() const { return formulas_; }
  const std::vector<Json>& analytes() const { return analytes_; }
  bool isLoading() const { return loading_; }

  // Never throws.
  QCoro::Task<> loadFormulasAndAnalytes();
  void openEditor();

  struct Row {
    Json formula;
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
  QWidget* buildCard(const Json& formula, bool arabic);
  void placeNewButton();

  std::shared_ptr<LabServicesRepository> repository_;
  std::vector<Json> formulas_;
  std::vector<Json> analytes_;
  bool loading_ = true;

  std::unique_ptr<LabServicesBar> bar_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* listPage_;
  LazyListView* list_;
  RowListModel<Row>* rows_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
  QPushButton* addFormula_;
  QPushButton* newFormula_;
};

}  // namespace hc
