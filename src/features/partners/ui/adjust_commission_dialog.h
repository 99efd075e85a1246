#pragma once
// The adjust-commission dialog of a downline agent: the agent's name and one
// percentage field, filled with the current cut as a plain decimal ("20.0").
//
// "Save Changes" reads the field as a decimal number (blanks around it
// allowed, no range enforced); text that is no number leaves the dialog open
// and calls nothing. A number goes to `save` and the dialog closes at once,
// without waiting for the answer; the outcome is the notifier's, shown by the
// screen. "Cancel" closes it.

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace hc {

class CentredDialog;

class AdjustCommissionDialog : public QWidget {
  Q_OBJECT
 public:
  using Save = std::function<void(double cut)>;

  AdjustCommissionDialog(const QString& agentName, double currentCut, Save save,
                         QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }

 private:
  void saveChanges();

  Save save_;
  QLineEdit* field_;
};

// Opens the dialog in the middle of the window of `context`.
CentredDialog* openAdjustCommissionDialog(QWidget* context, const QString& agentName,
                                          double currentCut, AdjustCommissionDialog::Save save);

}  // namespace hc
