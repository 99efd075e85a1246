#pragma once
// A user-facing text in Arabic and English.

#include <QString>
#include <QStringView>

namespace hc {

// "ar" gives Arabic; any other language code gives English.
inline bool isArabicCode(QStringView languageCode) {
  return languageCode == u"ar";
}

// One language of a catalogue text that may hold both: an English part after
// "EN:" and an Arabic part after "AR:" (markers in any letter case, each part
// running to the other marker or to the end of the text, trimmed). A marker
// counts only where no Latin letter stands just before it, so "car:" or
// "ear:" inside a sentence is text. `languageCode` "ar" picks the Arabic part
// when there is one; otherwise the English part, else the Arabic one. A text
// without markers, or whose parts are both empty, comes back unchanged.
//
//   splitBilingualText(u"EN: Take after meals AR: بعد الأكل"_s, u"ar")  // "بعد الأكل"
//   splitBilingualText(u"AR: بعد الأكل"_s, u"en")                       // "بعد الأكل"
QString splitBilingualText(const QString& text, QStringView languageCode);

struct Bilingual {
  QString ar;
  QString en;

  QString pick(QStringView languageCode) const { return isArabicCode(languageCode) ? ar : en; }
  QString pick(bool arabic) const { return arabic ? ar : en; }
  bool operator==(const Bilingual&) const = default;
};

}  // namespace hc
