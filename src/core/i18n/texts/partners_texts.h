/*
 * Defines the wording of the partner screens as compile-time constants, each made of its own name,
 * the English and the Arabic, in that order. Screens can use a constant directly, while the table
 * at the end holds addresses for code that goes through the texts as data. None of the wordings
 * has a placeholder, so a value shown beside one is joined on by the screen. The two languages
 * often differ in scope or tone, so check both before using a text in a new place.
 */
#pragma once
// Texts of the partner workspace: the outcomes of its writes, the supplier's
// procurement grid, the portal with the supplier's command centre, and the
// franchise branch network.

#include "core/i18n/app_text.h"

namespace hc::texts {

// Outcomes of the workspace's writes.
inline constexpr AppText partnerBookingCreated{u"partnerBookingCreated",
                                               u"Direct booking created successfully.",
                                               u"تم إنشاء الحجز المباشر بنجاح."};
// One wording serves both directions of the toggle and doesn't say which state the contract ended
// in, so a screen has to show the new status itself.
inline constexpr AppText partnerContractToggled{u"partnerContractToggled",
                                                u"Contract status toggled successfully.",
                                                u"تم تغيير حالة العقد بنجاح."};
inline constexpr AppText partnerContractRegistered{u"partnerContractRegistered",
                                                   u"B2B contract price registered successfully.",
                                                   u"تم تسجيل سعر عقد التوريد B2B بنجاح."};
// Success here means only that the claim was sent. Both wordings add that it still awaits an
// audit, so this text must not be used for an approved claim.
inline constexpr AppText partnerClaimSubmitted{
    u"partnerClaimSubmitted", u"Claim submitted successfully. Pending system audit.",
    u"تم إرسال طلب المطالبة بنجاح، وهو بانتظار تدقيق النظام."};
inline constexpr AppText partnerProductSubmitted{
    u"partnerProductSubmitted", u"Product submitted to global catalog successfully.",
    u"تم إرسال المنتج إلى الكتالوج العام بنجاح."};
// Reports two effects, the order's fulfilment and the update of the buyer's stock. It fits only
// where both have taken place; procurementFulfilledMessage tells of the same pair in shorter
// English.
inline constexpr AppText partnerOrderFulfilled{
    u"partnerOrderFulfilled", u"Purchase order fulfilled and buyer inventory synced successfully.",
    u"تم تنفيذ أمر الشراء ومزامنة مخزون المشتري بنجاح."};
inline constexpr AppText partnerRadiologyReportSubmitted{
    u"partnerRadiologyReportSubmitted", u"Radiology report submitted successfully.",
    u"تم إرسال تقرير الأشعة بنجاح."};
// Kept apart from the radiology text above because each names its own kind of document; neither
// can stand in for the other.
inline constexpr AppText partnerLabResultSubmitted{u"partnerLabResultSubmitted",
                                                   u"Lab result submitted successfully.",
                                                   u"تم إرسال نتيجة المختبر بنجاح."};
inline constexpr AppText partnerDrugShelved{u"partnerDrugShelved", u"Drug added to your shelf.",
                                            u"تمت إضافة الدواء إلى رفّك."};
// For a branch that already exists on the server. A request still waiting on this device takes
// partnerBranchQueued instead.
inline constexpr AppText partnerBranchDeployed{
    u"partnerBranchDeployed", u"Branch deployed successfully.", u"تم إطلاق الفرع بنجاح."};
// Tells the user why no credentials appear yet: they are issued when the request reaches the
// server. Using the deployed text in this case would have the user look for a login that doesn't
// exist so far.
inline constexpr AppText partnerBranchQueued{
    u"partnerBranchQueued",
    u"Saved offline: the login credentials will be issued once this reaches the server.",
    u"حُفظ دون اتصال: ستصدر بيانات الدخول عند وصول الطلب إلى الخادم."};

// The supplier's procurement grid.
inline constexpr AppText procurementTitle{u"procurementTitle", u"B2B Procurement Orders",
                                          u"طلبات (التوريد(الطلبيات B2B"};
// The Arabic says that there are no orders at present, so the text suits a list that may fill
// later.
inline constexpr AppText procurementEmpty{u"procurementEmpty", u"No purchase orders recorded.",
                                          u"لا توجد أية طلبات توريد حالياً."};
inline constexpr AppText procurementPoNumber{u"procurementPoNumber", u"PO Number", u"رقم الطلب"};
// The column's heading. procurementUnnamedBuyer has a wider wording, which also covers a buyer
// that is neither a clinic nor a hospital.
inline constexpr AppText procurementBuyer{u"procurementBuyer", u"Clinic / Hospital",
                                          u"العيادة / المستشفى"};
inline constexpr AppText procurementTotalCost{u"procurementTotalCost", u"Total Cost",
                                              u"التكلفة الإجمالية"};
inline constexpr AppText procurementDateIssued{u"procurementDateIssued", u"Date Issued",
                                               u"تاريخ الإصدار"};
inline constexpr AppText procurementStatus{u"procurementStatus", u"Status", u"الحالة"};
inline constexpr AppText procurementActions{u"procurementActions", u"Actions", u"إجراءات"};
// The bare state, in Arabic "complete". The marked form, procurementFulfilledMark, says
// "delivered" in Arabic, so it can't be built by putting the check mark in front of this one.
inline constexpr AppText procurementFulfilled{u"procurementFulfilled", u"Fulfilled", u"مكتمل"};
// The Arabic means "awaiting supply", which is narrower than the English. It reads wrongly for
// other things that are pending, such as a claim under audit.
inline constexpr AppText procurementPending{u"procurementPending", u"Pending", u"بانتظار التوريد"};
inline constexpr AppText procurementFulfilledMark{u"procurementFulfilledMark", u"✅ Fulfilled",
                                                  u"✅ تم التسليم"};
// The same in both languages, being a product name. branchCredentialsShare has the same English
// but a full phrase in Arabic, "send by WhatsApp", so the two can't be merged without changing an
// Arabic button.
inline constexpr AppText procurementShare{u"procurementShare", u"WhatsApp", u"WhatsApp"};
// The action, against procurementFulfilled for the state it leads to. The two differ by two
// letters in English but are separate words in Arabic.
inline constexpr AppText procurementFulfill{u"procurementFulfill", u"Fulfill", u"تنفيذ"};
// The ampersand is plain text. A Qt button or a label with a buddy would take a single "&" as a
// shortcut mark, so there it has to be doubled.
inline constexpr AppText procurementFulfilledMessage{u"procurementFulfilledMessage",
                                                     u"Order Fulfilled & Inventory Synced!",
                                                     u"تم تأكيد شحن وتوريد الطلب وتحديث المخزون!"};
inline constexpr AppText procurementFilter{u"procurementFilter", u"Filter", u"تصفية"};
inline constexpr AppText procurementUnnamedBuyer{u"procurementUnnamedBuyer", u"Facility / Buyer",
                                                 u"المنشأة / الجهة المشترية"};

// The partner portal's frame and the supplier's tab set.
inline constexpr AppText partnerPortalUntitled{u"partnerPortalUntitled", u"Partner", u"الشريك"};
// The Arabic means "branch management" and names no franchise. The title inside the section,
// branchNetworkTitle, speaks of the chain's branches, so a change of terms touches both texts.
inline constexpr AppText partnerFranchiseNetwork{u"partnerFranchiseNetwork", u"Franchise Network",
                                                 u"إدارة الفروع"};
inline constexpr AppText partnerSyncPlatform{u"partnerSyncPlatform", u"Sync Platform",
                                             u"مزامنة المنصة"};
inline constexpr AppText partnerMenu{u"partnerMenu", u"Menu", u"القائمة"};
// Blames the role, not a failure, so it isn't suited to a dashboard that could not be loaded.
inline constexpr AppText partnerDashboardUnsupported{u"partnerDashboardUnsupported",
                                                     u"Dashboard not supported for this role.",
                                                     u"لوحة التحكم غير مدعومة لهذا الحساب"};
inline constexpr AppText supplierTabCommandCenter{u"supplierTabCommandCenter", u"Command Center",
                                                  u"مركز القيادة"};
// The Arabic covers purchase and supply orders, and is longer than supplierOrders, which names
// purchase orders alone.
inline constexpr AppText supplierTabPurchaseOrders{u"supplierTabPurchaseOrders", u"Purchase Orders",
                                                   u"أوامر الشراء والتوريد"};
inline constexpr AppText supplierTabProductsCatalog{u"supplierTabProductsCatalog",
                                                    u"Products Catalog", u"كتالوج المنتجات"};
// Claims here are claims of ownership over products, as the Arabic spells out; they are not
// insurance or payment claims. supplierClaimProducts uses the same sense.
inline constexpr AppText supplierTabClaimsLog{u"supplierTabClaimsLog", u"Claims Log",
                                              u"سجل مطالبات الملكية"};
// The Arabic names prescriptions as well as market demand, so it promises more content than the
// English.
inline constexpr AppText supplierTabMarketDemand{u"supplierTabMarketDemand", u"Market Demand",
                                                 u"الوصفات والطلب بالسوق"};
// "B2B" stands only in the Arabic. As Latin letters at the end of a right-to-left line, it appears
// at the left edge.
inline constexpr AppText supplierTabContractPricing{u"supplierTabContractPricing",
                                                    u"Contract Pricing", u"عقود التسعير B2B"};
inline constexpr AppText supplierTabTurnkeyNetwork{u"supplierTabTurnkeyNetwork", u"TurnKey Network",
                                                   u"تأسيس شبكة العيادات"};

// The supplier's command centre.
inline constexpr AppText supplierActiveCatalogDrugs{
    u"supplierActiveCatalogDrugs", u"Active Catalog Drugs", u"الأدوية النشطة بالكتالوج"};
inline constexpr AppText supplierQuickActions{u"supplierQuickActions", u"Quick Actions",
                                              u"إجراءات سريعة"};
// For a product that is new to the catalog. One that is already there goes under
// supplierClaimProducts, whose Arabic asks for ownership of it.
inline constexpr AppText supplierRegisterProduct{u"supplierRegisterProduct",
                                                 u"Register New Product", u"تسجيل منتج جديد"};
inline constexpr AppText supplierClaimProducts{u"supplierClaimProducts", u"Claim Existing Products",
                                               u"طلب ملكية منتج"};
// This ampersand needs the same care as the one in procurementFulfilledMessage wherever Qt reads
// "&" as a shortcut.
inline constexpr AppText supplierOperations{u"supplierOperations", u"Operations & Provisioning",
                                            u"العمليات والتهيئة (Turnkey)"};
// The Arabic of this text and of supplierHospital names an action, setting up a clinic or a
// hospital, where the English names only the place. They suit buttons, not a column of facility
// types.
inline constexpr AppText supplierSoloClinic{u"supplierSoloClinic", u"Solo Clinic", u"تهيئة عيادة"};
inline constexpr AppText supplierHospital{u"supplierHospital", u"Hospital", u"تهيئة مستشفى"};
// The Arabic says "my network", so it fits only the signed-in supplier's own network.
inline constexpr AppText supplierNetwork{u"supplierNetwork", u"Network", u"شبكتي"};
inline constexpr AppText supplierOrders{u"supplierOrders", u"Orders", u"أوامر الشراء"};
// Only the English says "your"; the Arabic reads "the most prescribed medicines".
inline constexpr AppText supplierTopProducts{
    u"supplierTopProducts", u"Your Top Prescribed Products", u"الأدوية الأكثر وصفاً"};
inline constexpr AppText supplierNoPrescriptionData{u"supplierNoPrescriptionData",
                                                    u"No prescription data available yet.",
                                                    u"لا توجد بيانات وصفات سابقة متاحة."};
inline constexpr AppText supplierUnknownProduct{u"supplierUnknownProduct", u"Unknown",
                                                u"غير معروف"};
// The Arabic means "most in demand", so the label describes a rank by demand, not a price or
// membership tier.
inline constexpr AppText supplierTopTier{u"supplierTopTier", u"Top Tier", u"الأكثر طلباً"};

// The franchise branch network.
inline constexpr AppText branchNetworkTitle{u"branchNetworkTitle", u"Franchise Branch Network",
                                            u"إدارة فروع السلسلة"};
inline constexpr AppText branchDeploy{u"branchDeploy", u"Deploy Branch", u"تأسيس فرع"};
// Shown in place of a list, it also explains the empty state: the main facility stands alone.
inline constexpr AppText branchNone{u"branchNone",
                                    u"No branches deployed yet. This is the solo HQ.",
                                    u"لا يوجد فروع تابعة. هذه هي المنشأة الرئيسية الوحيدة."};
// The colon is part of both wordings but no space follows it, so the caller adds the space before
// the name.
inline constexpr AppText branchManager{u"branchManager", u"Manager:", u"المدير:"};
// The capitals are in the text itself, here and in branchSuspended. Arabic has no letter case, so
// emphasis there has to come from the style.
inline constexpr AppText branchActive{u"branchActive", u"ACTIVE", u"نشط"};
inline constexpr AppText branchSuspended{u"branchSuspended", u"SUSPENDED", u"موقوف"};
inline constexpr AppText branchDeployTitle{u"branchDeployTitle", u"Deploy New Branch",
                                           u"نشر فرع جديد"};
// The asterisk belongs to the text in both languages, here and in the manager and phone fields, so
// a form that adds its own would show two. The address field has none. The sample branch differs
// by language.
inline constexpr AppText branchNameField{u"branchNameField", u"Branch Name (e.g. South Wing) *",
                                         u"اسم الفرع (مثال: فرع حدة) *"};
inline constexpr AppText branchManagerField{u"branchManagerField", u"Branch Manager Name *",
                                            u"اسم مدير الفرع *"};
// Warns that the number typed here becomes the manager's login name, so a mistake in it affects
// signing in as well as contact.
inline constexpr AppText branchPhoneField{u"branchPhoneField", u"Manager Phone (Login ID) *",
                                          u"رقم هاتف المدير (اسم الدخول) *"};
inline constexpr AppText branchAddressField{u"branchAddressField", u"Branch Address",
                                            u"عنوان الفرع"};
inline constexpr AppText branchProvision{u"branchProvision", u"PROVISION BRANCH NODE",
                                         u"تأسيس الفرع واعتماد الصلاحيات"};
inline constexpr AppText branchCredentialsTitle{u"branchCredentialsTitle", u"Branch Deployed!",
                                                u"تم إنشاء الفرع بنجاح!"};
// The Arabic tells the user that the credentials will not appear again. A change that lets them be
// opened a second time has to change this wording too.
inline constexpr AppText branchCredentialsNotice{
    u"branchCredentialsNotice",
    u"Action Required: Send credentials to the branch manager securely.",
    u"يجب إرسال بيانات الدخول لمدير الفرع. لن تظهر مرة أخرى."};
inline constexpr AppText branchCredentialsName{u"branchCredentialsName", u"Name", u"الاسم"};
inline constexpr AppText branchCredentialsClose{u"branchCredentialsClose", u"Close", u"إغلاق"};
inline constexpr AppText branchCredentialsShare{u"branchCredentialsShare", u"WhatsApp",
                                                u"إرسال بالواتساب"};

// The entries are addresses, not copies, so a changed wording needs no edit here, while a renamed
// constant does. Its quoted name is a separate string that the compiler doesn't compare with the
// identifier, so rename both together.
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
    &partnerPortalUntitled,
    &partnerFranchiseNetwork,
    &partnerSyncPlatform,
    &partnerMenu,
    &partnerDashboardUnsupported,
    &supplierTabCommandCenter,
    &supplierTabPurchaseOrders,
    &supplierTabProductsCatalog,
    &supplierTabClaimsLog,
    &supplierTabMarketDemand,
    &supplierTabContractPricing,
    &supplierTabTurnkeyNetwork,
    &supplierActiveCatalogDrugs,
    &supplierQuickActions,
    &supplierRegisterProduct,
    &supplierClaimProducts,
    &supplierOperations,
    &supplierSoloClinic,
    &supplierHospital,
    &supplierNetwork,
    &supplierOrders,
    &supplierTopProducts,
    &supplierNoPrescriptionData,
    &supplierUnknownProduct,
    &supplierTopTier,
    &branchNetworkTitle,
    &branchDeploy,
    &branchNone,
    &branchManager,
    &branchActive,
    &branchSuspended,
    &branchDeployTitle,
    &branchNameField,
    &branchManagerField,
    &branchPhoneField,
    &branchAddressField,
    &branchProvision,
    &branchCredentialsTitle,
    &branchCredentialsNotice,
    &branchCredentialsName,
    &branchCredentialsClose,
    &branchCredentialsShare,
};

}  // namespace hc::texts
