#pragma once
// The booking of a planned surgery, opened from the theatre board's floating
// button as a bottom sheet (openScheduleSurgerySheet): the patient, the
// procedure's name, an optional package (its name replaces the procedure's
// name), the lead surgeon, an optional theatre room, the date (tomorrow at
// first; today to today plus 90 days) and the pre-operative instructions.
//
// The surgeons, packages and rooms load when the sheet opens
// (SurgeryRepository::fetchBookingLookups); until then a progress ring
// stands in for the form, and when any list fails all three stay empty.
//
// The booking is online only: POST "finance/surgery-cases/". A reply that
// says "success" closes the sheet, reloads the theatre board and shows
// "Surgical case booked and scheduled successfully!" in green; a refusal
// (another status, a 4xx) or a failed request shows "Booking Error: " with
// the server's message or the failure's text in red and leaves the sheet
// open with its entries. The button shows a ring and is disabled while the
// request runs.

#include "core/bilingual.h"
#include "core/json.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class BottomSheet;
class ErBusyButton;
class HospitalOperationsNotifier;
class PatientSearchField;
class PatientSearchSource;
class SurgeryRepository;

class ScheduleSurgeryDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    std::shared_ptr<SurgeryRepository> repository;
    HospitalOperationsNotifier& operations;
    // The patient search (the server's when null).
    std::shared_ptr<PatientSearchSource> patientSearch = nullptr;
  };

  static const Bilingual& bothRequiredText();  // "Please select both Patient and Lead Surgeon."
  static const Bilingual& bookedText();        // "Surgical case booked and scheduled successfully!"
  static const Bilingual& errorPrefix();       // "Booking Error: "

  explicit ScheduleSurgeryDialog(Dependencies deps, QWidget* parent = nullptr);

  // Runs when the sheet opens; see above.
  QCoro::Task<> loadBookingLookups();
  // The submit button's action: starts the booking and returns at once;
  // nothing happens while one runs.
  void submitSurgeryBooking();

  bool isLoadingLookups() const { return loadingLookups_; }
  bool isSubmitting() const { return submitting_; }
  QDate scheduledDate() const { return date_; }
  const std::vector<Json>& surgeons() const { return surgeons_; }
  const std::vector<Json>& packages() const { return packages_; }
  const std::vector<Json>& rooms() const { return rooms_; }

  PatientSearchField* patientField() const { return patient_; }
  QLineEdit* procedureField() const { return procedure_; }
  QComboBox* packageField() const { return package_; }
  QComboBox* surgeonField() const { return surgeon_; }
  QComboBox* roomField() const { return room_; }
  QPushButton* dateButton() const { return dateButton_; }
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* submitButton() const;

  // Opens the date picker (today to today plus 90 days).
  QCoro::Task<> pickSurgeryDate();

 Q_SIGNALS:
  void lookupsLoaded();
  // Fires when a booking has ended, with whether the server took it.
  void bookingFinished(bool booked);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> runBooking();
  bool validateForm();
  void fillLookups();
  void setSubmitting(bool submitting);
  bool stillShown() const;
  void retranslate();

  Dependencies deps_;
  QDate date_;
  Json patientId_;  // null while none is picked
  QString patientName_;
  std::optional<qint64> surgeonId_;
  std::optional<qint64> packageId_;
  std::optional<qint64> roomId_;
  std::vector<Json> surgeons_;
  std::vector<Json> packages_;
  std::vector<Json> rooms_;
  bool loadingLookups_ = true;
  bool submitting_ = false;

  QLabel* title_;
  QStackedWidget* body_;
  PatientSearchField* patient_;
  QLabel* procedureLabel_;
  QLineEdit* procedure_;
  QLabel* procedureError_;
  QLabel* packageLabel_;
  QComboBox* package_;
  QLabel* surgeonLabel_;
  QComboBox* surgeon_;
  QLabel* surgeonError_;
  QLabel* roomLabel_;
  QComboBox* room_;
  QLabel* dateLabel_;
  QPushButton* dateButton_;
  QLabel* notesLabel_;
  QPlainTextEdit* notes_;
  ErBusyButton* submit_;
};

// Opens ScheduleSurgeryDialog over `context` as a scroll-controlled sheet,
// 90 % of the window high, without a background of its own. Without a
// repository or notifier it uses the application's.
BottomSheet* openScheduleSurgerySheet(QWidget* context,
                                      std::shared_ptr<SurgeryRepository> repository = nullptr,
                                      HospitalOperationsNotifier* operations = nullptr);

}  // namespace hc
