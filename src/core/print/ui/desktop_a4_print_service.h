#pragma once
// A4 printing through the system print dialog.

#include "core/print/a4_print_service.h"

namespace hc {

// Reads the PDF first (loadPrintablePdf: unreadable bytes throw FormatError
// before any dialog shows), then opens the print dialog over the active window
// for an A4 printer with 2 cm margins; accepted, the pages of the document
// read are printed (printPdfPages).
class DesktopA4PrintService final : public A4PrintService {
 public:
  QCoro::Task<bool> printPdf(QByteArray document, QString documentName) override;
};

}  // namespace hc
