#pragma once
// The balance sheet as of a chosen day ("/finance/reports/balance-sheet"):
// the server's verdict whether assets equal liabilities and equity (the
// chip of the title bar, the server's flag only), the day asked for, and the
// assets and the liabilities-and-equity cards, side by side when the screen
// is wider than 800 px and stacked otherwise (assets first in the reading
// direction). Amounts are always rials.
//
// The statement is the reports notifier's (financialReportsProvider(),
// which loads it when it is made); the screen keeps nothing of its own.
// "Select Date" picks a day between 2020-01-01 and a year from today and
// hands it to setAsOfDate, which reloads the balance sheet alone.

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class FinanceStatusChip;
class FinancialReportsNotifier;
class Router;

class BalanceSheetScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (financialReportsProvider()).
  explicit BalanceSheetScreen(Router& router, FinancialReportsNotifier* notifier = nullptr,
                              QWidget* parent = nullptr);

  FinancialReportsNotifier& notifier() const;
  bool showsProgress() const;
  bool cardsSideBySide() const;
  FinanceStatusChip* equilibriumChip() const { return chip_; }
  QPushButton* selectDateButton() const { return selectDate_; }
  QWidget* assetsCard() const { return assetsCard_; }
  QWidget* liabilitiesCard() const { return liabilitiesCard_; }

  // "Select Date": resumes once the picked day's balance sheet has arrived.
  QCoro::Task<> selectDate();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void arrangeCards();

  QPointer<FinancialReportsNotifier> notifier_;
  QLabel* title_;
  FinanceStatusChip* chip_;
  QStackedWidget* body_;
  QWidget* loading_;
  QLabel* dateCaption_;
  QLabel* date_;
  QPushButton* selectDate_;
  QBoxLayout* cards_;
  QWidget* assetsCard_;
  QVBoxLayout* assets_;
  QWidget* liabilitiesCard_;
  QVBoxLayout* liabilities_;
};

}  // namespace hc
