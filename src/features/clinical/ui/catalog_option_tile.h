#pragma once
// One catalogue option under the order composer's search field: a round badge
// (a star for a promoted row, else the kind's icon), the name with its
// promotion label ("⭐ Sponsored", or "⭐ On-Demand" when out of stock) and
// price, and a second line; a promoted tile has a light amber ground.
// What it shows of a row comes from clinical_order_composer_state.h.

#include "core/json.h"

#include <QColor>
#include <QString>

class QWidget;

namespace hc {

// Object names: "optionTile" / "promotedOptionTile", "optionBadge",
// "optionName", "optionPromotion", "optionPrice", "optionDetail".
QWidget* buildCatalogOptionTile(const Json& row, const QString& kindIcon, const QColor& accent,
                                bool arabic, QWidget* parent);

}  // namespace hc
