#pragma once
// Who holds the front desk's notifier: one for the whole application, built
// on first use and kept until the application ends, so that the local-network
// hub it starts keeps serving the queue displays and the other stations
// while the receptionist moves between screens.
//
//   ReceptionNotifier& desk = receptionProvider().notifier();
//
// Building the notifier loads nothing; the front desk screen runs
// initialize() after its first frame. The notifier is parented to the
// application object: when it goes, the notifier is disposed and stops the
// hub. Main thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace hc {

class ReceptionNotifier;

class ReceptionProvider {
 public:
  using Factory = std::function<std::unique_ptr<ReceptionNotifier>()>;

  explicit ReceptionProvider(Factory factory);
  ~ReceptionProvider();
  ReceptionProvider(const ReceptionProvider&) = delete;
  ReceptionProvider& operator=(const ReceptionProvider&) = delete;

  // The notifier, built when none lives.
  ReceptionNotifier& notifier();
  // The notifier, or nullptr; never builds one.
  ReceptionNotifier* peek() const { return notifier_.data(); }

  // Replaces the notifier (tests of screens and dialogs hand in one over a
  // loopback server); the one it held goes. nullptr: the next notifier()
  // builds one again.
  void replace(std::unique_ptr<ReceptionNotifier> notifier);

 private:
  Factory factory_;
  QPointer<ReceptionNotifier> notifier_;
};

// The application's provider: notifiers over the service locator's
// ReceptionRepository and PatientLocalRepository, this process's session
// and LanHub::instance().
ReceptionProvider& receptionProvider();

}  // namespace hc
