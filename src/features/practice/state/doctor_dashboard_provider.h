#pragma once
// Who holds the doctor's practice notifier: one for the whole application,
// rebuilt when the signed-in role changes.
//
//   DoctorDashboardNotifier& dashboard = doctorDashboardProvider().notifier();
//
// The first notifier() builds the notifier and starts its initialize()
// without waiting (a doctor role loads the day, the catalogues and starts the
// poll). When the role changes, the notifier in use is disposed (its poll
// stops, its late replies change nothing) and released on the next turn of
// the event loop, and notifierReplaced() fires; the next notifier() builds a
// new one. Holders of the old one (screens, the home's figures) connect to
// notifierReplaced() and take the new one. A sign-out followed by a sign-in
// therefore starts a new notifier. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace hc {

class DoctorDashboardNotifier;

class DoctorDashboardProvider : public QObject {
  Q_OBJECT
 public:
  using Factory = std::function<std::unique_ptr<DoctorDashboardNotifier>()>;

  // `role` is the signed-in role now ("" when nobody is signed in).
  DoctorDashboardProvider(Factory factory, QString role, QObject* parent = nullptr);

  // The notifier, built when none is in use.
  DoctorDashboardNotifier& notifier();
  // The notifier in use, or nullptr; never builds one.
  DoctorDashboardNotifier* peek() const { return notifier_.data(); }

  // The signed-in role is now `role`: a notifier built for another role goes.
  void setRole(const QString& role);

 Q_SIGNALS:
  // Fires when the notifier in use was dropped for a new role.
  void notifierReplaced();

 private:
  Factory factory_;
  QString role_;
  QString builtFor_;
  QPointer<DoctorDashboardNotifier> notifier_;
};

// The application's provider: notifiers over the service locator's
// DoctorEmrRepository and this process's SessionManager, following the role
// of the signed-in user in authNotifier(). Released with the application
// object.
DoctorDashboardProvider& doctorDashboardProvider();

namespace testing {
// Replaces the application's provider (nullptr: the next use builds one).
void installDoctorDashboardProvider(std::unique_ptr<DoctorDashboardProvider> provider);
}  // namespace testing

}  // namespace hc
