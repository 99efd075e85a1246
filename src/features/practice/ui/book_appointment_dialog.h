#pragma once
// Books an appointment for a patient of the directory: the day (today to 90
// days ahead), the time (09:00 at first), the attending doctor when the user
// books for others, and the chief complaint. The booking goes through the
// practice notifier's local-first bookAppointment.
//
//   BottomSheet::open(this, new BookAppointmentDialog(id, name, booksForSelf,
//                                                     {.notifier = dashboard}),
//                     transparentSheet);
//
// Doctors (loadBookingDoctors, started by the constructor unless
// `booksForSelf`): the server's catalogue (2 s to send), its first doctor
// selected and the list kept under "doctors_list"; when the request fails,
// the kept list with its first doctor selected. A reply that is not
// "success" leaves the choice empty and keeps nothing. A dialog closed
// before the reply changes and keeps nothing.
//
// Confirming (submitBookingDialog) sends "patient_id", "patient_name",
// "date", "time" ("HH:MM:00"), "chief_complaint" and, when booking for
// another doctor and one is selected, "doctor_id". A kept booking closes the
// sheet with a green confirmation; one that was not kept leaves the sheet
// open (the notifier's error text tells why). The button is disabled while
// a booking runs.

#include "core/bilingual.h"
#include "core/json.h"
#include "core/storage/json_box.h"

#include <QDate>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class ApiClient;
class DoctorDashboardNotifier;
class ProgressSpinner;

class BookAppointmentDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBookingDaysAhead = 90;

  struct Dependencies {
    DoctorDashboardNotifier& notifier;
    // The shared client; the service locator's when empty.
    std::function<std::shared_ptr<ApiClient>()> client = {};
    // "emr_offline_cache"; the core box when empty.
    std::function<JsonBox()> cache = {};
  };

  BookAppointmentDialog(QString patientId, QString patientName, bool booksForSelf,
                        Dependencies deps, QWidget* parent = nullptr);

  const std::vector<Json>& doctors() const { return doctors_; }
  std::optional<qint64> selectedDoctor() const { return selectedDoctor_; }
  bool isLoadingDoctors() const { return loadingDoctors_; }
  bool isSubmitting() const { return submitting_; }
  QDate date() const { return date_; }
  QTime time() const { return time_; }

  // What a confirmation sends now.
  Json bookingPayload() const;

  QCoro::Task<> loadBookingDoctors();
  QCoro::Task<> submitBookingDialog();

  // The confirmation shown after a kept booking, in both languages.
  static const QString& bookedText();

 Q_SIGNALS:
  // The doctor list has been settled (loaded, taken from the cache or left
  // empty).
  void doctorsLoaded();
  // The notifier kept the booking.
  void booked();

 private:
  void renderDoctors();
  void renderDateTime();
  void renderSubmitting();
  QCoro::Task<> pickDay();
  QCoro::Task<> pickHour();

  QString patientId_;
  QString patientName_;
  bool booksForSelf_;
  Dependencies deps_;
  QPointer<DoctorDashboardNotifier> notifier_;
  bool arabic_;
  QDate date_;
  QTime time_{9, 0};
  std::vector<Json> doctors_;
  std::optional<qint64> selectedDoctor_;
  bool loadingDoctors_ = false;
  bool submitting_ = false;

  QStackedWidget* doctorSlot_ = nullptr;
  QComboBox* doctorChoice_ = nullptr;
  QPushButton* dateTile_;
  QPushButton* timeTile_;
  QPlainTextEdit* complaint_;
  QPushButton* confirm_;
  ProgressSpinner* spinner_;
};

}  // namespace hc
