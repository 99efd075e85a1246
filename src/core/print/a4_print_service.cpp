/*
 * Holds the process-wide print service and does the drawing that turns PDF pages into printer
 * pages. A printer is first set up with prepareA4Printer, the bytes are checked by
 * loadPrintablePdf, and printPdfPages then renders each page to an image and paints it.
 */
#include "core/print/a4_print_service.h"

#include "core/errors.h"
#include "core/print/ui/desktop_a4_print_service.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <poppler-qt6.h>

#include <algorithm>

namespace hc {

namespace {

std::shared_ptr<A4PrintService>& installed() {
  static std::shared_ptr<A4PrintService> service;
  return service;
}

}  // namespace

A4PrintService& a4PrintService() {
  auto& slot = installed();
  // Created on first use, and again after nullptr was installed. The caller gets a plain
  // reference, so whoever replaces the service must hold the returned one while a job uses it.
  if (!slot) slot = std::make_shared<DesktopA4PrintService>();
  return *slot;
}

std::shared_ptr<A4PrintService> setA4PrintService(std::shared_ptr<A4PrintService> service) {
  auto previous = std::move(installed());
  installed() = std::move(service);
  return previous;
}

void prepareA4Printer(QPrinter& printer, const QString& documentName) {
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
  printer.setDocName(documentName);
}

std::unique_ptr<Poppler::Document> loadPrintablePdf(const QByteArray& document) {
  std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(document);
  if (!pdf) throw FormatError("the document is not a readable PDF");
  if (pdf->isLocked()) throw FormatError("the PDF document is locked");
  if (pdf->numPages() < 1) throw FormatError("the PDF document has no pages");
  return pdf;
}

int printPdfPages(const QByteArray& document, QPrinter& printer) {
  return printPdfPages(*loadPrintablePdf(document), printer);
}

int printPdfPages(Poppler::Document& pdf, QPrinter& printer) {
  const int pageCount = pdf.numPages();
  pdf.setRenderHint(Poppler::Document::Antialiasing);
  pdf.setRenderHint(Poppler::Document::TextAntialiasing);

  QPainter painter;
  if (!painter.begin(&printer)) throw StateError("the printer cannot be painted on");
  // A 1200 dpi printer gets 300 dpi images, a sixteenth of the pixels; drawImage stretches them to
  // the target, which stays in printer pixels.
  const double dpi = std::min(300, printer.resolution());
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRectF target(0, 0, area.width(), area.height());
  for (int i = 0; i < pageCount; ++i) {
    // begin() has already opened the first page. A page that fails to load or render leaves its
    // sheet blank, so later pages keep their places.
    if (i > 0) printer.newPage();
    std::unique_ptr<Poppler::Page> page = pdf.page(i);
    if (!page) continue;
    const QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull()) continue;
    QSizeF size = image.size();
    // The tighter side decides: a 1000 x 1200 image on a 2000 x 3000 target doubles to 2000 x 2400
    // and starts 300 pixels down.
    size.scale(target.size(), Qt::KeepAspectRatio);
    const QRectF placed(target.x() + (target.width() - size.width()) / 2,
                        target.y() + (target.height() - size.height()) / 2, size.width(),
                        size.height());
    painter.drawImage(placed, image);
  }
  painter.end();
  return pageCount;
}

}  // namespace hc
