/*
 * Fetches a report address, decides from the reply what it holds, and shows it in a scrolling
 * column or passes it to the browser. load starts a coroutine that ends in showPdf, showImage or
 * showMessage, and each of these replaces what the column held before. kind_ and pages_ are
 * settled before pageFinished is emitted, so a listener can read them. createReportView makes this
 * view unless a factory has been installed.
 */
#include "features/lab/ui/report_view.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/network/http_headers.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/list_page.h"

#include <poppler-qt6.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kRvExternal{u"فُتح التقرير في المتصفح لأنه ليس ملف PDF أو صورة."_s,
                            u"The report was opened in your browser: it is neither a PDF nor an "
                            u"image."_s};
const Bilingual kRvUnreadable{u"تعذر عرض ملف التقرير."_s, u"The report file could not be shown."_s};

// Pages are drawn at this resolution and shown scaled to the view's width.
constexpr double kRvPageDpi = 144.0;

// One page or picture of a report: as wide as the view allows (never wider
// than the image), as high as its proportions ask.
class ReportPageImage : public QWidget {
 public:
  ReportPageImage(QImage image, bool framed, QWidget* parent)
      : QWidget(parent), image_(std::move(image)), framed_(framed) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  QSize sizeHint() const override { return image_.deviceIndependentSize().toSize(); }
  bool hasHeightForWidth() const override { return true; }
  // An image of 800 by 1000 gets 500 at width 400, and stays at 1000 for width 1200 because the
  // width is capped at 800. An empty image returns 0 before the division.
  int heightForWidth(int width) const override {
    const QSizeF size = image_.deviceIndependentSize();
    if (size.width() <= 0) return 0;
    return int(std::ceil(std::min<double>(width, size.width()) * size.height() / size.width()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSizeF full = image_.deviceIndependentSize();
    const double width = std::min<double>(this->width(), full.width());
    // Centres the image when the view is wider: 800 in a view of 1000 starts at x = 100.
    const QRectF target((this->width() - width) / 2, 0, width, heightForWidth(int(width)));
    if (framed_) painter.fillRect(target, Qt::white);
    painter.drawImage(target, image_);
    // Drawn after the image so that the page does not cover its border. The rectangle is one less
    // each way because a one-pixel outline falls just outside the right and bottom edges, where it
    // would be clipped.
    if (framed_) {
      painter.setPen(QColor(0xD0, 0xD4, 0xDA));
      painter.drawRect(target.adjusted(0, 0, -1, -1));
    }
  }

 private:
  QImage image_;
  bool framed_;
};

// A function-local static is built on first use, so a factory can be installed however early the
// call comes.
ReportViewFactory& reportViewFactory() {
  static ReportViewFactory factory;
  return factory;
}

// Header names are matched without regard to case and the first match wins; a missing header gives
// an empty value.
QByteArray rvHeader(const HeaderList& headers, const QByteArray& name) {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

}  // namespace

// Handing back the previous factory lets a caller restore it afterwards.
ReportViewFactory setReportViewFactory(ReportViewFactory factory) {
  ReportViewFactory previous = std::move(reportViewFactory());
  reportViewFactory() = std::move(factory);
  return previous;
}

ReportView* createReportView(QWidget* parent) {
  if (reportViewFactory()) return reportViewFactory()(parent);
  return new DesktopReportView(serviceLocator().get<ApiClient>(), parent);
}

DesktopReportView::DesktopReportView(std::shared_ptr<ApiClient> client, QWidget* parent)
    : ReportView(parent), client_(std::move(client)) {
  setObjectName(u"reportView"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // scrollingListPage fills in column_, so this must come before column_ is used. page_ is the
  // scrolled content and the parent of everything shown in it.
  auto* scroll = scrollingListPage(column_, u"reportPages"_s, {16, 16, 16, 16}, 16);
  page_ = scroll->widget();
  column_->setAlignment(Qt::AlignTop);
  column->addWidget(scroll);
}

// The view may be destroyed while a request is pending, so self is checked after each co_await
// before it is touched. The client is captured by its shared pointer and outlives the view if need
// be.
void DesktopReportView::load(const QString& address) {
  QPointer<DesktopReportView> self(this);
  launch([self, client = client_, address]() -> QCoro::Task<> {
    std::optional<ApiReply> reply;
    std::exception_ptr failure;
    try {
      reply = co_await client->get(address);
    } catch (...) {
      // Kept rather than handled here, so that the check for a closed view below covers failures
      // too.
      failure = std::current_exception();
    }
    if (!self) co_return;
    const bool arabic = isArabicUi();
    if (!reply) {
      self->kind_ = u"failed"_s;
      self->showMessage(netErrorMessage(failure, arabic));
      Q_EMIT self->pageFinished(false);
      co_return;
    }
    // A body that is not JSON comes as its raw bytes.
    const QByteArray bytes = reply->body.is_string()
                                 ? QByteArray::fromStdString(reply->body.get<std::string>())
                                 : QByteArray();
    const QByteArray type = rvHeader(reply->headers, "Content-Type").toLower();
    // Either sign is enough: a PDF sent under a generic type is known by its first bytes, and
    // "application/pdf; charset=binary" matches by its start.
    if (bytes.startsWith("%PDF") || type.startsWith("application/pdf")) {
      self->showPdf(bytes);
      // showPdf leaves kind_ at "failed" when the document cannot be shown, which makes this
      // false.
      Q_EMIT self->pageFinished(self->kind_ == u"pdf"_s);
      co_return;
    }
    // The format is detected from the bytes, not the declared type. A JSON body left bytes empty,
    // so it gives a null image and goes to the browser.
    const QImage image = QImage::fromData(bytes);
    if (!image.isNull()) {
      self->showImage(image);
      Q_EMIT self->pageFinished(true);
      co_return;
    }
    // Anything else (a web page, a document of another kind) is the
    // browser's to show.
    self->kind_ = u"external"_s;
    // Shown before the wait, so the line is already up while the browser opens.
    self->showMessage(kRvExternal.pick(arabic));
    const bool opened = co_await openExternalUrl(address);
    if (!self) co_return;
    Q_EMIT self->pageFinished(opened);
  });
}

void DesktopReportView::clearPage() {
  clearLayout(column_);
  pages_ = 0;
}

void DesktopReportView::showMessage(const QString& text) {
  clearPage();
  auto* line = new QLabel(text, page_);
  line->setObjectName(u"reportViewMessage"_s);
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignCenter);
  applyTextStyle(line, TextRole::titleMedium);
  column_->addWidget(line);
}

void DesktopReportView::showPdf(const QByteArray& bytes) {
  std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
  // A locked document needs a password, which this view does not ask for.
  if (!document || document->isLocked() || document->numPages() < 1) {
    kind_ = u"failed"_s;
    showMessage(kRvUnreadable.pick(isArabicUi()));
    return;
  }
  clearPage();
  // Set before the loop, since the hints apply to pages rendered afterwards.
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  kind_ = u"pdf"_s;
  for (int i = 0; i < document->numPages(); ++i) {
    std::unique_ptr<Poppler::Page> page = document->page(i);
    // A page that cannot be read is skipped and not counted, so pages_ may be lower than the
    // document's own count.
    if (!page) continue;
    // An A4 page of 595 by 842 points becomes 1190 by 1684 pixels; the ratio of 1.5 below lays it
    // out at about 793 by 1123.
    QImage image = page->renderToImage(kRvPageDpi, kRvPageDpi);
    // Shown at its size on paper, on a screen of 96 dots to the inch.
    image.setDevicePixelRatio(kRvPageDpi / 96.0);
    auto* shown = new ReportPageImage(std::move(image), true, page_);
    shown->setObjectName(u"reportPage"_s);
    column_->addWidget(shown);
    ++pages_;
  }
}

// pages_ stays at the 0 set by clearPage, as only PDF pages are counted.
void DesktopReportView::showImage(const QImage& image) {
  clearPage();
  kind_ = u"image"_s;
  auto* shown = new ReportPageImage(image, false, page_);
  shown->setObjectName(u"reportImage"_s);
  column_->addWidget(shown);
}

}  // namespace hc
