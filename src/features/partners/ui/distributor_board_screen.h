#pragma once
// The distributor's command board ("/distributor/dashboard"), the home of the
// roles "DISTRIBUTOR" and "SUPERVISOR_DISTRIBUTOR": a dark navy app bar with
// its title and a refresh button, and four tabs over the one
// DistributorState of distributorProvider():
//
//   earnings   "Earnings & KPIs"      this file's DistributorEarningsTab
//   clinics    "Onboarded Clinics"    built by its own file (see below)
//   suppliers  "Onboarded Suppliers"  built by its own file
//   downline   "My Downline"          built by its own file
//
// While the first load runs (isLoading with no agreement yet) a spinner
// stands in place of the tabs; a reload of a loaded board keeps the tabs and
// their data on screen, and a board whose first load failed shows the tabs
// with empty lists and zero figures. After its first frame the board loads
// once more (the notifier loads when it is made, too).
//
// Filling tabs 2 to 4: write the tab's view in a file of its own under ui/,
// reading the notifier's state itself, and add one line to registerPartners
// (partners_area.cpp):
//
//   DistributorBoardScreen::setTabBuilder(
//       DistributorBoardScreen::downline,
//       [](const DistributorTabContext& c) { return new DownlineTab(c.router, c.notifier); });
//
// Each board made afterwards puts the builder's widget into that tab (the
// board takes ownership); a tab without a builder stays empty. Language: the
// views follow it themselves (followLanguage).
//
// The board listens to the notifier: a new error text shows a red bar, a new
// success text a green one, or, when it holds "Password" or "Username", the
// registration credentials dialog instead; then it clears both texts.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace hc {

class DistributorEarningsTab;
class DistributorNotifier;
class Router;
struct DistributorState;

// What a tab's builder is given: the board's router (for the pages a tab
// pushes) and the shared notifier. Both outlive the tab.
struct DistributorTabContext {
  Router& router;
  DistributorNotifier& notifier;
};

class DistributorBoardScreen : public QWidget {
  Q_OBJECT
 public:
  enum Tab { earnings, clinics, suppliers, downline, tabCount };
  using TabBuilder = std::function<QWidget*(const DistributorTabContext& context)>;

  // Watches distributorProvider()'s notifier unless one is given.
  explicit DistributorBoardScreen(Router& router, DistributorNotifier* notifier = nullptr,
                                  QWidget* parent = nullptr);

  // The builder of `tab` (clinics, suppliers or downline) for every board
  // made afterwards; an empty builder leaves the tab empty again.
  static void setTabBuilder(Tab tab, TabBuilder builder);

  // The signed-in user's full name for the earnings tab's welcome line.
  void setUserName(const QString& name);

  QTabBar* tabBar() const { return tabs_; }
  // The view of tab `index`: the widget its builder made, else an empty page.
  QWidget* tabView(int index) const;
  DistributorEarningsTab* earningsTab() const { return earnings_; }
  // True while the spinner stands in place of the tabs.
  bool showsSpinner() const;

 private:
  void render(const DistributorState& state);
  // Shows a new error or success text once, then has the notifier drop both.
  void showMessages(const DistributorState& state);
  void retranslate();

  QPointer<Router> router_;
  QPointer<DistributorNotifier> notifier_;
  QLabel* title_;
  QToolButton* menu_;
  QToolButton* refresh_;
  QTabBar* tabs_;
  QStackedWidget* body_;
  QWidget* spinnerPage_;
  QStackedWidget* views_;
  DistributorEarningsTab* earnings_;
  std::optional<QString> lastError_;
  std::optional<QString> lastSuccess_;
};

}  // namespace hc
