#pragma once
// The partner's deployed network ("/b2b/network"): the facilities it
// deployed as cards, and the way into the deploy wizard and into the
// management of one facility.
//
// Every opening reloads the list (from the server, or the kept copy
// offline). Over 800 px wide the cards stand in two columns at a width to
// height ratio of 3, else in one at 2.5, 16 px apart. An inactive facility
// has a red outline (#D63B3B, 2 px), an active one a blue one (#0088FE,
// 1 px). A tap pushes "/b2b/proxy/<id>"; a facility deployed on this device
// that the server has not confirmed yet shows "Pending sync" and opens
// nothing (its id is not the server's), saying why. The notifier's error
// text is not shown here: a failed load leaves the previous list.

#include "core/app_settings.h"
#include "features/partners/data/turnkey_records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;

namespace hc {

class AppCard;
class Router;
class TurnkeyNotifier;
struct TurnkeyState;

// The central web application's domain (its host, or the setting as written
// without scheme and trailing "/" when it names none).
QString centralWebDomain(const AppSettings& settings);

class DeployedNetworkScreen : public QWidget {
  Q_OBJECT
 public:
  // Watches turnkeyProvider()'s notifier unless one is given.
  explicit DeployedNetworkScreen(Router& router, TurnkeyNotifier* notifier = nullptr,
                                 QWidget* parent = nullptr);

  // The grid's columns and card ratio for the screen's width now.
  int columnCount() const;
  double cardRatio() const;
  // The facility cards, in the list's order.
  const std::vector<AppCard*>& cards() const { return cards_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const TurnkeyState& state);
  void placeCards();
  AppCard* buildCard(const ManagedFacility& facility);
  void open(const ManagedFacility& facility);

  QPointer<Router> router_;
  QPointer<TurnkeyNotifier> notifier_;
  QStackedWidget* body_;
  QWidget* spinnerPage_;
  QLabel* empty_;
  QWidget* grid_;
  std::vector<AppCard*> cards_;
  std::vector<ManagedFacility> shown_;
};

}  // namespace hc
