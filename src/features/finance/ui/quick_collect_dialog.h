#pragma once
// The quick collect (featureDialogRegistry()'s "QuickCollectDialog", behind
// the hub's and the front desk till's "openQuickCollectSheet"): payment for
// one of the front desk's pending bills or tasks, resolved on the server,
// with a printed receipt.
//
// The list follows the front desk's pendingTasks ("<patient> - <task type>
// (<expected amount> YER)"); without tasks only the title and "No pending
// bills/tasks found to collect." show. After its first frame the dialog
// starts ReceptionNotifier::refreshAll. Choosing a task puts its expected
// amount in the field, which the cashier may lower. "COLLECT & PRINT
// RECEIPT" is enabled only with a task chosen and no collection running; an
// emptied amount does nothing; one that does not read as a number is sent
// as 0. The collection is online only (ReceptionNotifier::resolveTask):
// posted, the front desk has reloaded, the receipt "INV-<task id>" prints
// (not waited for) and the sheet closes with the green "Payment collected &
// logged to drawer!". Refused: nothing prints, the sheet and its fields
// stay, and the mapper's text shows in red. A task that has left the list
// by the time the button is pressed is refused before anything is sent.

#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"
#include "core/json.h"

#include <optional>
#include <vector>

class QComboBox;
class QPlainTextEdit;

namespace hc {

class ReceptionNotifier;
struct ReceptionState;

class QuickCollectDialog : public CashDialog {
  Q_OBJECT
 public:
  static const Bilingual& taskGoneText();

  // `desk` may be null: nothing is listed or collected.
  QuickCollectDialog(bool arabic, ReceptionNotifier* desk, QWidget* parent = nullptr);

  QComboBox* taskList() const { return tasks_; }
  QLineEdit* amountField() const { return amount_; }
  QPlainTextEdit* noteField() const { return note_; }
  // Whether the "no pending tasks" line shows in place of the form.
  bool showsNoTasks() const;

  void submitQuickCollect();

 protected:
  void updateActionButton() override;

 private:
  void showTasks(const ReceptionState& state);
  void chooseTask(int index);

  QPointer<ReceptionNotifier> desk_;
  std::vector<Json> shown_;
  std::optional<qint64> selected_;
  QWidget* form_;
  QLabel* empty_;
  QComboBox* tasks_;
  QLineEdit* amount_;
  QPlainTextEdit* note_;
};

}  // namespace hc
