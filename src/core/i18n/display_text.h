#pragma once
// The shared forms of what screens show beside their own texts: values from
// the data kept whole inside a line of the other direction, amounts, dates
// and times, and enum keys through a label table.
//
// A name, code, date or amount put into an Arabic sentence goes in isolated,
// so the bidi algorithm neither moves its neighbours nor splits it
// ("17-2026-12"):
//
//   label->setText(kFromDoctor.pick(code) + isolated(row.doctorName));
//   due->setText(kDue.pick(code) + formatAmountText(task.amount));
//   badge->setText(keyLabel(kRoomStatuses, room.status, code));

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <span>

namespace hc {

// `text` between a first-strong isolate and its pop: it takes the direction
// of its own first letter and leaves the line's order alone.
QString isolated(QStringView text);

// `text` isolated left to right: numbers, dates, codes and amounts.
QString leftToRightIsolated(QStringView text);

// `text` as a line of the interface's direction: isolated after a
// right-to-left mark in Arabic (a left-to-right mark otherwise), so a label
// that holds only a Latin name, a number or a code starts at the same edge
// as the Arabic lines around it (a label takes its direction, and with it
// the side of its alignment, from its first strong letter).
QString lineText(QStringView text, QStringView languageCode);

// A doctor's name after the title: "د. " / "Dr. " by `languageCode`, the
// name isolated ("Dr. " alone for an empty name).
QString doctorTitleName(QStringView name, QStringView languageCode);

// "5,000 YER": grouped, with two decimals only when the amount has a
// fraction, isolated left to right ("1,234.50 YER").
QString formatAmountText(Money amount);

// "2026-12-17", isolated left to right; empty for an invalid date.
QString formatDateText(const QDate& date);

// "2026-12-17 08:00" in local time, isolated left to right; empty for an
// invalid moment.
QString formatDateTimeText(const QDateTime& moment);

// A date or instant as the server writes it ("2026-12-17",
// "2026-12-17T08:00:00Z", "2026-12-17T08:00:00.123+03:00") in the forms
// above; a text that is neither comes back isolated as it stands.
QString formatServerDateText(const QString& serverText);

// One enum key of the data and its label in both languages.
struct KeyLabel {
  QStringView key;
  QStringView ar;
  QStringView en;
};

// The label of `key` (compared without regard to case) in the table, in the
// language of `languageCode`. A key the table lacks is shown as words when
// it is one ("IN_USE" -> "In use": "_" becomes a space, the first letter
// upper-cased), else as it stands ("X-Ray", "--"); an empty key gives the
// empty text.
QString keyLabel(std::span<const KeyLabel> table, QStringView key, QStringView languageCode);

// A patient's sex as the records write it ("M", "F", "Male", "female",
// "ذكر" ...) in the language of `languageCode`: "ذكر" / "Male", "أنثى" /
// "Female"; an unknown value as keyLabel shows it; empty for an empty one.
QString genderLabel(QStringView gender, QStringView languageCode);

}  // namespace hc
