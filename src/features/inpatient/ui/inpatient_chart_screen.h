#pragma once
// One admission's chart (route "/hospital/inpatient/:admissionId", pushed
// from the inpatient directory and the ward map's bed panel): where the
// patient lies, who admitted them and why, clinical alerts, the bedside
// vitals of the ward rounds and the active prescriptions, in three tabs. It
// only reads, through InpatientNotifier::loadChart after its first frame.
//
// While the chart loads, or when there is none (never delivered and never
// cached), only a progress ring shows. Round times show in local time; a
// value missing from the chart shows "--".

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace hc {

class InpatientNotifier;

class InpatientChartScreen : public QWidget {
  Q_OBJECT
 public:
  // `inpatients` must outlive the screen.
  InpatientChartScreen(InpatientNotifier& inpatients, qint64 admissionId,
                       QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }

 private:
  void render();

  InpatientNotifier& inpatients_;
  qint64 admissionId_;
  QLabel* title_;
  QStackedWidget* content_;
  QWidget* loading_;
  QTabWidget* tabs_;
  QVBoxLayout* overview_;
  QVBoxLayout* vitals_;
  QVBoxLayout* medications_;
};

}  // namespace hc
