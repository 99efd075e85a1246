/*
 * Chooses the quick-action hub's tiles for a path, the number taken from it, the user's role and
 * the language. hubActionsFor asks hubAreaFor for the area, lets that area's set function fill a
 * Builder, and turns to the role when no tile came out. A tile carries a Run, a closure called on
 * a tap with the HubTileContext of that moment; it may push a route, open a dialog through the
 * feature openers or start a laboratory call. Numbers and language are captured while building, so
 * a change of either needs a new list. The set of running laboratory calls outlives a build.
 */
#include "shell/quick_actions/ui/hub_action_sets.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "shell/navigation/auth_redirect.h"
#include "shell/navigation/ui/prescription_scan_page.h"
#include "shell/quick_actions/hub_rules.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/message_bar.h"

#include <QSet>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using Run = std::function<void(const HubTileContext&)>;

// A QColor made from a number ignores the alpha byte and is opaque, so six hex digits are enough:
// 0x16C60C is red 22, green 198, blue 12.
const QColor kGreen(0x16C60C);
const QColor kBlue(0x0088FE);
const QColor kRed(0xFF5252);
const QColor kSky(0x38BDF8);
const QColor kPurple(0x7B1FA2);
const QColor kHubDanger(0xD63B3B);

// Lives for one build. Tiles stand in the order in which they were added, so the order of the add
// calls below is the order of the returned list.
struct Builder {
  bool arabic;
  std::vector<HubAction> tiles;

  // English comes first and Arabic second; one is chosen here and the other is dropped, so a tile
  // cannot change its language later. fromUtf16 copies up to the closing zero, so the tile does
  // not depend on the literals.
  void add(const char16_t* en, const char16_t* ar, const char16_t* icon, const QColor& accent,
           Run run) {
    tiles.push_back(
        {QString::fromUtf16(arabic ? ar : en), QString::fromUtf16(icon), accent, std::move(run)});
  }
};

// Location and extra are copied into the closure because the caller's temporaries are gone by the
// time of the tap. A context without a push function makes the tap do nothing.
Run push(const QString& location, const QVariant& extra = {}) {
  return [location, extra](const HubTileContext& c) {
    if (c.push) c.push(location, extra);
  };
}

// Adapts a function that needs just a widget. Openers with more parameters are wrapped in a lambda
// that captures them while the set is built. The screen is read on the tap, and without one
// nothing opens.
Run opener(std::function<void(QWidget*)> open) {
  return [open = std::move(open)](const HubTileContext& c) {
    if (c.screen) open(c.screen);
  };
}

// The registry is searched on the tap and not here, so building the tile neither needs nor checks
// a registration. Both names are needed: the opener is tried first and the dialog is what gets
// shown without it.
Run areaOpener(const QString& name, const QString& dialog, DialogArguments arguments = {}) {
  return opener([name, dialog, arguments](QWidget* screen) {
    runAreaOpener(screen, name, dialog, arguments);
  });
}

// Skips the area openers and goes straight to the dialog's factory.
Run sheet(const QString& dialog) {
  return opener([dialog](QWidget* screen) { presentFeatureSheet(screen, dialog); });
}

Run printerSetup() {
  return opener(
      [](QWidget* screen) { presentFeatureDialog(screen, u"LanPrinterSetupDialog"_s, {}, true); });
}

QString id(qint64 value) {
  return QString::number(value);
}

// --- the laboratory operations ----------------------------------------------------

using LabCall = QCoro::Task<Json> (LisQuickOperations::*)(QString);

// Holds either the operations or the reason there are none. It is copied into each operation tile,
// and the shared pointer keeps the operations alive as long as a tile does.
struct LabService {
  std::shared_ptr<LisQuickOperations> operations;
  std::exception_ptr failure;  // why the locator gave none
};

