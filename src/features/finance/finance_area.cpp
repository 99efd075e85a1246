/*
 * Connects the finance area to the rest of the application by registering factories for its
 * repositories, screens and dialogs. Registration builds none of them; a factory runs when its
 * repository is requested or its screen or dialog is opened. Screens are given only the router,
 * while dialogs get their values from the opener's arguments and their collaborators from the
 * locator and the providers. The cashier shift provider takes its repositories from the locator,
 * so registerFinanceRepositories has to run before a dialog that uses this provider is opened.
 */
#include "features/finance/finance_area.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/finance/data/chargemaster_repository.h"
#include "features/finance/data/finance_ledger_repository.h"
#include "features/finance/data/finance_repository.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/state/waterfall_notifier.h"
#include "features/finance/ui/ad_hoc_charge_dialog.h"
#include "features/finance/ui/advance_deposit_dialog.h"
#include "features/finance/ui/balance_sheet_screen.h"
#include "features/finance/ui/cfo_hub_screen.h"
#include "features/finance/ui/chargemaster_screen.h"
#include "features/finance/ui/chart_of_accounts_screen.h"
#include "features/finance/ui/clinical_discount_dialog.h"
#include "features/finance/ui/commission_payout_dialog.h"
#include "features/finance/ui/drawer_shift_ledger_screen.h"
#include "features/finance/ui/expense_ledger_screen.h"
#include "features/finance/ui/fx_converter_dialog.h"
#include "features/finance/ui/journal_voucher_dialog.h"
#include "features/finance/ui/manual_journal_entry_dialog.h"
#include "features/finance/ui/master_settlement_dialog.h"
#include "features/finance/ui/petty_cash_dialog.h"
#include "features/finance/ui/profit_loss_screen.h"
#include "features/finance/ui/quick_collect_dialog.h"
#include "features/finance/ui/quick_refund_dialog.h"
#include "features/finance/ui/rcm_claims_screen.h"
#include "features/finance/ui/safe_drop_dialog.h"
#include "features/finance/ui/shift_reconcile_screen.h"
#include "features/finance/ui/tpa_claims_screen.h"
#include "features/finance/ui/tpa_claims_scrubber_screen.h"
#include "features/finance/ui/waterfall_screen.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

namespace {

// After a discount: the doctor's day and the front desk show the new bill.
void reloadDiscountedVisit() {
  // Nothing waits for these two reloads, and neither waits for the other, so the caller continues
  // at once and the two views may show the new bill at different moments.
  fireAndForget(doctorDashboardProvider().notifier().loadDashboard());
  fireAndForget(receptionProvider().notifier().refreshAll());
}

}  // namespace

void registerFinanceRepositories(ServiceLocator& locator) {
  // Both over the shared client and the outbox of the sync engine.
  locator.registerLazySingleton<FinanceRepository>([] {
    // The write channel is fetched inside the factory, so it has to be ready at the first request
    // for the repository, not at registration. Only the channel is named here; any other
    // dependency keeps its default.
    return std::make_shared<ServerFinanceRepository>(
        ServerFinanceRepository::Dependencies{.channel = applicationWriteChannel()});
  });
  // Takes the same application write channel as the finance repository, so the writes of both go
  // out by one route.
  locator.registerLazySingleton<FinanceLedgerRepository>(
      [] { return std::make_shared<ServerFinanceLedgerRepository>(applicationWriteChannel()); });
  // The locator is captured by reference because the factory runs later, so it must live at least
  // as long as this registration. ApiClient may be registered after this line, but must be there
  // before the first request for the chargemaster.
  locator.registerLazySingleton<ChargemasterRepository>(
      [&locator] { return std::make_shared<ChargemasterRepository>(locator.get<ApiClient>()); });
}

