#pragma once
// A4 documents (reports, certificates, dossiers) that the server renders as
// print pages.
//
//   const bool done = co_await printA4Document(
//       printPageAddress(u"medical-report"_s, QString::number(visitId)));
//   if (!done && self) showMessage(self, {u"Failed to print document. Check network."_s, ...});
//
// A PDF answer goes to the print dialog; anything else (a web page) opens in
// the browser. The request goes through the shared server client, so it
// carries the bearer token only when the page is on the API's host.

#include "core/clock.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hc {

class A4PrintService;
class ApiClient;

// The server base address without its API suffix: the server address setting
// normalised as the server client does (normalizeApiBase) minus "/api/", so
// "https://h/api/" and "https://h" both give "https://h".
QString serverWebBase();
// "<serverWebBase()>/clinic/print/<kind>/<identifier>/", the identifier as
// one path segment (pathSegment: "." and ".." throw FormatError); with an
// empty identifier "<serverWebBase()>/clinic/print/<kind>/" (the inpatient
// census).
QString printPageAddress(const QString& kind, const QString& identifier = {});

// Opens an address in the external browser; true when it opened. The shell
// installs its launcher (openExternalUrl) at start-up; until then addresses
// do not open (a warning, false).
using PrintPageOpener = std::function<QCoro::Task<bool>(QString address)>;
PrintPageOpener setPrintPageOpener(PrintPageOpener opener);

// True when the reply is a PDF: the body has at least 4 bytes and starts with
// "%PDF", or the content type contains "application/pdf".
bool isPdfReply(const QByteArray& body, const QByteArray& contentType);

struct A4PrintContext {
  std::shared_ptr<ApiClient> client;
  A4PrintService* printer = nullptr;
  PrintPageOpener openPage;
  Clock* clock = nullptr;
};

// The shared server client of the service locator, a4PrintService(), the
// installed opener and appClock().
A4PrintContext defaultA4PrintContext();

// 1. GET `address` through the server client; every status below 500 counts
//    as an answer.
// 2. Not a PDF (isPdfReply): logs "Web template detected. Opening HTML report
//    via URL launcher: <address>" and answers whether the browser opened it.
// 3. A PDF: the print service prints it as
//    "Medical_Document_<now in ms since the epoch>"; answers its result.
// 4. Any failure of 1 to 3 goes to reportError under "Failed to process A4
//    document printing"; the address then opens in the browser and the
//    answer is whether it opened.
// Never throws.
QCoro::Task<bool> printA4Document(QString address);
QCoro::Task<bool> printA4Document(QString address, A4PrintContext context);

}  // namespace hc
