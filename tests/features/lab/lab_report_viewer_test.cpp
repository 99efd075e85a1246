// The laboratory report viewer: the route's address, the spinner against a
// report view double, the refused addresses, and the desktop view fetching
// a PDF, an image or another document from the loopback server.

#include "features/lab/ui/lab_report_viewer_screen.h"
#include "features/lab/ui/report_view.h"

#include "lab_test_fixture.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "support/await.h"
#include "support/fake_url_launcher.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// A report view that records what it is asked to load; the test finishes
// its pages.
class FakeReportView : public ReportView {
 public:
  using ReportView::ReportView;
  // Only records the address. Nothing finishes until the test calls finishPage(), so the loading
  // state can be checked for as long as needed.
  void load(const QString& address) override { loaded << address; }
  void finishPage() { Q_EMIT pageFinished(true); }
  QStringList loaded;
};

// Replaces the report view factory for as long as it lives, so viewers created meanwhile get a
// fake, and restores the former factory when destroyed.
class ScopedFakeReportViews {
 public:
  ScopedFakeReportViews() {
    // The setter returns the factory it replaces, which is kept for the destructor. The lambda
    // captures this object, so it must not be called after the object is gone.
    previous_ = setReportViewFactory([this](QWidget* parent) {
      auto* view = new FakeReportView(parent);
      views.push_back(view);
      return view;
    });
  }
  ~ScopedFakeReportViews() { setReportViewFactory(std::move(previous_)); }
  // A QPointer becomes null when its view is deleted along with the screen. The entry itself
  // stays, so the size still counts every view created.
  std::vector<QPointer<FakeReportView>> views;

 private:
  ReportViewFactory previous_;
};

QByteArray onePagePdf() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one unit is one point, so the text starts 72 points, or one inch, along
  // each axis.
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.drawText(QPointF(72, 72), u"Potassium 7.2 mmol/L"_s);
  // Ending the painter completes the document; bytes returned before that would be an unfinished
  // PDF.
  painter.end();
  return bytes;
}

class LabReportViewerTest : public test::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    setLanguage("en");
  }
};

// Takes the same path as navigation: the router resolves the location to a page, the page's route
// names a screen, and the factory registered for that screen builds the widget. A missing extra
// must give an empty address.
TEST_F(LabReportViewerTest, TheRouteGivesTheAddressOrNone) {
  ScopedFakeReportViews views;
  for (const auto& [extra, address] :
       {std::pair{QVariant(), QString()},
        std::pair{QVariant(u"https://lab.test/r/5.pdf"_s), u"https://lab.test/r/5.pdf"_s}}) {
    Router router(appRouterConfig({{true, u"LAB_TECH"_s}, {}, std::nullopt}));
    router.go(u"/lab/viewer"_s, extra);
    const Page& page = router.currentPage();
    const ScreenFactory* factory = screens.find(page.route->screen);
    ASSERT_TRUE(factory);
    std::unique_ptr<QWidget> widget((*factory)(ScreenContext{router, page}));
    auto* screen = qobject_cast<LabReportViewerScreen*>(widget.get());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->address(), address);
  }
}

TEST_F(LabReportViewerTest, TheSpinnerGoesAtTheFirstFinishedPageAndStaysGone) {
  ScopedFakeReportViews views;
  auto* screen = new LabReportViewerScreen(u"https://lab.test/r/5.pdf"_s, nullptr, &window);
  screen->setGeometry(window.rect());
  screen->show();
  auto* spinner = screen->findChild<QWidget*>(u"reportSpinner"_s);
  ASSERT_EQ(views.views.size(), 1u);
  EXPECT_EQ(views.views[0]->loaded, QStringList{u"https://lab.test/r/5.pdf"_s});
  EXPECT_TRUE(screen->isLoading());
  EXPECT_TRUE(spinner->isVisible());
  views.views[0]->finishPage();
  EXPECT_FALSE(spinner->isVisible());
  views.views[0]->finishPage();  // a link followed inside the report
  EXPECT_FALSE(spinner->isVisible());
  EXPECT_FALSE(screen->isLoading());
}

