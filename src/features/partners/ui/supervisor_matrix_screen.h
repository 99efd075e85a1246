#pragma once
// The command screen of a supervising distributor ("/supervisor/matrix"):
// the supervision matrix tab with the banner and its hire button, the four
// key figures, and the downline tree of sub-distributors; and the direct
// network tab: "ONBOARD FACILITY", which opens the provision-facility dialog,
// and the clinics the supervisor onboarded itself, each with its web address
// and a switch that activates or suspends it (disabled while its own toggle
// runs).
//
// The key figures stand in 4 columns when the screen is wider than 900 px,
// else in 2, at a width to height ratio of 1.4 and 16 px apart. "Team
// Members" counts the matrix's team rows; the override profit is grouped
// ("#,##0") and followed by " YER". The tree is the supervisor state's root
// tree, else the distributor state's endless tree, else an empty one ("No
// downline agents hired yet."). A node's "Suspend Agent" / "Activate Agent"
// runs the distributor's manageAgent(id, "toggle") at once and then reloads
// the matrix; "Adjust Commission" opens the adjust-commission dialog, whose
// number runs manageAgent(id, "update_cut", cut) and then the reload. The
// nodes' menus are disabled while the distributor notifier works.
//
// The screen listens to both notifiers and shows each text once (red for an
// error, green for a success, then clears them). A hire's one-time login
// opens the credentials dialog with the role title "Sub-Distributor Agent";
// a distributor success text holding "Pass:" opens it instead of a green bar,
// with the login read from its "User:" and "Pass:" lines and the role title
// "Facility Administrator". Close drops the supervisor's credentials and the
// distributor's texts. After the first frame, and on the refresh button, it
// reloads the matrix, the tree and the distributor's dashboard.

#include "features/partners/data/distributor_records.h"
#include "features/partners/data/turnkey_records.h"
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
class DistributorNotifier;
class HeldSwitches;
class SupervisorMatrixNotifier;
struct DistributorState;

// The facility login a distributor success text carries: the text after the
// first "User:" and the first "Pass:" of the last line holding each marker,
// trimmed (empty when no line holds it), with the name "Facility Admin" and
// the role "Director/Surgeon". None when the text holds no "Pass:".
std::optional<ProvisionedCredentials> facilityCredentialsInText(const QString& text);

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

  // Watches supervisorMatrixProvider()'s and distributorProvider()'s
  // notifiers unless they are given.
  explicit SupervisorMatrixScreen(SupervisorMatrixNotifier* notifier = nullptr,
                                  DistributorNotifier* distributor = nullptr,
                                  QWidget* parent = nullptr);
  ~SupervisorMatrixScreen() override;

  // True while a supervisor screen exists: its listeners then show what a
  // hire brings, and the board leaves it to them.
  static bool anyOpen();

  int kpiColumns() const;
  const std::vector<SupervisorKpiCard*>& kpiCards() const { return kpis_; }
  AgentTreeList* tree() const { return tree_; }
  QTabBar* tabs() const { return tabs_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const SupervisorMatrixState& state);
  void renderTree();
  void report(const SupervisorMatrixState& state);
  void reportDistributor(const DistributorState& state);
  void showCredentials(const ProvisionedCredentials& credentials, const QString& roleTitle);
  void manageAgent(long long agentId, const QString& action, std::optional<double> cut);
  void renderNetwork(const DistributorState& state);
  QWidget* clinicCard(const OnboardedClinic& clinic);
  void placeKpis();
  void refresh();

  QPointer<SupervisorMatrixNotifier> notifier_;
  QPointer<DistributorNotifier> distributor_;
  SupervisorMatrixState shown_;  // the state the listener last saw
  // The distributor texts the listener last saw.
  std::optional<QString> distributorSuccess_;
  std::optional<QString> distributorError_;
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
  // The direct network tab.
  QStackedWidget* networkBody_;
  QWidget* networkSpinner_;
  QWidget* networkPage_;
  QLabel* networkEmpty_;
  QVBoxLayout* clinicList_;
  HeldSwitches* clinicSwitches_;
  std::vector<OnboardedClinic> clinicsShown_;
  bool clinicsBuilt_ = false;
};

}  // namespace hc
