#pragma once
// The chargemaster ("/hospital/chargemaster"): the facility's tariffs, one
// catalog at a time, in an editable grid.
//
// Six chips choose the catalog (procedures, lab tests, radiology,
// medications, assisted devices, implants); the search field filters the
// rows by name, Arabic name or category (filteredChargeItems), and once the
// grid has loaded a filter row under the column titles filters each column.
// Enter edits the current cell, and in a cell being edited commits and
// moves one row down; only the tariff is editable. A committed tariff that
// does not read as a price of 0 or more (readPriceText) is never sent: the
// old price stays and an amber message says why. The bar's download button
// exports the catalog shown (ChargemasterNotifier::exportCsv), its tuning
// button opens BulkTariffAdjustSheet.
//
// Each new error of the notifier shows once in red, each new success once in
// green, and then the texts are cleared.

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace hc {

class BottomSheet;
class ChargeItemTableModel;
class ChargemasterNotifier;
class ColumnFilterHeader;
class ColumnFilterProxyModel;
class Router;
struct ChargemasterState;

class ChargemasterScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (chargemasterProvider(), which loads when it is made).
  explicit ChargemasterScreen(Router& router, ChargemasterNotifier* notifier = nullptr,
                              QWidget* parent = nullptr);

  ChargemasterNotifier& notifier() const;
  bool showsProgress() const;
  QTableView* grid() const { return grid_; }
  ColumnFilterHeader* filterHeader() const { return header_; }
  // The chip of a catalog ("procedure" ...), or nullptr.
  QPushButton* chip(const QString& itemType) const;
  QLineEdit* searchField() const { return search_; }
  QToolButton* exportButton() const { return export_; }
  QToolButton* bulkAdjustButton() const { return bulk_; }

  // The bulk adjustment sheet over this screen's window.
  BottomSheet* openBulkAdjust();

 private:
  void onState(const ChargemasterState& state);
  void render(const ChargemasterState& state);
  void retranslate();
  void choose(const QString& itemType);
  void editPrice(qint64 itemId, const QString& text);

  QPointer<ChargemasterNotifier> notifier_;
  // The texts of the state seen last, so each new one shows once.
  std::optional<QString> lastError_;
  std::optional<QString> lastSuccess_;
  bool sawLoading_ = false;
  bool filterRowOn_ = false;

  QLabel* title_;
  QToolButton* export_;
  QToolButton* bulk_;
  std::map<QString, QPushButton*> chips_;
  QLineEdit* search_;
  QStackedWidget* body_;
  QWidget* loading_;
  ChargeItemTableModel* model_;
  ColumnFilterProxyModel* filter_;
  ColumnFilterHeader* header_;
  QTableView* grid_;
};

}  // namespace hc