LabService readLabService() {
  LabService service;
  try {
    // The locator's exception is kept rather than passed on, so the other laboratory tiles are
    // still built. An operation tile shows this failure when it is tapped.
    service.operations = serviceLocator().get<LisQuickOperations>();
  } catch (...) {
    service.failure = std::current_exception();
    logWarning(u"The laboratory quick operations are not available"_s, service.failure);
  }
  return service;
}

// The requisition operations running now, as "<call>:<requisition>": a tile
// ignores taps while its own call runs, also across rebuilds of the hub.
QSet<QString>& runningLabCalls() {
  // One set for the whole application, created on first use. It has no lock, so keep its use on
  // one thread.
  static QSet<QString> running;
  return running;
}

// Makes a tile that runs one call for one requisition and shows its outcome. The call, its name
// and its message function must belong together: a message function that looks for another call's
// count would show "--".
Run labOperation(LabService service, LabCall call, const char* callName, qint64 recordId,
                 bool arabic, std::optional<HapticKind> haptic, QString (*message)(const Json&)) {
  return [=](const HubTileContext& c) {
    // The key joins call and requisition: while "verify:42" runs, a second tap on it is ignored,
    // but "draw:42" and "verify:43" may start.
    const QString key = QString::fromLatin1(callName) + u':' + QString::number(recordId);
    if (runningLabCalls().contains(key)) return;
    // Entered before the coroutine starts, so there is no gap in which a second tap could send the
    // same request again.
    runningLabCalls().insert(key);
    launch([=, screen = c.screen]() -> QCoro::Task<> {
      if (haptic) playHaptic(*haptic);
      Json reply;
      // Starts with the locator's failure, so without operations the call is skipped and that
      // reason is shown.
      std::exception_ptr failure = service.failure;
      if (service.operations) {
        try {
          // The inner parentheses are required, because a function call binds tighter than the .*
          // that picks the member.
          reply = co_await ((*service.operations).*call)(QString::number(recordId));
        } catch (...) {
          failure = std::current_exception();
        }
      }
      // Reached after success and failure alike, since the catch above swallows the exception; a
      // key left behind would block this tile until the application ends. It also comes before the
      // screen test, so a call whose page has gone still frees its tile.
      runningLabCalls().remove(key);
      if (!screen) co_return;
      if (failure) {
        // The failure text follows the language captured with the tile, while the success texts
        // are the same in both languages.
        showMessage(screen, AppMessage{netErrorMessage(failure, arabic), errorMessageColor(),
                                       kMessageDuration, false});
      } else {
        showMessage(screen,
                    AppMessage{message(reply), successMessageColor(), kMessageDuration, true});
      }
    });
  };
}

// --- the sets ------------------------------------------------------------------------

