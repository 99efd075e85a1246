#pragma once
// Texts of the supervisor's command screen and of the one-time credentials
// dialog it opens, in Arabic and English. A pair whose two sides agree reads
// the same in both languages.

#include "features/partners/state/supervisor_texts.h"

namespace hc::supervisor_matrix_texts {

using supervisor_texts::pair;

// App bar and tabs.
inline const Bilingual title =
    pair(u"مركز القيادة الإقليمية المتقدم", u"Regional Enterprise Command Node");
inline const Bilingual matrixTab = pair(u"مصفوفة الإشراف", u"Supervision Matrix");
inline const Bilingual networkTab = pair(u"شبكتي المباشرة", u"My Direct Network");
inline const Bilingual refresh = pair(u"تحديث", u"Refresh");
inline const Bilingual menu = pair(u"القائمة", u"Menu");

// The banner of the matrix tab.
inline const Bilingual badge = pair(u"OMNIPRESENT SURVEILLANCE", u"OMNIPRESENT SURVEILLANCE");
inline const Bilingual heading = pair(u"مصفوفة الرقابة والأرباح", u"Override Matrix Active");
inline const Bilingual line =
    pair(u"تتبع أداء فريق المبيعات والأرباح الإشرافية الخاصة بك.",
         u"Tracking downline distributor performance and your override commissions.");
inline const Bilingual hire = pair(u"توظيف وكيل إقليمي", u"HIRE SUB-DISTRIBUTOR");

// The key figures.
inline const Bilingual teamMembers = pair(u"أعضاء الفريق", u"Team Members");
inline const Bilingual facilities = pair(u"إجمالي المنشآت", u"Network Facilities");
inline const Bilingual doctors = pair(u"أطباء الشبكة", u"Doctors Reached");
inline const Bilingual overrideProfit = pair(u"أرباحك الإشرافية", u"Your Override Profit");
inline const Bilingual currency = pair(u" YER", u" YER");
inline const Bilingual teamHeading = pair(u"أداء فريق التوزيع", u"Downline Team Performance");

// The direct network tab. The status words read the same in both languages.
inline const Bilingual networkHeading = pair(u"منشآتي المباشرة", u"Directly Onboarded Clinics");
inline const Bilingual networkEmpty =
    pair(u"لم تقم بتسجيل أي منشأة مباشرة.", u"You have not onboarded any clinics directly.");
inline const Bilingual clinicActive = pair(u"Active", u"Active");
inline const Bilingual clinicSuspended = pair(u"Suspended", u"Suspended");

// The one-time credentials dialog. The login labels read the same in both
// languages.
inline const Bilingual credentialsTitle = pair(u"تم الإنشاء بنجاح!", u"Deployment Success!");
inline const Bilingual credentialsWarning =
    pair(u"الإجراء مطلوب: قم بمشاركة هذه البيانات فوراً. لن تظهر مرة أخرى.",
         u"Action Required: Share these credentials securely. They will never be shown again.");
inline const Bilingual credentialsName = pair(u"الاسم", u"Name");
inline const Bilingual credentialsRole = pair(u"الصلاحية", u"Role");
inline const Bilingual credentialsLogin = pair(u"Login / Phone: ", u"Login / Phone: ");
inline const Bilingual credentialsPassword = pair(u"Password: ", u"Password: ");
inline const Bilingual credentialsClose = pair(u"إغلاق", u"Close");
inline const Bilingual credentialsShare = pair(u"إرسال بالواتساب", u"WhatsApp");

// The role titles the dialog shows.
inline const Bilingual roleSubDistributor =
    pair(u"Sub-Distributor Agent", u"Sub-Distributor Agent");
inline const Bilingual roleFacilityAdmin =
    pair(u"Facility Administrator", u"Facility Administrator");

}  // namespace hc::supervisor_matrix_texts
