// A4 documents from the server's print pages: PDF answers go to the print
// service, web pages to the browser, failures to the browser after a report;
// the page request carries the session only to the API's host; PDF pages
// rendered for a printer.

#include "core/print/a4_document_printer.h"

#include "core/app_settings.h"
#include "core/network/api_client.h"
#include "core/print/a4_print_service.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_a4_print_service.h"
#include "support/recording_crash_reporter.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include "core/errors.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;

// A real PDF of `pages` pages.
QByteArray makePdf(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    // A new writer already has its first page, so makePdf(3) calls newPage twice.
    if (i > 0) writer.newPage();
    painter.drawText(QPointF(200, 200), u"Medical report page %1"_s.arg(i + 1));
    painter.fillRect(QRectF(200, 400, 2000, 300), Qt::darkBlue);
  }
  // Ending the painter finishes the PDF; before that, bytes would lack its closing part.
  painter.end();
  return bytes;
}

// The client is real and talks to the loopback server, while the print service, the browser and
// the clock are fakes that record calls or stay fixed.
class A4DocumentPrinterTest : public ::testing::Test {
 protected:
  A4DocumentPrinterTest() {
    // The session reads its token from this storage, which is why the requests to the API's host
    // can carry Bearer access-1.
    storage->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
  }

  A4PrintContext context() {
    A4PrintContext c;
    c.client = client;
    c.printer = &printer;
    c.clock = &clock;
    // Notes the address before answering, so an attempt counts in opened even when browserOpens
    // makes it fail. The lambda holds this, so the context must not outlive the fixture.
    c.openPage = [this](QString address) -> QCoro::Task<bool> {
      opened << address;
      co_return browserOpens;
    };
    return c;
  }

  QString page(const QString& path) const { return server.baseUrl() + path; }
  bool print(const QString& path) { return await(printA4Document(page(path), context())); }

  test::LoopbackServer server;
  // Declared before session, which is built from it; members are initialised in this order.
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  test::FakeClock clock;
  std::shared_ptr<ApiClient> client;
  test::RecordingA4PrintService printer;
  QStringList opened;
  bool browserOpens = true;
  test::LogCapture log;
  test::ScopedCrashReporter crashes;
};

