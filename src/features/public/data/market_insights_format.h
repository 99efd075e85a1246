#pragma once
// How the market insights show the server's figures: the four headline
// figures, the distribution shares, the top medications' ranks, names and
// volumes, and the ticker's entries. Pure functions, so the screen, the
// ticker and their tests read the same rules.

#include "core/json.h"

#include <QColor>
#include <QString>

#include <vector>

namespace hc {

namespace market_colours {
inline const QColor blue{0x00, 0x88, 0xFE};
inline const QColor green{0x16, 0xC6, 0x0C};
inline const QColor amber{0xFF, 0xD7, 0x40};
inline const QColor red{0xFF, 0x52, 0x52};
}  // namespace market_colours

// A value read as text and parsed as a decimal number; absent or unreadable
// gives 0.
double marketNumber(const Json& value);

enum class MarketFigure { totalRx, uniqueDrugs, brandPct, growthPct };

// A headline figure at `value` (the count-up's step or its end): "1234",
// "56.5%", "▲ +0.0%" / "▼ -3.2%".
QString marketFigureText(MarketFigure figure, double value);
// The figure's colour and Material icon; the trend's follow its sign.
QColor marketFigureColour(MarketFigure figure, double value);
QString marketFigureIcon(MarketFigure figure, double value);

// A distribution row's label: "supplier", else "category", else "Generic / عام".
QString marketDistributionLabel(const Json& row);
// Each row's share of the rows' total "count" in percent, in row order; all
// 0 when the total is below 1.
std::vector<double> marketShares(const std::vector<Json>& rows);
// "75.0%".
QString marketShareText(double share);

// "#1".
QString marketRankText(int position);
// "name_ar" in Arabic when present and not empty, else "name".
QString marketMedicationName(const Json& row, bool arabic);
// "500 mg • Tablet" (an absent part is empty).
QString marketMedicationDetail(const Json& row);
// "120 Rx" ("0 Rx" without a volume).
QString marketVolumeText(const Json& row);

struct TickerEntryLook {
  QString name;    // upper-cased, "MED" without one
  QString volume;  // "340 RX", "0 RX" without one
  QString change;  // "+2.5%", "-0.4%", "+0.0%"
  bool rising = true;
};
TickerEntryLook tickerEntryLook(const Json& entry);

// The shortest decimal form with at least one digit after the point: 3 gives
// "3.0", -1.25 "-1.25"; -0.0 gives "0.0".
QString marketShortDecimal(double value);

}  // namespace hc
