#pragma once
// The list holders of a patient's cure certificates and care protocols,
// keyed by the patient identifier. A screen watches its patient's list;
// issuing a certificate or starting a regimen invalidates it, and the
// watchers see the list load again.
//
//   auto& list = cureCertificatesProvider().watch(patientId, this);
//   connect(&list, &AsyncValueSignals::changed, this, &Screen::render);
//   cureCertificatesProvider().invalidate(patientId);   // after an issue

#include "core/keyed_async_holder.h"
#include "features/acute/data/care_protocol.h"
#include "features/acute/data/cure_certificate.h"

#include <QString>

#include <vector>

namespace hc {

// SpecialtyClinicalRepository::loadCureCertificates of the locator's repository.
KeyedAsyncHolder<QString, std::vector<CureCertificate>>& cureCertificatesProvider();
// SpecialtyClinicalRepository::fetchProtocols of the locator's repository.
KeyedAsyncHolder<QString, std::vector<CareProtocol>>& careProtocolsProvider();

}  // namespace hc
