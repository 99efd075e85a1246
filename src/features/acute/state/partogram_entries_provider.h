#pragma once
// The observations of each admission's labour partogram, loaded through the
// service locator's SpecialtyClinicalRepository::fetchPartogram when a
// screen first watches the admission and again whenever a save invalidates
// it; released on the turn after the last screen went, so each visit reads
// the list again.
//
//   auto& entries = partogramEntriesProvider().watch(admissionId, this);
//   connect(&entries, &AsyncValueSignals::changed, this, &PartogramScreen::render);
//   partogramEntriesProvider().invalidate(admissionId);   // after a save

#include "core/keyed_async_holder.h"
#include "features/acute/data/partogram_entry.h"

#include <QList>

namespace hc {

using PartogramEntriesHolder = KeyedAsyncHolder<qint64, QList<PartogramEntry>>;

PartogramEntriesHolder& partogramEntriesProvider();

}  // namespace hc
