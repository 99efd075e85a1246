/*
 * Opens feature dialogs by name over a given widget, so that callers need not know the feature
 * that owns them. The named openers pack their parameters into DialogArguments and pass them to
 * presentFeatureSheet or presentFeatureDialog, which look the name up in the registry, build the
 * content and show it. An unregistered name gets a placeholder page, while a factory that fails
 * gets a report and an error message and opens nothing. runAreaOpener puts one step before this:
 * an opener that the area itself has registered.
 */
#include "shell/quick_actions/ui/feature_openers.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The placeholder for a dialog no area has registered; its "Back" button
// closes the sheet or dialog that holds it.
QWidget* placeholderFor(const QString& dialog) {
  // The button's callback is made before the page exists, so it shares a holder that is filled
  // just below. QPointer turns null when the page is destroyed, which makes a late click harmless.
  auto self = std::make_shared<QPointer<QWidget>>();
  auto* page = new ScreenPlaceholderPage(dialog, {}, [self] {
    if (!*self) return;
    BottomSheet::dismissOf(*self);
    // The page does not know which kind of holder it sits in, so both are tried. The pointer is
    // tested again because the first call may have ended the page.
    if (*self) CentredDialog::dismissOf(*self);
  });
  *self = page;
  // Has Qt paint the palette's background behind the page, so that what lies under it does not
  // show through.
  page->setAutoFillBackground(true);
  page->setMinimumSize(360, 240);
  return page;
}

// Builds the registered content, or nullptr (with the failure reported and
// shown) when the factory failed.
QWidget* buildDialog(QWidget* context, const DialogFactory& factory, const QString& dialog,
                     const DialogArguments& arguments) {
  // A factory that throws and one that returns nullptr end in the same place: the second is turned
  // into an exception, so the code below has a single failure to report and show.
  std::exception_ptr failure;
  try {
    if (QWidget* content = factory(arguments)) return content;
    failure = std::make_exception_ptr(
        std::runtime_error("the factory of " + dialog.toStdString() + " returned no widget"));
  } catch (...) {
    failure = std::current_exception();
  }
  // The report runs by itself and the message does not wait for it. The language is read now, when
  // the failure happens, not when the caller was built.
  fireAndForget(reportError(u"Opening "_s + dialog + u" failed:"_s, failure));
  showErrorMessage(context, netErrorMessage(failure, isArabicUi()));
  return nullptr;
}

}  // namespace

// The name is looked up at the moment of opening, and three endings are possible: the registered
// content in a transparent sheet, an error message without a sheet, or the placeholder.
void presentFeatureSheet(QWidget* context, const QString& dialog, const DialogArguments& arguments,
                         bool scrollControlled, std::optional<double> heightFactor) {
  if (const DialogFactory* factory = featureDialogRegistry().findDialog(dialog)) {
    if (QWidget* content = buildDialog(context, *factory, dialog, arguments)) {
      SheetOptions options;
      options.transparent = true;
      options.scrollControlled = scrollControlled;
      options.heightFactor = heightFactor;
      BottomSheet::open(context, content, options);
    }
    // Leaves also when the build failed: the user has seen the error by then, and the placeholder
    // is kept for names without an entry.
    return;
  }
  // The placeholder paints its own background and has little to show, so neither transparency nor
  // the caller's height factor is passed on.
  SheetOptions options;
  options.scrollControlled = scrollControlled;
  BottomSheet::open(context, placeholderFor(dialog), options);
}

void presentFeatureDialog(QWidget* context, const QString& dialog, const DialogArguments& arguments,
                          bool dismissible) {
  QWidget* content = nullptr;
  if (const DialogFactory* factory = featureDialogRegistry().findDialog(dialog)) {
    content = buildDialog(context, *factory, dialog, arguments);
    // buildDialog has already told the user, and there is nothing to open.
    if (!content) return;
  } else {
    content = placeholderFor(dialog);
  }
  CentredDialog::open(context, content, DialogOptions{dismissible});
}

// An opener registered under its own name comes first and does its own presenting. Without one,
// the dialog name still goes through the registry, so a factory registered under it is shown in a
// sheet with the default options; the placeholder appears when neither entry exists.
void runAreaOpener(QWidget* context, const QString& opener, const QString& dialog,
                   const DialogArguments& arguments) {
  if (const AreaOpener* run = featureDialogRegistry().findOpener(opener)) {
    try {
      (*run)(context, arguments);
    } catch (...) {
      // Exceptions stop here instead of reaching the tap that started the opener. The sheet below
      // is not tried after a failure, since the opener may already have shown something.
      const auto failure = std::current_exception();
      fireAndForget(reportError(opener + u" failed:"_s, failure));
      showErrorMessage(context, netErrorMessage(failure, isArabicUi()));
    }
    return;
  }
  presentFeatureSheet(context, dialog, arguments);
}

