#pragma once
// The desk's book-and-collect sheet: for one patient the receptionist picks
// the treating doctor, confirms or edits the consultation fee, ticks extra
// clinic services from the procedure catalogue, picks the payment method and
// writes the chief complaint; "collect" books the visit on the server
// ("reception/booking-and-pos/"), which takes the money into the till, puts
// the patient into today's queue and answers a receipt that is printed on
// the thermal printer.
//
//   openVisitBookingSheet(this, row);   // row: "patient_id" (else "id"), "full_name"
//
// The sheet's texts and direction follow the interface language; the words
// line under the total is the Arabic amount in words in both.
// It opens on a spinner while the doctors and procedures load (one after the
// other); a failed load leaves both lists empty and the collect button then
// does nothing. The running total (fee plus ticked services) and its words
// (amountInArabicWords) follow every change (a fee text that does not read
// counts as 0 there). Collect refuses a fee that is unreadable ("abc"),
// empty or negative ("-50") with a red line under the fee field and sends
// nothing. A booking the server refuses
// shows its message in red and keeps the sheet with its input; a success
// prints the receipt when the reply has one, closes the sheet, refreshes the
// desk and confirms the amount and the queue number in green. Replies that
// arrive after the sheet closed change nothing.

#include "core/json.h"
#include "core/money.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

struct DialogArguments;
class ApiClient;
class ProgressSpinner;
class ReceptionNotifier;

// The words line under the total: amountInArabicWords, except that a total
// under one rial reads "صفر ريال يمني".
QString visitBookingWords(Money total);

struct VisitBookingSheetDependencies {
  // The shared client; the service locator's when empty.
  std::shared_ptr<ApiClient> client = nullptr;
  // Refreshed after a booking; receptionProvider()'s when none.
  ReceptionNotifier* desk = nullptr;
};

class VisitBookingSheet : public QWidget {
  Q_OBJECT
 public:
  using Dependencies = VisitBookingSheetDependencies;

  // `patient`: the opener's map. Starts loadBookingPickLists() at once.
  explicit VisitBookingSheet(Json patient, Dependencies deps = {}, QWidget* parent = nullptr);

  // Fills the doctors and procedures, selects the first doctor with its fee
  // and ends the loading state. Never fails.
  QCoro::Task<> loadBookingPickLists();
  // The collect button. Nothing without a selected doctor or while a
  // booking runs. Never fails.
  QCoro::Task<> submitVisitBooking();

  bool isLoading() const { return isLoading_; }
  bool isSubmitting() const { return isSubmitting_; }
  std::optional<qint64> selectedDoctorId() const { return selectedDoctorId_; }
  Money consultationFee() const { return consultationFee_; }
  Money servicesTotal() const { return servicesTotal_; }
  Money total() const { return consultationFee_ + servicesTotal_; }
  // In the order they were ticked.
  const std::vector<qint64>& selectedProcedureIds() const { return selectedProcedureIds_; }
  const QString& paymentMethod() const { return paymentMethod_; }
  // The request body of a booking now.
  Json bookingBody() const;

 private:
  void showForm();
  void chooseDoctor(int index);
  void editFee(const QString& text);
  // Shows or hides the fee's refusal line; true when the typed fee is an
  // amount of 0 or more.
  bool checkFee();
  void toggleProcedure(std::size_t index, bool ticked);
  void renderSummary();
  bool stillShown() const;

  Json patient_;
  Dependencies deps_;
  std::shared_ptr<ApiClient> client_;
  bool isLoading_ = true;
  std::vector<Json> doctors_;
  std::vector<Json> procedures_;
  std::vector<Money> prices_;  // of procedures_, by index
  std::optional<qint64> selectedDoctorId_;
  Money consultationFee_ = Money::whole(5000);
  std::vector<qint64> selectedProcedureIds_;
  Money servicesTotal_;
  QString paymentMethod_ = QStringLiteral("cash");
  bool isSubmitting_ = false;

  QStackedWidget* pages_;
  QWidget* form_ = nullptr;
  QComboBox* doctor_ = nullptr;
  QLineEdit* fee_ = nullptr;
  QComboBox* payment_ = nullptr;
  QPlainTextEdit* complaint_ = nullptr;
  QLabel* feeError_ = nullptr;
  QLabel* summaryFee_ = nullptr;
  QLabel* summaryServices_ = nullptr;
  QLabel* summaryTotal_ = nullptr;
  QLabel* summaryWords_ = nullptr;
  QPushButton* collect_ = nullptr;
  ProgressSpinner* collectSpinner_ = nullptr;
};

// Opens the sheet over `context` (90 % of the window's height, transparent
// background) and returns at once.
void openVisitBookingSheet(QWidget* context, const Json& patient);
// The same for the quick-action hub's opener: the map under "patient".
void openVisitBookingSheet(QWidget* context, const DialogArguments& arguments);

}  // namespace hc
