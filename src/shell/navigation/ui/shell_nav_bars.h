#pragma once
// The app shell's tab bars: the top bar of wide windows and the bottom bar of
// narrow ones. Both show the same tabs; tapping one reports its index.

#include "shell/navigation/nav_tab.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace hc {

class ConnectionIndicator;
class LanguageSwitch;

// One tab: the icon and the label, drawn for the top bar (side by side on a
// rounded highlight) or the bottom bar (icon over label).
class NavTabButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Style { top, bottom };
  NavTabButton(const NavTab& tab, bool selected, Style style, QWidget* parent = nullptr);

  const NavTab& tab() const { return tab_; }
  bool isSelectedTab() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;

  NavTab tab_;
  bool selected_;
  Style style_;
};

// 70 px high: the menu button, the brand block (logo and the edition's name,
// which also opens the drawer), the tabs in a scrolling row, the connection
// indicator and the language switch.
class ShellTopNavBar : public QWidget {
  Q_OBJECT
 public:
  explicit ShellTopNavBar(QWidget* parent = nullptr);

  void setTabs(const std::vector<NavTab>& tabs, int selectedIndex);
  QList<NavTabButton*> tabButtons() const { return buttons_; }
  ConnectionIndicator* connectionIndicator() const { return connection_; }

 Q_SIGNALS:
  // A tab was tapped, with its index.
  void tabTapped(int index);
  // The menu button or the brand block was tapped.
  void drawerRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();

  QAbstractButton* menu_;
  QWidget* brand_;
  QLabel* brandName_;
  QScrollArea* tabsScroll_;
  QHBoxLayout* tabsRow_;
  ConnectionIndicator* connection_;
  LanguageSwitch* languageSwitch_;
  QList<NavTabButton*> buttons_;
};

// 64 px high: the tabs sharing the width equally, then the compact
// connection indicator.
class ShellBottomNavBar : public QWidget {
  Q_OBJECT
 public:
  explicit ShellBottomNavBar(QWidget* parent = nullptr);

  void setTabs(const std::vector<NavTab>& tabs, int selectedIndex);
  QList<NavTabButton*> tabButtons() const { return buttons_; }
  ConnectionIndicator* connectionIndicator() const { return connection_; }

 Q_SIGNALS:
  void tabTapped(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* row_;
  ConnectionIndicator* connection_;
  QList<NavTabButton*> buttons_;
};

}  // namespace hc
