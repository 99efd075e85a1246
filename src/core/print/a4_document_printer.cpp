/*
 * Fetches a print page from the server and routes it by content: a PDF goes to the print service,
 * anything else to the browser. printA4Document drives this with a context holding client,
 * printer, opener and clock, so a running job keeps what it started with. The browser is also the
 * fallback after a failure. The installed opener is process-wide state, empty until set, and is
 * copied into each default context.
 */
#include "core/print/a4_document_printer.h"

#include "core/app_logger.h"
#include "core/app_settings.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/network/http_headers.h"
#include "core/network/path_segment.h"
#include "core/print/a4_print_service.h"
#include "core/service_locator.h"

#include <QUrl>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

PrintPageOpener& installedOpener() {
  static PrintPageOpener opener;
  return opener;
}

struct PageAnswer {
  QByteArray body;
  QByteArray contentType;
};

// The bytes the server client hands back: the text as received (a page or a
// PDF is never JSON), a JSON answer in its compact form.
QByteArray bodyBytes(const Json& body) {
  if (body.is_null()) return {};
  if (body.is_string()) return QByteArray::fromStdString(body.get<std::string>());
  return QByteArray::fromStdString(dumpCompact(body));
}

QByteArray contentTypeOf(const HeaderList& headers) {
  return findHeader(headers, "Content-Type").value_or(QByteArray());
}

QCoro::Task<PageAnswer> fetchPage(ApiClient& client, QString address) {
  std::optional<PageAnswer> answer;
  try {
    const ApiReply reply = co_await client.get(address);
    answer = PageAnswer{bodyBytes(reply.body), contentTypeOf(reply.headers)};
  } catch (const ApiClientError& error) {
    // A 404 with an HTML body becomes an answer and is shown like a page, while a 503 or a request
    // without a reply is rethrown for printA4Document to report.
    if (!error.hasReply() || error.status() >= 500) throw;
    answer = PageAnswer{bodyBytes(error.body()), contentTypeOf(error.headers())};
  }
  co_return std::move(*answer);
}

QCoro::Task<bool> openInBrowser(const PrintPageOpener& opener, QString address) {
  if (!opener) {
    logWarning(u"No browser launcher is installed; cannot open "_s + linkForLog(address));
    co_return false;
  }
  co_return co_await opener(std::move(address));
}

}  // namespace

QString serverWebBase() {
  QString base = normalizeApiBase(appSettings().serverBaseUrl);
  // Relies on normalizeApiBase ending its result in "/api/": chop drops five characters whatever
  // they are, so a different suffix needs a different count.
  base.chop(5);  // "/api/"
  return base;
}

QString printPageAddress(const QString& kind, const QString& identifier) {
  QString address = serverWebBase() + u"/clinic/print/"_s + kind + u'/';
  if (!identifier.isEmpty()) address += pathSegment(identifier) + u'/';
  return address;
}

PrintPageOpener setPrintPageOpener(PrintPageOpener opener) {
  PrintPageOpener previous = std::move(installedOpener());
  installedOpener() = std::move(opener);
  return previous;
}

bool isPdfReply(const QByteArray& body, const QByteArray& contentType) {
  // Either test is enough, so a PDF sent with a wrong or absent type still prints. Lower-casing
  // lets "Application/PDF" match.
  return (body.size() >= 4 && body.startsWith("%PDF")) ||
         contentType.toLower().contains("application/pdf");
}

A4PrintContext defaultA4PrintContext() {
  A4PrintContext context;
  context.printer = &a4PrintService();
  // This is a copy, so a later setPrintPageOpener does not change a job already started.
  context.openPage = installedOpener();
  context.clock = &appClock();
  try {
    context.client = serviceLocator().get<ApiClient>();
  } catch (...) {
    // printA4Document reports the missing client and falls back to the browser.
  }
  return context;
}

QCoro::Task<bool> printA4Document(QString address) {
  return printA4Document(std::move(address), defaultA4PrintContext());
}

QCoro::Task<bool> printA4Document(QString address, A4PrintContext context) {
  std::exception_ptr failure;
  try {
    if (!context.client) throw StateError("the server client is not available");
    if (!context.printer) throw StateError("no A4 print service is installed");
    const PageAnswer page = co_await fetchPage(*context.client, address);
    if (!isPdfReply(page.body, page.contentType)) {
      logInfo(u"Web template detected. Opening HTML report via URL launcher: "_s +
              linkForLog(address));
      // The address is copied, not moved, because the fallback below needs it if the opener
      // throws. An opener that answers false is not tried again.
      co_return co_await openInBrowser(context.openPage, address);
    }
    const qint64 now = (context.clock ? *context.clock : appClock()).nowMs();
    co_return co_await context.printer->printPdf(page.body, u"Medical_Document_%1"_s.arg(now));
  } catch (...) {
    // A handler cannot contain co_await, so the exception is kept and reported after the catch
    // block.
    failure = std::current_exception();
  }
  co_await reportError(u"Failed to process A4 document printing"_s, failure);
  try {
    co_return co_await openInBrowser(context.openPage, address);
  } catch (...) {
    co_return false;
  }
}

}  // namespace hc