void financeSet(Builder& b, qint64 pid, const QString& path) {
  // The path tests in this set are independent, not alternatives: their tiles add up and come
  // before the general finance tiles, which need no test.
  if (path.contains(u"/shifts")) {
    b.add(u"Reconcile & Close Shift", u"مطابقة وإغلاق الخزينة", u"lock_clock", kRed,
          push(u"/finance/shifts/reconcile"_s));
    b.add(u"Till Safe Drop", u"توريد نقدي للقاصة المركزية", u"move_to_inbox", kBlue,
          opener(openSafeDropSheet));
  }
  if (path.contains(u"/expenses")) {
    b.add(u"Petty Expense Out", u"تسجيل مصروف عاجل من الصندوق", u"account_balance_wallet",
          QColor(0xEF6C00), opener(openPettyCashSheet));
    b.add(u"Scrap Inventory Loss", u"إتلاف وشطب مخزون منتهي", u"remove_shopping_cart",
          QColor(0xD84315), opener(openStockWriteOffSheet));
  }
  if (path.contains(u"/waterfall")) {
    b.add(u"Settle Waterfall Splits", u"تصفية وتوزيع أرباح العمليات", u"call_split",
          QColor(0xFF5722), push(u"/finance/waterfall"_s));
    // The payout needs a record: with number 31 the tile opens for record 31, and with 0 it is
    // left out while the settlement route stays.
    if (pid > 0) {
      b.add(u"Quick Commission Payout", u"صرف عمولة فورية", u"payments", kGreen,
            opener([pid](QWidget* s) { openCommissionPayoutSheet(s, pid); }));
    }
  }
  if (path.contains(u"/tpa-claims") || path.contains(u"/rcm")) {
    b.add(u"Advance Deposit Slip", u"سند قبض تأمين مالي مقدم", u"savings", kGreen,
          areaOpener(u"openAdvanceDepositSheet"_s, u"AdvanceDepositDialog"_s));
    // A number below 1 becomes an empty text, which the settlement sheet takes as no patient.
    // Writing id(pid) directly would send "0" as if it were one.
    const QString patientId = pid < 1 ? QString() : id(pid);
    b.add(u"Master Settle Charges", u"تصفية شاملة للمستحقات (1-Click)", u"receipt_long", kGreen,
          opener([patientId](QWidget* s) {
            openMasterSettlementSheet(s, patientId, u"Patient Charges"_s);
          }));
  }
  // From here on the tiles appear on every finance path, with or without a number.
  b.add(u"Post Manual Journal Entry", u"قيد محاسبي يدوي متزن (JV)", u"account_balance", kGreen,
        opener(openJournalEntrySheet));
  b.add(u"Direct Ad-Hoc Charge", u"تحصيل خدمة فورية (Ad-Hoc POS)", u"flash_on", kGreen,
        areaOpener(u"openAdHocChargeSheet"_s, u"AdHocChargeDialog"_s));
  b.add(u"Advance Deposit Slip", u"سند قبض تأمين مقدم (Deposit)", u"savings", kGreen,
        areaOpener(u"openAdvanceDepositSheet"_s, u"AdvanceDepositDialog"_s));
  b.add(u"Quick Refund & Credit Note", u"إرجاع نقدي وإشعار دائن (Credit Note)",
        u"assignment_return", kRed, opener(openRefundSheet));
  b.add(u"Live FX Converter", u"محول العملات المباشر (Spot FX)", u"currency_exchange", kGreen,
        opener(openFxConverterSheet));
  b.add(u"Printer Setup", u"إعداد الطابعة الحرارية", u"print", kBlue, printerSetup());
}

