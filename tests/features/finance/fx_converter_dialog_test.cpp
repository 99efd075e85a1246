// The currency converter driven as a cashier would, and the cash dialogs'
// places in the dialog registry.

#include "features/finance/ui/fx_converter_dialog.h"

#include "finance_screen_fixture.h"

#include "features/finance/finance_area.h"
#include "features/finance/ui/journal_voucher_dialog.h"
#include "features/finance/ui/manual_journal_entry_dialog.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/feature_openers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Drives the dialog through its own widgets and reads the answer back from the result label, so
// each check covers the path from a key press to the shown text. The language is set to English
// because the expected labels are English.
class FxConverterDialogTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
  }

  // The field is cleared first because key clicks add to the text already there, and the dialog
  // starts with 100 in it.
  static void type(FxConverterDialog& dialog, const QString& amount) {
    dialog.amountField()->clear();
    QTest::keyClicks(dialog.amountField(), amount);
  }
  // Looks the currency up by the code held as item data, not by the shown text such as "USD $". A
  // code that is not listed gives index -1, which would empty the selection.
  static void chooseFrom(FxConverterDialog& dialog, const QString& code) {
    dialog.fromList()->setCurrentIndex(dialog.fromList()->findData(code));
  }
  static QString shown(FxConverterDialog& dialog) { return labelText(&dialog, u"fxResult"_s); }
};

TEST_F(FxConverterDialogTest, ConvertsAtTheSpotRatesWithTwoDecimals) {
  FxConverterDialog dialog(false);
  EXPECT_EQ(dialog.amountField()->text(), u"100"_s);
  EXPECT_EQ(dialog.fromList()->currentText(), u"USD $"_s);
  // 100 USD at 530 YER each is 53000.
  EXPECT_EQ(shown(dialog), u"53000.00 YER"_s);
  EXPECT_EQ(labelText(&dialog, u"fxRates"_s), u"Spot Rates: 1 USD = 530 YER | 1 SAR = 140 YER"_s);

  // The swap turns the pair round; the list shows the new source.
  QTest::mouseClick(dialog.swapButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.fromList()->currentText(), u"YER ﷼"_s);
  type(dialog, u"53000"_s);
  EXPECT_EQ(shown(dialog), u"100.00 USD"_s);

  struct Case {
    QString from, amount, result;
  };
  // The cases run in order on one dialog, whose target is still USD after the swap. A riyal goes
  // through the YER rates: 1 × 140 / 530 = 0.264, shown as 0.26. Empty or unreadable text counts
  // as zero, and blanks around a number are ignored, so " 1060 " gives 1060 / 530 = 2.00.
  const Case cases[] = {
      {u"SAR"_s, u"1"_s, u"0.26 USD"_s},
      {u"SAR"_s, u""_s, u"0.00 USD"_s},
      {u"SAR"_s, u"abc"_s, u"0.00 USD"_s},
      {u"YER"_s, u" 1060 "_s, u"2.00 USD"_s},
      // "From" the target itself: the amount as it is.
      {u"USD"_s, u"12.5"_s, u"12.50 USD"_s},
  };
  for (const Case& c : cases) {
    chooseFrom(dialog, c.from);
    type(dialog, c.amount);
    EXPECT_EQ(shown(dialog), c.result) << c.from.toStdString() << " " << c.amount.toStdString();
    // Choosing another source must leave the target alone, even when both are then the same
    // currency.
    EXPECT_EQ(dialog.target(), u"USD"_s);
  }

  chooseFrom(dialog, u"SAR"_s);
  QTest::mouseClick(dialog.swapButton(), Qt::LeftButton);  // USD to SAR
  type(dialog, u"100"_s);
  // 100 × 530 / 140 = 378.571, shown with two decimals.
  EXPECT_EQ(shown(dialog), u"378.57 SAR"_s);
}

TEST_F(FxConverterDialogTest, CashDialogsAreRegisteredAndTheConverterOpensFromTheHubOpener) {
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerFinance(FeatureRegistries{screens, dialogs, figures});
  EXPECT_TRUE(dialogs.findDialog(u"JournalVoucherDialog"_s));
  EXPECT_TRUE(dialogs.findDialog(u"ManualJournalEntryDialog"_s));
  const DialogFactory* converter = dialogs.findDialog(u"FxConverterDialog"_s);
  // Stops the test here, since the factory is dereferenced below.
  ASSERT_TRUE(converter);
  std::unique_ptr<QWidget> built((*converter)(DialogArguments{{{u"arabic"_s, true}}}));
  auto* dialog = qobject_cast<FxConverterDialog*>(built.get());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isArabic());
  EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);

  // The hub's opener shows it on its sheet.
  featureDialogRegistry().addDialog(u"FxConverterDialog"_s, *converter);
  // The opener works from the shared registry rather than the local one above, so the dialog was
  // added there first.
  openFxConverterSheet(&window);
  QCoreApplication::processEvents();
  EXPECT_TRUE(openSheet<FxConverterDialog>());
  // The shared registry outlives this test, so it is emptied for the next one. The check before it
  // is an EXPECT, which lets this line run even when that check fails.
  featureDialogRegistry().clear();
}

}  // namespace
}  // namespace hc
