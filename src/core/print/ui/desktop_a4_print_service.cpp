/*
 * Loads a PDF, shows the print dialog and prints the pages once it is accepted. The coroutine
 * suspends while the dialog is open; false means it was dismissed.
 */
#include "core/print/ui/desktop_a4_print_service.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <poppler-qt6.h>

#include <qcoro/qcorosignal.h>

namespace hc {

QCoro::Task<bool> DesktopA4PrintService::printPdf(QByteArray document, QString documentName) {
  const std::unique_ptr<Poppler::Document> pdf = loadPrintablePdf(document);

  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  prepareA4Printer(*printer, documentName);
  QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->open();
  // The dialog deletes itself on closing, so only the result is used after this await. The user's
  // settings are in the printer, which this coroutine keeps alive.
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (result != QDialog::Accepted) co_return false;
  printPdfPages(*pdf, *printer);
  co_return true;
}

}  // namespace hc