void doctorSet(Builder& b, qint64 pid) {
  // Copied out of the builder because the lambdas below outlive it; they must capture this bool
  // and not a reference to b.
  const bool arabic = b.arabic;
  // A visit number adds eleven tiles ahead of the three general ones, so a doctor path gives
  // fourteen tiles with a number and three without.
  if (pid > 0) {
    b.add(u"CDS Clinical Calculators", u"حاسبة القرارات والمخاطر السريرية CDS", u"calculate",
          kGreen, opener(openCdsCalculatorsSheet));
    b.add(u"Digital Informed Consent", u"إقرار وموافقة طبية مستنيرة (توقيع)", u"draw",
          QColor(0xD32F2F),
          // The location's number is the visit: the consent goes to its patient.
          opener([pid](QWidget* s) { openVisitConsentSheet(s, pid); }));
    // The location's number is the visit: the two screens take the visit's
    // patient from its open workspace ("visitId"); the path keeps the number.
    b.add(u"Care & Chemo Regimens", u"بروتوكولات العلاج التخصصي والجرعات", u"vaccines", kPurple,
          push(u"/specialties/patient/"_s + id(pid) + u"/protocols"_s,
               QVariantMap{{u"visitId"_s, pid}}));
    b.add(u"Cure Certificates", u"شهادات الشفاء والتعافي الموثقة", u"workspace_premium", kGreen,
          push(u"/specialties/patient/"_s + id(pid) + u"/cure-certificates"_s,
               QVariantMap{{u"visitId"_s, pid}}));
    // Order sets and macros take the language as an argument, so it is captured beside the visit.
    b.add(u"Apply Order Set", u"باقات الفحوصات والبروتوكولات", u"playlist_add_check_circle", kBlue,
          opener([pid, arabic](QWidget* s) { openOrderSetsSheet(s, pid, arabic); }));
    b.add(u"Specialist Referral", u"إحالة طبية إلى استشاري", u"transfer_within_a_station",
          QColor(0x536DFE),
          // The location's number is the visit, not the patient: the dialog
          // takes the visit's patient from its open workspace.
          opener([pid](QWidget* s) { openSpecialistReferralSheet(s, pid, QString()); }));
    b.add(u"Issue Sick Leave", u"إصدار إجازة مرضية موثقة", u"hotel", kGreen,
          opener([pid](QWidget* s) { openSickLeaveSheet(s, pid); }));
    b.add(u"WhatsApp e-Rx Push", u"إرسال الملخص والروشتة واتساب", u"chat", kGreen,
          opener([pid](QWidget* s) { openVisitSummarySheet(s, pid); }));
    // The number travels as appointmentId here and not as visitId. Arguments are found by name, so
    // do not align the key with its neighbours without changing the reader as well.
    b.add(u"Record Vitals", u"تسجيل العلامات الحيوية (Triage)", u"speed", kSky,
          areaOpener(u"openVitalsPanelSheet"_s, u"VitalsPanelSheet"_s,
                     {{{u"appointmentId"_s, pid},
                       {u"module"_s, u"comprehensive"_s},
                       {u"patientName"_s, u"Patient Chart"_s}}}));
    b.add(u"Authorize Discount", u"اعتماد خصم طبي للكشفية", u"percent", kPurple,
          opener([pid](QWidget* s) { openClinicalDiscountSheet(s, pid); }));
    b.add(u"Clinical Macros", u"إدارة القوالب السريرية (Macros)", u"bolt", QColor(0xFF8F00),
          opener([pid, arabic](QWidget* s) { openMacrosSheet(s, pid, arabic); }));
  }
  // These three tiles do not depend on a visit, so they stay on doctor paths without a number.
  b.add(u"Direct Ad-Hoc Charge", u"تحصيل خدمة فورية (Ad-Hoc POS)", u"flash_on", kGreen,
        areaOpener(u"openAdHocChargeSheet"_s, u"AdHocChargeDialog"_s));
  b.add(u"Search Patient EMR", u"البحث السريع في السجلات", u"person_search", QColor(0x9C27B0),
        opener(openPatientSearchDialog));
  b.add(u"Add Receptionist", u"إضافة موظف استقبال", u"person_add_alt_1", kGreen,
        opener([arabic](QWidget* s) { openAddReceptionistSheet(s, arabic); }));
}

void receptionSet(Builder& b, qint64 pid) {
  // On reception paths the number is handed on as an appointment. Date and time go out as empty
  // texts because the path does not hold them, and the name is a label made from the number, such
  // as "Patient #31".
  if (pid > 0) {
    b.add(u"Follow-Up / Reschedule Call", u"سجل الاتصال وتأجيل الموعد", u"phone_in_talk",
          QColor(0x3F51B5),
          areaOpener(u"openFollowUpBookingSheet"_s, u"AppointmentFollowUpSheet"_s,
                     {{{u"date"_s, QString()},
                       {u"appointmentId"_s, pid},
                       {u"time"_s, QString()},
                       {u"patientName"_s, u"Patient #"_s + id(pid)}}}));
  }
  // The name is put into the language at build time, since it travels to the booking sheet as
  // data. The empty patient_id beside it says that no existing patient was chosen; the map is read
  // back with DialogArguments::map("patient").
  const QString newPatient = b.arabic ? u"مريض جديد"_s : u"New Patient"_s;
  b.add(u"Pre-POS Booking & Echo", u"حجز ومعاينة + تحصيل مسبق (POS)", u"point_of_sale", kGreen,
        areaOpener(u"openVisitBookingSheet"_s, u"VisitBookingSheet"_s,
                   {{{u"patient"_s,
                      QVariantMap{{u"patient_id"_s, QString()}, {u"full_name"_s, newPatient}}}}}));
  b.add(u"Collect Due Bills", u"تحصيل فواتير الطبيب (POS)", u"payments", kGreen,
        areaOpener(u"openQuickCollectSheet"_s, u"QuickCollectDialog"_s));
  // This tile names no area opener; it needs a factory registered under the dialog's name, or else
  // it shows the placeholder.
  b.add(u"Quick Register Patient", u"تسجيل مريض جديد", u"person_add_alt_1", kBlue,
        sheet(u"QuickAddPatientDialog"_s));
  b.add(u"Advance Deposit Slip", u"سند قبض تأمين مقدم (Deposit)", u"savings", kGreen,
        areaOpener(u"openAdvanceDepositSheet"_s, u"AdvanceDepositDialog"_s));
  b.add(u"Live FX Converter", u"محول العملات المباشر (Spot FX)", u"currency_exchange", kGreen,
        opener(openFxConverterSheet));
  b.add(u"Printer Setup", u"إعداد الطابعة الحرارية", u"print", kBlue, printerSetup());
}

