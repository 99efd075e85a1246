/*
 * Builds each label once, at program start, as an inline constant shared by the files that include
 * it. The initialisers run code, so a static object in another file must not read these texts
 * while it is being initialised itself.
 */
#pragma once
// Texts of the supplier's Purchase Orders and TurnKey Network tabs, in
// Arabic and English.

#include "core/bilingual.h"

namespace hc::supplier_orders_texts {

// Arabic first, English second: both have the same type, so a swapped pair still compiles. Each
// argument must end in a null, as a u"" literal does, because fromUtf16 is given no length.
inline Bilingual pair(const char16_t* ar, const char16_t* en) {
  return {QString::fromUtf16(ar), QString::fromUtf16(en)};
}

// Incoming purchase orders.
inline const Bilingual ordersTitle =
    pair(u"أوامر الشراء الواردة من العيادات والصيدليات", u"Incoming Purchase Orders");
inline const Bilingual ordersDataGrid = pair(u"عرض جدول البيانات", u"Data Grid");
inline const Bilingual ordersNone =
    pair(u"لا توجد أية طلبات توريد حالياً.", u"No purchase orders pending fulfillment.");
inline const Bilingual orderFulfilled = pair(u"مكتمل", u"FULFILLED");
inline const Bilingual orderPending = pair(u"بانتظار التوريد", u"PENDING");
inline const Bilingual orderBuyer = pair(u"المشتري:", u"Buyer:");
inline const Bilingual orderShare = pair(u"WhatsApp PO", u"WhatsApp PO");
inline const Bilingual orderFulfill = pair(u"تأكيد الشحن", u"Fulfill");

// The turn-key deployment tab.
inline const Bilingual turnkeyBanner =
    pair(u"إطلاق العيادات الميدانية (Turn-Key)", u"Turn-Key Clinic Deployment");
inline const Bilingual turnkeySoloClinic = pair(u"تأسيس عيادة طبيب", u"Deploy Solo Clinic");
inline const Bilingual turnkeyHospital = pair(u"تأسيس مستشفى كامل", u"Deploy Hospital OS");
inline const Bilingual turnkeyNetwork =
    pair(u"استعراض شبكة المنشآت والدخول كمسؤول", u"VIEW MY PROVISIONED NETWORK");

}  // namespace hc::supplier_orders_texts
