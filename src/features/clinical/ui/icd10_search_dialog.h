#pragma once
// The ICD-10 diagnosis search of the consultation notes: a search field and
// the diagnoses found, one tap to pick.
//
//   Icd10SearchDialog::open(this, arabic, [this](const QString& name, const QString& code,
//                                               const std::optional<Json>& templates) { ... });
//
// Typing waits 300 ms of quiet before it searches (one request per burst);
// the search is DoctorDashboardNotifier::searchDiagnoses (the server, each
// row kept in "catalog_diagnoses", else that box). A blank text empties the
// list without a request. Searches may overlap: only the newest one's answer
// is shown, and an answer that comes after the dialog closed is dropped.
// When the search has no answer at all the list ends empty, on the hint.
// A tap hands the row's shown name, its code ("" when missing) and its
// template map (diagnosis_templates.h) to the pick callback, then closes the
// dialog. No error text is ever shown here.

#include "core/clock.h"
#include "core/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

template <typename T>
class RowListModel;

class DebouncedSearchField;
class ProgressSpinner;

struct Icd10SearchDialogState {
  bool loading = false;
  std::vector<Json> rows;
};

class Icd10SearchDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSearchPause{300};

  using Pick = std::function<void(const QString& name, const QString& code,
                                  const std::optional<Json>& templates)>;
  using Search = std::function<QCoro::Task<std::vector<Json>>(QString query)>;

  // `search`: the doctor dashboard's searchDiagnoses when empty.
  Icd10SearchDialog(bool arabic, Pick onPick, Search search = {}, Clock& clock = appClock(),
                    QWidget* parent = nullptr);

  // Shows the dialog in the middle of the window of `context`, three
  // quarters of its height, the search field focused.
  static Icd10SearchDialog* open(QWidget* context, bool arabic, Pick onPick);

  const Icd10SearchDialogState& state() const { return state_; }
  DebouncedSearchField* searchField() const { return search_; }

  // The search of `text` (what the field held after the pause).
  QCoro::Task<> runIcd10Search(QString text);
  // Picks the shown row `index`: the callback, then the dialog closes.
  void pick(std::size_t index);

 private:
  void setState(Icd10SearchDialogState next);
  void render();

  bool arabic_;
  Pick onPick_;
  Search searchDiagnoses_;
  Icd10SearchDialogState state_;
  // Numbers the searches; only the newest one's answer is shown.
  quint64 searches_ = 0;
  DebouncedSearchField* search_;
  QStackedWidget* body_;
  ProgressSpinner* spinner_;
  QLabel* hint_;
  QScrollArea* list_;
  // The diagnoses found, built as they scroll into view.
  RowListModel<Json>* rows_;
  std::size_t rowBinds_ = 0;  // each row is built anew when bound
};

}  // namespace hc
