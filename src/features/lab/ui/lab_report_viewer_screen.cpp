/*
 * Shows a laboratory report from a web address below a purple app bar. The constructor checks the
 * address: a loadable one gets a report view with a spinner over it until pageFinished arrives,
 * any other gets a refusal text and no view. The load is started last, once the widgets its signal
 * handler touches exist. The spinner sits outside the layout, so each resize places it again.
 */
#include "features/lab/ui/lab_report_viewer_screen.h"

#include "core/i18n/locale_notifier.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/ui/lab_app_bar.h"
#include "features/lab/ui/report_view.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {
const QColor kViewerPurple(0x9C, 0x27, 0xB0);
}  // namespace

const Bilingual& LabReportViewerScreen::titleText() {
  static const Bilingual text{u"التقرير المخبري"_s, u"Laboratory Report"_s};
  return text;
}

const Bilingual& LabReportViewerScreen::refusedText() {
  static const Bilingual text{u"تعذر فتح التقرير: عنوانه غير صالح."_s,
                              u"The report cannot be opened: its address is not valid."_s};
  return text;
}

bool LabReportViewerScreen::isLoadableAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

LabReportViewerScreen::LabReportViewerScreen(QString address, Router* router, QWidget* parent)
    : QWidget(parent), address_(std::move(address)) {
  setObjectName(u"labReportViewerScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new LabAppBar(router, kViewerPurple, this);
  column->addWidget(bar_);
  if (isLoadableAddress(address_)) {
    view_ = createReportView(this);
    column->addWidget(view_, 1);
    connect(view_, &ReportView::pageFinished, this, [this] {
      loading_ = false;
      spinner_->hide();
    });
  } else {
    // Nothing will load, so no pageFinished would come to hide the spinner; clearing the flag
    // keeps it hidden from the start.
    loading_ = false;
    refused_ = new QLabel(this);
    refused_->setObjectName(u"reportRefused"_s);
    refused_->setAlignment(Qt::AlignCenter);
    refused_->setWordWrap(true);
    applyTextStyle(refused_, TextRole::titleMedium);
    column->addWidget(refused_, 1);
  }
  spinner_ = new ProgressSpinner(kViewerPurple, 40, this);
  spinner_->setObjectName(u"reportSpinner"_s);
  spinner_->setVisible(loading_);
  spinner_->raise();
  followLanguage(this, [this] {
    const QString code = currentLanguageCode();
    bar_->setTitle(titleText().pick(code));
    if (refused_) refused_->setText(refusedText().pick(code));
  });
  // Must stay after the creation of spinner_, which the pageFinished handler hides.
  if (view_) view_->load(address_);
}

// Centres the spinner in the area below the bar. With a 400 by 656 screen, a 56 px bar and a 40 by
// 40 size hint, x is (400 - 40) / 2 = 180 and y is 56 + (656 - 56 - 40) / 2 = 336.
void LabReportViewerScreen::placeSpinner() {
  const QSize size = spinner_->sizeHint();
  spinner_->setGeometry(
      QRect(QPoint((width() - size.width()) / 2,
                   bar_->height() + (height() - bar_->height() - size.height()) / 2),
            size));
  // Keeps the spinner above the report view, its sibling, which covers the same area.
  spinner_->raise();
}

void LabReportViewerScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSpinner();
}

}  // namespace hc