// The addresses cover an empty one, two schemes that are not web schemes, and a web scheme without
// a host. For each, the screen shows the refusal and creates no view at all.
TEST_F(LabReportViewerTest, OnlyWebAddressesAreLoaded) {
  ScopedFakeReportViews views;
  for (const QString& address :
       {QString(), u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"https://"_s}) {
    LabReportViewerScreen screen(address);
    EXPECT_FALSE(screen.view()) << address.toStdString();
    EXPECT_FALSE(screen.isLoading());
    EXPECT_EQ(screen.findChild<QLabel*>(u"reportRefused"_s)->text(),
              LabReportViewerScreen::refusedText().en);
  }
  EXPECT_TRUE(views.views.empty());
}

TEST_F(LabReportViewerTest, TheDesktopViewShowsAPdfAnImageOrHandsOver) {
  test::ScopedUrlLauncher launcher;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer pngBuffer(&png);
  pngBuffer.open(QIODevice::WriteOnly);
  picture.save(&pngBuffer, "PNG");
  server.on("GET", u"/media/lab/5.pdf"_s, Reply::text(200, onePagePdf(), "application/pdf"));
  server.on("GET", u"/media/lab/5.png"_s, Reply::text(200, png, "image/png"));
  server.on("GET", u"/media/lab/5.html"_s, Reply::text(200, "<html>report</html>", "text/html"));
  server.on("GET", u"/media/lab/gone.pdf"_s, Reply::error(404, u"Not found."_s));
  struct Case {
    const char* path;
    const char* kind;
    bool ok;
  };
  for (const Case& c :
       {Case{"/media/lab/5.pdf", "pdf", true}, Case{"/media/lab/5.png", "image", true},
        Case{"/media/lab/5.html", "external", true},
        Case{"/media/lab/gone.pdf", "failed", false}}) {
    DesktopReportView view(client);
    // The optional tells "not finished yet" from "finished with failure". With a plain bool, the
    // 404 case would look unfinished and the wait would time out.
    std::optional<bool> finished;
    QObject::connect(&view, &ReportView::pageFinished, &view,
                     [&finished](bool ok) { finished = ok; });
    view.load(server.baseUrl() + QString::fromLatin1(c.path));
    ASSERT_TRUE(test::waitUntil([&finished] { return finished.has_value(); })) << c.path;
    EXPECT_EQ(view.shownKind(), QString::fromLatin1(c.kind));
    EXPECT_EQ(*finished, c.ok);
  }
  // Comparing the whole list also proves that the PDF, the image and the failed address were not
  // handed to the launcher.
  EXPECT_EQ(launcher->opened, QStringList{server.baseUrl() + u"/media/lab/5.html"_s});
  // The server's own host got the session.
  EXPECT_FALSE(server.received("GET", u"/media/lab/5.pdf"_s)[0].header("Authorization").isEmpty());
}

TEST_F(LabReportViewerTest, AnotherHostGetsNoBearerToken) {
  // A second server plays the foreign host, since the client's session belongs to the fixture's
  // own server.
  test::LoopbackServer other;
  other.setSigningKey({});
  // The path ends like an image but the body is plain text, so this load may fail; only the
  // request's header matters here.
  other.on("GET", u"/r/5.png"_s, Reply::text(200, "not an image", "text/plain"));
  test::ScopedUrlLauncher launcher;
  DesktopReportView view(client);
  bool finished = false;
  // The slot leaves out the signal's success argument, so either outcome ends the wait.
  QObject::connect(&view, &ReportView::pageFinished, &view, [&finished] { finished = true; });
  view.load(other.baseUrl() + u"/r/5.png"_s);
  ASSERT_TRUE(test::waitUntil([&finished] { return finished; }));
  // The count comes first: without a request there would be no header to judge, and indexing the
  // empty list would be invalid.
  ASSERT_EQ(other.received().size(), 1);
  EXPECT_TRUE(other.received()[0].header("Authorization").isEmpty());
}

}  // namespace
}  // namespace hc