void hospitalSet(Builder& b, qint64 pid) {
  // On hospital paths the number is an admission. It adds seven tiles before the six general ones,
  // so a path gives thirteen tiles with a number and six without.
  if (pid > 0) {
    // With admission 57 this leads to "/specialties/ipd/57/partogram". No extra data goes along,
    // so the page has just the number in the path to work from.
    b.add(u"WHO Labor Partogram", u"مخطط المخاض الرقمي (Partogram)", u"pregnant_woman",
          QColor(0xEC4899), push(u"/specialties/ipd/"_s + id(pid) + u"/partogram"_s));
    b.add(u"ICU Hourly Flowsheet", u"مخطط الرعاية المركزة (ICU Chart)", u"speed", kSky,
          push(u"/specialties/ipd/"_s + id(pid) + u"/icu-flowsheet"_s));
    // The path's number here is an admission, never a surgical case: the
    // sheets get no case and say so rather than log against record n.
    b.add(u"Log Surgery Milestone", u"توثيق مراحل العملية الجراحية", u"timer", kRed,
          opener([pid](QWidget* s) {
            openSurgeryMilestonesSheet(s, std::nullopt, u"Inpatient #"_s + id(pid));
          }));
    b.add(u"Log Intra-Op Implant", u"توثيق مزروعة جراحية (Implant)", u"hardware", QColor(0x3F51B5),
          opener([pid](QWidget* s) {
            // std::nullopt keeps caseId out of the arguments altogether; the admission shows up in
            // the label alone, as "Inpatient #57".
            openImplantLogSheet(s, std::nullopt, u"Inpatient #"_s + id(pid));
          }));
    // Telemetry belongs to the stay, so here the admission number can be passed as the record
    // itself.
    b.add(u"Log ICU Telemetry", u"تسجيل مؤشرات العناية (ICU)", u"monitor_heart", QColor(0x9C27B0),
          opener([pid](QWidget* s) { openIcuTelemetrySheet(s, pid, u"Inpatient #"_s + id(pid)); }));
    b.add(u"Master Settle Charges", u"تصفية شاملة للمستحقات (1-Click)", u"receipt_long", kGreen,
          opener([pid](QWidget* s) {
            openMasterSettlementSheet(s, id(pid), u"Patient #"_s + id(pid));
          }));
    b.add(u"Discharge & Final Bill", u"تخريج وتصفية فاتورة المريض", u"logout", QColor(0xC62828),
          opener([pid](QWidget* s) {
            // The number is an admission, not a patient: the sheet finds the
            // stay's patient on the board and refuses when it cannot.
            openDischargeBillingSheet(s, pid, u"IPD"_s, QString(), u"Inpatient #"_s + id(pid));
          }));
  }
  // Outside the number test on purpose of use: the alarm is offered on every hospital path.
  b.add(u"🚨 Code Blue Alarm", u"🚨 إطلاق إنذار إنعاش (Code Blue)", u"emergency", kRed,
        opener(openCodeBlueDialog));
  b.add(u"ER Triage Quick Admit", u"فرز طوارئ سريع وحجز سرير", u"local_hospital", QColor(0xFF6F00),
        opener([pid](QWidget* s) {
          // Without a number this opens the same admission dialog as the "Admit Patient to Bed"
          // tile; the number is the one captured when the tiles were built.
          if (pid < 1) {
            presentFeatureSheet(s, u"QuickAdmissionDialog"_s);
          } else {
            // The number ending a hospital location is never an emergency
            // case (on "/hospital/inpatient/<n>" it is an admission): the
            // sheet gets no case and says so rather than admitting case n.
            openErToIpdAdmissionSheet(s, u"Acute Trauma / ER Intake"_s, u"Emergency Patient"_s, 0);
          }
        }));
  b.add(u"Admit Patient to Bed", u"تنويم مريض في الجناح", u"bed", kBlue,
        sheet(u"QuickAdmissionDialog"_s));
  b.add(u"Advance Deposit", u"سند قبض تأمين مالي مقدم", u"savings", kGreen,
        areaOpener(u"openAdvanceDepositSheet"_s, u"AdvanceDepositDialog"_s));
  // Leaves the hospital area: on "/finance/hub" the next build gives the finance tiles.
  b.add(u"CFO & RCM Center", u"مركز قيادة دورة الإيرادات RCM", u"account_balance", kGreen,
        push(u"/finance/hub"_s));
  b.add(u"OT Command Board", u"لوحة غرف العمليات OT", u"masks", kRed,
        push(u"/hospital/ot-board"_s));
}

