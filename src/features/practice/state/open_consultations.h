#pragma once
// The visits whose consultation workspace is open in this run: the one place
// where other areas learn about an open visit and ask it to load again,
// without linking the clinical area.
//
// The clinical workspace's notifier attaches itself for its visit when it is
// created, publishes the visit each time a workspace (local or from the
// server) was applied, and is detached when it goes. Everyone else reads:
//
//   OpenConsultations& open = openConsultations();
//   if (const std::optional<OpenConsultation> visit = open.find(appointmentId))
//     patientLabel->setText(visit->patientName);
//   // after a change made on the server (a certificate issued, an alert
//   // updated): the open workspace fetches the visit again
//   open.requestReload(appointmentId);
//
// A visit is open while its notifier lives (the workspace keeps it at least
// ten minutes after it was first opened, then while a screen shows it);
// find() answers only once the visit was published. Main thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace hc {

struct OpenConsultation {
  qint64 appointmentId = 0;
  qint64 recordId = 0;  // the consultation record's "id"; 0 before the server gave one
  QString patientId;    // "" when the workspace names none
  QString patientName;  // "" when the workspace names none

  bool operator==(const OpenConsultation&) const = default;
};

class OpenConsultations : public QObject {
  Q_OBJECT
 public:
  using Reload = std::function<void()>;

  explicit OpenConsultations(QObject* parent = nullptr);

  // `owner` holds the visit open until it is destroyed or detaches;
  // requestReload runs `reload`. A later owner of the same visit takes over.
  void attach(qint64 appointmentId, QObject* owner, Reload reload);
  // The visit closes when `owner` still holds it; otherwise nothing happens.
  void detach(qint64 appointmentId, const QObject* owner);
  // The owner's visit, as its workspace now names it. Ignored unless `owner`
  // holds visit.appointmentId.
  void publish(const QObject* owner, const OpenConsultation& visit);

  // The published visit, while it is open.
  std::optional<OpenConsultation> find(qint64 appointmentId) const;
  bool isOpen(qint64 appointmentId) const;

  // Has the open workspace of the visit load again; false, and nothing
  // happens, when the visit is not open.
  bool requestReload(qint64 appointmentId);

 Q_SIGNALS:
  // Fires after each publish, with the visit as now published.
  void published(const hc::OpenConsultation& visit);
  // Fires when an open visit closed (its owner went or detached).
  void closed(qint64 appointmentId);

 private:
  struct Entry {
    const QObject* owner = nullptr;  // compared only, never used
    QMetaObject::Connection ownerGone;
    Reload reload;
    std::optional<OpenConsultation> visit;
  };
  void close(qint64 appointmentId);

  std::map<qint64, Entry> open_;
};

// The application's registry (lives as long as the application object).
OpenConsultations& openConsultations();

// The name of the patient of visit `appointmentId`: as its open workspace
// names it, else as the local patient store names the visit's patient, else
// `given` (what the opener passed). A dialog opened on a visit shows this
// rather than a label such as "Patient Chart".
QString visitPatientName(qint64 appointmentId, const QString& given);

}  // namespace hc
