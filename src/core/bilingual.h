#pragma once
// A user-facing text in Arabic and English.

#include <QString>
#include <QStringView>

namespace hc {

// "ar" gives Arabic; any other language code gives English.
inline bool isArabicCode(QStringView languageCode) { return languageCode == u"ar"; }

struct Bilingual {
  QString ar;
  QString en;

  QString pick(QStringView languageCode) const { return isArabicCode(languageCode) ? ar : en; }
  QString pick(bool arabic) const { return arabic ? ar : en; }
  bool operator==(const Bilingual&) const = default;
};

}  // namespace hc
