#pragma once
// One case of the emergency board: a card bordered in its level's colour
// with the badge "P1" ... "P5", the patient's name and the complaint; a click
// on its head opens it to show the vital chips, the trauma mechanism and one
// action: "Admit to Inpatient" for a case that is not admitted (disabled,
// with a pending-sync hint, for a case made on this device and not yet
// loaded from the server), else "Admitted to Inpatient • View Ward Map".
//
// Chips: SpO2 (alarming below 92), HR (above 120), BP (never), Temp (above
// 38.5) and GCS (below 14); a missing value shows "--" and is never alarming.
//
// A card is a row of the board's lazily built list: made once, then bound
// (bind) to whichever case scrolls into its place. The frame, the badge and
// the chips are painted, not styled by style sheets.

#include "features/acute/data/triage_case.h"

#include <QColor>
#include <QFrame>

#include <vector>

class QLabel;
class QPushButton;

namespace hc {

class PillLabel;

// The board's colour of a level: red #D63B3B, orange #F97316, yellow
// #F4920A, green #0088FE (blue on this board), blue #16C60C (green here).
QColor triageLevelColor(TriageAcuityLevel level);

class TriageCaseCard : public QFrame {
  Q_OBJECT
 public:
  explicit TriageCaseCard(QWidget* parent = nullptr);
  TriageCaseCard(const TriageCase& triageCase, bool arabic, bool expanded = false,
                 QWidget* parent = nullptr);

  // Shows `triageCase`, open or closed.
  void bind(const TriageCase& triageCase, bool arabic, bool expanded);

  qint64 caseId() const { return caseId_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

 Q_SIGNALS:
  // The head was clicked and the card opened or closed.
  void expandedChanged(qint64 caseId, bool expanded);
  // "Admit to Inpatient".
  void admitRequested();
  // "Admitted to Inpatient • View Ward Map".
  void wardMapRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class ActionLook { none, admit, admitted };

  qint64 caseId_ = 0;
  bool expanded_ = false;
  bool admitted_ = false;
  ActionLook actionLook_ = ActionLook::none;
  QColor border_;
  QWidget* head_;
  QWidget* details_;
  QLabel* chevron_;
  PillLabel* badge_;
  QLabel* name_;
  QLabel* complaint_;
  std::vector<PillLabel*> chips_;
  QLabel* mechanism_;
  QLabel* pendingSync_;
  QPushButton* action_;
};

}  // namespace hc
