/*
 * Converts display amounts between currencies by way of the rial and turns typed text into a
 * number, answering bad input with a usable value instead of an error.
 */
#include "features/finance/data/fx_conversion.h"

#include <cmath>
#include <optional>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

std::optional<double> rialsPerUnit(const QString& code) {
  if (code == u"YER"_s) return 1.0;
  if (code == u"USD"_s) return kUsdSpotRate;
  if (code == u"SAR"_s) return kSarSpotRate;
  return std::nullopt;
}

}  // namespace

double convertAtSpotRates(double amount, const QString& from, const QString& to) {
  const std::optional<double> fromRate = rialsPerUnit(from);
  const std::optional<double> toRate = rialsPerUnit(to);
  // 100 USD to SAR is 100 * 530 / 140, about 378.57.
  if (from == to || !fromRate || !toRate) return amount;
  return amount * *fromRate / *toRate;
}

double converterAmountFromText(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace hc
