#pragma once
// Dispensing from a prescription card and printing its label.

#include "features/partners/data/partner_records.h"

#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

namespace hc {

class ApiClient;
class PartnerPortalNotifier;

// The card's DISPENSE: an ordinary prescription through the notifier's
// dispensePrescription; a controlled one through
// dispenseControlledPrescription with its medication and patient identifiers
// ("N/A" for one it lacks). No confirmation is asked first.
QCoro::Task<> dispenseFromQueueCard(PartnerPortalNotifier& notifier,
                                    PharmacyPrescription prescription);

// The card's label print: shows "Generating Label...", asks the server for
// the label ("mobile/print/thermal/rx_label/<id>/", online, never kept) and,
// when its "status" is "success", prints its "data" on the receipt printer.
// A printer that is not there shows "Please connect to a Bluetooth printer
// first from the side menu."; any failure "Print failed"; another status
// nothing more. Messages go only to a context that is still shown. The
// client is the locator's unless given.
QCoro::Task<> printPrescriptionLabel(QWidget* context, long long prescriptionId,
                                     std::shared_ptr<ApiClient> client = {});

}  // namespace hc
