/*
 * Turns the loosely typed figures of the market replies into the texts, colours and icons that the
 * insights show. Figures used for sums or signs come in through marketNumber, so text, a number or
 * nothing at all ends as a finite double. Names and volumes skip that parse and are shown in their
 * text form. The functions keep no state and can be called in any order.
 */
#include "features/public/data/market_insights_format.h"

#include "core/number_format.h"

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

double marketNumber(const Json& value) {
  if (value.is_null()) return 0;
  bool readable = false;
  // Parsing the text form lets 12 and " 12 " both read as 12.
  const double number = textFormQ(value).trimmed().toDouble(&readable);
  return readable && std::isfinite(number) ? number : 0;
}

QString marketShortDecimal(double value) {
  if (value == 0) value = 0;  // -0.0 reads as 0.0
  QString text = QString::number(value, 'g', 15);
  // 3 prints as "3" and gains ".0"; 1e20 prints as "1e+20" and must not, as a suffix after the
  // exponent would break the number.
  if (!text.contains(u'.') && !text.contains(u'e')) text += u".0"_s;
  return text;
}

QString marketFigureText(MarketFigure figure, double value) {
  switch (figure) {
    case MarketFigure::totalRx:
    case MarketFigure::uniqueDrugs:
      // Cut, not rounded: a count-up step of 1233.9 shows 1233, so the end figure does not appear
      // early.
      return QString::number(static_cast<long long>(std::trunc(value)));
    case MarketFigure::brandPct: return formatFixedQ(value, 1) + u'%';
    case MarketFigure::growthPct: {
      const bool rising = value >= 0;
      // The sign is written by hand, hence fabs: -3.2 gives "▼ -3.2%", not a double minus. Zero
      // counts as rising, the same test as in marketFigureColour and marketFigureIcon; change the
      // three together.
      return (rising ? u"▲ +"_s : u"▼ -"_s) + formatFixedQ(std::fabs(value), 1) + u'%';
    }
  }
  return QString();
}

QColor marketFigureColour(MarketFigure figure, double value) {
  switch (figure) {
    case MarketFigure::totalRx: return market_colours::blue;
    case MarketFigure::uniqueDrugs: return market_colours::green;
    case MarketFigure::brandPct: return market_colours::amber;
    case MarketFigure::growthPct: return value >= 0 ? market_colours::green : market_colours::red;
  }
  return market_colours::blue;
}

QString marketFigureIcon(MarketFigure figure, double value) {
  switch (figure) {
    case MarketFigure::totalRx: return u"dynamic_feed"_s;
    case MarketFigure::uniqueDrugs: return u"science"_s;
    case MarketFigure::brandPct: return u"copyright"_s;
    case MarketFigure::growthPct: return value >= 0 ? u"trending_up"_s : u"trending_down"_s;
  }
  return QString();
}

QString marketDistributionLabel(const Json& row) {
  // The first key that is not null wins, so an empty "supplier" still hides "category".
  for (const char* key : {"supplier", "category"}) {
    const Json& label = member(row, key);
    if (!label.is_null()) return textFormQ(label);
  }
  return u"Generic / عام"_s;
}

std::vector<double> marketShares(const std::vector<Json>& rows) {
  double total = 0;
  for (const Json& row : rows) total += marketNumber(member(row, "count"));
  std::vector<double> shares;
  shares.reserve(rows.size());
  // Counts of 3 and 1 give 75 and 25. The test on the total also keeps an empty sum from dividing
  // by zero.
  for (const Json& row : rows)
    shares.push_back(total < 1 ? 0.0 : marketNumber(member(row, "count")) / total * 100.0);
  return shares;
}

QString marketShareText(double share) {
  return formatFixedQ(share, 1) + u'%';
}

QString marketRankText(int position) {
  return u"#"_s + QString::number(position);
}

QString marketMedicationName(const Json& row, bool arabic) {
  const Json& arabicName = member(row, "name_ar");
  // The type test must come first, since get<std::string> throws on a value that is not text.
  if (arabic && arabicName.is_string() && !arabicName.get<std::string>().empty())
    return textFormQ(arabicName);
  return textOr(row, "name");
}

QString marketMedicationDetail(const Json& row) {
  const auto part = [&row](const char* key) {
    const Json& value = member(row, key);
    return value.is_null() ? QString() : textFormQ(value);
  };
  return part("strength") + u" • "_s + part("form");
}

QString marketVolumeText(const Json& row) {
  const Json& volume = member(row, "volume");
  return (volume.is_null() ? u"0"_s : textFormQ(volume)) + u" Rx"_s;
}

TickerEntryLook tickerEntryLook(const Json& entry) {
  TickerEntryLook look;
  const Json& name = member(entry, "name");
  look.name = name.is_null() ? u"MED"_s : textFormQ(name).toUpper();
  const Json& volume = member(entry, "volume");
  look.volume = (volume.is_null() ? u"0"_s : textFormQ(volume)) + u" RX"_s;
  double change = marketNumber(member(entry, "fluctuation"));
  if (change == 0) change = 0;
  look.rising = change >= 0;
  // Only the plus is added here; a negative number brings its own minus.
  look.change = (look.rising ? u"+"_s : QString()) + marketShortDecimal(change) + u'%';
  return look;
}

}  // namespace hc
