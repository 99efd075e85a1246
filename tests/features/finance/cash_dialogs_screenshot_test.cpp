// Renders the finance cash dialogs in Arabic and English, light theme, into
// <build>/test-output/finance/ for people to look at.

#include "features/finance/ui/ad_hoc_charge_dialog.h"
#include "features/finance/ui/advance_deposit_dialog.h"
#include "features/finance/ui/clinical_discount_dialog.h"
#include "features/finance/ui/commission_payout_dialog.h"
#include "features/finance/ui/fx_converter_dialog.h"
#include "features/finance/ui/journal_voucher_dialog.h"
#include "features/finance/ui/manual_journal_entry_dialog.h"
#include "features/finance/ui/master_settlement_dialog.h"
#include "features/finance/ui/petty_cash_dialog.h"
#include "features/finance/ui/quick_collect_dialog.h"
#include "features/finance/ui/quick_refund_dialog.h"
#include "features/finance/ui/safe_drop_dialog.h"

#include "finance_screen_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/finance_notifier.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "support/test_output.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Builds each finance dialog with fixed sample data, once per language, and saves a picture of it.
// Apart from waiting for the settlement charges to load, nothing is asserted about the dialogs;
// the pictures are the result. Set-up applies the light theme to the whole application and loads
// the accounts that the voucher dialogs offer, and tear-down puts the application back. Dialogs
// that need server data get it from canned replies, registered and loaded before the picture is
// taken. Most other collaborators are null, because no dialog is submitted.
class CashDialogsScreenshotTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    // The vouchers pick accounts by their position in the list, so the order here matters. The
    // last account has no Arabic name, which puts that case into the Arabic list as well.
    server.on("GET", "/api/finance/coa/", Reply::success(ServerJson::parse(R"([
      {"id": 1, "code": "1010", "name": "Cash Till", "name_ar": "النقدية بالصندوق", "account_type": "ASSET"},
      {"id": 2, "code": "1020", "name": "Bank Account", "name_ar": "الحساب البنكي", "account_type": "ASSET"},
      {"id": 9, "code": "4010", "name": "Consultation Revenue", "name_ar": "", "account_type": "REVENUE"}])")));
    // The accounts must be there before a voucher dialog is built and an entry is picked by index.
    test::await(ledgerState().loadAccounts());
  }
  void TearDown() override {
    // Style sheet, palette and font belong to the application and outlive this test, so they are
    // restored for the tests that run after it.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    FinanceScreenFixture::TearDown();
  }

  static void save(QWidget& dialog, const QString& name) {
    // The dialog gets its preferred size but is at least 520 wide: a hint of 400 by 300 becomes
    // 520 by 300, and one of 640 by 300 stays as it is.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(520, 0)));
    test::saveScreenshot(dialog, u"finance"_s, name);
  }
  // `account` is an index in the line's account list, not an account id or code. `at` throws when
  // the dialog has no line at `index`.
  static void fillLine(JournalVoucherDialog& dialog, int index, int account,
                       const QString& amount) {
    QWidget* line = dialog.lineCards().at(static_cast<std::size_t>(index));
    // The fields are found by object name. If the dialog renames them, `findChild` returns null
    // and this line crashes.
    line->findChild<QComboBox*>(u"jvLineAccount"_s)->setCurrentIndex(account);
    line->findChild<QLineEdit*>(u"jvLineAmount"_s)->setText(amount);
  }

  // Both members are initialised when the fixture is constructed, before `SetUp` applies the
  // theme, so they hold the original palette and font.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(CashDialogsScreenshotTest, VouchersAndConverterInBothLanguages) {
  // The language is switched before the dialogs are built, and they also take it as a flag, so
  // both must agree. The code doubles as the file name's suffix, which keeps the two sets of
  // pictures apart.
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    const QString suffix = QLatin1String(language);
    {
      JournalVoucherDialog dialog(ledgerState(), arabic);
      dialog.memoField()->setText(arabic ? u"تسوية نقدية الصندوق"_s : u"Till settlement"_s);
      // The lines differ by 250 at first, 1500 against 1250, for the unbalanced picture. Raising
      // the second line to 1500 then balances the same voucher.
      fillLine(dialog, 0, 0, u"1500"_s);
      fillLine(dialog, 1, 1, u"1250"_s);
      save(dialog, u"journal_voucher_unbalanced_"_s + suffix);
      fillLine(dialog, 1, 1, u"1500"_s);
      save(dialog, u"journal_voucher_balanced_"_s + suffix);
    }
    {
      ManualJournalEntryDialog dialog(ledgerState(), arabic);
      dialog.memoField()->setText(arabic ? u"إيداع بنكي"_s : u"Bank deposit"_s);
      dialog.amountField()->setText(u"25000"_s);
      save(dialog, u"manual_journal_entry_"_s + suffix);
    }
    {
      FxConverterDialog dialog(arabic);
      save(dialog, u"fx_converter_"_s + suffix);
    }
  }
}

