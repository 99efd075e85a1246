/*
 * Composes the Arabic text about a purchase order and opens a WhatsApp chat with it. Building the
 * text is separate from sending it, so the text can be had without opening a chat.
 */
#include "features/partners/state/purchase_order_message.h"

#include "core/edition_profile.h"
#include "shell/widgets/launchers.h"

namespace hc {

using namespace Qt::StringLiterals;

QString purchaseOrderMessageText(const QString& buyerName, long long itemCount,
                                 const QString& orderNumber) {
  // Runs before editionTitleLine() is called for the closing line.
  selectEditionProfile();
  // WhatsApp shows text between asterisks in bold, so they must stay in pairs around the labels.
  return u"مرحباً *"_s + u"Supplier Dashboard"_s +
         u"* 🏢\nتم إصدار طلب توريد أدوية جديد (Purchase Order) عبر المنظومة.\n\n🏥 *طالب التوريد:* "_s +
         buyerName + u"\n📄 *رقم الطلب:* "_s + orderNumber + u"\n📦 *عدد الأصناف:* "_s +
         QString::number(itemCount) + u"\n\nيرجى مراجعة بوابة الموردين لتأكيد وتجهيز الطلب.\n"_s +
         editionTitleLine() + u" 🇾🇪\n"_s;
}

QCoro::Task<bool> sendPurchaseOrderMessage(QString buyerName, long long itemCount,
                                           QString buyerPhone, QString orderNumber) {
  const QString text = purchaseOrderMessageText(buyerName, itemCount, orderNumber);
  co_return co_await openWhatsAppChat(std::move(buyerPhone), text);
}

}  // namespace hc
