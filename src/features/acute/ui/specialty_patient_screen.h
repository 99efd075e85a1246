#pragma once
// The frame the cure certificates and care protocols screens share: a
// coloured app bar (back button, title, actions), a stack of body pages, an
// extended floating button at the bottom end, and the patient the screen is
// for.
//
// The patient is the route's "patientId", unless the route's extra map
// carries a "visitId" (the quick-action hub on a consultation, whose number
// is the visit's): then it is the patient of that visit as its open
// workspace names it (practice's openConsultations()). A visit that is not
// open, or names no patient, leaves the screen without a patient: it shows
// the "open the consultation first" page and loads nothing.

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class Router;

struct SpecialtyPatient {
  QString id;
  QString name;
  bool known = true;  // false: opened for a visit that is not open
};

// The patient of a screen opened with `pathId` and `name`, and `visitId`
// when the route's extra carries one.
SpecialtyPatient resolveSpecialtyPatient(const QString& pathId, const QString& name,
                                         std::optional<qint64> visitId);
// The "visitId" of a route's extra map, when it holds a positive number.
std::optional<qint64> visitIdOfExtra(const QVariant& extra);

class SpecialtyPatientScreen : public QWidget {
  Q_OBJECT
 public:
  const SpecialtyPatient& patient() const { return patient_; }
  QPushButton* floatingButton() const { return floating_; }

 protected:
  // `router` must outlive the screen.
  SpecialtyPatientScreen(Router& router, SpecialtyPatient patient, const QColor& barColour,
                         QWidget* parent);

  // A page of the body with an icon, a bold line and a line under it
  // (objectName + "Title" and objectName + "Text"); `*title` and `*text`
  // receive the labels.
  QWidget* addMessagePage(const QString& objectName, const char16_t* icon, const QColor& iconColour,
                          QLabel** title, QLabel** text);
  // Shows the "open the consultation first" page (for a patient not known).
  void showUnknownVisit();
  void retranslateFrame();

  Router& router_;
  SpecialtyPatient patient_;
  QLabel* title_;
  QHBoxLayout* actions_;
  QStackedWidget* pages_;
  QPushButton* floating_;

  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void placeFloatingButton();

  QWidget* unknownVisit_;
  QLabel* unknownVisitTitle_;
  QLabel* unknownVisitText_;
};

}  // namespace hc
