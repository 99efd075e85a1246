/*
 * Builds the widget for one catalogue row of the order composer: a round icon badge, then the name
 * line above a detail line. The row is read through the catalogOption helpers, and whether it is
 * promoted, settled once at the start, steers the background, the badge and an extra label.
 * Nothing links the tile to the row afterwards, so changed data needs a new tile.
 */
#include "features/clinical/ui/catalog_option_tile.h"

#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "features/clinical/state/clinical_order_composer_state.h"
#include "features/clinical/ui/order_composer_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
using namespace order_composer;

QWidget* buildCatalogOptionTile(const Json& row, const QString& kindIcon, const QColor& accent,
                                bool arabic, QWidget* parent) {
  const bool promoted = catalogOptionPromoted(row);
  auto* tile = new QWidget(parent);
  tile->setObjectName(promoted ? u"promotedOptionTile"_s : u"optionTile"_s);
  tile->setAttribute(Qt::WA_StyledBackground);
  if (promoted) {
    // The selector uses the object name set above; the two must match, and it keeps the background
    // off the child labels.
    tile->setStyleSheet(
        u"QWidget#promotedOptionTile { background: %1; }"_s.arg(kPromotedGround.name()));
  }
  auto* row0 = new QHBoxLayout(tile);
  row0->setContentsMargins(12, 8, 12, 8);
  row0->setSpacing(12);

  auto* badge = new QLabel(tile);
  badge->setObjectName(u"optionBadge"_s);
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  const QColor badgeColour = promoted ? kPromotedText : accent;
  // A radius of 18 is half of the fixed 36, which makes a circle. HexArgb is needed because the
  // default colour name drops the alpha, and with it the 0.14 tint.
  badge->setStyleSheet(u"QLabel { background: %1; border-radius: 18px; }"_s.arg(
      withOpacity(badgeColour, 0.14).name(QColor::HexArgb)));
  badge->setPixmap(materialIconPixmap(promoted ? u"star"_s : kindIcon, badgeColour, 20,
                                      tile->devicePixelRatioF()));
  row0->addWidget(badge, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* first = new QHBoxLayout();
  first->setSpacing(6);
  auto* name = new ElidedLabel(catalogOptionName(row, arabic), tile);
  name->setObjectName(u"optionName"_s);
  QFont nameFont = interfaceFont(14, QFont::Bold);
  name->setFont(nameFont);
  // The stretch gives the name the spare width, so it is the part that shortens when space runs
  // out.
  first->addWidget(name, 1);
  if (promoted) {
    // Before "::" the compiler ignores variables, so texts::onDemand is not the layout called
    // texts.
    auto* badgeText = new QLabel(
        (catalogOptionOutOfStock(row) ? texts::onDemand : texts::sponsored).pick(arabic), tile);
    badgeText->setObjectName(u"optionPromotion"_s);
    badgeText->setStyleSheet(
        u"QLabel { color: %1; font-size: 10px; font-weight: bold; }"_s.arg(kPromotedText.name()));
    first->addWidget(badgeText);
  }
  if (const std::optional<QString> price = catalogOptionPrice(row)) {
    auto* priceLabel = new QLabel(*price, tile);
    priceLabel->setObjectName(u"optionPrice"_s);
    priceLabel->setFont(figuresFont(12, QFont::Bold));
    setTextColor(priceLabel, kPriceGreen);
    first->addWidget(priceLabel);
  }
  texts->addLayout(first);
  auto* second = new ElidedLabel(catalogOptionSecondLine(row), tile);
  second->setObjectName(u"optionDetail"_s);
  applyTextStyle(second, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(second);
  // Hands the text layouts, created without a parent, over to the tile's own layout.
  row0->addLayout(texts, 1);
  return tile;
}

}  // namespace hc
