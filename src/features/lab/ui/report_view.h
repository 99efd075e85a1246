#pragma once
// The view that shows one laboratory report document given by its web
// address, in place of the embedded web view the desktop stack lacks.
//
// The desktop view (DesktopReportView) fetches the address through the
// shared client, which sends the bearer token only to the API's own host: a
// PDF is shown in place, page under page (Poppler), an image as an image,
// and anything else is handed to the system browser (openExternalUrl) with a
// line saying so. Tests install a double through setReportViewFactory and
// emit pageFinished themselves.
//
//   ReportView* view = createReportView(this);
//   connect(view, &ReportView::pageFinished, this, [this] { hideSpinner(); });
//   view->load(address);

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace hc {

class ApiClient;

class ReportView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // Starts loading `address` (an http(s) address); returns at once.
  virtual void load(const QString& address) = 0;

 Q_SIGNALS:
  // A page finished loading: shown, handed to the browser, or failed (its
  // failure shown in the view).
  void pageFinished(bool ok);
};

using ReportViewFactory = std::function<ReportView*(QWidget* parent)>;
// Installs the factory createReportView uses (empty: the desktop view over
// the locator's ApiClient); returns the previous one.
ReportViewFactory setReportViewFactory(ReportViewFactory factory);
ReportView* createReportView(QWidget* parent);

class DesktopReportView : public ReportView {
  Q_OBJECT
 public:
  DesktopReportView(std::shared_ptr<ApiClient> client, QWidget* parent = nullptr);

  void load(const QString& address) override;

  // What the view shows now, for tests: "pdf" (its page count in
  // pageCount()), "image", "external" or "failed".
  const QString& shownKind() const { return kind_; }
  int pageCount() const { return pages_; }

 private:
  void showMessage(const QString& text);
  void showPdf(const QByteArray& bytes);
  void showImage(const QImage& image);
  void clearPage();

  std::shared_ptr<ApiClient> client_;
  QString kind_;
  int pages_ = 0;
  QWidget* page_;
  QVBoxLayout* column_;
};

}  // namespace hc
