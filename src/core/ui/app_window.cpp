/*
 * Stacks a launch logo and the interface's content in one window and switches from the first to
 * the second. Both setContent and the hold's released signal end in showContentIfReleased, so
 * content and release may come in either order and the later one makes the switch.
 */
#include "core/ui/app_window.h"

#include "core/edition_profile.h"
#include "core/first_frame_hold.h"

#include <QLabel>
#include <QPixmap>

#include <QStackedLayout>

namespace hc {

AppWindow::AppWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appWindow"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  // What shows while the first frame is held: the edition's logo on its brand colour.
  auto* launch = new QLabel(this);
  launch->setObjectName(QStringLiteral("launchScreen"));
  launch->setAlignment(Qt::AlignCenter);
  const auto& profile = EditionProfile::current();
  launch->setPixmap(QPixmap(QStringLiteral(":/") + profile.logoAsset)
                        .scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  launch->setAutoFillBackground(true);
  QPalette pal = launch->palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(profile.primaryColor));
  launch->setPalette(pal);
  blank_ = launch;
  stack_->addWidget(blank_);
  connect(&FirstFrameHold::instance(), &FirstFrameHold::released, this,
          &AppWindow::showContentIfReleased);
}

void AppWindow::setContent(QWidget* content) {
  if (content_) {
    stack_->removeWidget(content_);
    // Deleted from the event loop, so old content that triggers its own replacement is not
    // destroyed in mid-call.
    content_->deleteLater();
  }
  content_ = content;
  // Adding to a stack that has a current widget leaves that one in front, here the launch label.
  if (content_) stack_->addWidget(content_);
  showContentIfReleased();
}

bool AppWindow::isContentVisible() const {
  return content_ && stack_->currentWidget() == content_;
}

void AppWindow::showContentIfReleased() {
  if (content_ && !FirstFrameHold::instance().isHeld()) stack_->setCurrentWidget(content_);
}

}  // namespace hc
