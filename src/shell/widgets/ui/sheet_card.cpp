/*
 * Provides the common frame of a sheet's content and its action button. A card sets its direction
 * and width on construction; buildCard() then lays out the header and hands back the column, to
 * which the caller adds its own content. The close button dismisses the sheet around the card, and
 * stillShown() tells later code whether that sheet is still open. The action button swaps its icon
 * and label for a spinner while busy.
 */
#include "shell/widgets/ui/sheet_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

SheetCard::SheetCard(bool arabic, QWidget* parent) : QWidget(parent), arabic_(arabic) {
  setLayoutDirection(arabic_ ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(420);
}

// Call it once per card: it installs the widget's layout, and a widget can hold only one. Theme
// colours are read here and put into icons and style sheets, so a later theme change does not
// reach a header already built.
QVBoxLayout* SheetCard::buildCard(const Header& header) {
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);

  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  auto* iconBox = new QLabel(this);
  iconBox->setFixedSize(44, 44);
  iconBox->setAlignment(Qt::AlignCenter);
  iconBox->setPixmap(materialIconPixmap(header.icon, header.accent, 26, devicePixelRatioF()));
  iconBox->setStyleSheet(u"background: %1; border-radius: 12px;"_s.arg(
      styleSheetColor(withOpacity(header.accent, 0.12))));
  row->addWidget(iconBox, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* title = new QLabel(header.title, this);
  title->setObjectName(u"sheetCardTitle"_s);
  title->setFont(interfaceFont(17, QFont::Bold));
  title->setWordWrap(true);
  texts->addWidget(title);
  if (!header.subtitle.isEmpty()) {
    auto* subtitle = new QLabel(header.subtitle, this);
    subtitle->setObjectName(u"sheetCardSubtitle"_s);
    subtitle->setFont(interfaceFont(13));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(theme.colors.subdued)));
    texts->addWidget(subtitle);
  }
  // The texts take all the spare width, which pushes the close button to the far edge; in a
  // right-to-left card the row is mirrored.
  row->addLayout(texts, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"sheetCardClose"_s);
  close->setAutoRaise(true);
  close->setIcon(materialIcon(u"close", theme.colors.subdued));
  close->setIconSize(QSize(22, 22));
  close->setCursor(Qt::PointingHandCursor);
  close->setAccessibleName(arabic_ ? u"إغلاق"_s : u"Close"_s);
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  row->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(row);
  return column;
}

bool SheetCard::stillShown() const {
  // The cast is needed because the lookup is given a non-const widget. A card with no sheet around
  // it counts as shown.
  BottomSheet* sheet = BottomSheet::of(const_cast<SheetCard*>(this));
  return !sheet || sheet->isOpen();
}

void SheetCard::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

SheetActionButton::SheetActionButton(const QString& icon, const QString& label,
                                     const QColor& background, const QColor& foreground,
                                     QWidget* parent)
    : QPushButton(parent) {
  // The label lives in a child QLabel and the button's own text stays empty, so assistive tools
  // need the name set explicitly.
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  // Inside a dialog a push button is auto-default, and Enter could then trigger it; this turns
  // that off.
  setAutoDefault(false);
  // darker(112) divides the brightness by 1.12, so a value of 224 becomes 200 for hover and focus.
  // The disabled look, also seen while busy, is the background at half opacity.
  setStyleSheet(
      u"QPushButton { background: %1; border: none; border-radius: 12px;"
      u" min-height: 50px; max-height: 50px; }"
      u"QPushButton:hover, QPushButton:focus { background: %2; }"
      u"QPushButton:disabled { background: %3; }"_s.arg(
          styleSheetColor(background), styleSheetColor(background.darker(112)),
          styleSheetColor(withOpacity(background, 0.5))));
  auto* content = new QHBoxLayout(this);
  content->setContentsMargins(12, 0, 12, 0);
  content->setSpacing(8);
  content->addStretch(1);
  icon_ = new QLabel(this);
  icon_->setPixmap(materialIconPixmap(icon, foreground, 20, devicePixelRatioF()));
  // The icon and label let the mouse through, so a click on them reaches the button beneath.
  icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(icon_);
  label_ = new QLabel(label, this);
  label_->setFont(interfaceFont(14, QFont::Bold));
  label_->setStyleSheet(u"color: %1; background: transparent;"_s.arg(styleSheetColor(foreground)));
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(label_);
  spinner_ = new ProgressSpinner(foreground, 22, this);
  spinner_->setVisible(false);
  content->addWidget(spinner_);
  content->addStretch(1);
}

void SheetActionButton::setBusy(bool busy) {
  busy_ = busy;
  // Disabling the button blocks a second click while the work runs. It ignores any earlier
  // disabled state: setBusy(false) always enables it.
  setEnabled(!busy);
  icon_->setVisible(!busy);
  label_->setVisible(!busy);
  spinner_->setVisible(busy);
}

QString SheetActionButton::label() const {
  // Read from the child label, which keeps its text even while hidden by the busy state.
  return label_->text();
}

}  // namespace hc