// --- shared with feature screens ------------------------------------------------

void openFxConverterSheet(QWidget* context) {
  // The defaults of presentFeatureSheet apply here: no arguments, full height allowed and no fixed
  // fraction.
  presentFeatureSheet(context, u"FxConverterDialog"_s);
}

void openPettyCashSheet(QWidget* context) {
  presentFeatureSheet(context, u"PettyCashDialog"_s);
}

void openRefundSheet(QWidget* context) {
  presentFeatureSheet(context, u"QuickRefundDialog"_s);
}

void openSafeDropSheet(QWidget* context) {
  presentFeatureSheet(context, u"SafeDropDialog"_s);
}

void openTubeLabelReprintSheet(QWidget* context, const QString& label, qint64 specimenId) {
  // The outer braces make the DialogArguments, the next pair its map, and the inner ones a name
  // with its value. The names must match what the dialog looks up: a misspelt one raises no error
  // and the dialog reads its fallback.
  presentFeatureSheet(context, u"TubeLabelReprintSheet"_s,
                      {{{u"specimenId"_s, specimenId}, {u"label"_s, label}}}, false);
}

void openClaimScrubberSheet(QWidget* context, const QString& requisition) {
  // The factor is a fraction of the window's height: in a window 900 pixels high, 0.8 gives a
  // sheet of 720.
  presentFeatureSheet(context, u"ClaimScrubberSheet"_s, {{{u"requisition"_s, requisition}}}, true,
                      0.8);
}

void openErToIpdAdmissionSheet(QWidget* context, const QString& chiefComplaint,
                               const QString& patientName, qint64 erCaseId) {
  // The complaint comes before the patient's name in the parameters, and both are texts, so a call
  // that swaps them still builds. The keys here decide which is which.
  presentFeatureSheet(context, u"ErToIpdAdmissionDialog"_s,
                      {{{u"erCaseId"_s, erCaseId},
                        {u"patientName"_s, patientName},
                        {u"chiefComplaint"_s, chiefComplaint}}});
}

void openCodeBlueDialog(QWidget* context) {
  // Played before the dialog is built, so the tap is felt even when the content then fails to
  // open.
  playHaptic(HapticKind::heavyImpact);
  presentFeatureDialog(context, u"CodeBlueDialog"_s, {}, false);
}

void openDischargeBillingSheet(QWidget* context, qint64 admissionId, const QString& bedLabel,
                               const QString& patientId, const QString& patientName) {
  // The stay travels as an integer and the patient as a text. An empty patientId is sent as it is,
  // which the hub relies on when it knows the admission alone.
  presentFeatureSheet(context, u"DischargeBillingDialog"_s,
                      {{{u"admissionId"_s, admissionId},
                        {u"patientId"_s, patientId},
                        {u"patientName"_s, patientName},
                        {u"bedLabel"_s, bedLabel}}});
}

void openAddReceptionistSheet(QWidget* context, bool arabic) {
  presentFeatureSheet(context, u"QuickAddReceptionistDialog"_s, {{{u"arabic"_s, arabic}}});
}

void openMacrosSheet(QWidget* context, qint64 visitId, bool arabic) {
  // The language goes along as an argument; the dialog gets the caller's choice, which may have
  // been fixed when a tile was built.
  presentFeatureSheet(context, u"MacrosBuilderDialog"_s,
                      {{{u"visitId"_s, visitId}, {u"arabic"_s, arabic}}}, true, 0.88);
}

void openOrderSetsSheet(QWidget* context, qint64 visitId, bool arabic) {
  presentFeatureSheet(context, u"OrderSetsDialog"_s,
                      {{{u"visitId"_s, visitId}, {u"arabic"_s, arabic}}});
}

void openCdsCalculatorsSheet(QWidget* context) {
  presentFeatureSheet(context, u"CdsCalculatorsDialog"_s, {}, true, 0.88);
}

// --- hub only -------------------------------------------------------------------

