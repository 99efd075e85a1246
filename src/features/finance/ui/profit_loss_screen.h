#pragma once
// The income statement of a chosen period ("/finance/reports/pnl"): the
// period, the net operating income with its margin, the revenues, the
// direct medical costs with the gross profit, the operating overheads, and
// the final net income.
//
// Every amount but the margin shows in the display currency chosen in the
// title bar's menu (YER, USD at 530 rials, SAR at 140 rials; two decimals
// and the code). The currency and the period live in the reports notifier's
// state (financialReportsProvider()); choosing a currency fetches nothing.
// "Select Dates" picks a span between 2020-01-01 and a year from today and
// hands it to setReportPeriod, which reloads the statement and the
// departments (not the balance sheet). The period line shows the state's
// dates, whatever dates the statement shown (a cached one) carries.

#include "core/money.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class FinancialReportsNotifier;
class Router;

// `amount` rials shown in `currency` ("USD" ÷ 530, "SAR" ÷ 140, else as it
// is): "-1.00 USD".
QString displayAmountText(Money amount, const QString& currency);

class ProfitLossScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (financialReportsProvider()).
  explicit ProfitLossScreen(Router& router, FinancialReportsNotifier* notifier = nullptr,
                            QWidget* parent = nullptr);

  FinancialReportsNotifier& notifier() const;
  bool showsProgress() const;
  QComboBox* currencyMenu() const { return currency_; }
  QPushButton* selectDatesButton() const { return selectDates_; }
  QLabel* periodLabel() const { return period_; }
  QLabel* netIncomeLabel() const { return headline_; }
  // The margin chip; its "negative" property tells the red tint.
  QLabel* marginChip() const { return margin_; }

  // "Select Dates": resumes once the picked period's statement has arrived.
  QCoro::Task<> selectDates();

 private:
  void render();

  QPointer<FinancialReportsNotifier> notifier_;
  QLabel* title_;
  QComboBox* currency_;
  QStackedWidget* body_;
  QWidget* loading_;
  QLabel* periodCaption_;
  QLabel* period_;
  QPushButton* selectDates_;
  QWidget* headlinePanel_;
  QLabel* headlineCaption_;
  QLabel* headline_;
  QLabel* margin_;
  QVBoxLayout* sections_;
};

}  // namespace hc
