#pragma once
// Texts of the partner pharmacy's actions: dispensing, the shelf's upkeep,
// the clinical query and the spreadsheet import. The notifier reports them;
// the pharmacy area's dialogs show some of them too.

#include "core/bilingual.h"

namespace hc::pharmacy_texts {

inline const Bilingual prescriptionFulfilled{QStringLiteral("تم صرف الوصفة."),
                                             QStringLiteral("Prescription fulfilled.")};
inline const Bilingual prescriptionDispensed{
    QStringLiteral("تم صرف الدواء بنجاح."), QStringLiteral("Prescription dispensed successfully.")};
// Follows the dispense's text, then the count.
inline const Bilingual remainingStock{QStringLiteral(" المخزون المتبقي: "),
                                      QStringLiteral(" Remaining Stock: ")};
inline const Bilingual identityReason{
    QStringLiteral("بروتوكول الأمان: يرجى التحقق من هويتك لصرف هذه الوصفة."),
    QStringLiteral("Security Protocol: Please verify identity to dispense this prescription.")};
inline const Bilingual identityFailed{
    QStringLiteral("فشل التحقق من الهوية. تم إلغاء الصرف."),
    QStringLiteral("Biometric authentication failed. Dispensing aborted.")};
inline const Bilingual stockUpdated{QStringLiteral("تم تحديث مستويات المخزون بنجاح."),
                                    QStringLiteral("Stock levels updated successfully.")};
inline const Bilingual priceUpdated{QStringLiteral("تم تحديث سعر البيع على الرف."),
                                    QStringLiteral("Custom price updated on shelf.")};
inline const Bilingual medicationRegistered{
    QStringLiteral("تم تسجيل الدواء وإضافته إلى الرف."),
    QStringLiteral("Medication registered and stocked on shelf.")};
inline const Bilingual querySent{QStringLiteral("تم إرسال الاستفسار إلى الطبيب المعالج."),
                                 QStringLiteral("Query sent to the prescribing doctor.")};
// Followed by the reason.
inline const Bilingual queryFailed{QStringLiteral("فشل إرسال الاستفسار: "),
                                   QStringLiteral("Failed to send query: ")};
// %1 created, %2 updated, %3 skipped.
inline const Bilingual importComplete{
    QStringLiteral("اكتمل الاستيراد!\nأُنشئ: %1 | حُدّث: %2 | تُخطّي: %3"),
    QStringLiteral("Import Complete!\nCreated: %1 | Updated: %2 | Skipped: %3")};

}  // namespace hc::pharmacy_texts
