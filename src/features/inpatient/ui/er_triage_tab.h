#pragma once
// The "ER Triage" tab of the bed board: every emergency case the board
// loaded, whatever its status, as a collapsible card (triage badge, name,
// complaint, level chip) whose "Admit to IPD" opens ErCaseAdmissionSheet.
// Without cases: "No active ER cases.". Pulling down (or F5) reloads the
// cases. Open cards stay open across reloads.
//
// ErCaseAdmissionSheet admits the case's patient to a free ward bed through
// InpatientNotifier::admitFromEr (device authentication, then the admission
// posted or queued in the outbox). Its bed choices are the board's free beds
// when it opened; with none it warns "No available beds in the facility.
// Cannot admit." and cannot confirm. "CONFIRM ADMISSION" is disabled while no
// bed is chosen, while the inpatient notifier loads and while its own
// admission runs. An admission that went through emits admitted and closes
// the sheet (the bed board shows the notice and the tab reloads the board);
// one that did not keeps the sheet with its values and shows why (the
// server's message, or the refused authentication) in red inside it.

#include "features/inpatient/data/bed.h"
#include "features/inpatient/data/ipd_board_records.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class InpatientNotifier;
class IpdBusyButton;
class IpdNotifier;
struct IpdBoardState;

class ErCaseCard : public QWidget {
  Q_OBJECT
 public:
  ErCaseCard(ErCaseSummary erCase, bool expanded, QWidget* parent = nullptr);

  const ErCaseSummary& erCase() const { return case_; }
  bool isExpanded() const;
  void setExpanded(bool expanded);

 Q_SIGNALS:
  void expandedChanged(qint64 caseId, bool expanded);
  void admitRequested(const hc::ErCaseSummary& erCase);

 private:
  ErCaseSummary case_;
  QWidget* body_;
};

class ErTriageTab : public QWidget {
  Q_OBJECT
 public:
  // `board` and `inpatients` must outlive the tab.
  ErTriageTab(IpdNotifier& board, InpatientNotifier& inpatients, QWidget* parent = nullptr);

  void render(const IpdBoardState& state);
  std::vector<ErCaseCard*> cards() const;
  // Opens the admission sheet of `erCase` over the tab.
  void openAdmission(const ErCaseSummary& erCase);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  IpdNotifier& board_;
  InpatientNotifier& inpatients_;
  std::vector<ErCaseSummary> cases_;
  QString language_;
  bool built_ = false;
  std::set<qint64> expanded_;
  QStackedWidget* pages_;
  QLabel* emptyText_;
  QVBoxLayout* column_;
};

class ErCaseAdmissionSheet : public SheetCard {
  Q_OBJECT
 public:
  // "No available beds in the facility. Cannot admit." (English in both languages).
  static QString noBedsText();

  // `freeBeds`: the choices, taken now.
  ErCaseAdmissionSheet(InpatientNotifier& inpatients, ErCaseSummary erCase,
                       std::vector<Bed> freeBeds, bool arabic, QWidget* parent = nullptr);

  // The button's action: nothing without a bed or while one runs.
  void confirm();
  QComboBox* bedChoices() const { return beds_; }
  QPlainTextEdit* diagnosisField() const { return diagnosis_; }
  IpdBusyButton* confirmButton() const { return confirm_; }
  // The reason shown for the last admission that did not go through.
  QLabel* failureLabel() const { return failure_; }

 Q_SIGNALS:
  // An admission went through (posted or queued).
  void admitted();

 private:
  QCoro::Task<> runAdmission(qint64 bedId, QString diagnosis);
  void refreshButton();

  InpatientNotifier& inpatients_;
  ErCaseSummary case_;
  bool submitting_ = false;
  QComboBox* beds_ = nullptr;
  QPlainTextEdit* diagnosis_;
  QLabel* failure_;
  IpdBusyButton* confirm_;
};

}  // namespace hc
