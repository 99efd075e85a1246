#pragma once
// The front desk's third tab, "POS Collections": the desk's till and the
// billing tasks the clinic raised for it.
//
// The till card follows ReceptionState::activeShift: closed, it asks for a
// starting float and opens a shift; open, it shows the shift and closes it
// through the reconcile sheet (counted cash and notes). Only while a shift is
// open the pending tasks are listed; "COLLECT & PRINT" opens finance's quick
// collect dialog (runAreaOpener "openQuickCollectSheet"), which lists the
// tasks itself.
//
// The starting float is 0 when left empty; a float or a counted cash amount
// that is unreadable ("abc") or negative ("-50") is refused in red before
// anything is sent ("Please enter a valid cash amount to reconcile." for the
// count).
//
// Both till writes are online only and answer their outcome: while one runs
// its button is disabled; a refusal shows its message in red; the green
// close message follows only a close the server accepted.

#include "core/json.h"
#include "features/reception/state/reception_state.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace hc {

class ReceptionNotifier;
template <typename T>
class RowListModel;

// A typed amount of cash (core/typed_entry.h: "1,500.25"); none for text
// that is not one (the empty text included) and for a negative amount.
std::optional<double> readTillAmount(const QString& text);

class PosCollectionsTab : public QWidget {
  Q_OBJECT
 public:
  explicit PosCollectionsTab(ReceptionNotifier& notifier, QWidget* parent = nullptr);

  void render(const ReceptionState& state);

  // The tab's content for `state`: the till card, then (shift open only) the
  // collections section, whose list shows the pending tasks of render().
  QWidget* buildPosTab(const ReceptionState& state);
  QWidget* buildOpenTillCard();
  QWidget* buildActiveShiftCard(const Json& shift);
  // A label at the start and its value in bold at the end, both elided.
  QWidget* buildTillInfoRow(const QString& label, const QString& value, const QString& objectName);
  QWidget* buildPendingTaskCard(const Json& task);
  // The reconcile sheet for shift `shiftId` over `context`.
  void openReconcileCloseSheet(QWidget* context, qint64 shiftId);

 private:
  void openTill();

  QPointer<ReceptionNotifier> notifier_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  QLineEdit* floatField_ = nullptr;
  QPointer<QPushButton> openButton_;
  bool opening_ = false;
  // The pending tasks, shown in a lazily built list of the content (or, with
  // none, its message).
  RowListModel<Json>* tasks_;
  QPointer<QWidget> taskList_;
  QPointer<QWidget> noTasks_;
  // What the content was built for.
  std::optional<Json> builtShift_;
  QString builtLanguage_;
  bool built_ = false;
};

// The sheet that reconciles and closes a shift.
class ReconcileCloseSheet : public QWidget {
  Q_OBJECT
 public:
  ReconcileCloseSheet(ReceptionNotifier& notifier, qint64 shiftId, QWidget* messageContext,
                      QWidget* parent = nullptr);

  qint64 shiftId() const { return shiftId_; }

 private:
  void confirm();

  QPointer<ReceptionNotifier> notifier_;
  qint64 shiftId_;
  QPointer<QWidget> messageContext_;
  QLineEdit* counted_;
  QPlainTextEdit* notes_;
  QPushButton* confirm_;
};

}  // namespace hc
