#pragma once
// Printing PDF documents on A4 paper.
//
// The desktop implementation (ui/desktop_a4_print_service.h) opens the
// system print dialog and renders the pages with Poppler; tests install
// test::RecordingA4PrintService with setA4PrintService().

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QPrinter;

namespace Poppler {
class Document;
}

namespace hc {

class A4PrintService {
 public:
  virtual ~A4PrintService() = default;

  // Prints the PDF `document` on A4 paper with 2 cm margins under
  // `documentName`. True when it was printed, false when the user cancelled.
  // Throws FormatError for bytes that are not a readable PDF.
  virtual QCoro::Task<bool> printPdf(QByteArray document, QString documentName) = 0;
};

// The process-wide service (the desktop one until another is set).
A4PrintService& a4PrintService();
// Installs a service (nullptr: back to the desktop one); returns the previous.
std::shared_ptr<A4PrintService> setA4PrintService(std::shared_ptr<A4PrintService> service);

// A4, portrait, 2 cm margins on every side, `documentName` as the job name.
void prepareA4Printer(QPrinter& printer, const QString& documentName);

// The PDF `document` read with Poppler. Throws FormatError when the bytes are
// not a readable PDF (damaged, locked, or without pages).
std::unique_ptr<Poppler::Document> loadPrintablePdf(const QByteArray& document);

// Draws every page of the PDF `document` on `printer` (which must be set up;
// one printer page per document page, each scaled to fit the printable area
// and centred), rendered with Poppler at the printer's resolution, at most
// 300 dpi. Returns the number of pages. Throws FormatError when the bytes are
// not a readable PDF (loadPrintablePdf) and StateError when the printer
// cannot be painted on.
int printPdfPages(const QByteArray& document, QPrinter& printer);
// The same for a document already read with loadPrintablePdf.
int printPdfPages(Poppler::Document& pdf, QPrinter& printer);

}  // namespace hc
