#pragma once
// Putting text on the system clipboard.

#include <QString>

namespace hc {

// Puts `text` on the system clipboard (and the selection clipboard where the
// platform has one). Returns at once; the platform finishes on its own.
void copyToClipboard(const QString& text);

// The text on the system clipboard now.
QString clipboardText();

}  // namespace hc
