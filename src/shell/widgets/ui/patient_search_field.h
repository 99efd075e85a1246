#pragma once
// The patient picker of forms that need an existing patient.
//
//   auto* patient = new PatientSearchField(visit.patientId, visit.patientName, this);
//   connect(patient, &PatientSearchField::patientSelected, this, [this](const Json& p) { ... });
//   connect(patient, &PatientSearchField::selectionCleared, this, [this] { ... });
//   ...
//   if (!patient->validate()) return;   // shows "Please select a patient"
//
// While the user types, the field asks the server for matching patients
// (PatientSearchSource: GET "patients/search/?q=") 300 ms after the last key,
// for texts of at least 2 characters, and lists them under it. Choosing a row
// selects that patient, puts the name in the field and shows a confirmation
// strip when the patient has a phone. Typing over a selected name, or the
// close button, gives the selection up.
//
// Only the reply to the latest search is shown: a reply that arrives after a
// newer search was started, after the text became too short, or after a
// selection or the close button, is dropped. Texts follow the current language.

#include "core/clock.h"
#include "core/json.h"
#include "shell/widgets/patient_search.h"

#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;

namespace hc {

class PatientSearchField : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDebounce{300};
  static constexpr int kMinimumQueryLength = 2;
  static constexpr int kMaxSuggestionsHeight = 250;

  // With a non-empty `initialName` the field starts with that text and the
  // selection {"patient_id": initialId, "full_name": initialName}. `source`:
  // the server search (when null, an ApiPatientSearchSource over the shared
  // client of the service locator, looked up at each search); `clock`: the
  // debounce timer's (appClock() when null).
  explicit PatientSearchField(const QString& initialId = {}, const QString& initialName = {},
                              QWidget* parent = nullptr,
                              std::shared_ptr<PatientSearchSource> source = nullptr,
                              Clock* clock = nullptr);

  QString text() const;
  const std::optional<Json>& selectedPatient() const { return selected_; }
  const std::vector<Json>& suggestions() const { return suggestions_; }
  bool isLoading() const { return loading_; }
  // Searches sent so far (for tests and diagnostics).
  int searchesSent() const { return searchesSent_; }

  // The validation text, or nullopt when valid (a patient selected, or a
  // text that is not blank).
  std::optional<QString> validationError() const;
  // Shows or hides the validation text; true when valid.
  bool validate();

  QLineEdit* lineEdit() const { return edit_; }
  QListWidget* suggestionList() const { return list_; }
  QWidget* confirmationStrip() const { return strip_; }

 Q_SIGNALS:
  // Fires when the user chose a patient from the suggestions, with its map.
  void patientSelected(const hc::Json& patient);
  // Fires whenever a selection is given up (typing over it, the close button).
  void selectionCleared();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onTextEdited(const QString& text);
  void search(const QString& query);
  QCoro::Task<> runSearch(std::shared_ptr<PatientSearchSource> source, QString query,
                          quint64 generation);
  void setSuggestions(std::vector<Json> suggestions);
  void setLoading(bool loading);
  void choose(int row);
  void clearAll();
  void refreshStrip();
  void refreshActions();
  void retranslate();

  std::shared_ptr<PatientSearchSource> source_;
  QLabel* label_;
  QLineEdit* edit_;
  QAction* leading_;
  QAction* clear_;
  QLabel* error_;
  QListWidget* list_;
  QWidget* strip_;
  QLabel* stripName_;
  QLabel* stripId_;
  ClockTimer timer_;
  QVariantAnimation spinner_;
  QString pendingQuery_;
  std::optional<Json> selected_;
  std::vector<Json> suggestions_;
  bool loading_ = false;
  bool errorShown_ = false;
  quint64 generation_ = 0;
  int searchesSent_ = 0;
};

}  // namespace hc