void registerFinance(const FeatureRegistries& registries) {
  // The text is the key by which the screen is looked up, so it has to stay equal to what the
  // openers use, even if the class is renamed. The screen is created without a parent, so whoever
  // calls the factory has to give it an owner. The same holds for the entries below.
  registries.screens.add(QStringLiteral("ChargemasterScreen"), [](const ScreenContext& context) {
    return new ChargemasterScreen(context.router);
  });
  registries.screens.add(QStringLiteral("ChartOfAccountsScreen"), [](const ScreenContext& context) {
    return new ChartOfAccountsScreen(context.router);
  });
  registries.screens.add(
      QStringLiteral("DrawerShiftLedgerScreen"),
      [](const ScreenContext& context) { return new DrawerShiftLedgerScreen(context.router); });
  registries.screens.add(QStringLiteral("ShiftReconcileScreen"), [](const ScreenContext& context) {
    return new ShiftReconcileScreen(context.router);
  });
  registries.screens.add(QStringLiteral("ExpenseLedgerScreen"), [](const ScreenContext& context) {
    return new ExpenseLedgerScreen(context.router);
  });
  registries.screens.add(QStringLiteral("RcmClaimsScreen"), [](const ScreenContext& context) {
    return new RcmClaimsScreen(context.router);
  });
  registries.screens.add(QStringLiteral("WaterfallScreen"), [](const ScreenContext& context) {
    return new WaterfallScreen(context.router);
  });
  registries.screens.add(QStringLiteral("TpaClaimsScreen"), [](const ScreenContext& context) {
    return new TpaClaimsScreen(context.router);
  });
  registries.screens.add(
      QStringLiteral("TpaClaimsScrubberScreen"),
      [](const ScreenContext& context) { return new TpaClaimsScrubberScreen(context.router); });
  registries.screens.add(QStringLiteral("BalanceSheetScreen"), [](const ScreenContext& context) {
    return new BalanceSheetScreen(context.router);
  });
  registries.screens.add(QStringLiteral("ProfitLossScreen"), [](const ScreenContext& context) {
    return new ProfitLossScreen(context.router);
  });
  registries.screens.add(QStringLiteral("CfoHubScreen"), [](const ScreenContext& context) {
    return new CfoHubScreen(context.router);
  });
  // The cash dialogs, in the language of the interface unless the opener
  // gives one.
  registries.dialogs.addDialog(
      QStringLiteral("JournalVoucherDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // The language is asked for at each opening, so a change of the interface language shows
        // in the next dialog, not in one already open. The accounts notifier goes in by reference,
        // whereas the dialogs below that also use it take a pointer.
        return new JournalVoucherDialog(chartOfAccountsProvider().get(),
                                        arguments.flag(QStringLiteral("arabic"), isArabicUi()));
      });
  registries.dialogs.addDialog(
      QStringLiteral("ManualJournalEntryDialog"), [](const DialogArguments& arguments) -> QWidget* {
        return new ManualJournalEntryDialog(chartOfAccountsProvider().get(),
                                            arguments.flag(QStringLiteral("arabic"), isArabicUi()));
      });
  registries.dialogs.addDialog(
      QStringLiteral("AdHocChargeDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // The pointers give the dialog no ownership. The shift notifier stays valid because its
        // holder keeps it for the rest of the run. If nothing has used that provider yet, get()
        // creates the notifier here, which also starts loading the active shift.
        return new AdHocChargeDialog(arguments.flag(QStringLiteral("arabic"), isArabicUi()),
                                     serviceLocator().get<ApiClient>(),
                                     &cashierShiftsProvider().get(),
                                     &chartOfAccountsProvider().get());
      });
  registries.dialogs.addDialog(
      QStringLiteral("AdvanceDepositDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // The shift notifier is the one instance shared by the cash dialogs and the shift
        // reconcile screen, so a reload started from this dialog also updates the figures shown
        // there.
        return new AdvanceDepositDialog(arguments.flag(QStringLiteral("arabic"), isArabicUi()),
                                        serviceLocator().get<ApiClient>(),
                                        &cashierShiftsProvider().get());
      });
  registries.dialogs.addDialog(
      QStringLiteral("SafeDropDialog"), [](const DialogArguments& arguments) -> QWidget* {
        return new SafeDropDialog(arguments.flag(QStringLiteral("arabic"), isArabicUi()),
                                  serviceLocator().get<ApiClient>(),
                                  &cashierShiftsProvider().get());
      });
  registries.dialogs.addDialog(
      QStringLiteral("ClinicalDiscountDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // Only the visit id has no fallback here, so the opener must supply it. An opener that
        // passes just visitId 12 gets the name "Patient" and a base fee of 5000, which is not read
        // from the visit; one that knows the real fee has to pass it. The reload function is
        // handed over uncalled, for the dialog to run.
        return new ClinicalDiscountDialog(
            arguments.integer(QStringLiteral("visitId")),
            arguments.text(QStringLiteral("patientName"), QStringLiteral("Patient")),
            arguments.number(QStringLiteral("baseFee"), 5000.0),
            arguments.flag(QStringLiteral("arabic"), isArabicUi()),
            serviceLocator().get<ApiClient>(), reloadDiscountedVisit);
      });
  registries.dialogs.addDialog(
      QStringLiteral("CommissionPayoutDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // The argument keys differ from the field names: "recordId" fills distributionId, "amount"
        // fills amountDue and "payeeKind" fills payeeRole. An opener using the field names instead
        // would get the fallback texts and no id or amount of its own. The initialisers have to
        // keep the order in which Payout declares its fields, or this does not compile.
        CommissionPayoutDialog::Payout payout{
            .distributionId = arguments.integer(QStringLiteral("recordId")),
            .payeeName =
                arguments.text(QStringLiteral("payeeName"), QStringLiteral("Surgeon / Partner")),
            .amountDue = arguments.number(QStringLiteral("amount")),
            .payeeRole =
                arguments.text(QStringLiteral("payeeKind"), QStringLiteral("Clinical Partner"))};
        // The payout is moved because nothing reads it afterwards. The waterfall notifier remains
        // the property of its provider.
        return new CommissionPayoutDialog(
            std::move(payout), arguments.flag(QStringLiteral("arabic"), isArabicUi()),
            serviceLocator().get<ApiClient>(), &waterfallProvider().get());
      });
  registries.dialogs.addDialog(
      QStringLiteral("PettyCashDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // Only the language comes from the opener. The second argument is null, so the dialog's
        // constructor has to accept null there.
        return new PettyCashDialog(arguments.flag(QStringLiteral("arabic"), isArabicUi()), nullptr);
      });
  registries.dialogs.addDialog(
      QStringLiteral("QuickCollectDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // This is the same reception notifier that a discount refreshes, here passed by address.
        // No API client is handed over.
        return new QuickCollectDialog(arguments.flag(QStringLiteral("arabic"), isArabicUi()),
                                      &receptionProvider().notifier());
      });
  registries.dialogs.addDialog(
      QStringLiteral("MasterSettlementDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // The patient id is read as text, unlike the integer visit id of the discount dialog, so
        // an opener has to store it as text. It has no fallback here, while a missing label
        // becomes "Patient Charges".
        return new MasterSettlementDialog(
            arguments.text(QStringLiteral("patientId")),
            arguments.text(QStringLiteral("patientLabel"), QStringLiteral("Patient Charges")),
            arguments.flag(QStringLiteral("arabic"), isArabicUi()),
            serviceLocator().get<ApiClient>(), &cashierShiftsProvider().get());
      });
  registries.dialogs.addDialog(
      QStringLiteral("QuickRefundDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // The first argument is fixed to none and only "arabic" is read, so an opener cannot
        // preselect anything for the refund through the registry; that would need a new argument
        // key here.
        return new QuickRefundDialog(
            std::nullopt, arguments.flag(QStringLiteral("arabic"), isArabicUi()),
            serviceLocator().get<ApiClient>(), &cashierShiftsProvider().get(),
            &chartOfAccountsProvider().get());
      });
  registries.dialogs.addDialog(
      QStringLiteral("FxConverterDialog"), [](const DialogArguments& arguments) -> QWidget* {
        // Takes neither a client nor a notifier, so opening it from here creates no shared state.
        return new FxConverterDialog(arguments.flag(QStringLiteral("arabic"), isArabicUi()));
      });
}

}  // namespace hc
