#pragma once
// Finds a patient by name, phone or national id and opens the dossier: the
// content of the centred dialog behind the quick-action hub's "Search
// Patient EMR" (at most 500 by 600).
//
// Each pause in typing (350 ms) runs DoctorDashboardNotifier::searchPatients
// with the text and no filters. The dialog keeps nothing of its own: it shows
// the notifier's patientSearchResults and isSearching, which the patient
// directory shares, so the last search's results show at once when it opens.
// "Dossier" closes the dialog, then pushes "/patients/<id>".

#include "core/bilingual.h"
#include "core/clock.h"
#include "features/practice/state/doctor_dashboard_notifier.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

template <typename T>
class RowListModel;

class DebouncedSearchField;

class QuickPatientSearchDialog : public QWidget {
  Q_OBJECT
 public:
  // Opens a location; the default pushes it on the router of the window
  // that shows the dialog.
  using OpenLocation = std::function<void(const QString& location)>;

  static constexpr int kMaxWidth = 500;
  static constexpr int kMaxHeight = 600;

  QuickPatientSearchDialog(DoctorDashboardNotifier& notifier, OpenLocation openLocation = {},
                           Clock& clock = appClock(), QWidget* parent = nullptr);

  DebouncedSearchField* searchField() const { return search_; }
  QSize sizeHint() const override;

  static const Bilingual& promptText();

 private:
  void retranslate();
  void render(const DoctorDashboardState& state);
  void openDossier(const QString& patientId);
  // A result line; `ruled`: with the rule that parts it from the line above.
  QWidget* resultRow(const PatientRecord& patient, bool ruled);

  QPointer<DoctorDashboardNotifier> notifier_;
  OpenLocation openLocation_;
  QLabel* title_;
  QToolButton* close_;
  DebouncedSearchField* search_;
  QStackedWidget* body_;
  QLabel* prompt_;
  // The results, built as they scroll into view.
  struct ResultLine {
    PatientRecord patient;
    bool ruled = false;
    QString language;
    bool operator==(const ResultLine&) const = default;
  };
  RowListModel<ResultLine>* results_;
  // Counts the result lists shown: a line is built for one of them.
  std::size_t resultEpoch_ = 0;
};

}  // namespace hc
