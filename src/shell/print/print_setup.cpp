/*
 * Hands A4 printing a page opener that passes addresses to openExternalUrl().
 */
#include "shell/print/print_setup.h"

#include "core/print/a4_document_printer.h"
#include "shell/widgets/launchers.h"

namespace hc {

void registerPrinting() {
  setPrintPageOpener([](QString address) { return openExternalUrl(std::move(address)); });
}

}  // namespace hc
