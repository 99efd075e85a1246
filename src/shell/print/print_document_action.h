#pragma once
// The print action of a screen that shows a server document (a past visit's
// medical report, a patient's dossier):
//
//   fireAndForget(printDocumentFromScreen(
//       this, printPageAddress(u"medical-report"_s, QString::number(visit.id))));
//
// The page is printed (or opened in the browser) by printA4Document; when
// that does not succeed and the screen still exists, a red message bar says
// "Failed to print document. Check network.".

#include "core/bilingual.h"
#include "core/print/a4_document_printer.h"

#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace hc {

// The message and its bar's colour (#F44336).
const Bilingual& printFailedText();
QColor printFailedColor();

// Prints `address` with `context` (the application's when not given) and
// answers printA4Document's result. Never throws.
QCoro::Task<bool> printDocumentFromScreen(QWidget* screen, QString address);
QCoro::Task<bool> printDocumentFromScreen(QWidget* screen, QString address, A4PrintContext context);

}  // namespace hc
