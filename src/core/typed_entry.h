#pragma once
// Readers of what users type into numeric, money and phone fields. Every
// screen reads its fields through these, so that "abc", "-50" or "05x1234"
// are told apart from an empty field the same way everywhere.
//
//   if (const std::optional<Money> cash = readAmountEntry(field->text()); !cash || *cash < Money())
//     refuse(...);
//
// Every reader trims the text first and takes Arabic-Indic digits (٠-٩, ۰-۹)
// as their Latin forms and "٫" as the decimal mark, so that a number typed on
// an Arabic keyboard reads as it looks. An empty (or blank) text reads as
// none: callers that must tell "nothing typed" from "unreadable" test
// isBlankEntry first.

#include "core/bilingual.h"
#include "core/money.h"

#include <QString>

#include <optional>

namespace hc {

// `text` trimmed, with Arabic-Indic digits and the Arabic decimal mark in
// their Latin forms.
QString latinDigitsEntry(const QString& text);

// True when `text` holds nothing but blanks.
bool isBlankEntry(const QString& text);

// A whole number: an optional sign and decimal digits ("12", "+3", "-2");
// none for anything else ("2.0", "two", "1e3", "").
std::optional<qint64> readWholeEntry(const QString& text);

// A decimal number with "." (or "٫") as its mark: "37.5", "-4", ".5", "5.";
// none for anything else ("37,5", "1e3", "nan", "").
std::optional<double> readDecimalEntry(const QString& text);

// An amount of money: an optional sign, digits with "," grouping before the
// mark, "." and decimals ("1,500.25", "-50"); none for anything else ("abc",
// "1e3", ""). Exact: no binary fraction.
std::optional<Money> readAmountEntry(const QString& text);

// A phone number as people type it: digits and blanks, at least one digit,
// and at most one "+", which must come first ("+967 77 123 4567",
// "077123456"). Letters, dashes and any other sign make it false; so does an
// empty text.
bool isPhoneEntry(const QString& text);

namespace entry_texts {
// "Phone numbers take digits, blanks and one leading +."
extern const Bilingual phoneInvalid;
}  // namespace entry_texts

}  // namespace hc
