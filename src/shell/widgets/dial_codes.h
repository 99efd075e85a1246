#pragma once
// The countries whose international dialling codes phone fields offer.
//
// The list is fixed; names are English in both languages. Yemen ("+967") is
// the first row and the default code of the application's forms.

#include "core/json.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace hc {

struct DialCountry {
  QString name;  // "Yemen"
  QString code;  // "+967"
  QString flag;  // the flag emoji

  // {"name": ..., "code": ..., "flag": ...}
  Json toJson() const;
  bool operator==(const DialCountry&) const = default;
};

enum class DialCodeVariant {
  // Twelve countries; the sign-up form.
  full,
  // The same list without Bahrain and Iraq (ten); the facility deployment form.
  short_,
  // Twenty countries (the Arab states, Turkey, the United Kingdom and the
  // United States); the front desk's patient registration.
  registration,
};

// The variant's countries in their fixed order.
const std::vector<DialCountry>& dialCountries(DialCodeVariant variant);

// Yemen, "+967".
const DialCountry& defaultDialCountry();

// The rows that a search text shows, in list order. Every variant matches a
// row whose lower-cased name contains the lower-cased text (not trimmed); the
// full variant also matches a code containing the lower-cased text, the
// others a code containing the text as typed. An empty text shows every row.
std::vector<DialCountry> filterDialCountries(DialCodeVariant variant, QStringView text);

}  // namespace hc
