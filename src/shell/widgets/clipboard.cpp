/*
 * Copies plain text to and from the clipboard through Qt's clipboard object for the whole
 * application.
 */
#include "shell/widgets/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hc {

void copyToClipboard(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  clipboard->setText(text, QClipboard::Clipboard);
  // On X11 this selection is what a middle click pastes.
  if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

QString clipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

}  // namespace hc
