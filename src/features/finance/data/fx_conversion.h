#pragma once
// The converter's fixed spot rates and its conversion between Yemeni rials,
// US dollars and Saudi riyals. The rates are the display rates of the
// finance screens: nothing converted here is ever sent to the server.

#include <QString>

namespace hc {

// Rials for one unit of the currency.
inline constexpr double kUsdSpotRate = 530.0;
inline constexpr double kSarSpotRate = 140.0;

// `amount` of `from` expressed in `to` ("YER", "USD", "SAR"): through the
// rial at the spot rates; the same code (or a code it does not know) leaves
// the amount as it is.
double convertAtSpotRates(double amount, const QString& from, const QString& to);

// The typed amount: trimmed and read as a number; 0 when it does not read as
// one or is not finite.
double converterAmountFromText(const QString& text);

}  // namespace hc
