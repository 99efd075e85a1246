#pragma once
// One-click discharge with billing: the patient's unbilled charges as the
// server compiles them (gross, insurance share, net payable, the itemised
// ledger), a discharge summary, and one call that closes the stay, bills it
// and sends the bed to sanitation.
//
// Registered as the feature dialog "DischargeBillingDialog" {admissionId,
// patientId, patientName, bedLabel}, opened by the shell's
// openDischargeBillingSheet (the bed panel of the ward map, the quick-action
// hub). The stay is checked against the board first (resolveDischargeStay):
// the bed holding the admission names the patient whose charges show; an
// admission no bed holds is shown only with the opener's own patient id, and
// otherwise the sheet says it cannot tell whose stay it is and sends nothing
// (it waits for a board load that is running before it decides).
//
// Both calls are online only. A failed charges load shows its error and a
// retry instead of the amounts; confirming then asks once more (the server
// bills the stay whatever the sheet could show). Confirming asks for device
// authentication with the discharge's reason; a refusal sends nothing. A
// finalization that went through closes the sheet, reloads the board and
// shows the green confirmation; any failure (also a reply whose status is not
// "success": its message) shows in red with the sheet open and the button
// enabled again. After each wait the sheet acts only while still shown.

#include "core/bilingual.h"
#include "features/inpatient/data/discharge_charges.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

template <typename T>
class RowListModel;

class BedActionsRepository;
class IpdBusyButton;
class IpdNotifier;
struct DialogArguments;

class DischargeBillingDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    IpdNotifier& board;
    std::shared_ptr<BedActionsRepository> actions;
  };

  enum class Phase { loading, loaded, loadFailed, refused };

  static const Bilingual& titleText();      // "1-Click Discharge & Billing"
  static const Bilingual& confirmText();    // "CONFIRM DISCHARGE & ROUTE INVOICE"
  static const Bilingual& finalizedText();  // "✅ Inpatient stay finalized, ..."
  static const Bilingual& unknownStayText();
  static const Bilingual& chargesFailedText();
  static const Bilingual& confirmAgainText();
  // The summary the sheet starts with, in the user's language ("Clinical
  // discharge finalized. ...").
  static const Bilingual& defaultSummaryText();

  DischargeBillingDialog(Dependencies deps, DischargeStay opened, QWidget* parent = nullptr);

  // Loads the charges (the retry button runs it again).
  void loadDischargeCharges();
  // The confirm button's action; nothing while one runs.
  void finalizeInpatientStay();

  Phase phase() const { return phase_; }
  const std::optional<DischargeStay>& stay() const { return stay_; }
  const std::optional<ChargeSummary>& chargeSummary() const { return chargeSummary_; }
  bool isSubmitting() const { return submitting_; }

 Q_SIGNALS:
  void loadFinished();
  // A finalization has ended: whether the stay was closed.
  void finalizeFinished(bool finalized);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> runLoad();
  QCoro::Task<> runFinalize();
  // Settles the stay once the board can tell; true when it is known.
  bool settleStay();
  void setPhase(Phase phase);
  void setSubmitting(bool submitting);
  void renderCharges();
  QWidget* ledgerLine(const ChargeItem& item, bool ruled);
  void retranslate();
  bool stillShown() const;

  Dependencies deps_;
  DischargeStay opened_;
  std::optional<DischargeStay> stay_;
  std::optional<ChargeSummary> chargeSummary_;
  QString loadError_;
  Phase phase_ = Phase::loading;
  bool submitting_ = false;
  bool confirmedWithoutCharges_ = false;
  QMetaObject::Connection waitForBoard_;

  QLabel* title_;
  QLabel* subtitle_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* chargesPage_;
  QWidget* failedPage_;
  QWidget* refusedPage_;
  QLabel* refusedText_;
  QLabel* failedText_;
  QPushButton* retry_;
  QWidget* summaryCard_;
  QLabel* grossLabel_;
  QLabel* grossValue_;
  QLabel* insuranceLabel_;
  QLabel* insuranceValue_;
  QLabel* netLabel_;
  QLabel* netValue_;
  QLabel* ledgerTitle_;
  // The stay's charges, a lazily built list (or the text that there are
  // none).
  struct LedgerLine {
    ChargeItem item;
    bool ruled = false;  // a rule parts it from the line above
    QString language;    // a line of the other language is built again
    bool operator==(const LedgerLine&) const = default;
  };
  RowListModel<LedgerLine>* ledgerLines_;
  QLabel* noItems_;
  std::size_t ledgerBinds_ = 0;  // each line is built anew when bound
  QLabel* summaryLabel_;
  QPlainTextEdit* summary_;
  QLabel* warning_;
  IpdBusyButton* confirm_;
};

// The factory of "DischargeBillingDialog": the application's board and the
// BedActionsRepository of the service locator.
QWidget* buildDischargeBillingDialog(const DialogArguments& arguments);

}  // namespace hc