void laboratorySet(Builder& b, qint64 pid) {
  const bool arabic = b.arabic;
  // Asked once per build and shared by the four operation tiles. This happens before the number is
  // tested, so a missing service is logged even on paths that get no operation tile.
  const LabService lab = readLabService();
  // On laboratory routes the path's number is a requisition. The dialogs
  // that act on a specimen, a result or a culture get it as such and refuse
  // to act without an identifier of their own kind.
  const DialogArguments requisition{{{u"requisition"_s, id(pid)}, {u"arabic"_s, arabic}}};
  // Nine tiles need a requisition and six do not, so a laboratory path gives fifteen tiles with a
  // number and six without.
  if (pid > 0) {
    // Verification is confirmed by a heavy haptic, and drawing and receiving by a light selection
    // click. It is played when the call starts and so says nothing about the outcome.
    b.add(u"Auto-Verify All Normal Results", u"اعتماد وتدقيق كافة النتائج الطبيعية (1-Click)",
          u"verified", kGreen,
          labOperation(lab, &LisQuickOperations::verifyNormalResults, "verify", pid, arabic,
                       HapticKind::heavyImpact, &normalResultsVerifiedMessage));
    b.add(u"1-Click Draw All Tubes", u"تأكيد سحب كافة أنابيب الطلب", u"bloodtype", QColor(0x9333EA),
          labOperation(lab, &LisQuickOperations::drawAllTubes, "draw", pid, arabic,
                       HapticKind::selectionClick, &tubesCollectedMessage));
    b.add(u"1-Click Receive All in Lab", u"استلام كافة عينات الطلب بالمختبر", u"inbox", kSky,
          labOperation(lab, &LisQuickOperations::receiveAllTubes, "receive", pid, arabic,
                       HapticKind::selectionClick, &tubesAccessionedMessage));
    // The number goes out as text under "requisition", so a dialog looking for a specimen or
    // result number finds none and cannot mistake one for the other.
    b.add(u"Apply Analytical Dilution", u"تطبيق معامل التخفيف (Dilution)", u"water_drop", kBlue,
          areaOpener(u"openDilutionDialog"_s, u"DilutionDialog"_s, requisition));
    b.add(u"Reject Tube & Spool Redraw", u"رفض العينة وإعادة السحب (NCR)", u"delete_forever",
          kHubDanger,
          areaOpener(u"openRejectSpecimenSheet"_s, u"RejectSpecimenSheet"_s, requisition));
    b.add(u"AI 100x Smear Vision Analysis", u"رفع وتحليل مسحة المجهر بالذكاء الاصطناعي",
          u"camera_alt", kSky,
          areaOpener(u"runSmearVisionAnalysis"_s, u"SmearVisionAnalysis"_s,
                     {{{u"specimenId"_s, pid}, {u"arabic"_s, arabic}}}));
    // std::nullopt means that this call starts without a haptic.
    b.add(u"Recalculate Referral Commission", u"إعادة احتساب عمولة الطبيب المحيل", u"payments",
          kGreen,
          labOperation(lab, &LisQuickOperations::recalculateReferralCommission, "commission", pid,
                       arabic, std::nullopt, &commissionRecalculatedMessage));
    // Calls the shared opener directly, which takes the requisition as text and fixes the sheet's
    // height.
    b.add(u"Pre-Billing Claim Scrubber", u"فاحص المطالبات التأمينية (Clean Claim)",
          u"verified_user", kGreen,
          opener([pid](QWidget* s) { openClaimScrubberSheet(s, id(pid)); }));
    // Looks for an opener that an area registered under this name; it does not call the function
    // of the same name, which wants a specimen number that the path cannot give.
    b.add(u"Reprint Tube Label", u"إعادة طباعة باركود العينة", u"print", kSky,
          areaOpener(u"openTubeLabelReprintSheet"_s, u"TubeLabelReprintSheet"_s, requisition));
  }
  // The tiles from here on work without a requisition, so an emergency release can be started from
  // any path in the laboratory area.
  b.add(u"🚨 Emergency Trauma MTP Blood", u"🚨 إطلاق دم طوارئ للحوادث (MTP Release)", u"emergency",
        kHubDanger,
        areaOpener(u"openEmergencyBloodReleaseDialog"_s, u"EmergencyBloodReleaseDialog"_s,
                   {{{u"arabic"_s, arabic}}}));
  // Without a number the requisition is left out entirely, because id(0) would hand the sheet the
  // text "0". The language is sent in both cases.
  b.add(u"Kirby-Bauer AST mm Calculator", u"حاسبة هالة المضاد الحيوي (Kirby-Bauer)", u"biotech",
        kGreen,
        areaOpener(u"openKirbyBauerSheet"_s, u"KirbyBauerSheet"_s,
                   pid > 0 ? requisition : DialogArguments{{{u"arabic"_s, arabic}}}));
  // The last four tiles are plain routes that take no number, so they lead to the same pages
  // whichever requisition is open.
  b.add(u"Scan Specimen Barcode", u"استلام وسحب العينات (باركود)", u"qr_code_scanner", kBlue,
        push(u"/lis/accession"_s));
  b.add(u"Critical Panic Alerts", u"إنذارات القيم الحرجة وإغلاق الدائرة", u"notification_important",
        kHubDanger, push(u"/lis/panic-alerts"_s));
  b.add(u"Centrifuge & Rotor Station", u"محطة الطرد المركزي وموازنة الروتور", u"rotate_right",
        QColor(0xFF8F00), push(u"/lis/centrifuge"_s));
  b.add(u"Doctor Referral Commissions", u"عمولات الأطباء المحيلين", u"payments", kGreen,
        push(u"/lis/commissions"_s));
}

