#pragma once
// The dossier of one patient (route "/patients/:id"): a blue app bar with the
// patient's name and the tabs Overview, Timeline, Diagnostics and Meds; a
// header band with the avatar, name and phone and three round actions (call,
// messaging chat, portal credential reset); and the four tab views.
//
// The screen shows what the patient's PatientDossierNotifier loaded: a
// spinner while it loads, the error text (or "Dossier not found.") when it
// failed, else the dossier. It never reloads. The reset's key is disabled
// while a reset runs; a failed reset shows its red floating message.
//
// Encounters open "/doctor/workspace/<row id>"; a laboratory order with a
// report opens "/lab/viewer" with the report's address as extra value; a
// completed radiology order opens "/radiology/viewer/<id>". All are pushed,
// so back returns here.

#include "core/bilingual.h"
#include "features/practice/state/patient_dossier_notifier.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>

class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace hc {

class RoundIconAction;
class Router;
template <typename T>
class RowListModel;

class PatientDossierScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` (may be null) takes the pushes. Without a notifier the screen
  // watches patientDossierProvider()'s for `patientId`, which starts its load.
  PatientDossierScreen(QString patientId, Router* router,
                       PatientDossierNotifier* notifier = nullptr, QWidget* parent = nullptr);

  QTabBar* tabBar() const { return tabBar_; }
  RoundIconAction* resetAction() const { return reset_; }

  static const Bilingual& notFoundText();

 private:
  void retranslate();
  void render();
  void fillOverview(const PatientDossier& dossier);
  // The lines of the list tabs (the encounters, the diagnostics, the
  // medications), built from shownDossier_ as they come into view.
  enum class LineKind {
    encounter,
    noEncounters,
    labBadge,
    lab,
    noLabs,
    scanBadge,
    scan,
    noScans,
    medication,
    noMedications
  };
  struct DossierLine {
    LineKind kind;
    int index = 0;  // in the dossier's list of its kind
    bool operator==(const DossierLine&) const = default;
  };
  using LineModel = RowListModel<DossierLine>;
  LineModel* lineTab(const QString& name);
  void fillLists(const PatientDossier& dossier);
  QWidget* buildLine(const DossierLine& line);
  void push(const QString& location, const QVariant& extra = {});
  void runReset();

  QString patientId_;
  QPointer<Router> router_;
  QPointer<PatientDossierNotifier> notifier_;
  QToolButton* back_;
  QLabel* title_;
  QTabBar* tabBar_;
  QStackedWidget* body_;
  QLabel* message_;
  QWidget* header_;
  QLabel* avatar_;
  QLabel* name_;
  QLabel* phone_;
  RoundIconAction* call_;
  RoundIconAction* chat_;
  RoundIconAction* reset_;
  QStackedWidget* tabs_;
  QVBoxLayout* overview_;
  LineModel* timeline_;
  LineModel* diagnostics_;
  LineModel* meds_;
  PatientDossier shownDossier_;
  QString shownLanguage_;
  // Counts the dossiers shown: a line's widget is built for one of them.
  std::size_t dossierEpoch_ = 0;
};

}  // namespace hc
