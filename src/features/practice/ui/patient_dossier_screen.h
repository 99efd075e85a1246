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

class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace hc {

class RoundIconAction;
class Router;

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
  void fillTimeline(const PatientDossier& dossier);
  void fillDiagnostics(const PatientDossier& dossier);
  void fillMeds(const PatientDossier& dossier);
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
  QVBoxLayout* timeline_;
  QVBoxLayout* diagnostics_;
  QVBoxLayout* meds_;
};

}  // namespace hc
