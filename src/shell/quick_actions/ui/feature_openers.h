#pragma once
// The shared openers of the feature dialogs.
//
// The quick-action hub and the feature screens open the same dialogs in the
// same way through these functions. Each presents its dialog over `context`
// and returns at once; nothing the dialog returns is used. Unless said
// otherwise a dialog is shown in a bottom sheet with a transparent background
// (the dialog draws its own card) that may take the full height. The dialogs
// come from featureDialogRegistry(); one that no area registered opens the
// shared placeholder under the dialog's name.

#include "shell/quick_actions/ui/feature_dialog_registry.h"

#include <QString>

#include <optional>

class QWidget;

namespace hc {

// --- openers shared with feature screens --------------------------------------
// FxConverterDialog, PettyCashDialog, QuickRefundDialog, SafeDropDialog.
void openFxConverterSheet(QWidget* context);
void openPettyCashSheet(QWidget* context);
void openRefundSheet(QWidget* context);
void openSafeDropSheet(QWidget* context);
// TubeLabelReprintSheet {specimenId, label}; this sheet keeps its natural
// height (not scroll-controlled).
void openTubeLabelReprintSheet(QWidget* context, const QString& label, qint64 specimenId);
// ClaimScrubberSheet {requisition}, 80 % of the window's height.
void openClaimScrubberSheet(QWidget* context, const QString& requisition);
// ErToIpdAdmissionDialog {erCaseId, patientName, chiefComplaint}.
void openErToIpdAdmissionSheet(QWidget* context, const QString& chiefComplaint,
                               const QString& patientName, qint64 erCaseId);
// A heavy haptic, then CodeBlueDialog as a centred dialog that a click outside
// does not close.
void openCodeBlueDialog(QWidget* context);
// DischargeBillingDialog {admissionId, patientId, patientName, bedLabel}.
void openDischargeBillingSheet(QWidget* context, qint64 admissionId, const QString& bedLabel,
                               const QString& patientId, const QString& patientName);
// QuickAddReceptionistDialog {arabic}.
void openAddReceptionistSheet(QWidget* context, bool arabic);
// MacrosBuilderDialog (88 % of the window's height) and OrderSetsDialog {visitId, arabic}.
void openMacrosSheet(QWidget* context, qint64 visitId, bool arabic);
void openOrderSetsSheet(QWidget* context, qint64 visitId, bool arabic);
// CdsCalculatorsDialog (88 % of the window's height).
void openCdsCalculatorsSheet(QWidget* context);

// --- openers of the hub ------------------------------------------------------
// QuickPatientSearchDialog as a centred dialog that a click outside closes.
void openPatientSearchDialog(QWidget* context);
// StockWriteOffDialog.
void openStockWriteOffSheet(QWidget* context);
// MasterSettlementDialog {patientId (may be empty), patientLabel}.
void openMasterSettlementSheet(QWidget* context, const QString& patientId,
                               const QString& patientLabel);
// IcuTelemetryDialog {admissionId, patientLabel}.
void openIcuTelemetrySheet(QWidget* context, qint64 admissionId, const QString& patientLabel);
// ImplantLogDialog and SurgeryMilestonesDialog {caseId (left out when none),
// caseLabel}.
void openImplantLogSheet(QWidget* context, std::optional<qint64> caseId, const QString& caseLabel);
void openSurgeryMilestonesSheet(QWidget* context, std::optional<qint64> caseId,
                                const QString& caseLabel);
// ClinicalDiscountDialog {visitId, patientName "Patient", baseFee 5000.0}.
void openClinicalDiscountSheet(QWidget* context, qint64 visitId);
// WhatsAppVisitSummaryDialog {visitId, patientName "Patient"}.
void openVisitSummarySheet(QWidget* context, qint64 visitId);
// A medium haptic, then SickLeaveDialog {visitId, patientName "Patient Chart"}.
void openSickLeaveSheet(QWidget* context, qint64 visitId);
// SpecialistReferralDialog {visitId, patientId}; the dialog names the patient
// of the open visit, and an empty patientId has it send that patient.
void openSpecialistReferralSheet(QWidget* context, qint64 visitId, const QString& patientId);
// ConsentSignatureDialog (90 % of the window's height) {patientId}; the
// dialog starts with its own intervention text. openVisitConsentSheet gives
// {visitId} in place of the patient: the dialog files the consent for the
// patient of that open consultation and starts with that patient's name.
void openConsentSheet(QWidget* context, const QString& patientId);
void openVisitConsentSheet(QWidget* context, qint64 visitId);
// ManualJournalEntryDialog.
void openJournalEntrySheet(QWidget* context);
// CommissionPayoutDialog {recordId, payeeName "Surgeon / Partner", amount 0.0,
// payeeKind "Clinical Partner"}.
void openCommissionPayoutSheet(QWidget* context, qint64 recordId);

// --- presentation --------------------------------------------------------------
// The registered dialog `dialog` in a sheet (transparent background;
// `scrollControlled` lets it take the full height; `heightFactor` fixes its
// height to that fraction of the window's), or the placeholder.
void presentFeatureSheet(QWidget* context, const QString& dialog,
                         const DialogArguments& arguments = {}, bool scrollControlled = true,
                         std::optional<double> heightFactor = std::nullopt);
// The registered dialog `dialog` in the middle of the window, or the placeholder.
void presentFeatureDialog(QWidget* context, const QString& dialog, const DialogArguments& arguments,
                          bool dismissible);
// An area's own opener `opener` when registered; otherwise the placeholder
// under the name of the dialog it opens.
void runAreaOpener(QWidget* context, const QString& opener, const QString& dialog,
                   const DialogArguments& arguments = {});

}  // namespace hc
