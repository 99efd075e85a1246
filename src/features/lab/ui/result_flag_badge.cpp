/*
 * Turns a result's optional flag into a coloured pill. flagBadgeLook is a free function that
 * touches no widget and decides label, text colour and background together, so the look can be
 * compared without building a badge. The constructor and later changes both go through setFlag,
 * which stores that look and then paints the pill from it.
 */
#include "features/lab/ui/result_flag_badge.h"

#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kBadgeRed(0xD6, 0x3B, 0x3B);
const QColor kBadgeOrange(0xF4, 0x92, 0x0A);
const QColor kBadgeSky(0x38, 0xBD, 0xF8);
const QColor kBadgeBlue(0x00, 0x88, 0xFE);
const QColor kBadgeViolet(0xE0, 0x40, 0xFB);
const QColor kBadgePurple(0x9C, 0x27, 0xB0);
const QColor kBadgeGreen(0x16, 0xC6, 0x0C);
const QColor kBadgeGrey(0x8A, 0x8F, 0x98);

}  // namespace

FlagBadgeLook flagBadgeLook(const std::optional<QString>& flag, bool arabic) {
  if (!flag) return {u"--"_s, kBadgeGrey, withOpacity(kBadgeGrey, 0.15)};
  const auto label = [arabic](const char16_t* ar, const char16_t* en) {
    return QString::fromUtf16(arabic ? ar : en);
  };
  // Upper-casing makes "hh" match "HH". Blanks are not trimmed, and each test compares the whole
  // text, so "HH" cannot be caught by the "H" test.
  const QString f = flag->toUpper();
  if (f == u"HH"_s || f == u"CRITICAL_HIGH"_s) {
    return {label(u"🚨 حرج مرتفع", u"🚨 PANIC HIGH"), kBadgeRed, withOpacity(kBadgeRed, 0.2)};
  }
  if (f == u"LL"_s || f == u"CRITICAL_LOW"_s) {
    return {label(u"🚨 حرج منخفض", u"🚨 PANIC LOW"), kBadgeRed, withOpacity(kBadgeRed, 0.2)};
  }
  if (f == u"H"_s) {
    return {label(u"مرتفع ▲", u"HIGH ▲"), kBadgeOrange, withOpacity(kBadgeOrange, 0.2)};
  }
  if (f == u"L"_s) return {label(u"منخفض ▼", u"LOW ▼"), kBadgeSky, withOpacity(kBadgeBlue, 0.2)};
  if (f == u"D"_s) {
    return {label(u"⚡ فشل فحص الدلتا", u"⚡ DELTA FAIL"), kBadgeViolet,
            withOpacity(kBadgePurple, 0.2)};
  }
  return {label(u"طبيعي", u"NORMAL"), kBadgeGreen, withOpacity(kBadgeGreen, 0.15)};
}

ResultFlagBadge::ResultFlagBadge(const std::optional<QString>& flag, QWidget* parent)
    : PillLabel(parent) {
  setObjectName(u"resultFlagBadge"_s);
  setFont(interfaceFont(11, QFont::Bold));
  setContentsMargins(8, 2, 8, 2);
  setRadius(6);
  setFlag(flag);
}

void ResultFlagBadge::setFlag(const std::optional<QString>& flag) {
  // The language is read here and not followed, so after a language switch the label changes only
  // when setFlag runs again.
  look_ = flagBadgeLook(flag, isArabicUi());
  setText(look_.label);
  setColours(look_.text, look_.background, withOpacity(look_.text, 0.5));
}

}  // namespace hc
