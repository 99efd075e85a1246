#pragma once
// The front desk's follow-up sheet for one appointment, in four tabs: the
// outcome of a telephone call, a messaging template sent to the patient, a
// new date and time, or a no-show. Every action is one request to the
// appointment's follow-up endpoint; the server carries it out and may
// answer a messaging link ("data"."wa_url"), which is opened.
//
//   openFollowUpBookingSheet(this, appointmentId, name, today, u"09:00"_s);
//
// Registered as the opener "openFollowUpBookingSheet" {date, appointmentId,
// time, patientName}: the desk's row passes today and "09:00", the
// quick-action hub an empty date and time and "Patient #<id>".
//
// runFollowUpAction(body), the one way every option card and button sends:
//  - ignored while another action runs (every option is disabled then);
//  - POST "appointments/<id>/follow-up/" (ReceptionRepository::postFollowUp:
//    online only, never queued);
//  - success: a "wa_url" goes to openExternalUrl (which opens only http(s),
//    "tel:" and the chat link, and logs a refused one without its query);
//    then the reply's "message" (else "Operation completed!") in green, the
//    desk's refresh and the doctor's day reload, and the sheet closes;
//  - failure: "Error: " followed by the mapped message in its Arabic form,
//    in both languages, in red ("Action failed." when a refusal says
//    nothing); the sheet stays with its input.
// Reschedule starts on tomorrow's calendar day (whatever a daylight-saving
// change does to the hours between) at 17:00; the date picker offers today
// to 60 days ahead. The two reasons are sent trimmed, an emptied one as "".
// An appointment that is a booking of this device the server has not taken
// yet ("_is_offline" on a desk row or a cached appointment) says it waits
// for the sync and sends nothing. Replies that come after the sheet closed
// change nothing on screen.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace hc {

struct DialogArguments;
class Clock;
class DoctorDashboardNotifier;
class ReceptionNotifier;
class ReceptionRepository;

struct AppointmentFollowUpSheetDependencies {
  // The service locator's when none.
  std::shared_ptr<ReceptionRepository> repository = nullptr;
  // Refreshed after an action, and its rows tell local bookings;
  // receptionProvider()'s when none.
  ReceptionNotifier* desk = nullptr;
  // Its day is loaded again after an action; the one doctorDashboardProvider()
  // holds (none built for it) when none.
  DoctorDashboardNotifier* dashboard = nullptr;
  // Gives today; appClock() when none.
  Clock* clock = nullptr;
};

class AppointmentFollowUpSheet : public SheetCard {
  Q_OBJECT
 public:
  using Dependencies = AppointmentFollowUpSheetDependencies;
  enum Tab { callLogTab, whatsAppTab, rescheduleTab, noShowTab };

  AppointmentFollowUpSheet(qint64 appointmentId, const QString& patientName,
                           const QString& doctorName, const QString& date, const QString& time,
                           Dependencies deps = {}, QWidget* parent = nullptr);

  // Sends one follow-up body and handles its reply (above). Never fails.
  QCoro::Task<> runFollowUpAction(Json body);

  bool isSubmitting() const { return submitting_; }
  bool awaitsSync() const { return awaitsSync_; }
  QDate newDate() const { return newDate_; }
  QTime newTime() const { return newTime_; }
  QTabWidget* tabs() const { return tabs_; }

 Q_SIGNALS:
  // An action has ended (done or not), before the sheet closes.
  void actionFinished(bool done);

 private:
  QWidget* buildCallLogTab();
  QWidget* buildWhatsAppTab();
  QWidget* buildRescheduleTab();
  QWidget* buildNoShowTab();
  QPushButton* optionCard(const QString& objectName, const QString& label, const QColor& colour,
                          Json body, QWidget* parent);
  void pickNewDate();
  void pickNewTime();
  void showNewDateAndTime();
  void setSubmitting(bool submitting);

  qint64 appointmentId_;
  Dependencies deps_;
  QDate today_;
  QDate newDate_;
  QTime newTime_{17, 0};
  bool submitting_ = false;
  bool awaitsSync_ = false;
  QTabWidget* tabs_ = nullptr;
  std::vector<QPushButton*> options_;
  QPushButton* dateRow_ = nullptr;
  QPushButton* timeRow_ = nullptr;
  QLineEdit* rescheduleReason_ = nullptr;
  QLineEdit* noShowReason_ = nullptr;
  SheetActionButton* reschedule_ = nullptr;
  SheetActionButton* noShow_ = nullptr;
};

// Shows the sheet over `context` (85 % of the window's height, transparent)
// with the doctor "Physician", and returns at once.
void openFollowUpBookingSheet(QWidget* context, qint64 appointmentId, const QString& patientName,
                              const QString& date, const QString& time);
// The same for the registered opener's arguments.
void openFollowUpBookingSheet(QWidget* context, const DialogArguments& arguments);

}  // namespace hc
