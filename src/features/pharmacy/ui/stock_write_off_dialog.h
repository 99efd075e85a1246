#pragma once
// "Scrap & Write-Off Damaged Stock" (registered as "StockWriteOffDialog",
// opened by the hub's two scrap entries): the quantity scrapped, the unit
// cost and the reason; the server takes the quantity off the stock and posts
// the loss to the general-ledger account 5010.
//
// Online only, never kept in the outbox. The quantity must read as a whole
// number of at least 1 and the unit cost as a number of at least 0, else the
// dialog says so and sends nothing. It posts "pharmacy/inventory/quick-scrap/"
// {"inventory_id" (null without one), "quantity_scrapped", "unit_cost" (the
// trimmed text), "reason" (trimmed)}; the button is disabled until the
// server answers. A reply whose "status" is "success" closes the sheet with
// "✅ Inventory written off & loss posted to GL Account 5010!"; any other
// reply shows the server's message and any failure "Failed: " with its text,
// and the button can be pressed again.

#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>

#include <memory>
#include <optional>

class QLineEdit;

namespace hc {

class ApiClient;

class StockWriteOffDialog : public SheetCard {
  Q_OBJECT
 public:
  // The locator's client unless one is given.
  explicit StockWriteOffDialog(bool arabic, std::optional<long long> inventoryId = std::nullopt,
                               std::shared_ptr<ApiClient> client = {}, QWidget* parent = nullptr);

  void submitStockWriteOff();
  bool isSubmitting() const { return submitting_; }

 private:
  std::optional<long long> inventoryId_;
  std::shared_ptr<ApiClient> client_;
  QLineEdit* quantity_;
  QLineEdit* cost_;
  QLineEdit* reason_;
  SheetActionButton* confirm_;
  bool submitting_ = false;
};

}  // namespace hc
