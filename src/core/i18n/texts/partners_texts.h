#pragma once
// Texts of the partner workspace: the outcomes of its writes and the
// supplier's procurement grid.

#include "core/i18n/app_text.h"

namespace hc::texts {

// Outcomes of the workspace's writes.
inline constexpr AppText partnerBookingCreated{u"partnerBookingCreated",
                                               u"Direct booking created successfully.",
                                               u"تم إنشاء الحجز المباشر بنجاح."};
inline constexpr AppText partnerContractToggled{u"partnerContractToggled",
                                                u"Contract status toggled successfully.",
                                                u"تم تغيير حالة العقد بنجاح."};
inline constexpr AppText partnerContractRegistered{u"partnerContractRegistered",
                                                   u"B2B contract price registered successfully.",
                                                   u"تم تسجيل سعر عقد التوريد B2B بنجاح."};
inline constexpr AppText partnerClaimSubmitted{
    u"partnerClaimSubmitted", u"Claim submitted successfully. Pending system audit.",
    u"تم إرسال طلب المطالبة بنجاح، وهو بانتظار تدقيق النظام."};
inline constexpr AppText partnerProductSubmitted{
    u"partnerProductSubmitted", u"Product submitted to global catalog successfully.",
    u"تم إرسال المنتج إلى الكتالوج العام بنجاح."};
inline constexpr AppText partnerOrderFulfilled{
    u"partnerOrderFulfilled", u"Purchase order fulfilled and buyer inventory synced successfully.",
    u"تم تنفيذ أمر الشراء ومزامنة مخزون المشتري بنجاح."};
inline constexpr AppText partnerRadiologyReportSubmitted{
    u"partnerRadiologyReportSubmitted", u"Radiology report submitted successfully.",
    u"تم إرسال تقرير الأشعة بنجاح."};
inline constexpr AppText partnerLabResultSubmitted{u"partnerLabResultSubmitted",
                                                   u"Lab result submitted successfully.",
                                                   u"تم إرسال نتيجة المختبر بنجاح."};
inline constexpr AppText partnerDrugShelved{u"partnerDrugShelved", u"Drug added to your shelf.",
                                            u"تمت إضافة الدواء إلى رفّك."};
inline constexpr AppText partnerBranchDeployed{
    u"partnerBranchDeployed", u"Branch deployed successfully.", u"تم إطلاق الفرع بنجاح."};
inline constexpr AppText partnerBranchQueued{
    u"partnerBranchQueued",
    u"Saved offline: the login credentials will be issued once this reaches the server.",
    u"حُفظ دون اتصال: ستصدر بيانات الدخول عند وصول الطلب إلى الخادم."};

// The supplier's procurement grid.
inline constexpr AppText procurementTitle{u"procurementTitle", u"B2B Procurement Orders",
                                          u"طلبات (التوريد(الطلبيات B2B"};
inline constexpr AppText procurementEmpty{u"procurementEmpty", u"No purchase orders recorded.",
                                          u"لا توجد أية طلبات توريد حالياً."};
inline constexpr AppText procurementPoNumber{u"procurementPoNumber", u"PO Number", u"رقم الطلب"};
inline constexpr AppText procurementBuyer{u"procurementBuyer", u"Clinic / Hospital",
                                          u"العيادة / المستشفى"};
inline constexpr AppText procurementTotalCost{u"procurementTotalCost", u"Total Cost",
                                              u"التكلفة الإجمالية"};
inline constexpr AppText procurementDateIssued{u"procurementDateIssued", u"Date Issued",
                                               u"تاريخ الإصدار"};
inline constexpr AppText procurementStatus{u"procurementStatus", u"Status", u"الحالة"};
inline constexpr AppText procurementActions{u"procurementActions", u"Actions", u"إجراءات"};
inline constexpr AppText procurementFulfilled{u"procurementFulfilled", u"Fulfilled", u"مكتمل"};
inline constexpr AppText procurementPending{u"procurementPending", u"Pending", u"بانتظار التوريد"};
inline constexpr AppText procurementFulfilledMark{u"procurementFulfilledMark", u"✅ Fulfilled",
                                                  u"✅ تم التسليم"};
inline constexpr AppText procurementShare{u"procurementShare", u"WhatsApp", u"WhatsApp"};
inline constexpr AppText procurementFulfill{u"procurementFulfill", u"Fulfill", u"تنفيذ"};
inline constexpr AppText procurementFulfilledMessage{u"procurementFulfilledMessage",
                                                     u"Order Fulfilled & Inventory Synced!",
                                                     u"تم تأكيد شحن وتوريد الطلب وتحديث المخزون!"};
inline constexpr AppText procurementFilter{u"procurementFilter", u"Filter", u"تصفية"};
inline constexpr AppText procurementUnnamedBuyer{u"procurementUnnamedBuyer", u"Facility / Buyer",
                                                 u"المنشأة / الجهة المشترية"};

inline constexpr const AppText* partnersTable[] = {
    &partnerBookingCreated,
    &partnerContractToggled,
    &partnerContractRegistered,
    &partnerClaimSubmitted,
    &partnerProductSubmitted,
    &partnerOrderFulfilled,
    &partnerRadiologyReportSubmitted,
    &partnerLabResultSubmitted,
    &partnerBranchDeployed,
    &partnerBranchQueued,
    &procurementTitle,
    &procurementEmpty,
    &procurementPoNumber,
    &procurementBuyer,
    &procurementTotalCost,
    &procurementDateIssued,
    &procurementStatus,
    &procurementActions,
    &procurementFulfilled,
    &procurementPending,
    &procurementFulfilledMark,
    &procurementShare,
    &procurementFulfill,
    &procurementFulfilledMessage,
    &procurementFilter,
    &procurementUnnamedBuyer,
};

}  // namespace hc::texts
