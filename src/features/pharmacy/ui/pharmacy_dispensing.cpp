/*
 * Two coroutines behind a prescription card. Dispensing only chooses which notifier call to await
 * and lets its exceptions reach the caller; label printing fetches and prints within one try block
 * and turns failures into a message.
 */
#include "features/pharmacy/ui/pharmacy_dispensing.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/print/thermal_printer_service.h"
#include "core/service_locator.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/pharmacy/ui/pharmacy_ui_texts.h"
#include "shell/widgets/ui/message_bar.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The message bar's neutral colour, for a step under way.
const QColor kLabelNeutral(0x32, 0x32, 0x32);
const QColor kLabelRed(0xF4, 0x43, 0x36);

}  // namespace

// The prescription is taken by value so that it lives in the coroutine across the wait. The
// notifier is a reference and must outlive the call.
QCoro::Task<> dispenseFromQueueCard(PartnerPortalNotifier& notifier,
                                    PharmacyPrescription prescription) {
  if (!prescription.requiresSbdmaApproval) {
    co_await notifier.dispensePrescription(prescription.id);
    co_return;
  }
  const QString medication = prescription.medicationId.value_or(u"N/A"_s);
  const QString patient = prescription.patientId.value_or(u"N/A"_s);
  co_await notifier.dispenseControlledPrescription(medication, patient, prescription.id);
}

QCoro::Task<> printPrescriptionLabel(QWidget* context, long long prescriptionId,
                                     std::shared_ptr<ApiClient> client) {
  // The widget can be destroyed during the request or the printing, so messages after an await
  // test this pointer instead of using context.
  QPointer<QWidget> screen(context);
  const bool arabic = isArabicUi();
  showMessage(context, AppMessage{pharmacy_ui_texts::generatingLabel.pick(arabic), kLabelNeutral});
  if (!client) client = serviceLocator().get<ApiClient>();
  bool failed = false;
  try {
    const ApiReply reply = co_await client->get(
        u"mobile/print/thermal/rx_label/"_s + pathSegment(QString::number(prescriptionId)) + u'/');
    if (textOr(reply.body, "status") != u"success") co_return;
    const bool printed =
        co_await ThermalPrinterService::instance().printEscPos(member(reply.body, "data"));
    if (!printed && screen)
      showMessage(screen, AppMessage{pharmacy_ui_texts::connectPrinter.pick(arabic), kLabelRed});
  } catch (...) {
    // Covers both the request and the printer; the exception ends here and the caller sees a
    // normal finish.
    failed = true;
  }
  if (failed && screen)
    showMessage(screen, AppMessage{pharmacy_ui_texts::printFailed.pick(arabic), kLabelRed});
}

}  // namespace hc
