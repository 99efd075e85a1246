#pragma once
// FinancialReportsNotifier: the financial statements over
// FinanceLedgerRepository, holding FinancialReportsState. The CFO hub, the
// balance sheet and the profit and loss screens watch the same state.
//
//   FinancialReportsNotifier& reports = financialReportsProvider().get();
//   connect(&reports, &FinancialReportsNotifier::stateChanged, this, &Screen::render);
//
// financialReportsProvider() creates it on first use with the locator's
// repository and the state of the current month, starts loadAll(), and keeps
// it for the rest of the run.
//
//   loadAll             isLoading, error cleared; the three loads run
//                       together; isLoading ends false (an error stays).
//   loadProfitAndLoss, loadBalanceSheet, loadDepartmentProfitability
//                       one report each, for the state's dates as they are
//                       when the load starts; each writes only its own field.
//                       The repository answers from its cache when the server
//                       fails; a failure of that too is reported ("Failed to
//                       compute Profit & Loss statement", "Failed to compute
//                       Balance Sheet", "Failed to compute Departmental
//                       Profitability"), kept as error, and the report keeps
//                       its previous value.
//   setAsOfDate         the day, then the balance sheet alone reloads.
//   setReportPeriod     the period, then the profit and loss and the
//                       departments reload together; not the balance sheet.
//   setDisplayCurrency  the display currency only; nothing is fetched.
// isLoading runs from the start of loadAll, setAsOfDate or setReportPeriod
// until the loads it started have ended.
//
// No operation throws. Error texts are the shared error mapper's, in Arabic.
// Main thread only; coroutines stop touching the notifier once it is gone.

#include "core/clock.h"
#include "core/notifier_holders.h"
#include "features/finance/state/financial_reports_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class FinanceLedgerRepository;

class FinancialReportsNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts from FinancialReportsState::initial at the clock's now (appClock()
  // when null).
  explicit FinancialReportsNotifier(std::shared_ptr<FinanceLedgerRepository> repository,
                                    Clock* clock = nullptr, QObject* parent = nullptr);
  ~FinancialReportsNotifier() override;

  const FinancialReportsState& state() const { return state_; }

  QCoro::Task<> loadAll();
  QCoro::Task<> loadProfitAndLoss();
  QCoro::Task<> loadBalanceSheet();
  QCoro::Task<> loadDepartmentProfitability();
  QCoro::Task<> setAsOfDate(QDateTime asOf);
  QCoro::Task<> setReportPeriod(QDateTime start, QDateTime end);
  // "YER", "USD" or "SAR".
  void setDisplayCurrency(const QString& currency);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::FinancialReportsState& state);

 private:
  void setState(FinancialReportsState next);
  // Reports `failure` under `context` and keeps it as error.
  QCoro::Task<> keepFailure(QString context, std::exception_ptr failure);

  std::shared_ptr<FinanceLedgerRepository> repository_;
  FinancialReportsState state_;
};

// The holder of the financial statements' notifier (see above).
LifelongNotifierHolder<FinancialReportsNotifier>& financialReportsProvider();

}  // namespace hc