void pharmacySet(Builder& b) {
  // This set takes no path number: its five tiles are the same on each pharmacy path, and also for
  // a PHARMACY user whose path matched no earlier area.
  const bool arabic = b.arabic;
  b.add(u"Bulk Import Excel Formulations", u"استيراد أدوية وإكسل للمخزن", u"upload_file", kGreen,
        areaOpener(u"openPharmacyExcelImportSheet"_s, u"PharmacyExcelImportSheet"_s,
                   {{{u"arabic"_s, arabic}}}));
  // The scan page is opened directly, not through the dialog registry, so this tile needs no
  // registration by an area.
  b.add(u"Scan Rx Barcode", u"مسح باركود الوصفة الطبية", u"qr_code_scanner", kBlue,
        opener([](QWidget* s) {
          // The code is read and left unused: the scan is the whole action.
          PrescriptionScanPage::open(s, [](const std::optional<QString>&) {});
        }));
  b.add(u"Scrap Expired Meds", u"إتلاف وشطب أدوية منتهية", u"remove_shopping_cart",
        QColor(0xD84315), opener(openStockWriteOffSheet));
  b.add(u"Purchase Orders", u"أوامر الشراء والتوريد B2B", u"local_shipping", kGreen,
        push(u"/supplier/procurement"_s));
  b.add(u"Live FX Converter", u"محول العملات المباشر (Spot FX)", u"currency_exchange", kGreen,
        opener(openFxConverterSheet));
}

