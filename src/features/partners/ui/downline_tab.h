#pragma once
// The distributor board's "My Downline" tab: the heading "Endless Downline
// Hierarchy" with "Hire Sub-Agent", and the downline tree (the shell's
// AgentTreeList of agent nodes) in a page that a pull, or F5, refreshes.
//
// The tab shows the tree it is given (showTree; an empty map shows "No
// downline agents hired yet.") and calls the board through its actions:
//  - a node's "Suspend Agent" / "Activate Agent" runs manageAgent(id,
//    "toggle") at once, without a confirmation (the server flips the flag);
//  - "Adjust Commission" opens the adjust-commission dialog, whose number
//    runs manageAgent(id, "update_cut", cut) as the dialog closes;
//  - "Hire Sub-Agent" opens the hire dialog, which runs afterHire (the
//    board's reload) after a successful hire.
// From the first "Hire Sub-Agent" on, the tab watches the supervisor matrix
// notifier, so that a hire's outcome is not lost with no supervisor screen
// open (that screen's listeners show it otherwise, and the tab then shows
// nothing): new one-time credentials open the credentials dialog with the
// role title "Sub-Distributor Agent" (its Close drops them), and a hire that
// ends with an error shows it as a red bar; then the supervisor's texts are
// cleared. Other errors of that notifier (its matrix loads) are the
// supervisor screen's to show.
// While setAgentActionRunning(true) holds, the nodes' menus are disabled.

#include "core/json.h"
#include "features/partners/data/turnkey_records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hc {

class AgentTreeList;
class PullToRefresh;
class SupervisorMatrixNotifier;
struct SupervisorMatrixState;

class DownlineTab : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<QCoro::Task<>()> refresh;  // the pull: the board's reload
    std::function<void(long long agentId, QString action, std::optional<double> cut)> manageAgent;
    std::function<void()> afterHire;  // after a hire from this tab
  };

  explicit DownlineTab(Actions actions, QWidget* parent = nullptr);

  // Shows `tree` (the board's endless tree; anything but a map counts as
  // an empty one). The same tree again keeps the nodes as they are.
  void showTree(const Json& tree);
  void setAgentActionRunning(bool running);

  AgentTreeList* tree() const { return tree_; }
  PullToRefresh* pull() const { return pull_; }
  QPushButton* hireButton() const { return hire_; }

 private:
  void retranslate();
  void watchHires();
  void reportHire(const SupervisorMatrixState& state);

  Actions actions_;
  QPointer<SupervisorMatrixNotifier> supervisor_;
  std::optional<ProvisionedCredentials> credentialsSeen_;
  bool hireRunning_ = false;
  Json shown_;
  QLabel* title_;
  QPushButton* hire_;
  QVBoxLayout* column_;
  AgentTreeList* tree_ = nullptr;
  PullToRefresh* pull_;
};

// Makes every distributor board built afterwards show a DownlineTab over its
// notifier as its fourth tab: the notifier's endless tree (an empty map when
// it has none), fetchDashboard on a pull and after a hire, manageAgent for
// the nodes' actions, the menus held while the notifier's isLoading is set
// (a load or an agent action runs).
void registerDownlineTab();

}  // namespace hc