TEST_F(CashDialogsScreenshotTest, CashierDialogsInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    const QString suffix = QLatin1String(language);
    {
      // Client, shifts and ledger are null, which suits a dialog that is only drawn. Pressing its
      // action button is not part of this test.
      AdHocChargeDialog dialog(arabic, nullptr, nullptr, nullptr);
      dialog.patientField()->setText(u"P-1042"_s);
      // The preset fills in both the service and the amount, so neither is set here.
      dialog.presetChip(2)->click();
      save(dialog, u"ad_hoc_charge_"_s + suffix);
    }
    {
      AdvanceDepositDialog dialog(arabic, nullptr, nullptr);
      dialog.patientField()->setText(u"P-1042"_s);
      dialog.amountField()->setText(u"12345"_s);
      save(dialog, u"advance_deposit_"_s + suffix);
    }
    {
      // The till in the picture is the starting cash plus the collections: 5000 + 42750 = 47750.
      // The drop of 20000 stays below it.
      server.on("GET", "/api/hospital/cashier/shifts/",
                Reply::success({{"id", 101}, {"starting_cash", 5000}, {"total_collected", 42750}}));
      // Declared before the dialog that points to it, so it is destroyed after it. The shift is
      // loaded first, so the dialog opens with its till known.
      CashierShiftsNotifier shifts(ledger, finance);
      test::await(shifts.loadActiveShift());
      SafeDropDialog dialog(arabic, nullptr, &shifts);
      dialog.amountField()->setText(u"20000"_s);
      save(dialog, u"safe_drop_"_s + suffix);
    }
  }
}

TEST_F(CashDialogsScreenshotTest, DiscountPayoutAndPettyCashInBothLanguages) {
  FinanceNotifier expenses(finance);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    const QString suffix = QLatin1String(language);
    {
      ClinicalDiscountDialog dialog(57, u"Patient"_s, 5000.0, arabic, nullptr, {});
      dialog.amountField()->setText(u"750"_s);
      save(dialog, u"clinical_discount_amount_"_s + suffix);
      // The same dialog is switched to percent after the first picture. The amount is set again
      // after the switch, so the second picture shows 10 and not the earlier 750.
      dialog.percentModeButton()->click();
      dialog.amountField()->setText(u"10"_s);
      save(dialog, u"clinical_discount_percent_"_s + suffix);
    }
    {
      // An amount with a fraction, so that the picture shows how decimals are written.
      CommissionPayoutDialog dialog({.distributionId = 12,
                                     .payeeName = u"Dr. Samir Al-Haddad"_s,
                                     .amountDue = 1234.56,
                                     .payeeRole = u"Clinical Partner"_s},
                                    arabic, nullptr, nullptr);
      save(dialog, u"commission_payout_"_s + suffix);
    }
    {
      PettyCashDialog dialog(arabic, &expenses);
      dialog.amountField()->setText(u"3000"_s);
      dialog.descriptionField()->setText(arabic ? u"ديزل للمولد"_s : u"Generator fuel"_s);
      save(dialog, u"petty_cash_"_s + suffix);
    }
  }
}

