#pragma once
// The four key figures of the role home, and the registry through which the
// feature areas supply them.
//
// The doctor's day, the front desk and the inpatient board belong to their
// feature areas; the shell never includes their code. Each area adds, from
// its register<Area>() function at start-up, one source for its role group:
//
//   homeFigureRegistry().add(HomeRoleGroup::frontDesk,
//                            [] () -> HomeFigureSource& { return receptionHomeFigures(); });
//
// The home asks for the source of the signed-in role's group when it is
// shown, reads figures(), calls refresh() when it opens and on every refresh,
// and follows figuresChanged(). A group that no area has registered shows
// its figures at their starting values (zeros, and a closed cash drawer) and
// starts no request. Fill the registry before the first page is shown.

#include "core/bilingual.h"
#include "shell/home/home_role.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace hc {

// The values of a group's four figures, in the order of its cards:
//   doctor      total for the day, waiting, completed, incoming referrals;
//   front desk  waiting rows, total today, pending tasks (counts[3] unused:
//               the fourth card is cashDrawerOpen);
//   inpatient   beds, occupied beds, active ER cases, wards;
//   general     fixed texts, but for the system status that follows `online`
//               (the connection state, connectivity_watcher.h).
struct HomeFigureValues {
  std::array<qint64, 4> counts{};
  bool cashDrawerOpen = false;
  bool online = true;

  bool operator==(const HomeFigureValues&) const = default;
};

// One area's figures. Lives as long as the application (the area owns it).
class HomeFigureSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The figures the area's notifiers last published.
  virtual HomeFigureValues figures() const = 0;
  // Starts the area's reloads and returns at once, without waiting for them;
  // the reloads report and absorb their own failures.
  virtual void refresh() = 0;

 Q_SIGNALS:
  // Fires when figures() may have changed.
  void figuresChanged();
};

using HomeFigureSourceFactory = std::function<HomeFigureSource&()>;

class HomeFigureRegistry {
 public:
  // Throws StateError when the group already has a source, or for the
  // general group (its figures are fixed).
  void add(HomeRoleGroup group, HomeFigureSourceFactory factory);
  // The group's source (created by its factory on first use), or nullptr
  // when no area has registered one.
  HomeFigureSource* find(HomeRoleGroup group) const;
  // Tests only: forgets every entry.
  void clear();

 private:
  std::map<HomeRoleGroup, HomeFigureSourceFactory> factories_;
};

// The registry of the application.
HomeFigureRegistry& homeFigureRegistry();

// One stat card of the home.
struct HomeFigure {
  QString label;  // in the language asked for
  QString value;  // counts as plain decimal integers
  QString icon;   // material icon name
  QColor colour;
};

// The four cards of `group` in `languageCode`, filled from `values` (the
// starting values when none). The general group shows its fixed texts and the
// connection state.
std::vector<HomeFigure> homeFigures(HomeRoleGroup group, const HomeFigureValues& values,
                                    QStringView languageCode);

// The connection state as the home shows it: "ONLINE" / "متصل" in green, or
// "OFFLINE" / "غير متصل" in the offline banner's orange.
const Bilingual& homeConnectionText(bool online);
QColor homeConnectionColour(bool online);

}  // namespace hc
