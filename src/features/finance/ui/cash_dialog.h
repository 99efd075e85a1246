#pragma once
// The frame of the finance cash dialogs (the journal vouchers, the converter
// and the cashier's quick dialogs): what each of them shares beyond the
// shell's SheetCard header and SheetActionButton. It adds no card or header
// of its own.
//
//   class PettyCashDialog : public CashDialog {
//     PettyCashDialog(bool arabic) : CashDialog(arabic, nullptr) {
//       QVBoxLayout* column = buildCard({u"payments"_s, kGreen, title, subtitle});
//       ...
//       column->addWidget(makeActionButton(u"check"_s, label, kBlue));
//       connect(actionButton(), &QPushButton::clicked, this, &PettyCashDialog::submit);
//     }
//     void submit() {
//       if (!beginSubmission()) return;
//       launch([self = QPointer<PettyCashDialog>(this), ...]() -> QCoro::Task<> {
//         const FinanceOutcome outcome = co_await ...;
//         if (!endSubmission(self)) co_return;  // closed meanwhile: nothing more
//         self->finishWrite(outcome.report(posted, self->isArabic()));
//       });
//     }
//   };
//
// Submitting: beginSubmission() sets the action button busy (disabled, a
// progress ring in place of its icon and label) and answers false while a
// submission runs already. endSubmission(dialog), called after every wait,
// answers false when the dialog is gone or its sheet is closing (then
// nothing may be touched or shown), else clears the busy state and answers
// true.
//
// Messages: green #16C60C or red #D63B3B, 4 s, in the window's message bar.
// closeWithMessage closes the sheet first and shows the message in the
// window that held it, so it stays after the sheet is gone. finishWrite
// tells what became of a write: kept (posted or queued) closes the sheet
// with its text in green; refused keeps the sheet and every field, with the
// text in red.

#include "core/offline/write_report.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>

class QLineEdit;
class QVBoxLayout;

namespace hc {

class CashDialog : public SheetCard {
  Q_OBJECT
 public:
  bool isSubmitting() const { return submitting_; }
  // The full-width action button; nullptr until makeActionButton ran.
  SheetActionButton* actionButton() const { return action_; }

  // #16C60C and #D63B3B.
  static QColor successColour();
  static QColor errorColour();

 protected:
  CashDialog(bool arabic, QWidget* parent);

  // The dialog's one action button (white icon and label on `background`),
  // object name "cashDialogAction"; the caller places it.
  SheetActionButton* makeActionButton(const QString& icon, const QString& label,
                                      const QColor& background);

  // A caption (labelLarge, subdued) and under it a one-line field named
  // `name`, with `icon` in `iconColour` at its start when given.
  QLineEdit* addCashField(QVBoxLayout* column, const QString& name, const QString& caption,
                          const QString& icon = {}, const QColor& iconColour = {});
  // An amount field's font: monospace figures, bold, `pixelSize`.
  static QFont cashAmountFont(int pixelSize);

  // Starts a submission; false (nothing changed) while one runs.
  bool beginSubmission();
  // After a wait: false when `dialog` is gone or no longer shown, else ends
  // the submission and answers true.
  template <typename D>
  static bool endSubmission(const QPointer<D>& dialog) {
    return dialog && static_cast<CashDialog*>(dialog.data())->finishSubmission();
  }

  // The action button's busy state follows the submission; a dialog with
  // more reasons to hold its button overrides this (and calls it first).
  virtual void updateActionButton();

  void showCashMessage(const QString& text, bool success);
  void closeWithMessage(const QString& text, bool success);
  void finishWrite(const WriteReport& report);

 private:
  bool finishSubmission();

  SheetActionButton* action_ = nullptr;
  bool submitting_ = false;
};

}  // namespace hc
