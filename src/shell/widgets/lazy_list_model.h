#pragma once
// The rows of a lazily built list (LazyListView, ui/lazy_list_view.h): how
// many there are, the key that names each row across updates, and what an
// update changed.
//
//   RowListModel<QueueEntry> rows_{[](const QueueEntry& e) { return QString::number(e.id); }};
//   rows_.setRows(state.appointments);   // every render: only the rows that differ are told
//   const QueueEntry& entry = rows_.at(index);
//
// setRows compares the new rows with the rows held: the same keys in the same
// order report the rows whose contents differ (rowsChanged), which a view
// binds again in place; any other difference (rows added, removed or moved)
// reports rowsReplaced, after which a view keeps its place by the keys. Keys
// should be unique; with duplicates, rowOfKey answers the first. Main thread
// only.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <concepts>
#include <functional>
#include <utility>
#include <vector>

namespace hc {

class LazyListModel : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual int rowCount() const = 0;
  // The row's identity: the same record keeps its key from one update to the
  // next.
  virtual QString rowKey(int row) const = 0;
  // The first row whose key is `key`; -1 when none.
  virtual int rowOfKey(const QString& key) const;

 Q_SIGNALS:
  // Rows came, went or moved: every index may name another record now.
  void rowsReplaced();
  // The same records in the same places; those at `rows` (ascending) show
  // something new.
  void rowsChanged(const QList<int>& rows);
};

// A model over a vector of records. Rows are compared with operator== when T
// has one; without it every row of an unchanged key sequence counts as
// changed.
template <typename T>
class RowListModel final : public LazyListModel {
 public:
  using KeyOf = std::function<QString(const T&)>;

  explicit RowListModel(KeyOf keyOf, QObject* parent = nullptr)
      : LazyListModel(parent), keyOf_(std::move(keyOf)) {}

  int rowCount() const override { return static_cast<int>(rows_.size()); }
  QString rowKey(int row) const override { return keys_[static_cast<std::size_t>(row)]; }
  int rowOfKey(const QString& key) const override { return index_.value(key, -1); }

  const T& at(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  const std::vector<T>& rows() const { return rows_; }
  bool isEmpty() const { return rows_.empty(); }

  // Takes `rows` and tells what changed (nothing when nothing did).
  void setRows(std::vector<T> rows) {
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (const T& row : rows) keys.push_back(keyOf_(row));
    if (keys == keys_) {
      QList<int> changed;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if constexpr (std::equality_comparable<T>) {
          if (rows[i] == rows_[i]) continue;
        }
        changed.push_back(static_cast<int>(i));
      }
      rows_ = std::move(rows);
      if (!changed.isEmpty()) Q_EMIT rowsChanged(changed);
      return;
    }
    rows_ = std::move(rows);
    keys_ = std::move(keys);
    index_.clear();
    index_.reserve(static_cast<qsizetype>(keys_.size()));
    for (std::size_t i = keys_.size(); i-- > 0;) index_.insert(keys_[i], static_cast<int>(i));
    Q_EMIT rowsReplaced();
  }

 private:
  KeyOf keyOf_;
  std::vector<T> rows_;
  std::vector<QString> keys_;
  QHash<QString, int> index_;
};

}  // namespace hc
