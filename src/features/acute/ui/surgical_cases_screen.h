#pragma once
// The surgeon's surgical cases ("/doctor/surgeries"): the finance
// workspace's surgery cases split into the tabs "Planned" (status exactly
// "planned") and "Completed" (every other status), one card per case with
// its status badge and the "Operative Report" button, which opens the
// case's report on top of this screen with {"caseName": the case's name}.
//
// It holds no state of its own: it watches the finance notifier
// (financeProvider() unless one is given), whose creation loads the cases,
// so each opening reads them afresh unless another finance screen keeps the
// notifier alive. Texts follow the language.

#include "features/finance/state/finance_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;

namespace hc {

class FinanceNotifier;
class LazyListView;
class Router;
template <typename T>
class RowListModel;

class SurgicalCasesScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen.
  explicit SurgicalCasesScreen(Router& router, FinanceNotifier* notifier = nullptr,
                               QWidget* parent = nullptr);

  enum Tab { planned = 0, completed = 1 };
  QTabBar* tabs() const { return tabs_; }
  // The page of `tab` (its cards, built as they scroll into view, are
  // "surgicalCaseCard_<id>").
  QWidget* page(Tab tab) const;

  struct CasesPage {
    QScrollArea* scroll = nullptr;
    LazyListView* list = nullptr;
    RowListModel<SurgeryCase>* rows = nullptr;
    QWidget* empty = nullptr;
    QLabel* emptyText = nullptr;
  };

 private:
  void render(const FinanceState& state);
  void retranslate();
  void fillPage(CasesPage& page, std::vector<SurgeryCase> cases, bool relabel);
  void openReport(const SurgeryCase& surgery);

  Router& router_;
  QPointer<FinanceNotifier> notifier_;
  QLabel* title_;
  QTabBar* tabs_;
  QStackedWidget* body_;
  QWidget* loading_;
  QStackedWidget* pages_;
  CasesPage planned_;
  CasesPage completed_;
  QString listedLanguage_;
};

}  // namespace hc