TEST_F(CashDialogsScreenshotTest, CollectSettleAndRefundInBothLanguages) {
  server.on(
      "GET", "/api/queue/live/",
      Reply::success(
          {{"current", ServerJson::array()}, {"waiting", ServerJson::array()}, {"total", 0}}));
  // The desk refresh below asks for more than the tasks, so the live queue and the shift get empty
  // answers.
  server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(ServerJson()));
  // The expected amounts come once as a number and once as text, so the list shows both forms.
  server.on("GET", "/api/queue/tasks/",
            Reply::success({{{"id", 41},
                             {"patient_name", "Amal Saleh"},
                             {"task_type", "consultation_fee"},
                             {"expected_amount", 7500}},
                            {{"id", 42},
                             {"patient_name", "Badr Nasser"},
                             {"task_type", "lab_order"},
                             {"expected_amount", "3000.00"}}}));
  // The stated total agrees with the items: 12000.25 + 535 = 12535.25. The prices again mix text
  // and numbers.
  server.on("GET", "/api/hospital/billing/patient/P-7/unbilled-charges/",
            Reply::success({{"total_unbilled_due", "12535.25"},
                            {"items",
                             {{{"name", "Bed day"},
                               {"category", "Accommodation"},
                               {"quantity", 2},
                               {"total_price", "12000.25"}},
                              {{"name", "Complete blood count"},
                               {"category", "Laboratory"},
                               {"quantity", 1},
                               {"total_price", 535}}}}}));
  // A patient without charges, for the empty view of the settlement.
  server.on("GET", "/api/hospital/billing/patient/P-8/unbilled-charges/",
            Reply::success({{"items", ServerJson::array()}}));
  auto repository = std::make_shared<ReceptionRepository>(
      ReceptionRepository::Dependencies{.channel = channel()});
  // The desk runs without patients, a session or a live connection: the start hook is a coroutine
  // that finishes at once and the stop hook does nothing.
  ReceptionNotifier desk(
      ReceptionNotifier::Dependencies{.repository = repository,
                                      .patients = nullptr,
                                      .session = nullptr,
                                      .startHub = []() -> QCoro::Task<> { co_return; },
                                      .stopHub = [] {}});
  // Waits for the tasks, since the collect dialog below selects the first one by index.
  test::await(desk.refreshAll());
  const auto sharedClient = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    const QString suffix = QLatin1String(language);
    {
      QuickCollectDialog dialog(arabic, &desk);
      dialog.taskList()->setCurrentIndex(0);
      // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice made by the user.
      // It is emitted by hand so that the dialog reacts as if the task had been picked.
      Q_EMIT dialog.taskList()->activated(0);
      save(dialog, u"quick_collect_"_s + suffix);
    }
    for (const QString& patient : {u"P-7"_s, u"P-8"_s}) {
      // `mid(2)` drops the "P-" prefix, so "P-7" is titled "Patient #7".
      MasterSettlementDialog dialog(patient, u"Patient #"_s + patient.mid(2), arabic, sharedClient,
                                    nullptr);
      // The dialog fetches its charges by itself. Without this wait the picture could show the
      // loading view.
      EXPECT_TRUE(
          test::waitUntil([&] { return dialog.view() != MasterSettlementDialog::View::loading; }));
      save(dialog,
           (patient == u"P-7"_s ? u"master_settlement_charges_"_s : u"master_settlement_empty_"_s) +
               suffix);
    }
    {
      // Opened with no preset value and without collaborators, so the amount and the reason are
      // filled in by hand.
      QuickRefundDialog dialog(std::nullopt, arabic, nullptr, nullptr, nullptr);
      dialog.amountField()->setText(u"300"_s);
      dialog.reasonField()->setPlainText(arabic ? u"إلغاء موعد"_s : u"Visit cancelled"_s);
      save(dialog, u"quick_refund_"_s + suffix);
    }
  }
}

}  // namespace
}  // namespace hc
