/*
 * Wraps a line edit so that listeners hear about its text only once it has stopped changing. Each
 * textChanged restarts timer_ and refreshes the clear button; the timer's timeout then emits
 * searchChanged. Typing, the clear action and setText all take this one path.
 */
#include "shell/widgets/ui/debounced_search_field.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kFieldText(0x21, 0x21, 0x21);
const QColor kSearchHintColor(0x9E, 0x9E, 0x9E);

}  // namespace

DebouncedSearchField::DebouncedSearchField(const QString& hint, std::optional<QColor> iconColor,
                                           QWidget* parent, Clock& clock,
                                           std::chrono::milliseconds interval)
    : QWidget(parent), timer_(clock, interval, false, this) {
  setObjectName(u"debouncedSearchField"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(u"searchInput"_s);
  edit_->setPlaceholderText(hint);
  edit_->setStyleSheet(
      u"QLineEdit, QLineEdit:focus { background: #FFFFFF; color: %1; border: none; "
      "border-radius: 16px; padding: 12px 8px; font-weight: 600; }"_s.arg(kFieldText.name()));
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::PlaceholderText, kSearchHintColor);
  edit_->setPalette(palette);
  auto* icon =
      edit_->addAction(materialIcon(u"search", iconColor.value_or(currentTheme().colors.primary)),
                       QLineEdit::LeadingPosition);
  icon->setObjectName(u"searchIcon"_s);
  clear_ = edit_->addAction(materialIcon(u"close", kSearchHintColor), QLineEdit::TrailingPosition);
  clear_->setObjectName(u"clearSearch"_s);
  clear_->setVisible(false);
  row->addWidget(edit_);
  // Focus given to this wrapper goes to the line edit, so callers can call setFocus on the whole
  // field.
  setFocusProxy(edit_);

  connect(clear_, &QAction::triggered, edit_, &QLineEdit::clear);
  connect(edit_, &QLineEdit::textChanged, this, &DebouncedSearchField::onTextChanged);
  // The text is read at timeout, so the latest edit counts. It is not compared with the last
  // report: a letter typed and deleted within the interval still emits.
  connect(&timer_, &ClockTimer::timeout, this,
          [this] { Q_EMIT searchChanged(edit_->text().trimmed()); });
}

QString DebouncedSearchField::text() const {
  return edit_->text();
}

// Restarts the timer like typing, so searchChanged follows a change made from code too; setting
// the text already there emits nothing.
void DebouncedSearchField::setText(const QString& text) {
  edit_->setText(text);
}

void DebouncedSearchField::setHint(const QString& hint) {
  edit_->setPlaceholderText(hint);
}

bool DebouncedSearchField::isClearButtonVisible() const {
  return clear_->isVisible();
}

void DebouncedSearchField::onTextChanged(const QString& text) {
  timer_.start();
  clear_->setVisible(!text.isEmpty());
}

}  // namespace hc
