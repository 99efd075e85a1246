#pragma once
// The front desk's Register & Book tab: find a patient in the local patient
// store, start a paid visit ("Book & POS", the visit booking sheet) or book
// a plain appointment (the quick booking sheet), and register a new patient
// with the extended registration form.
//
//   RegisterBookTab* tab = buildRegisterBookTab(desk, pages);
//   connect(&desk, &ReceptionNotifier::stateChanged, tab, &RegisterBookTab::render);
//
// Every change of the search text searches the store at once (the notifier
// searches from two characters on); the result box is shown only while
// there are results. A registration goes through
// ReceptionNotifier::registerPatient; its new patient comes first in the
// results, the search field is cleared without searching again, and
// "Patient registered!" follows only when the patient was kept (else the
// error shows in red). "Book & POS" is disabled, with a "pending sync" hint,
// for a patient whose registration still waits in the outbox: the
// collection needs the server's patient. Bookings are local-first through
// the practice hub (DoctorDashboardNotifier::bookAppointment).

#include "core/json.h"
#include "features/reception/state/reception_state.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace hc {

class DoctorDashboardNotifier;
class ExtendedRegistrationForm;
class LazyListView;
class ReceptionNotifier;
template <typename T>
class RowListModel;

class RegisterBookTab : public QWidget {
  Q_OBJECT
 public:
  // `dashboard`: the practice hub that books; doctorDashboardProvider()'s
  // (at the moment of booking) when none. `desk` must outlive the tab.
  RegisterBookTab(ReceptionNotifier& desk, DoctorDashboardNotifier* dashboard = nullptr,
                  QWidget* parent = nullptr);

  void render(const ReceptionState& state);

  QLineEdit* searchField() const { return search_; }
  ExtendedRegistrationForm* registrationForm() const { return form_; }
  // Registers the form's patient (the form's submit).
  QCoro::Task<> registerFromForm(Json patient);

 private:
  void retranslate();
  void renderResults(const ReceptionState& state);
  // The line of a search result; `ruled`: with the rule above it that
  // parts it from the line before.
  QWidget* resultRow(const Json& row, bool awaitingSync, bool ruled);

  QPointer<ReceptionNotifier> desk_;
  QPointer<DoctorDashboardNotifier> dashboard_;
  QLabel* searchHeading_;
  QLineEdit* search_;
  QWidget* results_;
  // A line of the search results and what it shows.
  struct ResultLine {
    Json row;
    bool awaitingSync = false;
    bool ruled = false;
    QString language;
    bool operator==(const ResultLine&) const = default;
  };
  RowListModel<ResultLine>* resultLines_;
  LazyListView* resultList_;
  QLabel* registerHeading_;
  ExtendedRegistrationForm* form_;
};

// The tab of FrontDeskScreen.
RegisterBookTab* buildRegisterBookTab(ReceptionNotifier& desk, QWidget* parent);

// The plain appointment sheet of a result row: doctor (the desk's doctors,
// the first chosen), date (today up to 30 days ahead), complaint, "BOOK
// NOW". Each opening starts again from the first doctor, today and an empty
// complaint.
class QuickBookingSheet : public QWidget {
  Q_OBJECT
 public:
  QuickBookingSheet(Json row, std::vector<Json> doctors, ReceptionNotifier& desk,
                    DoctorDashboardNotifier* dashboard = nullptr, QWidget* parent = nullptr);

  // "BOOK NOW": nothing without a doctor or while a booking runs. The map
  // {"patient_id" (else the row's "id"), "doctor_id", "date" "yyyy-MM-dd",
  // "time" "09:00", "chief_complaint" as typed} goes to bookAppointment; a
  // kept booking closes the sheet, refreshes the desk and confirms in green,
  // anything else shows the hub's error in red and keeps the sheet.
  QCoro::Task<> bookNow();
  // The date line: the date picker from today to 30 days ahead.
  QCoro::Task<> chooseDate();

  std::optional<qint64> selectedDoctorId() const { return doctorId_; }
  QDate selectedDate() const { return date_; }

 private:
  void showDate();

  Json row_;
  std::vector<Json> doctors_;
  QPointer<ReceptionNotifier> desk_;
  QPointer<DoctorDashboardNotifier> dashboard_;
  std::optional<qint64> doctorId_;
  QDate date_;
  bool booking_ = false;
  QComboBox* doctor_;
  QPushButton* dateLine_;
  QLineEdit* complaint_;
  QPushButton* bookButton_;
};

void openQuickBookingSheet(QWidget* context, const Json& row, ReceptionNotifier& desk,
                           DoctorDashboardNotifier* dashboard = nullptr);

}  // namespace hc
