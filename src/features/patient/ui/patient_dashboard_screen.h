#pragma once
// "/patient/dashboard", a signed-in patient's home: the greeting with the
// first word of the full name and the notification bell, the outstanding
// balance, the next appointment (or an invitation to book), quick actions
// (book, upload a report made elsewhere, support), the clinical timeline
// (the first prescription, the latest laboratory and radiology results) and
// the past visits, all from PatientPortalNotifier's health record, loaded
// after the first frame and again when the page is pulled down. While a load
// runs the body is a progress indicator. Every link opens its route on top
// of the dashboard. The screen writes nothing itself.

#include "features/patient/data/patient_portal_records.h"
#include "shell/auth/user_profile.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class NotificationCentreNotifier;
class PatientPortalNotifier;
class Router;
struct PatientPortalState;

// The balance as the notice prints it: the shortest form with at least one
// decimal (250 gives "250.0", 250.5 "250.5").
QString patientBalanceText(const Money& amount);
// The first appointment whose status is exactly "scheduled", "waiting" or
// "with_doctor", in the record's order.
const DossierAppointmentRow* upcomingAppointment(const MyHealthRecord& record);

class PatientDashboardScreen : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    PatientPortalNotifier& portal;
    // The signed-in user, when known.
    std::function<std::optional<UserProfile>()> user;
    // The bell's notification centre (notificationCentre() when null).
    NotificationCentreNotifier* centre = nullptr;
  };

  PatientDashboardScreen(Router& router, Dependencies deps, QWidget* parent = nullptr);

  // "loading" or "content".
  QString shownPage() const;
  // The signed-in user changed: the greeting follows.
  void refreshGreeting();

 private:
  void render(const PatientPortalState& state);
  QWidget* buildBalance(const MyHealthRecord& record);
  QWidget* buildAppointmentCard(const DossierAppointmentRow* upcoming);
  QWidget* buildQuickActions();
  QWidget* buildTimelineTile(const QString& name, const QString& label, const QString& value,
                             const QColor& colour, std::function<void()> open);
  QWidget* buildPastVisit(const DossierAppointmentRow& row);
  QWidget* buildEmptyHistory();

  Router& router_;
  Dependencies deps_;
  QPointer<PatientPortalNotifier> portal_;
  bool arabic_;
  QLabel* greeting_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QVBoxLayout* content_ = nullptr;
};

}  // namespace hc
