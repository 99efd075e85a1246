/*
 * Shows a sheet with three prefilled fields, checks what was typed and posts one write-off to the
 * server. A click on the button runs submitStockWriteOff, which validates, marks the dialog as
 * submitting and starts the free coroutine scrapSubmit without waiting for it. The coroutine knows
 * the dialog only through a QPointer, so the sheet may be destroyed while the request is pending.
 * Its outcome comes back through the settle callback, after which it closes the sheet or shows the
 * error.
 */
#include "features/pharmacy/ui/stock_write_off_dialog.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/offline/connectivity_watcher.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/pharmacy/ui/pharmacy_ui_texts.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace ui = pharmacy_ui_texts;

const QColor kScrapOrange(0xFF, 0x57, 0x22);
const QColor kScrapGreen(0x16, 0xC6, 0x0C);
const QColor kScrapRed(0xD6, 0x3B, 0x3B);

// `text` becomes real content, not a placeholder, so a field left untouched is submitted with it.
// The caption's object name is derived from the field's: "writeOffCost" gets "writeOffCostLabel".
QLineEdit* scrapField(QWidget* parent, QVBoxLayout* column, const QString& objectName,
                      const QString& label, const QString& text) {
  auto* caption = new QLabel(label, parent);
  caption->setObjectName(objectName + u"Label"_s);
  applyTextStyle(caption, TextRole::labelLarge);
  column->addWidget(caption);
  column->addSpacing(6);
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setMinimumHeight(42);
  column->addWidget(field);
  return field;
}

// The parameters are taken by value because the coroutine outlives the call that starts it; the
// shared pointer keeps the client alive until the reply is in.
QCoro::Task<> scrapSubmit(QPointer<StockWriteOffDialog> dialog, std::shared_ptr<ApiClient> client,
                          Json body, bool arabic, std::function<void(bool)> settle) {
  QString error;
  bool done = false;
  try {
    // Throwing puts the offline case on the same path as a failed request: the catch below words
    // the message and settle(false) frees the button.
    if (isOffline()) throw SocketError("No connection: the write-off is online only.");
    const ApiReply reply = co_await client->post(u"pharmacy/inventory/quick-scrap/"_s, body);
    if (reply.body.is_object() && textOr(reply.body, "status") == u"success") {
      done = true;
    } else {
      // The server read the write-off and did not book it.
      error = extractApiErrorMessage(reply.body).value_or(u"API Error"_s);
    }
  } catch (const std::exception& e) {
    error = ui::writeOffFailed.pick(arabic) + cleanErrorText(QString::fromUtf8(e.what()), arabic);
  }
  // The dialog may have gone during the await. A write-off the server has booked then stays
  // booked, without a message.
  if (!dialog) co_return;
  settle(done);
  if (done) {
    // The window is fetched before the sheet is closed, because the success message is shown on it
    // afterwards.
    QWidget* window = dialog->window();
    BottomSheet::closeWith(dialog, true);
    showMessage(window, AppMessage{ui::writeOffDone.pick(arabic), kScrapGreen});
  } else {
    showMessage(dialog, AppMessage{error, kScrapRed});
  }
}

}  // namespace

StockWriteOffDialog::StockWriteOffDialog(bool arabic, std::optional<long long> inventoryId,
                                         std::shared_ptr<ApiClient> client, QWidget* parent)
    : SheetCard(arabic, parent), inventoryId_(inventoryId), client_(std::move(client)) {
  setObjectName(u"stockWriteOffDialog"_s);
  QVBoxLayout* column =
      buildCard({u"remove_shopping_cart"_s, kScrapOrange, ui::writeOffTitle.pick(arabic), {}});
  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  quantity_ =
      scrapField(this, left, u"writeOffQuantity"_s, ui::writeOffQuantity.pick(arabic), u"1"_s);
  // The hint only steers on-screen keyboards; letters can still be typed or pasted, so
  // submitStockWriteOff checks the text itself.
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  pair->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  cost_ = scrapField(this, right, u"writeOffCost"_s, ui::writeOffCost.pick(arabic), u"1500"_s);
  cost_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  pair->addLayout(right, 1);
  column->addLayout(pair);
  column->addSpacing(12);
  reason_ = scrapField(this, column, u"writeOffReason"_s, ui::writeOffReason.pick(arabic),
                       u"Expired batch / Broken container"_s);
  column->addSpacing(24);
  confirm_ = new SheetActionButton(u"delete_sweep"_s, ui::writeOffConfirm.pick(arabic),
                                   kScrapOrange, Qt::white, this);
  confirm_->setObjectName(u"writeOffConfirm"_s);
  connect(confirm_, &QPushButton::clicked, this, &StockWriteOffDialog::submitStockWriteOff);
  column->addWidget(confirm_);
  column->addSpacing(20);
}

void StockWriteOffDialog::submitStockWriteOff() {
  // The method is public, so the flag also stops a second call that does not come through the
  // disabled button.
  if (submitting_) return;
  const bool arabic = isArabic();
  // The loss is booked as typed: nothing is guessed for what does not read.
  bool quantityRead = false;
  // The whole text has to be a number: "12" reads, while "1.5" and an empty field do not. "0"
  // reads but is turned away by the lower bound.
  const long long quantity = quantity_->text().trimmed().toLongLong(&quantityRead);
  if (!quantityRead || quantity < 1) {
    showMessage(this, AppMessage{ui::writeOffBadQuantity.pick(arabic), kScrapRed});
    return;
  }
  const QString cost = cost_->text().trimmed();
  bool costRead = false;
  // The C locale fixes the dot as the decimal sign whatever the machine's language. The finite
  // check is needed besides the sign check, since a not-a-number value is not below 0 either.
  const double unitCost = QLocale::c().toDouble(cost, &costRead);
  if (!costRead || !std::isfinite(unitCost) || unitCost < 0) {
    showMessage(this, AppMessage{ui::writeOffBadCost.pick(arabic), kScrapRed});
    return;
  }
  Json body{{"inventory_id", inventoryId_ ? Json(*inventoryId_) : Json()},
            {"quantity_scrapped", quantity},
            {"unit_cost", toStd(cost)},
            {"reason", toStd(reason_->text().trimmed())}};
  if (!client_) client_ = serviceLocator().get<ApiClient>();
  // Both are set before the coroutine starts, because a QCoro task runs at once up to its first
  // suspension. Offline it reaches settle(false) within this very call, and setting them later
  // would leave the button busy for good.
  submitting_ = true;
  confirm_->setBusy(true);
  QPointer<StockWriteOffDialog> self(this);
  fireAndForget(scrapSubmit(self, client_, std::move(body), arabic, [self](bool done) {
    // On success the dialog stays busy, so no second write-off can be sent while the sheet closes.
    if (!self) return;
    if (!done) {
      self->submitting_ = false;
      self->confirm_->setBusy(false);
    }
  }));
}

}  // namespace hc
