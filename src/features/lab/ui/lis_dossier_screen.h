#pragma once
// The analytical dossier of one requisition (route "/lis/dossier/:id"):
// the patient and ordering doctor, the three one-tap requisition actions
// and every result with its flag, for the technician who verifies it.
//
// The screen follows its controller's state only: a spinner while a load
// runs (every reload replaces the whole view), the dossier once loaded, and
// otherwise the fixed failure text (never the error's own words). The app
// bar opens the claim scrubber, pushes the cumulative report and reloads.
// Each requisition button is disabled while its own call runs; its success
// shows the count message and reloads the dossier, its failure shows the
// shared error text and reloads nothing. A requisition id below 1 (a route
// id that is not a number) loads nothing and offers no action.

#include "core/bilingual.h"
#include "features/lab/state/lis_workbench_controller.h"
#include "shell/widgets/lazy_list_model.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class LabAppBar;
class LazyListView;
class LisRepository;
class Router;

class LisDossierScreen : public QWidget {
  Q_OBJECT
 public:
  // The screen owns `controller` and closes it when it goes; the route has
  // already started its first load. `router` (may be null) opens the
  // cumulative report over the dossier.
  LisDossierScreen(std::unique_ptr<LisWorkbenchController> controller, qint64 requisitionId,
                   std::shared_ptr<LisRepository> repository, Router* router,
                   QWidget* parent = nullptr);
  ~LisDossierScreen() override;

  LisWorkbenchController& controller() const { return *controller_; }
  qint64 requisitionId() const { return requisitionId_; }

  static const Bilingual& titleText();
  static const Bilingual& failureText();
  // The shown value: the numeric value (a whole number keeps one decimal,
  // 145 shows "145.0"), else the qualitative value, else "--".
  static QString valueText(const RequisitionResult& result);

 private:
  enum RequisitionAction { verifyNormals = 0, drawAll = 1, receiveAll = 2 };

  QCoro::Task<> runRequisitionAction(RequisitionAction action);
  void reload();
  void render();
  void retranslate();
  QWidget* buildDossier(const RequisitionDossier& dossier);
  QWidget* buildHeader(const RequisitionDossier& dossier, QWidget* parent);
  QWidget* makeResultCard();
  void showBusyButtons();

  std::unique_ptr<LisWorkbenchController> controller_;
  qint64 requisitionId_;
  std::shared_ptr<LisRepository> repository_;
  QPointer<Router> router_;
  LabAppBar* bar_;
  QToolButton* claimScrubber_;
  QToolButton* cumulativeReport_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QLabel* failure_;
  QWidget* dossierPage_;
  QWidget* dossier_ = nullptr;
  // Every result of the requisition, built as it scrolls into view.
  RowListModel<RequisitionResult> results_;
  LazyListView* resultList_;
  std::array<QPushButton*, 3> buttons_{};
  std::array<bool, 3> busy_{};
};

}  // namespace hc
