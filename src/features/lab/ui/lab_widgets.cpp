/*
 * Builds the styled laboratory action button and fits server texts and labels to the interface
 * direction. The text helpers read the current language when called and store nothing, so a caller
 * has to apply them again after a language change.
 */
#include "features/lab/ui/lab_widgets.h"

#include "core/i18n/locale_notifier.h"

#include "core/theme/app_fonts.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"

#include <QLabel>
#include <QPushButton>

namespace hc {

using namespace Qt::StringLiterals;

QPushButton* labActionButton(const QString& objectName, const QColor& color, bool filled,
                             QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(interfaceFont(13, QFont::Bold));
  const QString c = styleSheetColor(color);
  // In both branches %1 is the base colour, %2 the hover and focus colour and %3 the base at half
  // opacity. They are written into the sheet here as fixed values.
  button->setStyleSheet(
      filled ? u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
               u" padding: 0 14px; min-height: 42px; }"
               u"QPushButton:hover, QPushButton:focus { background: %2; }"
               u"QPushButton:disabled { background: %3; }"_s.arg(
                   c, styleSheetColor(color.darker(112)), styleSheetColor(withOpacity(color, 0.5)))
             : u"QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
               u" border-radius: 10px; padding: 0 14px; min-height: 42px; }"
               u"QPushButton:hover, QPushButton:focus { background: %2; }"
               u"QPushButton:disabled { color: %3; border-color: %3; }"_s.arg(
                   c, styleSheetColor(withOpacity(color, 0.08)),
                   styleSheetColor(withOpacity(color, 0.5))));
  return button;
}

QString isolatedText(const QString& text) {
  if (!isArabicUi()) return text;
  return QChar(0x2068) + text + QChar(0x2069);  // first-strong isolate ... pop
}

void alignToStart(QLabel* label) {
  // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout, which would
  // undo the side chosen here.
  const Qt::Alignment side = isArabicUi() ? Qt::AlignRight : Qt::AlignLeft;
  label->setAlignment(side | Qt::AlignAbsolute | Qt::AlignVCenter);
}

}  // namespace hc
