// A voucher and a surgeon's payout made while the server is away, on the real
// outbox and sync engine against the development server: each says it was
// kept on this device (never "posted"), in Arabic and English, waits in the
// outbox, and is delivered once by the next push; made online, the same
// actions say posted.

#include "features/finance/data/finance_ledger_repository.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/state/quick_voucher_action.h"
#include "features/finance/state/waterfall_notifier.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/write_report.h"
#include "support/cache_box_fixture.h"
#include "support/live_outbox.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class FinanceLiveOutboxTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  // The voucher dialog of the chart-of-accounts screen, its messages recorded.
  QuickVoucherEntry dialog(const char* memo) {
    return QuickVoucherEntry{.screen = &screen,
                              .memo = QString::fromUtf8(memo),
                              .amount = u"250"_s,
                              .closeDialog = {},
                              .showMessage = [this](const QString& text, bool green) {
                                messages.emplace_back(text, green);
                              }};
  }

  test::LiveOutbox live{storage(), u"accountant"_s};
  std::shared_ptr<FinanceLedgerRepository> ledger =
      std::make_shared<ServerFinanceLedgerRepository>(live.channel());
  ChartOfAccountsNotifier accounts{ledger};
  WaterfallNotifier waterfall{ledger};
  QWidget screen;
  std::vector<std::pair<QString, bool>> messages;
};

TEST_F(FinanceLiveOutboxTest, QueuedVoucherAndPayoutSaySoUntilTheServerHasThem) {
  test::await(waterfall.loadSplits());
  std::vector<qint64> pending;
  for (const WaterfallSplit& split : waterfall.state().splits)
    if (!split.isSettled) pending.push_back(split.id);
  ASSERT_GE(pending.size(), 2u) << "the demo waterfall has open splits";

  live.offline = true;
  const Bilingual settledText{u"تمت التسوية."_s, u"Allocation settled."_s};
  for (const bool arabic : {true, false}) {
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    const QString queued = write_texts::queued.pick(arabic);
    EXPECT_TRUE(test::await(submitQuickVoucher(accounts, dialog("Rent"), 1, 2, arabic)));
    EXPECT_EQ(messages.back(), std::pair(queued, true)) << "not \"Voucher Posted\"";

    const FinanceOutcome payout = test::await(waterfall.settleSplit(pending[arabic ? 0 : 1]));
    EXPECT_TRUE(payout.isQueued());
    EXPECT_EQ(payout.report(settledText, arabic), (WriteReport{WriteStatus::queued, queued}));
  }
  EXPECT_EQ(waterfall.state().success, write_texts::queued.pick(isArabicUi()));
  ASSERT_EQ(live.waiting().size(), 4u);
  EXPECT_TRUE(live.pushed().empty());

  // The server is back: one push delivers all four, once.
  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  EXPECT_EQ(live.pushed().size(), 4u);
  live.push();
  EXPECT_EQ(live.pushed().size(), 4u);

  // Online, the same actions say posted.
  EXPECT_TRUE(test::await(submitQuickVoucher(accounts, dialog("Fuel"), 1, 2, false)));
  EXPECT_EQ(messages.back(), std::pair(u"Voucher Posted"_s, true));
  EXPECT_TRUE(live.waiting().empty());
}

}  // namespace
}  // namespace hc
