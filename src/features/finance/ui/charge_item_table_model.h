#pragma once
// The chargemaster grid's rows: one ChargeItem per row in five columns
// (number, English name, Arabic name, category, tariff). Only the tariff is
// editable; a committed tariff changes nothing here: the model reports the
// text as typed (priceEdited) and shows the new price once the notifier's
// state carries it.
//
//   number    "#,###"                    "1,024"
//   tariff    "#,##0.00" and the currency "1,500.00 YER", bold figures in
//             #16C60C; edited as "1500.00"
//
// setItems keeps the rows (and the view's current cell and editor) when the
// same items come back in the same order, telling the view only the rows
// whose values changed; another list resets the model.

#include "features/finance/data/charge_item.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace hc {

class ChargeItemTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { idColumn, nameColumn, nameArColumn, categoryColumn, priceColumn, columnTotal };
  // The item's id, on every cell of its row.
  static constexpr int kItemIdRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  void setItems(std::vector<ChargeItem> items);
  const std::vector<ChargeItem>& items() const { return items_; }
  // The column titles, in column order.
  void setTitles(const QStringList& titles);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Reports an edited tariff through priceEdited; answers false, since the
  // cell keeps its value until the state changes.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 Q_SIGNALS:
  // The tariff of the item `itemId` was committed as `text` (as typed).
  void priceEdited(qint64 itemId, const QString& text);

 private:
  std::vector<ChargeItem> items_;
  QStringList titles_;
};

}  // namespace hc
