/*
 * Draws one agent of the downline as a card with a clickable tile, an options menu and a box for
 * the agents below, which are nodes of the same class. The constructor builds the tile from the
 * agent's JSON; setExpanded fills the box on first opening, so the widgets of a closed subtree are
 * not created until then. Menu actions go to two callbacks that are copied down to each level, and
 * they are held back while a widget up the parent chain is marked busy.
 */
#include "features/partners/ui/agent_tree_node.h"

#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/supervisor_texts.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "shell/widgets/ui/pill_label.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The downline's own colours: the board's navy cards and the agent states.
const QColor kNodeNavy(0x0F, 0x1E, 0x3C);
const QColor kNodeIndigo(0x3F, 0x51, 0xB5);
const QColor kNodeGrey(0x9E, 0x9E, 0x9E);
const QColor kNodeGreen(0x4C, 0xAF, 0x50);
const QColor kNodeRed(0xF4, 0x43, 0x36);

// A node's number as a plain decimal ("1500.0"), 0 when missing or unreadable.
QString nodeDecimal(const Json& agent, std::string_view key) {
  return fromStd(realText(numberOr(agent, key)));
}

// The card behind a node's tile and children.
class AgentCard : public QWidget {
 public:
  AgentCard(bool topLevel, QWidget* parent) : QWidget(parent), topLevel_(topLevel) {
    setObjectName(u"agentCard"_s);
    // paintEvent draws the whole card, so no style sheet background is wanted here.
    setAttribute(Qt::WA_StyledBackground, false);
  }
  bool topLevel() const { return topLevel_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(topLevel_ ? Qt::NoPen : QPen(withOpacity(Qt::white, 0.08), 1));
    painter.setBrush(topLevel_ ? kNodeNavy : withOpacity(kNodeNavy, 0.45));
    // Half a pixel in on each side, so the 1-pixel outline lies within the widget: at 200 by 80
    // the rectangle runs from 0.5 to 199.5 across and from 0.5 to 79.5 down.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }

 private:
  bool topLevel_;
};

// The round person avatar, in the agent's state colour.
QWidget* agentAvatar(const QColor& colour, QWidget* parent) {
  auto* avatar = new RoundIconBadge(u"person"_s, colour, withOpacity(colour, 0.2), 40, 22, parent);
  avatar->setObjectName(u"agentAvatar"_s);
  return avatar;
}

AgentTreeNodeFactory& agentNodeFactoryHolder() {
  // No parent is passed to the node, so placing the widget is up to whoever calls the factory.
  static AgentTreeNodeFactory factory = [](const Json& agent, int depth, AgentAction toggle,
                                           AgentAction editCut) -> QWidget* {
    return new AgentTreeNode(agent, depth, std::move(toggle), std::move(editCut));
  };
  return factory;
}

}  // namespace