void openPatientSearchDialog(QWidget* context) {
  // A click outside closes this one, unlike the Code Blue dialog.
  presentFeatureDialog(context, u"QuickPatientSearchDialog"_s, {}, true);
}

void openStockWriteOffSheet(QWidget* context) {
  presentFeatureSheet(context, u"StockWriteOffDialog"_s);
}

void openMasterSettlementSheet(QWidget* context, const QString& patientId,
                               const QString& patientLabel) {
  presentFeatureSheet(context, u"MasterSettlementDialog"_s,
                      {{{u"patientId"_s, patientId}, {u"patientLabel"_s, patientLabel}}}, true,
                      0.75);
}

void openIcuTelemetrySheet(QWidget* context, qint64 admissionId, const QString& patientLabel) {
  presentFeatureSheet(context, u"IcuTelemetryDialog"_s,
                      {{{u"admissionId"_s, admissionId}, {u"patientLabel"_s, patientLabel}}});
}

namespace {

// Shared by the two surgery sheets. Without a case the key is left out instead of being sent as 0,
// so a dialog can tell "no case" from a number by looking for the name, while integer("caseId")
// still falls back to 0.
DialogArguments surgeryCaseArguments(std::optional<qint64> caseId, const QString& caseLabel) {
  DialogArguments arguments{{{u"caseLabel"_s, caseLabel}}};
  if (caseId) arguments.values.insert(u"caseId"_s, *caseId);
  return arguments;
}

}  // namespace

void openImplantLogSheet(QWidget* context, std::optional<qint64> caseId, const QString& caseLabel) {
  presentFeatureSheet(context, u"ImplantLogDialog"_s, surgeryCaseArguments(caseId, caseLabel));
}

void openSurgeryMilestonesSheet(QWidget* context, std::optional<qint64> caseId,
                                const QString& caseLabel) {
  presentFeatureSheet(context, u"SurgeryMilestonesDialog"_s,
                      surgeryCaseArguments(caseId, caseLabel));
}

void openClinicalDiscountSheet(QWidget* context, qint64 visitId) {
  presentFeatureSheet(
      context, u"ClinicalDiscountDialog"_s,
      {{{u"visitId"_s, visitId}, {u"patientName"_s, u"Patient"_s}, {u"baseFee"_s, 5000.0}}});
}

void openVisitSummarySheet(QWidget* context, qint64 visitId) {
  presentFeatureSheet(context, u"WhatsAppVisitSummaryDialog"_s,
                      {{{u"visitId"_s, visitId}, {u"patientName"_s, u"Patient"_s}}});
}

void openSickLeaveSheet(QWidget* context, qint64 visitId) {
  playHaptic(HapticKind::mediumImpact);
  presentFeatureSheet(context, u"SickLeaveDialog"_s,
                      {{{u"visitId"_s, visitId}, {u"patientName"_s, u"Patient Chart"_s}}});
}

void openSpecialistReferralSheet(QWidget* context, qint64 visitId, const QString& patientId) {
  // An empty patientId stays in the map as an empty text; the visit is what identifies the patient
  // then.
  presentFeatureSheet(context, u"SpecialistReferralDialog"_s,
                      {{{u"visitId"_s, visitId}, {u"patientId"_s, patientId}}});
}

void openConsentSheet(QWidget* context, const QString& patientId) {
  presentFeatureSheet(context, u"ConsentSignatureDialog"_s, {{{u"patientId"_s, patientId}}}, true,
                      0.90);
}

void openVisitConsentSheet(QWidget* context, qint64 visitId) {
  // The same dialog as in openConsentSheet: the key that is present, visitId or patientId, tells
  // it whose consent is being taken, so never send a visit number under the other name.
  presentFeatureSheet(context, u"ConsentSignatureDialog"_s, {{{u"visitId"_s, visitId}}}, true,
                      0.90);
}

void openJournalEntrySheet(QWidget* context) {
  presentFeatureSheet(context, u"ManualJournalEntryDialog"_s);
}

void openCommissionPayoutSheet(QWidget* context, qint64 recordId) {
  // The tile knows just the record number, so the payee texts are fixed and the amount starts at
  // 0.0.
  presentFeatureSheet(context, u"CommissionPayoutDialog"_s,
                      {{{u"recordId"_s, recordId},
                        {u"payeeName"_s, u"Surgeon / Partner"_s},
                        {u"amount"_s, 0.0},
                        {u"payeeKind"_s, u"Clinical Partner"_s}}});
}

}  // namespace hc
