#pragma once
// A grid's filter row: a horizontal header with a text field under the title
// of each filterable column, and the proxy model that keeps the rows whose
// cells contain every field's text.
//
//   auto* proxy = new ColumnFilterProxyModel(this);
//   proxy->setSourceModel(model);
//   table->setModel(proxy);
//   auto* header = new ColumnFilterHeader(table);
//   table->setHorizontalHeader(header);
//   header->setFilterable(actionsColumn, false);
//   connect(header, &ColumnFilterHeader::filterChanged, proxy,
//           &ColumnFilterProxyModel::setColumnFilter);
//
// The fields follow their sections when columns are resized or the grid
// scrolls sideways, also right to left.

#include <QHeaderView>
#include <QPointer>
#include <QSortFilterProxyModel>

#include <map>
#include <set>
#include <vector>

class QLineEdit;
class QTableView;

namespace hc {

// Keeps the source rows whose display text in each filtered column contains
// that column's filter text, ignoring case, bidi marks and the separators of
// digit groups; an empty text filters nothing.
class ColumnFilterProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void setColumnFilter(int column, const QString& text);
  QString columnFilter(int column) const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::map<int, QString> filters_;
};

class ColumnFilterHeader : public QHeaderView {
  Q_OBJECT
 public:
  // Becomes `table`'s horizontal header's replacement; the caller sets it.
  explicit ColumnFilterHeader(QTableView* table);

  // Columns are filterable unless switched off (an actions column).
  void setFilterable(int column, bool filterable);
  // The field of `column`, or nullptr (not filterable, or no such column).
  QLineEdit* filterField(int column) const;
  // The placeholder of every field.
  void setPlaceholderText(const QString& text);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // The text of `column`'s field changed.
  void filterChanged(int column, const QString& text);

 protected:
  void updateGeometries() override;

 private:
  void rebuildFields();
  void placeFields();
  // The strip under the titles that holds the fields.
  int fieldStripHeight() const;

  QPointer<QTableView> table_;
  std::vector<QLineEdit*> fields_;
  std::set<int> unfilterable_;
  QString placeholder_;
};

}  // namespace hc
