/*
 * Builds the dialling code panel and carries the choice from a row to the caller. Each search text
 * goes through filter, which rebuilds shown_ and the list rows together; a click, an activation or
 * Enter in the search field ends in choose. That emits countryChosen and closes the sheet with the
 * country in a QVariant, which the connection made in open unpacks for the callback. The panel
 * serves one choice: chosen_ is never reset.
 */
#include "shell/widgets/ui/dial_code_picker.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

QWidget* countryRow(const DialCountry& country, QWidget* parent) {
  const Theme& theme = currentTheme();
  auto* row = new QWidget(parent);
  // Clicks must fall through to the list's viewport; a row that took them itself would keep
  // itemClicked from firing.
  row->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 8, 16, 8);
  line->setSpacing(16);
  auto* flag = new QLabel(country.flag, row);
  flag->setObjectName(u"countryFlag"_s);
  QFont flagFont = flag->font();
  flagFont.setPointSize(24);
  flag->setFont(flagFont);
  line->addWidget(flag);
  auto* name = new QLabel(country.name, row);
  name->setObjectName(u"countryName"_s);
  name->setFont(theme.text.bodyLarge.font());
  line->addWidget(name, 1);
  auto* code = new QLabel(country.code, row);
  code->setObjectName(u"countryCode"_s);
  QFont codeFont = theme.text.bodyLarge.font();
  codeFont.setWeight(QFont::Bold);
  code->setFont(codeFont);
  // Codes read left to right in both languages.
  code->setLayoutDirection(Qt::LeftToRight);
  line->addWidget(code);
  return row;
}

}  // namespace

SheetOptions DialCodePicker::sheetOptions(DialCodeVariant variant) {
  SheetOptions options;
  options.scrollControlled = true;
  options.color = currentTheme().colors.surface;
  const bool compact = variant == DialCodeVariant::short_;
  // Registration is tested first, then the short variant; whatever remains gets 0.7.
  options.heightFactor = variant == DialCodeVariant::registration ? 0.8 : compact ? 0.6 : 0.7;
  options.topCornerRadius = compact ? 24 : 20;
  return options;
}

BottomSheet* DialCodePicker::open(QWidget* context, DialCodeVariant variant,
                                  std::function<void(const DialCountry&)> onChosen) {
  BottomSheet* sheet =
      BottomSheet::open(context, new DialCodePicker(variant), sheetOptions(variant));
  if (!sheet) return nullptr;
  // With `context` as the receiver, the connection ends when it is destroyed, so the callback
  // cannot run on a dead caller.
  QObject::connect(sheet, &BottomSheet::accepted, context,
                   [onChosen = std::move(onChosen)](const QVariant& result) {
                     // An accepted result that holds no DialCountry is ignored, as is an empty
                     // callback.
                     if (onChosen && result.canConvert<DialCountry>()) {
                       onChosen(result.value<DialCountry>());
                     }
                   });
  return sheet;
}

DialCodePicker::DialCodePicker(DialCodeVariant variant, QWidget* parent)
    : QWidget(parent), variant_(variant) {
  setObjectName(u"dialCodePicker"_s);
  const Theme& theme = currentTheme();
  const bool full = variant != DialCodeVariant::short_;
  auto* column = new QVBoxLayout(this);
  // The short variant has no side margins, so its list runs from edge to edge; its search field
  // gets 20 px of its own below.
  column->setContentsMargins(full ? QMargins(16, 16, 16, 16) : QMargins(0, 16, 0, 0));
  column->setSpacing(0);

  auto* handle = new QWidget(this);
  handle->setObjectName(u"dragHandle"_s);
  handle->setFixedSize(50, 5);
  handle->setAttribute(Qt::WA_StyledBackground);
  handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(
      styleSheetColor(withOpacity(theme.colors.subdued, 0.4))));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  column->addSpacing(20);

  search_ = new QLineEdit(this);
  search_->setObjectName(u"dialCodeSearch"_s);
  search_->setPlaceholderText(u"Search Country or Code..."_s);
  search_->addAction(materialIcon(u"search", theme.colors.subdued), QLineEdit::LeadingPosition);
  search_->setStyleSheet(
      u"QLineEdit, QLineEdit:focus { background: %1; border: none; "
      "border-radius: 12px; padding: 12px 8px; }"_s.arg(
          styleSheetColor(theme.components.fieldFill)));
  // Lets eventFilter see Down and Enter before the line edit handles them.
  search_->installEventFilter(this);
  if (full) {
    column->addWidget(search_);
  } else {
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(20, 0, 20, 0);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);
  }
  column->addSpacing(16);

  list_ = new QListWidget(this);
  list_->setObjectName(u"dialCodeList"_s);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(u"QListWidget { background: transparent; }"_s);
  list_->viewport()->setAutoFillBackground(false);
  column->addWidget(list_, 1);

  connect(search_, &QLineEdit::textChanged, this, &DialCodePicker::filter);
  // One gesture can raise both itemClicked and itemActivated, depending on the platform's
  // activation setting; chosen_ makes choose act on the first alone.
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { choose(list_->row(item)); });
  // Fills the list at the start, as no textChanged has fired yet.
  filter(QString());
}

// Keeps shown_ and the list in the same order and length, because choose uses the list row as an
// index into shown_. Changing one without the other would pick the wrong country.
void DialCodePicker::filter(const QString& text) {
  shown_ = filterDialCountries(variant_, text);
  list_->clear();
  for (const DialCountry& country : shown_) {
    auto* item = new QListWidgetItem(list_);
    // The item has no text of its own, as the labels sit in the row widget, so the name and code
    // are given to assistive technology here.
    item->setData(Qt::AccessibleTextRole, country.name + u' ' + country.code);
    QWidget* row = countryRow(country, list_);
    // The list does not size an item from its widget; without this hint the rows would not get the
    // height of their contents.
    item->setSizeHint(row->sizeHint());
    list_->setItemWidget(item, row);
  }
}

void DialCodePicker::choose(int row) {
  if (chosen_ || row < 0 || row >= static_cast<int>(shown_.size())) return;
  chosen_ = true;
  // Copied because a slot on countryChosen may change the filter or delete the panel, and either
  // would invalidate a reference into shown_.
  const DialCountry country = shown_[static_cast<std::size_t>(row)];
  QPointer<DialCodePicker> self(this);
  Q_EMIT countryChosen(country);
  // Skipped when a slot has deleted the panel during the signal.
  if (self) BottomSheet::closeWith(this, QVariant::fromValue(country));
}

// Handles two keys for the search field. Down focuses the first row, unless the list is empty.
// Enter picks only when a single country is left; with two or more it passes on to the line edit,
// so nothing is chosen by accident.
bool DialCodePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down && list_->count() > 0) {
      list_->setFocus(Qt::TabFocusReason);
      list_->setCurrentRow(0);
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && shown_.size() == 1) {
      choose(0);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hc
