/*
 * Keeps one entry for each open visit, keyed by appointment id, and signals when a visit is
 * published or closed. An owner has to attach before it can publish. Publishing and detaching
 * compare the caller with the entry's present owner, so one that was replaced can no longer change
 * or close the visit.
 */
#include "features/practice/state/open_consultations.h"

#include "core/notifier_holders.h"
#include "core/offline/patient_local_repository.h"

#include <utility>

namespace hc {

OpenConsultations::OpenConsultations(QObject* parent) : QObject(parent) {}

void OpenConsultations::attach(qint64 appointmentId, QObject* owner, Reload reload) {
  Entry& entry = open_[appointmentId];
  // Cuts the link to a previous owner's destruction; for a new entry the connection is empty and
  // this does nothing.
  disconnect(entry.ownerGone);
  entry.owner = owner;
  entry.reload = std::move(reload);
  // What the previous owner published is dropped, so find() answers none until the new owner
  // publishes.
  entry.visit.reset();
  // The owner's address is captured for comparison only, since destroyed fires when the object is
  // already being torn down.
  entry.ownerGone = connect(owner, &QObject::destroyed, this,
                            [this, appointmentId, owner] { detach(appointmentId, owner); });
}

void OpenConsultations::detach(qint64 appointmentId, const QObject* owner) {
  const auto it = open_.find(appointmentId);
  if (it == open_.end() || it->second.owner != owner) return;
  close(appointmentId);
}

void OpenConsultations::close(qint64 appointmentId) {
  // The id must be in open_, as the iterator is not tested here; detach() has made sure of it.
  const auto it = open_.find(appointmentId);
  disconnect(it->second.ownerGone);
  // Erased before the signal, so a listener to closed already finds the visit not open.
  open_.erase(it);
  Q_EMIT closed(appointmentId);
}

void OpenConsultations::publish(const QObject* owner, const OpenConsultation& visit) {
  const auto it = open_.find(visit.appointmentId);
  if (it == open_.end() || it->second.owner != owner) return;
  it->second.visit = visit;
  Q_EMIT published(visit);
}

std::optional<OpenConsultation> OpenConsultations::find(qint64 appointmentId) const {
  const auto it = open_.find(appointmentId);
  // None has two meanings: the visit is not open, or it is open but not yet published. isOpen()
  // tells them apart.
  return it == open_.end() ? std::nullopt : it->second.visit;
}

bool OpenConsultations::isOpen(qint64 appointmentId) const {
  return open_.count(appointmentId) > 0;
}

bool OpenConsultations::requestReload(qint64 appointmentId) {
  const auto it = open_.find(appointmentId);
  if (it == open_.end()) return false;
  // A copy: the reload may attach or detach.
  const Reload reload = it->second.reload;
  if (reload) reload();
  // True says that the visit is open, even when its owner gave an empty callback.
  return true;
}

OpenConsultations& openConsultations() {
  static LifelongNotifierHolder<OpenConsultations> holder(
      [] { return std::make_unique<OpenConsultations>(); });
  return holder.get();
}

QString visitPatientName(qint64 appointmentId, const QString& given) {
  if (const std::optional<OpenConsultation> visit = openConsultations().find(appointmentId)) {
    // A name of blanks only counts as none; any other is returned as published, untrimmed.
    if (!visit->patientName.trimmed().isEmpty()) return visit->patientName;
    if (const std::optional<QString> stored = storedPatientName(visit->patientId)) return *stored;
  }
  return given;
}

}  // namespace hc