TEST_F(A4DocumentPrinterTest, PdfAnswerGoesToThePrintServiceByteForByte) {
  const QByteArray pdf = makePdf(2);
  server.on("GET", "/clinic/print/medical-report/12/", Reply::text(200, pdf, "application/pdf"));

  EXPECT_TRUE(print(u"/clinic/print/medical-report/12/"_s));
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0].document, pdf);
  // The fake clock does not move by itself, so nowMs() here still gives the time used in the job's
  // name.
  EXPECT_EQ(printer.jobs[0].name, u"Medical_Document_%1"_s.arg(clock.nowMs()));
  EXPECT_TRUE(opened.isEmpty());
  // The page is on the API's host: the session goes with it.
  EXPECT_EQ(server.received()[0].header("Authorization"), "Bearer access-1");

  // A cancelled dialog is a final answer: the result is false, and the browser is not used as a
  // fallback.
  printer.answer = false;  // the user cancelled the print dialog
  EXPECT_FALSE(print(u"/clinic/print/medical-report/12/"_s));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(A4DocumentPrinterTest, PdfIsRecognisedByItsBytesOrItsContentType) {
  // Either sign is enough: the bytes %PDF win over text/html, and a PDF content type wins over
  // other bytes, even with a parameter after it. %PD is one byte short and opens in the browser.
  const struct {
    QByteArray body;
    QByteArray contentType;
    bool printed;
  } cases[] = {
      {"%PDF-1.4 fake", "text/html", true},
      {"not really", "application/pdf; charset=binary", true},
      {"%PD", "text/plain", false},
      {"<html>report</html>", "text/html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    printer.jobs.clear();
    opened.clear();
    server.on("GET", "/clinic/print/x/1/", Reply::text(200, c.body, c.contentType));
    EXPECT_TRUE(print(u"/clinic/print/x/1/"_s));
    EXPECT_EQ(printer.jobs.size(), c.printed ? 1u : 0u);
    EXPECT_EQ(opened.size(), c.printed ? 0 : 1);
  }
  EXPECT_TRUE(isPdfReply("%PDF", {}));
  EXPECT_FALSE(isPdfReply("%PD", {}));
}

TEST_F(A4DocumentPrinterTest, WebPageOpensInTheBrowserEvenWhenItIsA404) {
  server.on("GET", "/clinic/print/patient-dossier/P-9/",
            Reply::text(404, "<html>Not found</html>", "text/html"));
  EXPECT_TRUE(print(u"/clinic/print/patient-dossier/P-9/"_s));
  EXPECT_EQ(opened, QStringList{page(u"/clinic/print/patient-dossier/P-9/"_s)});
  EXPECT_TRUE(log.contains(LogLevel::info,
                           u"Web template detected. Opening HTML report via URL launcher: "_s +
                               page(u"/clinic/print/patient-dossier/P-9/"_s)));
  EXPECT_TRUE(printer.jobs.empty());
  // The 404 is treated as a page to show, not as a failure, so no error is logged.
  EXPECT_TRUE(log.messages(LogLevel::error).isEmpty());

  browserOpens = false;
  EXPECT_FALSE(print(u"/clinic/print/patient-dossier/P-9/"_s)) << "not opened is not success";
}

TEST_F(A4DocumentPrinterTest, FailuresAreReportedThenTheBrowserTakesOver) {
  server.on("GET", "/clinic/print/medical-report/5/", Reply::error(500, u"boom"_s));
  EXPECT_TRUE(print(u"/clinic/print/medical-report/5/"_s));
  EXPECT_TRUE(log.contains(LogLevel::error, u"Failed to process A4 document printing"_s));
  EXPECT_EQ(opened.size(), 1);

  browserOpens = false;
  // The browser is tried and fails too, so no route is left; this attempt still adds to opened.
  EXPECT_FALSE(print(u"/clinic/print/medical-report/5/"_s));

  browserOpens = true;
  printer.fails = true;
  server.on("GET", "/clinic/print/medical-report/6/",
            Reply::text(200, "%PDF-1.4", "application/pdf"));
  EXPECT_TRUE(print(u"/clinic/print/medical-report/6/"_s));
  // One opening for each of the three print calls so far: the 500 twice, then the print service
  // that failed.
  EXPECT_EQ(opened.size(), 3);

  // Unreachable server, and no launcher installed at all.
  A4PrintContext none = context();
  // With no launcher to fall back on, the failure ends as false instead of an exception.
  none.openPage = {};
  server.on("GET", "/clinic/print/medical-report/7/", Reply::drop());
  EXPECT_FALSE(await(printA4Document(page(u"/clinic/print/medical-report/7/"_s), none)));
}

TEST_F(A4DocumentPrinterTest, SessionGoesOnlyToTheApiHost) {
  server.on("GET", "/clinic/print/cure-certificate/3/", Reply::text(200, "<p>ok</p>", "text/html"));
  // Same server under another host name: not the API's host.
  const QString elsewhere =
      u"http://localhost:%1/clinic/print/cure-certificate/3/"_s.arg(server.port());
  EXPECT_TRUE(await(printA4Document(elsewhere, context())));
  ASSERT_EQ(server.received().size(), 1);
  // The host is compared by name, not by where it leads: localhost reaches the same server, yet
  // the request goes without the token and the page still opens.
  EXPECT_FALSE(server.received()[0].hasHeader("Authorization"));
  EXPECT_EQ(opened, QStringList{elsewhere});
}

TEST(PrintPageAddressTest, UnderTheServerBaseWithoutItsApiSuffix) {
  // The settings are shared by the whole program, so the saved copy is put back at the end for
  // later tests.
  const AppSettings saved = appSettings();
  AppSettings settings = saved;
  // All three forms give the same base: a trailing /api or /api/ is cut and a bare host is kept.
  for (const char* base :
       {"https://h.example/api/", "https://h.example", "https://h.example/api"}) {
    settings.serverBaseUrl = QString::fromLatin1(base);
    setAppSettings(settings);
    EXPECT_EQ(serverWebBase(), u"https://h.example"_s);
  }
  EXPECT_EQ(printPageAddress(u"medical-report"_s, u"12"_s),
            u"https://h.example/clinic/print/medical-report/12/"_s);
  // The id is percent-encoded as one path segment: the slash in a/b c becomes %2F and the space
  // %20, so it cannot split the path.
  EXPECT_EQ(printPageAddress(u"patient-dossier"_s, u"a/b c"_s),
            u"https://h.example/clinic/print/patient-dossier/a%2Fb%20c/"_s);
  // Without an id the address ends after the page's name, with no empty segment.
  EXPECT_EQ(printPageAddress(u"inpatient-census"_s),
            u"https://h.example/clinic/print/inpatient-census/"_s);
  setAppSettings(saved);
}

TEST(PdfPagesTest, EveryPageIsRenderedOntoTheA4Printer) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath(u"printed.pdf"_s);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(out);
  prepareA4Printer(printer, u"Medical_Document_1"_s);
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
  EXPECT_EQ(printer.docName(), u"Medical_Document_1"_s);

  EXPECT_EQ(printPdfPages(makePdf(3), printer), 3);
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray printed = file.readAll();
  EXPECT_TRUE(printed.startsWith("%PDF"));
  // The byte after /Page must be a line end or a space, which keeps the page tree's /Type /Pages
  // from being counted as a fourth page.
  EXPECT_EQ(printed.count("/Type /Page\n") + printed.count("/Type /Page\r") +
                printed.count("/Type /Page "),
            3)
      << "three pages in the printed file";

  QPrinter other(QPrinter::HighResolution);
  other.setOutputFormat(QPrinter::PdfFormat);
  other.setOutputFileName(dir.filePath(u"never.pdf"_s));
  // A right header is not enough: a body that cannot be parsed and empty input both throw
  // FormatError.
  EXPECT_THROW(printPdfPages("%PDF-1.4 this is not a document", other), FormatError);
  EXPECT_THROW(printPdfPages({}, other), FormatError);
}

}  // namespace
}  // namespace hc
