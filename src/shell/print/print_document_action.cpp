/*
 * Prints a server document on behalf of a screen and shows a message there on failure; the shorter
 * overload only supplies the default context.
 */
#include "shell/print/print_document_action.h"

#include "core/i18n/locale_notifier.h"
#include "shell/widgets/ui/message_bar.h"

#include <QPointer>
#include <QWidget>

namespace hc {

using namespace Qt::StringLiterals;

const Bilingual& printFailedText() {
  static const Bilingual text{u"تعذّرت طباعة المستند. تحقق من الشبكة."_s,
                              u"Failed to print document. Check network."_s};
  return text;
}

QColor printFailedColor() {
  return QColor(0xF4, 0x43, 0x36);
}

QCoro::Task<bool> printDocumentFromScreen(QWidget* screen, QString address) {
  return printDocumentFromScreen(screen, std::move(address), defaultA4PrintContext());
}

QCoro::Task<bool> printDocumentFromScreen(QWidget* screen, QString address,
                                          A4PrintContext context) {
  // The screen can be closed while printing is awaited, so this guarded pointer decides whether
  // the message is shown. The result is returned either way.
  QPointer<QWidget> self(screen);
  const bool printed = co_await printA4Document(std::move(address), std::move(context));
  if (!printed && self)
    showMessage(self,
                AppMessage{printFailedText().pick(currentLanguageCode()), printFailedColor()});
  co_return printed;
}

}  // namespace hc
