#pragma once
// The commission payout (featureDialogRegistry()'s "CommissionPayoutDialog",
// behind the hub's "Quick Commission Payout" on the waterfall): one revenue
// distribution paid out to its surgeon or clinical partner in one step.
//
// The subtitle is "<payee role>: <payee name>"; the navy card shows the net
// amount due with two decimals. "CONFIRM & DISBURSE PAYOUT"
// (submitCommissionPayout) posts POST "finance/quick-commission-payout/"
// {"distribution_id"} online only, the reply checked; the button rests with a
// progress ring meanwhile, so a second press does nothing. Booked: the
// waterfall reloads (not waited for) and the sheet closes with the green
// "✅ Payout of <amount, no decimals> YER disbursed to <payee>!". A reply
// without "success" keeps the sheet with the server's message in red; a
// failed request "Payout Failed: " and the mapper's text.

#include "features/finance/ui/cash_dialog.h"

#include <memory>

namespace hc {

class ApiClient;
class WaterfallNotifier;

class CommissionPayoutDialog : public CashDialog {
  Q_OBJECT
 public:
  struct Payout {
    qint64 distributionId = 0;
    QString payeeName;
    double amountDue = 0.0;
    QString payeeRole;
  };

  // `waterfall` (reloaded after a payout) may be null.
  CommissionPayoutDialog(Payout payout, bool arabic, std::shared_ptr<ApiClient> client,
                         WaterfallNotifier* waterfall, QWidget* parent = nullptr);

  // The card's "<amount> YER".
  QString amountText() const;

  void submitCommissionPayout();

 private:
  Payout payout_;
  std::shared_ptr<ApiClient> client_;
  QPointer<WaterfallNotifier> waterfall_;
  QLabel* amount_ = nullptr;
};

}  // namespace hc
