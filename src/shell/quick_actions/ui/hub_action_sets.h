#pragma once
// The tiles of the quick-action hub: the seven sets, their labels, icons,
// accents and actions.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace hc {

// What a tile's action runs with.
struct HubTileContext {
  // The hub; dialogs open over its window, and the outcome of a laboratory
  // operation is shown only while it still exists.
  QPointer<QWidget> screen;
  // Pushes a location on top of the current page.
  std::function<void(const QString& location, const QVariant& extra)> push;
};

struct HubAction {
  // Already in the language the list was built for.
  QString label;
  // Material ligature name.
  QString icon;
  QColor accent;
  std::function<void(const HubTileContext& context)> run;
};

// The ordered tiles for the record number `patientId` (0 when the path ends in
// none), the current path, the language and the role: the set of the first
// area that matches (hubAreaFor), with the tiles that need a record only when
// patientId is above 0; then, when nothing was added, the role's fallback,
// which always ends with the currency converter. Building the laboratory set
// asks the service locator for LisQuickOperations once.
std::vector<HubAction> hubActionsFor(qint64 patientId, const QString& path, bool arabic,
                                     const QString& role);

}  // namespace hc
