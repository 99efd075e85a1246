#pragma once
// The execute button of the chargemaster's bulk adjustment sheet, written
// against the sheet's three fields so that the sheet stays thin and tests
// need no widgets.
//
//   BulkAdjustmentForm form{.mode = sheet.mode(), .roundingRule = sheet.rule(),
//                           .valueText = sheet.valueText()};
//   launch([&prices, form, sheet = QPointer(sheet)] {
//     return submitBulkAdjustment(prices, form, [sheet] { if (sheet) sheet->close(); });
//   });
//
// The value text is read as a signed decimal number ("10", "-5", "2.5",
// "1,000") by readPriceText. When it does not read as one (letters), nothing
// happens: nothing is sent, the sheet stays open, and the answer is false.
// Otherwise the sheet closes first, then ChargemasterNotifier::bulkAdjust
// runs with the mode, the rule and the value for the active tab, and its
// answer is returned; the outcome reaches the user through the notifier's
// error and success texts.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hc {

class ChargemasterNotifier;

// The modes and rounding rules the sheet offers (the server's words).
namespace bulk_adjustment {
inline const QString percentage = QStringLiteral("percentage");
inline const QString flat = QStringLiteral("flat");
inline const QString nearest100 = QStringLiteral("nearest_100");
inline const QString nearest50 = QStringLiteral("nearest_50");
inline const QString exact = QStringLiteral("exact");
}  // namespace bulk_adjustment

// The sheet's fields, with the values it opens with.
struct BulkAdjustmentForm {
  QString mode = bulk_adjustment::percentage;
  QString roundingRule = bulk_adjustment::nearest100;
  QString valueText = QStringLiteral("10");
};

QCoro::Task<bool> submitBulkAdjustment(ChargemasterNotifier& notifier, BulkAdjustmentForm form,
                                       std::function<void()> closeSheet);

}  // namespace hc
