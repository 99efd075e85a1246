// Picking one language of a catalogue text that may hold both.

#include "core/bilingual.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST(SplitBilingualTextTest, PicksThePartOfTheLanguage) {
  struct Case {
    QString text;
    QString arabic;
    QString english;
  };
  const Case cases[] = {
      {u"EN: Take after meals AR: بعد الأكل"_s, u"بعد الأكل"_s, u"Take after meals"_s},
      {u"AR: بعد الأكل EN: After meals"_s, u"بعد الأكل"_s, u"After meals"_s},
      {u"AR: بعد الأكل"_s, u"بعد الأكل"_s, u"بعد الأكل"_s},
      {u"EN: With water"_s, u"With water"_s, u"With water"_s},
      {u"Plain note"_s, u"Plain note"_s, u"Plain note"_s},
      {u""_s, u""_s, u""_s},
      {u"en:  lower case\nmarkers ar: صغيرة"_s, u"صغيرة"_s, u"lower case\nmarkers"_s},
      // Both parts empty: the text as it came.
      {u"EN: AR: "_s, u"EN: AR: "_s, u"EN: AR: "_s},
      // A marker needs no Latin letter before it: "car:" and "ear:" are text.
      {u"EN: Park the car: level 2"_s, u"Park the car: level 2"_s, u"Park the car: level 2"_s},
      {u"EN: Drops in the left ear: twice AR: في الأذن اليسرى"_s, u"في الأذن اليسرى"_s,
       u"Drops in the left ear: twice"_s},
      {u"Note(EN: dry) AR:جاف"_s, u"جاف"_s, u"dry)"_s},
      // The English part runs to the very end, a last line break included.
      {u"EN: first line\nsecond line\n"_s, u"first line\nsecond line"_s,
       u"first line\nsecond line"_s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitBilingualText(c.text, u"ar"), c.arabic) << c.text.toStdString();
    EXPECT_EQ(splitBilingualText(c.text, u"en"), c.english) << c.text.toStdString();
    EXPECT_EQ(splitBilingualText(c.text, u"fr"), c.english) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace hc
