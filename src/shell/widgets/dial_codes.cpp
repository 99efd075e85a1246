/*
 * Builds three fixed country lists and answers lookups and searches from them. The short list is
 * derived from the full one, but the registration list is written out separately, so a correction
 * to a row they share has to be made in both. Lookups return references to the stored lists, while
 * a search returns copies of the matching rows.
 */
#include "shell/widgets/dial_codes.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The order matters: defaultDialCountry returns the first row, so a country placed above Yemen
// would become the default.
std::vector<DialCountry> fullList() {
  return {
      {u"Yemen"_s, u"+967"_s, u"🇾🇪"_s},
      {u"Saudi Arabia"_s, u"+966"_s, u"🇸🇦"_s},
      {u"United Arab Emirates"_s, u"+971"_s, u"🇦🇪"_s},
      {u"Egypt"_s, u"+20"_s, u"🇪🇬"_s},
      {u"Jordan"_s, u"+962"_s, u"🇯🇴"_s},
      {u"Oman"_s, u"+968"_s, u"🇴🇲"_s},
      {u"Qatar"_s, u"+974"_s, u"🇶🇦"_s},
      {u"Kuwait"_s, u"+965"_s, u"🇰🇼"_s},
      {u"Bahrain"_s, u"+973"_s, u"🇧🇭"_s},
      {u"Iraq"_s, u"+964"_s, u"🇮🇶"_s},
      {u"United States"_s, u"+1"_s, u"🇺🇸"_s},
      {u"United Kingdom"_s, u"+44"_s, u"🇬🇧"_s},
  };
}

std::vector<DialCountry> shortList() {
  std::vector<DialCountry> rows;
  for (const DialCountry& country : fullList()) {
    // The rows are dropped by exact name, so renaming either one in fullList would bring it back
    // into the short list.
    if (country.name != u"Bahrain" && country.name != u"Iraq") rows.push_back(country);
  }
  return rows;
}

std::vector<DialCountry> registrationList() {
  return {
      {u"Yemen"_s, u"+967"_s, u"🇾🇪"_s},
      {u"Saudi Arabia"_s, u"+966"_s, u"🇸🇦"_s},
      {u"United Arab Emirates"_s, u"+971"_s, u"🇦🇪"_s},
      {u"Egypt"_s, u"+20"_s, u"🇪🇬"_s},
      {u"Jordan"_s, u"+962"_s, u"🇯🇴"_s},
      {u"Oman"_s, u"+968"_s, u"🇴🇲"_s},
      {u"Qatar"_s, u"+974"_s, u"🇶🇦"_s},
      {u"Kuwait"_s, u"+965"_s, u"🇰🇼"_s},
      {u"Bahrain"_s, u"+973"_s, u"🇧🇭"_s},
      {u"Iraq"_s, u"+964"_s, u"🇮🇶"_s},
      {u"Syria"_s, u"+963"_s, u"🇸🇾"_s},
      {u"Lebanon"_s, u"+961"_s, u"🇱🇧"_s},
      {u"Palestine"_s, u"+970"_s, u"🇵🇸"_s},
      {u"Sudan"_s, u"+249"_s, u"🇸🇩"_s},
      {u"Libya"_s, u"+218"_s, u"🇱🇾"_s},
      {u"Algeria"_s, u"+213"_s, u"🇩🇿"_s},
      {u"Tunisia"_s, u"+216"_s, u"🇹🇳"_s},
      {u"Turkey"_s, u"+90"_s, u"🇹🇷"_s},
      {u"United Kingdom"_s, u"+44"_s, u"🇬🇧"_s},
      {u"United States"_s, u"+1"_s, u"🇺🇸"_s},
  };
}

}  // namespace

Json DialCountry::toJson() const {
  return Json{
      {"name", name.toStdString()}, {"code", code.toStdString()}, {"flag", flag.toStdString()}};
}

const std::vector<DialCountry>& dialCountries(DialCodeVariant variant) {
  // All three lists are built on the first call, whichever variant it asks for, and are not
  // changed afterwards, so the references handed out stay valid while the program runs.
  static const std::vector<DialCountry> full = fullList();
  static const std::vector<DialCountry> shortened = shortList();
  static const std::vector<DialCountry> registration = registrationList();
  switch (variant) {
    case DialCodeVariant::full: return full;
    case DialCodeVariant::short_: return shortened;
    case DialCodeVariant::registration: return registration;
  }
  // Reached only by a value that is none of the enumerators.
  return full;
}

const DialCountry& defaultDialCountry() {
  return dialCountries(DialCodeVariant::full).front();
}

std::vector<DialCountry> filterDialCountries(DialCodeVariant variant, QStringView text) {
  const std::vector<DialCountry>& all = dialCountries(variant);
  if (text.isEmpty()) return all;
  const QString lowered = text.toString().toLower();
  const QString codeNeedle = variant == DialCodeVariant::full ? lowered : text.toString();
  std::vector<DialCountry> rows;
  for (const DialCountry& country : all) {
    // The text may match anywhere in the name or code: in the full list "97" finds the United Arab
    // Emirates (+971), Qatar (+974) and Bahrain (+973), but not Yemen (+967).
    if (country.name.toLower().contains(lowered) || country.code.contains(codeNeedle)) {
      rows.push_back(country);
    }
  }
  return rows;
}

}  // namespace hc
