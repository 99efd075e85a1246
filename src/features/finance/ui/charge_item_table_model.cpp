/*
 * Feeds charge items to a table view and turns a committed tariff cell into a signal instead of a
 * change. Lists arrive whole through setItems, which picks between a model reset and row-by-row
 * updates; data then reads the stored item for each role. An edit travels the other way: flags
 * opens the tariff column, the editor starts from the EditRole text, and setData hands the item's
 * id and the typed text to priceEdited. Stored items change through setItems alone.
 */
#include "features/finance/ui/charge_item_table_model.h"

#include "core/i18n/display_text.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "features/finance/ui/finance_ui_parts.h"

namespace hc {

using namespace Qt::StringLiterals;

void ChargeItemTableModel::setItems(std::vector<ChargeItem> items) {
  // Rows match by id and item type at the same position. Ids 4, 7 coming back as 4, 7 keep the
  // rows even with other prices; 7, 4 or 4, 7, 9 reset the model. The size test comes first, so
  // std::equal cannot read past the end of items_.
  const bool sameRows =
      items.size() == items_.size() && std::equal(items.begin(), items.end(), items_.begin(),
                                                  [](const ChargeItem& a, const ChargeItem& b) {
                                                    return a.id == b.id && a.itemType == b.itemType;
                                                  });
  if (!sameRows) {
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
    return;
  }
  for (std::size_t row = 0; row < items.size(); ++row) {
    if (items[row] == items_[row]) continue;
    // Stored before the signal, because a view may read the row again as soon as dataChanged
    // reaches it.
    items_[row] = std::move(items[row]);
    const int r = static_cast<int>(row);
    Q_EMIT dataChanged(index(r, 0), index(r, columnTotal - 1));
  }
}

void ChargeItemTableModel::setTitles(const QStringList& titles) {
  titles_ = titles;
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnTotal - 1);
}

int ChargeItemTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int ChargeItemTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnTotal;
}

QVariant ChargeItemTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ChargeItem& item = items_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      switch (column) {
        case idColumn: return formatGrouped(static_cast<double>(item.id));
        case nameColumn: return item.name;
        case nameArColumn: return item.nameAr;
        case categoryColumn: return item.category;
        case priceColumn:
          // Kept whole left to right, so "YER" follows the figure in Arabic too.
          return leftToRightIsolated(formatGrouped(item.price.toDouble(), 2) + u' ' +
                                     item.currency);
        default: return {};
      }
    case Qt::EditRole:
      if (column == priceColumn) return fromStd(item.price.toFixed(2));
      // The other columns answer with their display text, so the number column gives grouped text
      // here; the plain id comes from kItemIdRole.
      return data(index, Qt::DisplayRole);
    case Qt::FontRole:
      if (column == priceColumn) return figuresFont(14, QFont::Bold);
      return {};
    case Qt::ForegroundRole:
      if (column == priceColumn) return finance_colours::green;
      return {};
    case Qt::TextAlignmentRole:
      if (column == idColumn || column == priceColumn)
        return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
      return QVariant::fromValue(Qt::AlignLeading | Qt::AlignVCenter);
    case kItemIdRole: return item.id;
    default: return {};
  }
}

QVariant ChargeItemTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // titles_ is empty until setTitles has run, and a section without a title gets an empty value.
  if (section < 0 || section >= titles_.size()) return {};
  return titles_.at(section);
}

Qt::ItemFlags ChargeItemTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == priceColumn) flags |= Qt::ItemIsEditable;
  return flags;
}

bool ChargeItemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != priceColumn ||
      index.row() >= rowCount())
    return false;
  // The id still names the right item if the rows have moved by the time a listener acts.
  Q_EMIT priceEdited(items_[static_cast<std::size_t>(index.row())].id, value.toString());
  return false;
}

}  // namespace hc
