/*
 * Supplies the fixed colours and the Arabic and English wording of an order form, plus one helper
 * that compares an order's kind. The constants are inline, so the sources that include them share
 * one object per constant instead of each holding a copy. The texts carry their own stars, colons
 * and symbols, so code that shows them should not add these again.
 */
#pragma once
// The texts and colours of the order composer's parts (the sheet, its
// sections and its option tiles); for the composer's own sources only.

#include "core/bilingual.h"

#include <QColor>
#include <QString>

namespace hc::order_composer {

inline const QColor kStatRed(0xD6, 0x3B, 0x3B);
// The ground and text of the segment form a pair, dark red on pale red; changing one alone alters
// the contrast.
inline const QColor kStatSegmentGround(0xFF, 0xEB, 0xEE);
inline const QColor kStatSegmentText(0xB7, 0x1C, 0x1C);
inline const QColor kLabAccent(0xEF, 0x6C, 0x00);        // orange 800
inline const QColor kRadiologyAccent(0x7B, 0x1F, 0xA2);  // purple 700
inline const QColor kProcedureAccent(0x16, 0xC6, 0x0C);
// Also a pair with the text colour below, deep orange on pale amber.
inline const QColor kPromotedGround(0xFF, 0xF8, 0xE1);  // amber 50
inline const QColor kPromotedText(0xE6, 0x51, 0x00);
inline const QColor kPriceGreen(0x2E, 0x7D, 0x32);
// The match is exact and case-sensitive: "Lab" does not equal "lab". The name is wrapped without a
// copy and read as Latin-1, so it must be a null-terminated string of such characters.
inline bool isOrderKind(const QString& kind, const char* name) {
  return kind == QLatin1String(name);
}

namespace texts {
// The Arabic text comes first and the English second throughout; swapped arguments would still
// compile. The star is mere wording and enforces nothing.
inline const Bilingual searchLabel{QStringLiteral("البحث السريع في الكتالوج المعتمد *"),
                                   QStringLiteral("Search Master Catalog *")};
inline const Bilingual searchHint{QStringLiteral("اكتب اسم الصنف أو المادة الفعالة..."),
                                  QStringLiteral("Type name or active molecule...")};
inline const Bilingual searchRequired{QStringLiteral("هذا الحقل مطلوب"),
                                      QStringLiteral("Required")};
// The English equals that of searchRequired but the Arabic is shorter, so merging the two would
// change what Arabic readers see.
inline const Bilingual fieldRequired{QStringLiteral("مطلوب"), QStringLiteral("Required")};
inline const Bilingual routeHeading{QStringLiteral("مسار وطريقة الاستخدام السريعة:"),
                                    QStringLiteral("Route of Administration:")};
inline const Bilingual mealHeading{QStringLiteral("التوقيت الغذائي للجرعة:"),
                                   QStringLiteral("Meal Timing:")};
// The examples of a dose stand in the English label alone.
inline const Bilingual dose{QStringLiteral("الجرعة *"),
                            QStringLiteral("Dose (e.g. 500mg, 1 Tab) *")};
inline const Bilingual frequency{QStringLiteral("التكرار *"), QStringLiteral("Frequency *")};
inline const Bilingual duration{QStringLiteral("المدة *"), QStringLiteral("Duration *")};
// The Arabic names the unit, box or strip, while the English leaves it open; a change of unit has
// to be made in the Arabic text.
inline const Bilingual quantity{QStringLiteral("الكمية (علبة/شريط):"), QStringLiteral("Quantity:")};
inline const Bilingual refills{QStringLiteral("مرات التكرار:"), QStringLiteral("Refills:")};
inline const Bilingual prnCondition{QStringLiteral("شرط تناول الدواء عند اللزوم *"),
                                    QStringLiteral("PRN Trigger Condition *")};
// The 38.5 is an example for the reader in both languages, not a limit that anything compares
// against.
inline const Bilingual prnHint{QStringLiteral("مثلاً: عند ارتفاع الحرارة فوق 38.5 أو الألم الشديد"),
                               QStringLiteral("e.g., If temp > 38.5C or severe pain")};
inline const Bilingual instructions{QStringLiteral("تعليمات الصيدلي وتوجيهات الاستخدام للمريض"),
                                    QStringLiteral("Instructions for Pharmacist & Patient")};
inline const Bilingual daw{QStringLiteral("عدم استبدال الدواء (DAW)"),
                           QStringLiteral("Dispense As Written (DAW)")};
inline const Bilingual prn{QStringLiteral("عند اللزوم (PRN)"), QStringLiteral("As-Needed (PRN)")};
// The currency is part of the label, so an amount beside it needs no unit of its own.
inline const Bilingual procedureFee{QStringLiteral("رسوم الإجراء بالريال *"),
                                    QStringLiteral("Procedure Fee (YER) *")};
inline const Bilingual hospitalStay{QStringLiteral("مدة الإقامة المتوقعة (أيام)"),
                                    QStringLiteral("Hospital Stay (Days)")};
// Tells the user that zero is a meaningful entry, a stay without a night, and not a blank.
inline const Bilingual hospitalStayHint{QStringLiteral("0 = جراحة يوم واحد"),
                                        QStringLiteral("0 = Day Surgery")};
inline const Bilingual preOp{QStringLiteral("تعليمات الصيام وتجهيز ما قبل العملية"),
                             QStringLiteral("Pre-Op Preparations & Fasting")};
inline const Bilingual recovery{QStringLiteral("بروتوكول التأهيل والتعافي بعد الجراحة"),
                                QStringLiteral("Recovery & Rehabilitation Protocol")};
inline const Bilingual procedureNotes{QStringLiteral("تفاصيل الإجراء والملاحظات السريرية"),
                                      QStringLiteral("Procedure Protocol & Operative Notes")};
inline const Bilingual routine{QStringLiteral("اعتيادي"), QStringLiteral("Routine")};
inline const Bilingual stat{QStringLiteral("عاجل فوري (STAT)"), QStringLiteral("STAT Urgent")};
inline const Bilingual radiologyNotes{QStringLiteral("ملاحظات وتوجيهات اختصاصي الأشعة"),
                                      QStringLiteral("Radiologist Clinical Indication")};
inline const Bilingual labNotes{QStringLiteral("توجيهات الفحص المخبري / الصيام"),
                                QStringLiteral("Laboratory Fasting & Clinical Notes")};
inline const Bilingual deviceNotes{QStringLiteral("تعليمات القياس والارتداء للمريض"),
                                   QStringLiteral("Fitting & Usage Instructions")};
inline const Bilingual commit{QStringLiteral("تأكيد وحفظ الطلب السريري"),
                              QStringLiteral("COMMIT CLINICAL ORDER")};
inline const Bilingual close{QStringLiteral("إغلاق"), QStringLiteral("Close")};
// The star symbol belongs to the string in both languages, as it does in the next one.
inline const Bilingual onDemand{QStringLiteral("⭐ متاح بالطلب"), QStringLiteral("⭐ On-Demand")};
inline const Bilingual sponsored{QStringLiteral("⭐ مميز"), QStringLiteral("⭐ Sponsored")};
}  // namespace texts

}  // namespace hc::order_composer
