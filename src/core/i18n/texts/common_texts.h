#pragma once
// Texts shared by many screens and by generic code that asks for a text by
// name.
//
// To add an area's texts: copy this file as texts/<area>_texts.h, declare the
// constants in namespace hc::texts, list them in the area's table and add the
// table to appTextTables() in app_localizations.cpp (one line).

#include "core/i18n/app_text.h"

namespace hc::texts {

inline constexpr AppText patient{u"patient", u"Patient", u"مريض"};
inline constexpr AppText fullName{u"fullName", u"Full Name *", u"الاسم الكامل المزدوج *"};
inline constexpr AppText category{u"category", u"Category", u"تصنيف الدواء الرئيسي"};
inline constexpr AppText add{u"add", u"Add", u"إضافة"};

inline constexpr const AppText* commonTable[] = {&patient, &fullName, &category, &add};

}  // namespace hc::texts
