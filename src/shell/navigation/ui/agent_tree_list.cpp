/*
 * Builds the rows once, in the constructor, from the "children" array, using a row factory shared
 * by the whole process. Installing another factory therefore changes only lists built afterwards.
 */
#include "shell/navigation/ui/agent_tree_list.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// A function-local static exists from its first use, so the factory can be installed at start-up
// whatever the order of static initialisation.
AgentTreeNodeFactory& nodeFactory() {
  static AgentTreeNodeFactory factory;
  return factory;
}

QWidget* plainRow(const Json& agent) {
  QString name = textOr(agent, "full_name", "");
  if (name.isEmpty()) name = textOr(agent, "name", "");
  // The id is the last resort, and its lookup needs an object that holds the key, hence both
  // checks first.
  if (name.isEmpty() && agent.is_object() && agent.contains("id")) name = textFormQ(agent.at("id"));
  auto* row = new QLabel(u"AgentTreeNode · "_s + name);
  row->setObjectName(u"agentTreeNodePlaceholder"_s);
  return row;
}

}  // namespace

AgentTreeNodeFactory setAgentTreeNodeFactory(AgentTreeNodeFactory factory) {
  auto previous = std::move(nodeFactory());
  nodeFactory() = std::move(factory);
  return previous;
}

AgentTreeList::AgentTreeList(const Json& node, AgentAction toggleSuspension, AgentAction editCut,
                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"agentTreeList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Stays null for a node that is no object and for a missing or non-array entry, so these cases
  // share the empty text.
  const Json* children = nullptr;
  if (node.is_object()) {
    const auto it = node.find("children");
    if (it != node.end() && it->is_array()) children = &*it;
  }
  if (!children || children->empty()) {
    auto* empty = new QLabel(u"No downline agents hired yet."_s, this);
    empty->setObjectName(u"agentTreeEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(32, 32, 32, 32);
    empty->setStyleSheet(u"color: rgba(255, 255, 255, 138);"_s);  // white at 54 %
    column->addWidget(empty);
    return;
  }
  for (const Json& agent : *children) {
    QWidget* row =
        nodeFactory() ? nodeFactory()(agent, 0, toggleSuspension, editCut) : plainRow(agent);
    // A factory may decline an agent by returning null; the plain row keeps rows_ matching the
    // children index by index.
    if (!row) row = plainRow(agent);
    row->setParent(this);
    column->addWidget(row);
    rows_ << row;
  }
}

}  // namespace hc