void roleFallback(Builder& b, const QString& role) {
  // The role is normalised before the comparisons, which are exact. The two groups overlap in
  // HOSPITAL_ADMIN, who gets five tiles; a CASHIER gets four, a NURSE two and an unknown role one.
  const QString key = normalizeRole(role);
  if (key == u"HOSPITAL_ADMIN" || key == u"CASHIER" || key == u"ACCOUNTANT" ||
      key == u"RECEPTIONIST") {
    b.add(u"Quick Collect POS", u"تحصيل سريع / POS", u"payments", kGreen,
          areaOpener(u"openQuickCollectSheet"_s, u"QuickCollectDialog"_s));
    b.add(u"Direct Ad-Hoc Charge", u"تحصيل خدمة فورية (Ad-Hoc POS)", u"flash_on", kGreen,
          areaOpener(u"openAdHocChargeSheet"_s, u"AdHocChargeDialog"_s));
    b.add(u"Petty Expense Out", u"صرف مصروف عاجل من الصندوق", u"account_balance_wallet",
          QColor(0xEF6C00), opener(openPettyCashSheet));
  }
  // A separate test and not an else, because HOSPITAL_ADMIN belongs to both groups.
  if (key == u"SURGEON" || key == u"DOCTOR" || key == u"HOSPITAL_ADMIN" || key == u"NURSE") {
    b.add(u"Search EMR Files", u"البحث في السجلات EMR", u"person_search", QColor(0x9C27B0),
          opener(openPatientSearchDialog));
  }
  // Added without a condition, so the hub has at least one tile for any role, even an empty one.
  b.add(u"Live Spot FX Tool", u"محول العملات المباشر", u"currency_exchange", kGreen,
        opener(openFxConverterSheet));
}

}  // namespace

// Builds a fresh list on each call and changes nothing on the screen. The number is expected to
// come from the same path, since the sets read it as the kind of record their area's routes end
// with; 0 or less means none.
std::vector<HubAction> hubActionsFor(qint64 patientId, const QString& path, bool arabic,
                                     const QString& role) {
  Builder b{arabic, {}};
  // There is no default case: an area added to HubArea needs its own case here, or its paths end
  // up with the role's tiles.
  switch (hubAreaFor(path, role)) {
    case HubArea::finance: financeSet(b, patientId, path); break;
    case HubArea::doctor: doctorSet(b, patientId); break;
    case HubArea::reception: receptionSet(b, patientId); break;
    case HubArea::hospital: hospitalSet(b, patientId); break;
    case HubArea::laboratory: laboratorySet(b, patientId); break;
    case HubArea::pharmacy: pharmacySet(b); break;
    case HubArea::none: break;
  }
  // Each set adds some tiles without a condition, so in practice this runs for HubArea::none. Keep
  // that in mind when making a set fully conditional: an empty result would bring in the role's
  // tiles.
  if (b.tiles.empty()) roleFallback(b, role);
  // The tiles are a member of a local object, which a plain return would copy; the move hands over
  // the vector with its closures.
  return std::move(b.tiles);
}

}  // namespace hc
