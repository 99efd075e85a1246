#pragma once
// The management of a deployed facility by proxy ("/b2b/proxy/:clinicId"):
// its staff, departments and (for a hospital) wards in tabs, and the
// infrastructure builder that hires staff, adds departments and generates
// wards with their beds.
//
// The screen loads the facility once its first frame is shown and shows a
// spinner while a load runs or while no facility is held. The facility is a
// hospital when its type is exactly "hospital": three tabs, else two. The tabs
// are made again only when that count changes (on the first tab); a reload
// that keeps the count keeps the selected tab.
//
// The forms check nothing: each sends what is typed (a capacity or bed count
// that is no whole number goes as 10 or 5), starts the notifier's write for
// this facility without waiting and closes at once. What became of a write
// is the notifier's: each new success text shows green and each new error
// text red on the message bar (4 s), then both are cleared; the same text set
// twice in a row shows once. New credentials from the server open the
// credentials dialog; a hire kept offline has none, so none is shown.

#include "features/partners/data/turnkey_records.h"
#include "features/partners/state/turnkey_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace hc {

class Router;
class TintedButton;
class TurnkeyNotifier;

// The Arabic message that hands a new member's login over.
QString staffCredentialsMessage(const ProvisionedCredentials& credentials);

class TurnkeyProxyScreen : public QWidget {
  Q_OBJECT
 public:
  // Watches turnkeyProvider()'s notifier unless one is given. `facilityId`
  // is the route's, as text ("" when it has none).
  TurnkeyProxyScreen(Router& router, QString facilityId, TurnkeyNotifier* notifier = nullptr,
                     QWidget* parent = nullptr);

  const QString& facilityId() const { return facilityId_; }
  bool showsSpinner() const;
  QTabBar* tabBar() const { return tabs_; }
  // The list of tab `index` (0 staff, 1 departments, 2 wards).
  QWidget* tabView(int index) const;

  // The screen's sheets and dialog (opened over its window).
  void openInfrastructureBuilderSheet();
  void openWardGeneratorSheet();
  void openDepartmentSheet();
  void openHireStaffSheet();
  void showStaffCredentialsDialog(const ProvisionedCredentials& credentials);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void onState(const TurnkeyState& state);
  void render(const TurnkeyState& state);
  void setTabCount(int count);
  bool isHospital() const;

  QPointer<Router> router_;
  QPointer<TurnkeyNotifier> notifier_;
  QString facilityId_;
  TurnkeyState previous_;
  QStackedWidget* body_;
  QWidget* spinnerPage_;
  QWidget* content_;
  QLabel* title_;
  QTabBar* tabs_;
  QStackedWidget* views_;
  QVBoxLayout* staffList_ = nullptr;
  QVBoxLayout* departmentList_ = nullptr;
  QVBoxLayout* wardList_ = nullptr;
  TintedButton* build_;
};

}  // namespace hc
