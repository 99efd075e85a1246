/*
 * Puts a text field under each filterable column title and hides the rows that do not match. A
 * change in a field leaves the header as filterChanged(); once connected, it reaches
 * setColumnFilter(), which stores the text and refilters. The header keeps one slot per logical
 * column in fields_, null where there is no field. rebuildFields() brings the slots in line with
 * the section count and the switched-off columns, and placeFields() lays the fields over their
 * sections.
 */
#include "shell/widgets/ui/column_filter_header.h"

#include "core/theme/app_fonts.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Space around a field inside its section.
constexpr int kFieldInset = 4;

// A text as it is compared: without the marks that keep numbers and names
// whole in a line of the other direction, and without the separators of
// digit groups, so "125001" finds "125,001 YER".
QString filterForm(QString text) {
  static const QRegularExpression marks(u"[\\x{200E}\\x{200F}\\x{2066}-\\x{2069}]"_s);
  // Applied after the marks are gone, since a mark between comma and digit would hide the
  // separator. Only a comma between two digits goes: "1,250,000" becomes "1250000", while "Aden,
  // 5" stays.
  static const QRegularExpression groupSeparator(u"(?<=\\d),(?=\\d)"_s);
  return text.remove(marks).remove(groupSeparator);
}

}  // namespace

void ColumnFilterProxyModel::setColumnFilter(int column, const QString& text) {
  const QString trimmed = text.trimmed();
  // A column without an entry counts as empty, so typing only spaces, or a space after the text,
  // does not refilter.
  if (columnFilter(column) == trimmed) return;
  filters_[column] = trimmed;
  invalidateFilter();
}

QString ColumnFilterProxyModel::columnFilter(int column) const {
  const auto it = filters_.find(column);
  return it == filters_.end() ? QString() : it->second;
}

bool ColumnFilterProxyModel::filterAcceptsRow(int sourceRow,
                                              const QModelIndex& sourceParent) const {
  for (const auto& [column, text] : filters_) {
    // A cleared field leaves its empty entry in the map. The other entries must all match, and the
    // first miss rejects the row.
    if (text.isEmpty()) continue;
    const QModelIndex cell = sourceModel()->index(sourceRow, column, sourceParent);
    if (!filterForm(cell.data(Qt::DisplayRole).toString())
             .contains(filterForm(text), Qt::CaseInsensitive))
      return false;
  }
  return true;
}

ColumnFilterHeader::ColumnFilterHeader(QTableView* table)
    : QHeaderView(Qt::Horizontal, table), table_(table) {
  setObjectName(u"columnFilterHeader"_s);
  setHighlightSections(false);
  connect(this, &QHeaderView::sectionResized, this, &ColumnFilterHeader::placeFields);
  connect(this, &QHeaderView::sectionMoved, this, &ColumnFilterHeader::placeFields);
  connect(this, &QHeaderView::sectionCountChanged, this, &ColumnFilterHeader::rebuildFields);
  if (table) {
    // The table moves the header's offset first, then the fields follow.
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ColumnFilterHeader::placeFields);
  }
}

// Only the exceptions are stored, so a column can be switched off before the model has it;
// rebuildFields() looks at the set again when the sections arrive.
void ColumnFilterHeader::setFilterable(int column, bool filterable) {
  if (filterable) {
    unfilterable_.erase(column);
  } else {
    unfilterable_.insert(column);
  }
  rebuildFields();
}

QLineEdit* ColumnFilterHeader::filterField(int column) const {
  if (column < 0 || column >= static_cast<int>(fields_.size())) return nullptr;
  return fields_[static_cast<std::size_t>(column)];
}

void ColumnFilterHeader::setPlaceholderText(const QString& text) {
  placeholder_ = text;
  for (QLineEdit* field : fields_) {
    if (field) field->setPlaceholderText(text);
  }
}

// The fields are built alike, so the first one stands for all. A hint of 26 gives a strip of 34;
// without fields the strip is 0 and the header keeps its usual height.
int ColumnFilterHeader::fieldStripHeight() const {
  for (const QLineEdit* field : fields_) {
    if (field) return field->sizeHint().height() + 2 * kFieldInset;
  }
  return 0;
}

QSize ColumnFilterHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  size.setHeight(size.height() + fieldStripHeight());
  return size;
}

void ColumnFilterHeader::updateGeometries() {
  // The bottom margin keeps the painted titles clear of the fields. It is set only when it
  // differs, because a new margin resizes the viewport, which can lead back into this method.
  if (viewportMargins().bottom() != fieldStripHeight())
    setViewportMargins(0, 0, 0, fieldStripHeight());
  QHeaderView::updateGeometries();
  placeFields();
}

void ColumnFilterHeader::rebuildFields() {
  const int columns = count();
  // Fields of columns that are gone, or no longer filterable, go.
  for (int column = 0; column < static_cast<int>(fields_.size()); ++column) {
    QLineEdit*& field = fields_[static_cast<std::size_t>(column)];
    if (field && (column >= columns || unfilterable_.count(column))) {
      // Must happen before the resize below, which drops the pointers but would leave the widgets
      // as children of the header.
      delete field;
      field = nullptr;
    }
  }
  fields_.resize(static_cast<std::size_t>(columns), nullptr);
  for (int column = 0; column < columns; ++column) {
    QLineEdit*& field = fields_[static_cast<std::size_t>(column)];
    // A field that is already there stays, and with it the text typed into it.
    if (field || unfilterable_.count(column)) continue;
    field = new QLineEdit(this);
    field->setObjectName(u"columnFilter%1"_s.arg(column));
    field->setClearButtonEnabled(true);
    field->setPlaceholderText(placeholder_);
    // Compact beside the titles; colours and borders stay the theme's.
    field->setFont(interfaceFont(12));
    field->setStyleSheet(
        u"QLineEdit { padding: 2px 8px; border-radius: 8px; }"
        u"QLineEdit:focus { padding: 1px 7px; }"_s);
    // The captured column is the logical index, so it still names the right column after the
    // section has been moved.
    connect(field, &QLineEdit::textChanged, this,
            [this, column](const QString& text) { Q_EMIT filterChanged(column, text); });
  }
  updateGeometries();
  // The strip may have appeared or gone, so the parent is told that sizeHint() has changed.
  updateGeometry();
}

void ColumnFilterHeader::placeFields() {
  const int strip = fieldStripHeight();
  const int top = height() - strip + kFieldInset;
  for (int column = 0; column < static_cast<int>(fields_.size()); ++column) {
    QLineEdit* field = fields_[static_cast<std::size_t>(column)];
    if (!field) continue;
    if (isSectionHidden(column)) {
      field->hide();
      continue;
    }
    // The viewport position already takes in scrolling, moved sections and right to left. With a
    // height of 60 and a strip of 34, a section 100 wide at 200 gets its field at (204, 30), 92 x
    // 26. Sections under 8 px give width 0.
    field->setGeometry(sectionViewportPosition(column) + kFieldInset, top,
                       std::max(0, sectionSize(column) - 2 * kFieldInset), strip - 2 * kFieldInset);
    field->show();
  }
}

}  // namespace hc
