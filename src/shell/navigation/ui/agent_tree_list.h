#pragma once
// The first level of a partner's downline: one agent row per agent the
// partner hired, each showing its own hires one level deeper.
//
// The rows are AgentTreeNode widgets of the partner area, which sets their
// factory at start-up (setAgentTreeNodeFactory); until it has, each row is a
// plain line naming the agent. The list takes the height its rows need and
// does not scroll: it sits inside its screen's scrolling content.

#include "core/json.h"

#include <QWidget>

#include <functional>

namespace hc {

// An action on one agent, given the agent's map.
using AgentAction = std::function<void(const Json& agent)>;
using AgentTreeNodeFactory = std::function<QWidget*(
    const Json& agent, int depth, AgentAction toggleSuspension, AgentAction editCut)>;

// Installs the row factory (empty: back to the plain line); returns the previous.
AgentTreeNodeFactory setAgentTreeNodeFactory(AgentTreeNodeFactory factory);

class AgentTreeList : public QWidget {
  Q_OBJECT
 public:
  // `node` is the partner's map; its "children" list holds the agents (an
  // absent or non-list entry counts as empty). Both actions are handed
  // unchanged to every row.
  AgentTreeList(const Json& node, AgentAction toggleSuspension, AgentAction editCut,
                QWidget* parent = nullptr);

  // The rows, in list order (empty when the empty text is shown).
  QList<QWidget*> rows() const { return rows_; }

 private:
  QList<QWidget*> rows_;
};

}  // namespace hc
