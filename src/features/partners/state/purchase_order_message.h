#pragma once
// The message a supplier sends a buyer about a purchase order, through the
// messaging link. It is written in Arabic whatever the interface language.

#include <QString>

#include <qcoro/qcorotask.h>

namespace hc {

// The greeting, the buyer's name, the order number and the item count each
// on its own line after its label, a request to review the suppliers'
// portal, and the edition's title line with the flag, ending with a line
// break.
QString purchaseOrderMessageText(const QString& buyerName, long long itemCount,
                                 const QString& orderNumber);

// Opens the chat with `buyerPhone` (only its digits and "+" count; an empty
// number still opens the link) with that message. True when it opened; never
// throws.
QCoro::Task<bool> sendPurchaseOrderMessage(QString buyerName, long long itemCount,
                                           QString buyerPhone, QString orderNumber);

}  // namespace hc