// agent_ must be declared before active_, which reads it. An agent that is not an object becomes
// an empty one, so the readers fall back to their defaults: a cut of "0.0%" and, without
// is_active, an active agent.
AgentTreeNode::AgentTreeNode(const Json& agent, int depth, AgentAction toggleSuspension,
                             AgentAction editCut, QWidget* parent)
    : QWidget(parent),
      agent_(agent.is_object() ? agent : Json::object()),
      depth_(depth),
      active_(flagOr(agent_, "is_active", true)),
      toggleSuspension_(std::move(toggleSuspension)),
      editCut_(std::move(editCut)) {
  setObjectName(u"agentTreeNode"_s);
  setProperty("agentId", QVariant::fromValue(wholeNumberOr(agent_, "id")));
  const Theme& theme = currentTheme();
  const bool arabic = isArabicUi();

  // The indent runs from the left edge in both languages: widget margins are
  // not mirrored in a right-to-left layout.
  setContentsMargins(depth * kIndentPerLevel, 0, 0, 8);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AgentCard(depth == 0, this);
  card_ = card;
  outer->addWidget(card_);
  auto* cardColumn = new QVBoxLayout(card_);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  cardColumn->setSpacing(0);

  tile_ = new QWidget(card_);
  tile_->setObjectName(u"agentTile"_s);
  tile_->setCursor(Qt::PointingHandCursor);
  // The tile is a plain QWidget without a click signal, so eventFilter watches its mouse releases.
  // The menu button handles its own mouse events, so pressing it does not toggle the node.
  tile_->installEventFilter(this);
  auto* tileRow = new QHBoxLayout(tile_);
  tileRow->setContentsMargins(16, 8, 8, 8);
  tileRow->setSpacing(16);
  tileRow->addWidget(agentAvatar(active_ ? kNodeIndigo : kNodeGrey, tile_), 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto* name = new QLabel(textOr(agent_, "name"), tile_);
  name->setObjectName(u"agentName"_s);
  QFont nameFont = theme.text.titleSmall.font();
  nameFont.setWeight(QFont::Bold);
  name->setFont(nameFont);
  setTextColor(name, active_ ? QColor(Qt::white) : kNodeGrey);
  titleRow->addWidget(name);
  auto* cut = new PillLabel(nodeDecimal(agent_, "cut_percentage") + u"%"_s, tile_);
  cut->setObjectName(u"agentCutBadge"_s);
  cut->setFont(theme.text.labelSmall.font());
  cut->setColours(kNodeGreen, withOpacity(kNodeGreen, 0.2));
  titleRow->addWidget(cut);
  titleRow->addStretch(1);
  texts->addLayout(titleRow);

  auto* subtitle = new QHBoxLayout;
  const QString currency = supervisor_texts::nodeCurrency.pick(arabic);
  // Each amount kept whole, "1500.0 YER", in the Arabic line too.
  auto* volume = new QLabel(supervisor_texts::nodeTeamVolume.pick(arabic) +
                                leftToRightIsolated(nodeDecimal(agent_, "team_sales") + currency),
                            tile_);
  volume->setObjectName(u"agentTeamVolume"_s);
  auto* overrides =
      new QLabel(supervisor_texts::nodeOverrides.pick(arabic) +
                     leftToRightIsolated(nodeDecimal(agent_, "override_earnings") + currency),
                 tile_);
  overrides->setObjectName(u"agentOverrides"_s);
  for (QLabel* line : {volume, overrides}) {
    line->setFont(theme.text.bodySmall.font());
    setTextColor(line, withOpacity(Qt::white, 0.7));
  }
  subtitle->addWidget(volume);
  subtitle->addStretch(1);
  subtitle->addWidget(overrides);
  texts->addLayout(subtitle);
  tileRow->addLayout(texts, 1);

  auto* more = new QToolButton(tile_);
  more->setObjectName(u"agentMenuButton"_s);
  more->setAutoRaise(true);
  more->setIcon(materialIcon(u"more_vert", withOpacity(Qt::white, 0.7)));
  more->setToolTip(supervisor_texts::nodeMore.pick(arabic));
  more->setAccessibleName(supervisor_texts::nodeMore.pick(arabic));
  // The button has no action of its own; a press opens the menu at once.
  more->setPopupMode(QToolButton::InstantPopup);
  menu_ = new QMenu(more);
  menu_->setObjectName(u"agentMenu"_s);
  adjustAction_ = menu_->addAction(materialIcon(u"percent", theme.colors.primary),
                                   supervisor_texts::nodeAdjust.pick(arabic));
  adjustAction_->setObjectName(u"agentAdjustAction"_s);
  // Chosen once, from the state at construction: an active agent gets the suspend item, a
  // suspended one the activate item.
  toggleAction_ = active_ ? menu_->addAction(materialIcon(u"block", kNodeRed),
                                             supervisor_texts::nodeSuspend.pick(arabic))
                          : menu_->addAction(materialIcon(u"check_circle", kNodeGreen),
                                             supervisor_texts::nodeActivate.pick(arabic));
  toggleAction_->setObjectName(u"agentToggleAction"_s);
  more->setMenu(menu_);
  tileRow->addWidget(more, 0, Qt::AlignVCenter);
  cardColumn->addWidget(tile_);

  // Checked at each opening, since the busy mark can change while the node lives.
  connect(menu_, &QMenu::aboutToShow, this, [this] {
    const bool busy = actionsBusy();
    adjustAction_->setEnabled(!busy);
    toggleAction_->setEnabled(!busy);
  });
  connect(adjustAction_, &QAction::triggered, this, [this] {
    // Checked again, because the busy mark may have been set while the menu stood open. The
    // callback gets the agent's whole JSON.
    if (editCut_ && !actionsBusy()) editCut_(agent_);
  });
  connect(toggleAction_, &QAction::triggered, this, [this] {
    if (toggleSuspension_ && !actionsBusy()) toggleSuspension_(agent_);
  });

  childBox_ = new QWidget(card_);
  childBox_->setObjectName(u"agentChildren"_s);
  auto* childColumn = new QVBoxLayout(childBox_);
  childColumn->setContentsMargins(8, 0, 8, 8);
  childColumn->setSpacing(0);
  childBox_->hide();
  cardColumn->addWidget(childBox_);

  // Must come after childBox_ and its layout exist, as it uses both. Only the top level starts
  // open: with 3 agents below the root and 10 below each of them, 4 of the 34 nodes are built at
  // first.
  setExpanded(depth == 0);
}

// Walks from this node up through its parents and takes the nearest widget that carries the
// property, so one mark on a container covers the whole tree in it. With no mark anywhere the
// answer is not busy.
bool AgentTreeNode::actionsBusy() const {
  for (const QWidget* w = this; w; w = w->parentWidget()) {
    const QVariant busy = w->property(kAgentActionsBusy);
    // A nearer false ends the search too and hides a true further up.
    if (busy.isValid()) return busy.toBool();
  }
  return false;
}

void AgentTreeNode::setExpanded(bool expanded) {
  expanded_ = expanded;
  // Built once. Closing only hides the box, so nested nodes keep their own open or closed state.
  if (expanded_ && !childrenBuilt_) buildChildren();
  childBox_->setVisible(expanded_);
}

void AgentTreeNode::buildChildren() {
  childrenBuilt_ = true;
  // The cast holds because the constructor gives childBox_ a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(childBox_->layout());
  const Json& children = member(agent_, "children");
  if (children.is_array()) {
    for (const Json& child : children) {
      // The callbacks are copied, not moved, because each sibling needs them.
      auto* node = new AgentTreeNode(child, depth_ + 1, toggleSuspension_, editCut_, childBox_);
      column->addWidget(node);
      childNodes_ << node;
    }
  }
  // Reached for a missing or non-array children value as well as for an empty array.
  if (childNodes_.isEmpty()) {
    auto* end = new QLabel(supervisor_texts::nodeEnd.pick(isArabicUi()), childBox_);
    end->setObjectName(u"agentEndOfDownline"_s);
    end->setFont(currentTheme().text.bodySmall.font());
    setTextColor(end, withOpacity(Qt::white, 0.54));
    end->setContentsMargins(16, 4, 16, 8);
    column->addWidget(end);
  }
}

bool AgentTreeNode::eventFilter(QObject* watched, QEvent* event) {
  // The position is relative to the tile, so a press that is dragged outside and released there
  // does not toggle.
  if (watched == tile_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      tile_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    setExpanded(!expanded_);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Serves code that creates nodes through the factory; buildChildren constructs its nodes directly.
void registerAgentTreeNode() {
  setAgentTreeNodeFactory(agentNodeFactoryHolder());
}

}  // namespace hc
