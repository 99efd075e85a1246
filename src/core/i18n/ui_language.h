#pragma once
// A text of both languages in the interface's current language.
//
//   title_->setText(inUiLanguage(texts::ordersTitle));

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"

namespace hc {

inline QString inUiLanguage(const Bilingual& text) {
  return text.pick(isArabicUi());
}

}  // namespace hc
