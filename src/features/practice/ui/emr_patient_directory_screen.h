#pragma once
// The facility's patients for the doctor and the front desk (routes
// "/doctor/patients" and "/reception/patients"): a search field, a filter
// panel (gender, chronic, governorate, visit status), the found patients as
// cards and, on a wide window (above 900 px), the selected patient's dossier
// preview beside the list (7:13).
//
// Searching (runDirectorySearch: the trimmed text and the four filters to
// DoctorDashboardNotifier::searchPatients, not waited for) runs after the
// first frame, `debounce` after the last change of the text, at once on
// Enter and on the field's clear button, from "Apply Filters" (which then
// closes the panel), from "Clear Filters" (which first resets the filters,
// the text and the selection; the panel stays open) and on a pull to
// refresh. Choosing a filter value only stores it. Closing the screen
// cancels a pending search.
//
// A card's tap (and "Quick Summary") selects the patient on a wide window
// and opens the clinical summary sheet on a narrow one; "BOOK APPOINTMENT"
// opens the booking sheet (booking for oneself when the signed-in role is
// SURGEON, DOCTOR or HOSPITAL_ADMIN); "Reset Password" draws new portal
// credentials and opens the messaging link that carries them (disabled for
// that patient while it runs).
//
// The notifier's error and success texts are shown once each as red and
// green messages and then dropped from its state.

#include "core/bilingual.h"
#include "core/clock.h"
#include "core/offline/patient_record.h"
#include "features/practice/data/doctor_emr_repository.h"
#include "shell/widgets/lazy_list_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace hc {

class AuthNotifier;
class ClockTimer;
class DoctorDashboardNotifier;
class LazyListView;
class PullToRefresh;
class Router;
class SkeletonListLoader;
struct DoctorDashboardState;

// True for the roles that book for themselves: exactly "SURGEON", "DOCTOR"
// or "HOSPITAL_ADMIN".
bool isDirectoryClinicianRole(const QString& role);

class EmrPatientDirectoryScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSearchDebounce{500};
  static constexpr int kWideAbove = 900;
  static constexpr int kPanelAnimationMs = 300;

  struct Dependencies {
    Router* router;
    DoctorDashboardNotifier& notifier;
    AuthNotifier& auth;
    Clock& clock = appClock();
    std::chrono::milliseconds debounce = kSearchDebounce;
    // The sheet contents; the registered dialogs (featureDialogRegistry()) when
    // empty.
    std::function<QWidget*(const QString& patientId, const QString& name)> summaryDialog = {};
    std::function<QWidget*(const QString& patientId, const QString& name, bool booksForSelf)>
        bookingDialog = {};
  };

  explicit EmrPatientDirectoryScreen(Dependencies deps, QWidget* parent = nullptr);
  ~EmrPatientDirectoryScreen() override;

  void runDirectorySearch();

  bool isWide() const { return wide_; }
  bool isFilterPanelOpen() const { return panelOpen_; }
  const std::optional<PatientRecord>& selectedPatient() const { return selected_; }
  PatientSearchFilters filters() const;
  QLineEdit* searchField() const { return search_; }

  // Tests pass 0 so the filter panel opens and closes at once.
  static void setPanelAnimationDuration(int milliseconds);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();
  void render(const DoctorDashboardState& state);
  void renderList();
  void renderPreview();
  void showTexts(const DoctorDashboardState& state);
  QWidget* makePatientCard();
  void tapPatient(const PatientRecord& patient);
  void openSummary(const PatientRecord& patient);
  void openBooking(const PatientRecord& patient);
  void resetPassword(const PatientRecord& patient);
  void setPanelOpen(bool open);
  void clearFilters();
  bool booksForSelf() const;
  void applyLayout();

  Dependencies deps_;
  QPointer<DoctorDashboardNotifier> notifier_;
  ClockTimer* debounce_;
  bool wide_ = false;
  bool panelOpen_ = false;
  std::optional<PatientRecord> selected_;
  QSet<QString> resetting_;
  bool shownSearching_ = false;
  std::optional<QString> lastError_;
  std::optional<QString> lastSuccess_;

  QLabel* title_;
  QLineEdit* search_;
  QAction* clearSearch_;
  QToolButton* filterButton_;
  QWidget* filterPanel_;
  QVariantAnimation* panelAnimation_;
  std::vector<QLabel*> filterCaptions_;
  QComboBox* gender_;
  QComboBox* chronic_;
  QComboBox* governorate_;
  QComboBox* visitStatus_;
  QPushButton* clearFilters_;
  QPushButton* applyFilters_;
  QStackedWidget* listPages_;
  SkeletonListLoader* skeleton_;
  QLabel* emptyText_;
  // The found patients, built as they scroll into view; the selected one is
  // the list's current row.
  RowListModel<PatientRecord> patients_;
  LazyListView* list_;
  QScrollArea* listScroll_;
  PullToRefresh* pull_;
  QWidget* listSide_;
  QWidget* divider_;
  QWidget* previewSide_;
  QVBoxLayout* previewColumn_;
  QWidget* preview_ = nullptr;
};

}  // namespace hc
