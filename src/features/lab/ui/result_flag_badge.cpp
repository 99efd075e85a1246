#include "features/lab/ui/result_flag_badge.h"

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

FlagBadgeLook flagBadgeLook(const std::optional<QString>& flag) {
  if (!flag) return {u"--"_s, kBadgeGrey, withOpacity(kBadgeGrey, 0.15)};
  const QString f = flag->toUpper();
  if (f == u"HH"_s || f == u"CRITICAL_HIGH"_s) {
    return {u"🚨 PANIC HIGH"_s, kBadgeRed, withOpacity(kBadgeRed, 0.2)};
  }
  if (f == u"LL"_s || f == u"CRITICAL_LOW"_s) {
    return {u"🚨 PANIC LOW"_s, kBadgeRed, withOpacity(kBadgeRed, 0.2)};
  }
  if (f == u"H"_s) return {u"HIGH ▲"_s, kBadgeOrange, withOpacity(kBadgeOrange, 0.2)};
  if (f == u"L"_s) return {u"LOW ▼"_s, kBadgeSky, withOpacity(kBadgeBlue, 0.2)};
  if (f == u"D"_s) return {u"⚡ DELTA FAIL"_s, kBadgeViolet, withOpacity(kBadgePurple, 0.2)};
  return {u"NORMAL"_s, kBadgeGreen, withOpacity(kBadgeGreen, 0.15)};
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
  look_ = flagBadgeLook(flag);
  setText(look_.label);
  setColours(look_.text, look_.background, withOpacity(look_.text, 0.5));
}

}  // namespace hc
