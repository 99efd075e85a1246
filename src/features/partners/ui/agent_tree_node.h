#pragma once
// One agent of a downline tree and, nested inside it, the agents it hired.
//
// The node is a card indented from the left edge by depth x 24 pixels (in
// both languages) with a gap of 8 below it: solid navy at depth 0,
// translucent deeper down, so that nesting stays visible. Its tile shows the
// avatar (indigo when active, grey when suspended), the name and the cut
// badge, the team volume and the override earnings as plain decimals, and a
// "more" menu with "Adjust Commission" and "Suspend Agent" / "Activate
// Agent". A click on the tile opens or closes the node: depth 0 starts open,
// deeper nodes closed; the children are built when the node first opens, and
// a node without children shows "End of downline.".
//
// The node reads the server's map: "id", "name", "cut_percentage",
// "team_sales", "override_earnings" (a missing or unreadable one shows 0 or
// an empty name), "is_active" (true when absent) and "children" (empty when
// absent or not a list).
//
// The menu's entries are disabled while an agent action runs: the screen
// that hosts the tree sets the property kAgentActionsBusy on an ancestor of
// the tree (true while its notifier's action runs), and the menu reads it
// each time it opens, so a second toggle cannot start before the first one
// was answered.
//
// registerAgentTreeNode() installs the node as the shell's
// AgentTreeNodeFactory (shell/navigation/ui/agent_tree_list.h).

#include "shell/navigation/ui/agent_tree_list.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace hc {

class PillLabel;

// The dynamic property that marks a running agent action (see above).
inline constexpr char kAgentActionsBusy[] = "agentActionsBusy";

class AgentTreeNode : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIndentPerLevel = 24;

  AgentTreeNode(const Json& agent, int depth, AgentAction toggleSuspension, AgentAction editCut,
                QWidget* parent = nullptr);

  int depth() const { return depth_; }
  bool isActive() const { return active_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The card (indented inside this widget) and the clickable tile.
  QWidget* card() const { return card_; }
  QWidget* tile() const { return tile_; }
  // The children built so far (none until the node first opened).
  QList<AgentTreeNode*> childNodes() const { return childNodes_; }
  QMenu* menu() const { return menu_; }
  QAction* adjustAction() const { return adjustAction_; }
  QAction* toggleAction() const { return toggleAction_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildChildren();
  bool actionsBusy() const;

  Json agent_;
  int depth_;
  bool active_;
  bool expanded_ = false;
  bool childrenBuilt_ = false;
  AgentAction toggleSuspension_;
  AgentAction editCut_;
  QWidget* card_;
  QWidget* tile_;
  QWidget* childBox_;
  QMenu* menu_;
  QAction* adjustAction_;
  QAction* toggleAction_;
  QList<AgentTreeNode*> childNodes_;
};

// Makes the shell's downline lists draw AgentTreeNode rows.
void registerAgentTreeNode();

}  // namespace hc
