#pragma once
// The pieces of the ICU flowsheet screen: the fluid balance strip and one
// hourly row card. Values the server did not send show as "--"; reals show
// in their shortest form with a decimal part (8.0, 0.05, 93.3).

#include "features/acute/data/icu_flowsheet_entry.h"

#include <QColor>
#include <QList>

class QWidget;

namespace hc {

inline const QColor kIcuBalanceBlue(0x00, 0x88, 0xFE);
inline const QColor kIcuBalanceOrange(0xFF, 0x98, 0x00);
inline const QColor kIcuAlertRed(0xE5, 0x39, 0x35);

// "24h IV Fluids In", "24h Urine Out" and "Net Balance" side by side: the
// sums of `rows`; the net blue from 0 up ("+0 mL"), orange below
// ("netBalanceValue", its "accent" property the colour).
QWidget* icuBalanceStrip(const QList<IcuFlowsheetEntry>& rows, bool arabic, QWidget* parent);

// One row: its local time and who logged it, the eight chips ("BP: 120/80",
// object names "icuChip_<label>"), and the fluids footer. A qSOFA of 2 or
// more gives a red border 2 wide and a red qSOFA chip ("sepsisAlert"
// property true).
QWidget* icuRowCard(const IcuFlowsheetEntry& row, bool arabic, QWidget* parent);

// "yyyy-MM-dd HH:mm" of a local time, "--" without one.
QString icuRowTimeText(const std::optional<QDateTime>& time);

}  // namespace hc
