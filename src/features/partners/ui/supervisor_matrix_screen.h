#pragma once
// The command screen of a supervising distributor ("/supervisor/matrix"):
// the supervision matrix tab with the banner and its hire button, the four
// key figures, and the downline tree of sub-distributors.
//
// The key figures stand in 4 columns when the screen is wider than 900 px,
// else in 2, at a width to height ratio of 1.4 and 16 px apart. "Team
// Members" counts the matrix's team rows; the override profit is grouped
// ("#,##0") and followed by " YER". The tree is the supervisor state's root
// tree, else an empty one ("No downline agents hired yet.").
//
// The screen shows each of the notifier's texts once (red for an error,
// green for a success, then clears them) and opens the credentials dialog
// for each new hire's one-time login, with the role title "Sub-Distributor
// Agent"; Close drops the credentials. After the first frame, and on the
// refresh button, it reloads the matrix and the tree.

#include "features/partners/state/supervisor_matrix_state.h"
#include "shell/widgets/ui/app_card.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace hc {

class AgentTreeList;
class SupervisorMatrixNotifier;

// One key figure: a large value above a small label.
class SupervisorKpiCard : public AppCard {
  Q_OBJECT
 public:
  SupervisorKpiCard(const QString& objectName, const QString& label, const QColor& accent,
                    QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const;
  QString label() const;

 private:
  QLabel* value_;
  QLabel* label_;
};

class SupervisorMatrixScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 901;  // 4 columns from here
  static constexpr double kKpiRatio = 1.4;
  static constexpr int kKpiGap = 16;

  // Watches supervisorMatrixProvider()'s notifier unless one is given.
  explicit SupervisorMatrixScreen(SupervisorMatrixNotifier* notifier = nullptr,
                                  QWidget* parent = nullptr);

  int kpiColumns() const;
  const std::vector<SupervisorKpiCard*>& kpiCards() const { return kpis_; }
  AgentTreeList* tree() const { return tree_; }
  QTabBar* tabs() const { return tabs_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const SupervisorMatrixState& state);
  void report(const SupervisorMatrixState& state);
  void placeKpis();
  void refresh();

  QPointer<SupervisorMatrixNotifier> notifier_;
  SupervisorMatrixState shown_;  // the state the listener last saw
  QTabBar* tabs_;
  QStackedWidget* matrixBody_;
  QWidget* spinnerPage_;
  QWidget* emptyPage_;
  QWidget* matrixPage_;
  QWidget* kpiGrid_;
  std::vector<SupervisorKpiCard*> kpis_;
  QVBoxLayout* treeHolder_;
  AgentTreeList* tree_ = nullptr;
  std::optional<Json> treeShown_;
};

}  // namespace hc
