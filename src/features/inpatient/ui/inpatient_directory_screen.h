#pragma once
// The inpatient directory (route "/hospital/patients"): the admitted patients
// in a sortable grid with a search field and a ward filter, each row opening
// its patient's chart ("/hospital/inpatient/<admission id>").
//
// After its first frame the screen loads the directory with an empty search
// and all wards; Enter in the search field and the refresh action load it
// with the typed text and the chosen ward, and choosing a ward loads at once
// (typing alone loads nothing). The search and the ward live with the
// screen. While the notifier loads: a progress ring; an empty list: "No
// admitted patients found.".
//
// The grid shows each row as received: the patient's name ("Unknown" when
// missing), the ward, the bed and the local date of admission ("--" for a
// missing value); "View Chart" opens the admission of its own row, however
// the grid is sorted.

#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QSortFilterProxyModel;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace hc {

class InpatientNotifier;
class Router;

class InpatientDirectoryScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` and `inpatients` must outlive the screen.
  InpatientDirectoryScreen(Router& router, InpatientNotifier& inpatients,
                           QWidget* parent = nullptr);

  // Loads with the typed search and the chosen ward.
  void reload();
  QTableView* grid() const { return grid_; }

 private:
  void render();
  void retranslate();
  void openRow(const QModelIndex& index);

  QPointer<Router> router_;
  InpatientNotifier& inpatients_;
  QString wardType_;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* refresh_;
  QLineEdit* search_;
  QComboBox* ward_;
  QStackedWidget* content_;
  QWidget* loading_;
  QLabel* empty_;
  QStandardItemModel* rows_;
  QSortFilterProxyModel* sorted_;
  QTableView* grid_;
};

}  // namespace hc
