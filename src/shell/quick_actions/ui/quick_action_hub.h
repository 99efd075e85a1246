#pragma once
// The quick-action hub: the floating plus button of the app shell and the
// panel of action tiles it opens above itself.
//
// The tiles are chosen afresh on every rebuild (a new location, a change of
// the session, the language or the theme) by hubActionsFor, so an open panel
// follows the route at once. The hub keeps 16 px from the bottom and end
// edges of its parent (shell/widgets/ui/floating_corner.h) and sizes itself
// to the panel and the button; collapsed, it is the button's round shape
// alone, so everything beside it takes its own clicks.

#include "shell/quick_actions/ui/hub_action_sets.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace hc {

class Router;
class ShellSession;

// One tile: the label, then the icon in a tinted circle.
class HubTileButton : public QAbstractButton {
  Q_OBJECT
 public:
  HubTileButton(const HubAction& action, QWidget* parent = nullptr);
  const HubAction& action() const { return action_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  HubAction action_;
};

class QuickActionHub : public QWidget {
  Q_OBJECT
 public:
  // `session` and `router` must outlive the hub or be deleted with it.
  QuickActionHub(ShellSession& session, Router& router, QWidget* parent = nullptr);

  // The path of the current route (without query).
  void setLocation(const QString& path);
  const QString& location() const { return path_; }

  bool isExpanded() const { return expanded_; }
  // Haptic feedback, then flips the expanded flag and runs the animation.
  void toggleHub();
  // Collapses when expanded; otherwise nothing.
  void collapseHub();

  // The tiles of the current rebuild, in order.
  QList<HubTileButton*> tiles() const { return tiles_; }
  QAbstractButton* button() const { return button_; }

  // Tests pass 0 (the panel then opens and closes at once).
  static void setAnimationDuration(int milliseconds);

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The panel is open or still closing.
  bool isPanelShown() const;
  void rebuild();
  void place();
  void onProgress(double value);
  void morphButton();

  QPointer<ShellSession> session_;
  QPointer<Router> router_;
  QString path_;
  bool expanded_ = false;
  double progress_ = 0.0;  // 0 collapsed, 1 expanded (after the curves)
  double turn_ = 0.0;      // the plus icon's turn, in full turns
  double morph_ = 0.0;     // the button's look: 0 collapsed, 1 expanded
  QVariantAnimation controller_;
  QVariantAnimation morphAnimation_;
  QWidget* panel_;
  QScrollArea* scroll_;
  QVBoxLayout* tileColumn_;
  QAbstractButton* button_;
  QList<HubTileButton*> tiles_;
};

}  // namespace hc
