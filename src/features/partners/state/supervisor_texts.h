#pragma once
// Texts of the supervisor's matrix and of the downline: the outcomes of the
// matrix notifier, the hire sub-distributor dialog, the agent tree node, the
// downline tab and the adjust-commission dialog, in Arabic and English.

#include "core/bilingual.h"

namespace hc::supervisor_texts {

inline Bilingual pair(const char16_t* ar, const char16_t* en) {
  return {QString::fromUtf16(ar), QString::fromUtf16(en)};
}

// Outcomes of the matrix notifier.
inline const Bilingual matrixLoadFailed =
    pair(u"تعذر تحميل مصفوفة الإشراف", u"Failed to load supervisor matrix");
inline const Bilingual treeLoadFailed =
    pair(u"تعذر تحميل شجرة الموزعين.", u"Failed to load endless tree.");
inline const Bilingual hireFailed = pair(u"تعذر إتمام طلب التوظيف", u"Hire team request failed");
inline const Bilingual hired =
    pair(u"تم توظيف عضو الفريق بنجاح!", u"Team member hired successfully!");

// The hire sub-distributor dialog.
inline const Bilingual hireTitle = pair(u"إضافة موزع إقليمي جديد", u"Hire Sub-Distributor");
inline const Bilingual hireName = pair(u"الاسم الكامل *", u"Full Name *");
inline const Bilingual hirePhone =
    pair(u"رقم الهاتف (اسم المستخدم) *", u"Phone Number (Username) *");
inline const Bilingual hireCut =
    pair(u"نسبة الموزع من العمولة (%) *", u"Sub-Distributor Cut (%) *");
inline const Bilingual hireCutHint = pair(u"أرباحك هي الفارق بين هذه النسبة ونسبتك الأساسية.",
                                          u"Your override profit is your cut minus this amount.");
inline const Bilingual hireTerritory =
    pair(u"تحديد النطاق الجغرافي للعمل", u"Assign Geographic Territory");
inline const Bilingual hireSubmit = pair(u"توظيف واعتماد الصلاحيات", u"AUTHORIZE & HIRE");

// The agent tree node.
inline const Bilingual nodeTeamVolume = pair(u"حجم الفريق: ", u"Team Vol: ");
inline const Bilingual nodeOverrides = pair(u"أرباح الإشراف: ", u"Overrides: ");
inline const Bilingual nodeCurrency = pair(u" YER", u" YER");
inline const Bilingual nodeEnd = pair(u"نهاية الشبكة التابعة.", u"End of downline.");
inline const Bilingual nodeAdjust = pair(u"تعديل العمولة", u"Adjust Commission");
inline const Bilingual nodeSuspend = pair(u"إيقاف الوكيل", u"Suspend Agent");
inline const Bilingual nodeActivate = pair(u"تفعيل الوكيل", u"Activate Agent");
inline const Bilingual nodeMore = pair(u"خيارات الوكيل", u"Agent options");

// The downline tab of the distributor board.
inline const Bilingual downlineTitle =
    pair(u"هيكلة شبكة الموزعين التابعة لك", u"Endless Downline Hierarchy");
inline const Bilingual downlineHire = pair(u"توظيف وكيل جديد", u"Hire Sub-Agent");

// The adjust-commission dialog.
inline const Bilingual adjustTitle = pair(u"تعديل عمولة الموزع", u"Adjust Agent Commission");
inline const Bilingual adjustAgent = pair(u"الوكيل:", u"Agent:");
inline const Bilingual adjustPercentage = pair(u"النسبة المئوية (%)", u"Percentage (%)");
inline const Bilingual adjustCancel = pair(u"إلغاء", u"Cancel");
inline const Bilingual adjustSave = pair(u"حفظ التعديل", u"Save Changes");

}  // namespace hc::supervisor_texts
