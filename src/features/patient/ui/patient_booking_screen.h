#pragma once
// "/patient/book": a signed-in patient books a visit in four steps: a
// specialist, a day (today through 30 days ahead), a free time and the chief
// complaint. The doctors and free times come from PatientPortalNotifier; the
// booking goes through the practice hub's local-first booking.
//
// The time: the chip tapped, else "09:00", which is then drawn selected so the
// patient sees what will be sent. When the chips shown hold no "09:00" (the
// server's times without it) and none was tapped, confirming asks for a time
// and books nothing. A new doctor or day drops the chosen time.
//
// Kept (posted or queued) the green notice is shown, the record is loaded
// again and the screen leaves (back, else "/patient/dashboard"); refused, the
// screen stays with the practice hub's message in red.

#include "core/json.h"
#include "shell/auth/user_profile.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class DoctorDashboardNotifier;
class FlowLayout;
class PatientPortalNotifier;
class ProgressSpinner;
class Router;
struct PatientPortalState;

class PatientBookingScreen : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    PatientPortalNotifier& portal;
    // The practice hub that books (doctorDashboardProvider().notifier()).
    std::function<DoctorDashboardNotifier&()> booking;
    // The signed-in user, when known.
    std::function<std::optional<UserProfile>()> user;
  };

  PatientBookingScreen(Router& router, Dependencies deps, QWidget* parent = nullptr);

  // The nine times offered when the server gave none.
  static const QStringList& screenStandardTimes();

  std::optional<qint64> selectedDoctorId() const { return selectedDoctorId_; }
  QDate selectedDate() const { return selectedDate_; }
  const std::optional<QString>& selectedSlot() const { return selectedSlot_; }
  bool isSubmitting() const { return submitting_; }
  // The times the chips show now.
  QStringList shownTimes() const;

  // The payload that confirming would book now; none when no time can be
  // sent (see above).
  std::optional<Json> bookingPayload() const;

  QCoro::Task<> submitPatientBooking();

 private:
  QCoro::Task<> loadDoctorsOnce();
  QCoro::Task<> pickBookingDay();
  void loadBookingSlots();
  void follow(const PatientPortalState& state);
  void renderDoctors();
  void renderDate();
  void renderSlots();
  void renderSubmitting();
  void leave();

  Router& router_;
  Dependencies deps_;
  QPointer<PatientPortalNotifier> portal_;
  bool arabic_;
  std::optional<qint64> selectedDoctorId_;
  QDate selectedDate_;
  std::optional<QString> selectedSlot_;
  bool submitting_ = false;
  QStringList slotsShown_;
  bool slotsBuilt_ = false;

  QStackedWidget* pages_ = nullptr;
  QComboBox* doctors_ = nullptr;
  QPushButton* dateTile_ = nullptr;
  QLabel* dateText_ = nullptr;
  QLabel* standardNote_ = nullptr;
  QWidget* chipBox_ = nullptr;
  FlowLayout* chips_ = nullptr;
  QLabel* slotError_ = nullptr;
  QPlainTextEdit* complaint_ = nullptr;
  QLabel* complaintError_ = nullptr;
  QLabel* bookingError_ = nullptr;
  QPushButton* confirm_ = nullptr;
  ProgressSpinner* spinner_ = nullptr;
};

}  // namespace hc
