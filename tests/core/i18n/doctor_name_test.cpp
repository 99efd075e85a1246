/*
 * Checks that one leading doctor's title is dropped, in Latin or Arabic script and with or without
 * its dot, while a name that merely starts with the same letters, such as Drew, stays whole.
 */
#include "core/i18n/doctor_name.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

TEST(DoctorName, LeadingTitleIsDroppedOnce) {
  const struct {
    QString sent;
    QString shown;
  } cases[] = {
      {u"Dr. Huda Saleh"_s, u"Huda Saleh"_s},
      {u"  dr Omar Qasem "_s, u"Omar Qasem"_s},
      {u"د. هدى صالح"_s, u"هدى صالح"_s},
      {u"Dr. Dr. Ali"_s, u"Dr. Ali"_s},
      {u"Drew Carter"_s, u"Drew Carter"_s},
      {u"Ali Nasser"_s, u"Ali Nasser"_s},
      {u""_s, u""_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withoutDoctorTitle(c.sent), c.shown) << c.sent.toStdString();
  }
}

}  // namespace
}  // namespace hc
