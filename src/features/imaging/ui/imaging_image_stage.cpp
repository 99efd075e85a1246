/*
 * Shows one scan image with windowing, turning, mirroring, panning and zooming, plus a laser trail
 * and a text overlay. showAddress() and showImage() set the source and the status; refilter()
 * derives the windowed copy, place() shows the child widget that fits the status, and update()
 * leads to paintEvent(). Window settings change pixels and need refilter(), while turn, flip, pan
 * and zoom are applied only when painting. Mouse and wheel events act according to the current
 * tool.
 */
#include "features/imaging/ui/imaging_image_stage.h"

#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/imaging/ui/imaging_ui_texts.h"
#include "shell/widgets/ui/network_image.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QLabel>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;
namespace ui = imaging_ui_texts;

namespace {

const QColor kStageSky(0x38, 0xBD, 0xF8);
constexpr double kStageMinZoom = 0.5;
constexpr double kStageMaxZoom = 6.0;

}  // namespace

ImagingImageStage::ImagingImageStage(QWidget* parent) : QWidget(parent) {
  setObjectName(u"imagingImageStage"_s);
  setMinimumSize(120, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Promises Qt that paintEvent() covers every pixel, which its black fill does; without that fill
  // old content could show through.
  setAttribute(Qt::WA_OpaquePaintEvent);
  spinner_ = new ProgressSpinner(kStageSky, 36, this);
  spinner_->setObjectName(u"imagingStageSpinner"_s);
  spinner_->hide();
  empty_ = new QLabel(this);
  empty_->setObjectName(u"imagingStageEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFont(interfaceFont(14));
  setTextColor(empty_, Qt::white);
  broken_ = new QLabel(this);
  broken_->setObjectName(u"imagingStageBroken"_s);
  broken_->setAlignment(Qt::AlignCenter);
  broken_->setFont(interfaceFont(13));
  setTextColor(broken_, QColor(255, 255, 255, 138));
  broken_->hide();
  followLanguage(this, [this] {
    empty_->setText(ui::pick(ui::noImages));
    broken_->setToolTip(ui::pick(ui::imageFailed));
    broken_->setAccessibleName(ui::pick(ui::imageFailed));
  });
  // Sets the first visibility of the children from the initial status.
  place();
}

ImagingImageStage::~ImagingImageStage() {
  if (reply_) reply_->abort();
}

void ImagingImageStage::showAddress(const QString& address) {
  // Asking again for the current address changes nothing, whether it is loading, shown or broken.
  // The empty status is let through so that the first call takes effect.
  if (address == address_ && status_ != Status::empty) return;
  if (reply_) reply_->abort();
  address_ = address;
  source_ = {};
  if (address.isEmpty()) {
    status_ = Status::empty;
  } else if (const std::optional<QPixmap> cached = cachedNetworkImage(address)) {
    source_ = cached->toImage();
    status_ = Status::shown;
  } else {
    status_ = Status::loading;
    reply_ = fetchNetworkImage(address, this, [this, address](const QPixmap& image) {
      // A late result for an address that has since been replaced must not overwrite the newer
      // image.
      if (address != address_) return;
      source_ = image.toImage();
      status_ = source_.isNull() ? Status::broken : Status::shown;
      refilter();
      place();
      update();
    });
    // No request was started, so no callback will come to end the loading status.
    if (!reply_) status_ = Status::broken;
  }
  refilter();
  place();
  update();
}

void ImagingImageStage::showImage(const QImage& image) {
  if (reply_) reply_->abort();
  // A marker in place of a real address: a late download no longer matches it, and a later
  // showAddress() with the previous address is not mistaken for a repeat.
  address_ = u"memory:"_s;
  source_ = image;
  status_ = image.isNull() ? Status::broken : Status::shown;
  refilter();
  place();
  update();
}

void ImagingImageStage::setWindow(const WindowSettings& window) {
  // Equal settings return early, because refilter() works through the whole image.
  if (window == window_) return;
  window_ = window;
  refilter();
  update();
}

void ImagingImageStage::setOrientation(int quarterTurns, bool flip) {
  quarterTurns_ = quarterTurns;
  flip_ = flip;
  update();
}

void ImagingImageStage::setTool(PacsTool tool) {
  tool_ = tool;
  // Ends a running drag, so a button still held down does not go on panning after a change of
  // tool.
  dragging_ = false;
  setCursor(tool == PacsTool::pan     ? Qt::OpenHandCursor
            : tool == PacsTool::laser ? Qt::CrossCursor
                                      : Qt::ArrowCursor);
}

void ImagingImageStage::setOverlay(int index, int count) {
  index_ = index;
  count_ = count;
  update();
}

QString ImagingImageStage::overlayText() const {
  return viewerOverlayText(index_, count_, window_.brightness, window_.contrast);
}

void ImagingImageStage::decayTrail() {
  // Repaints only when the trail reports a change. No timer runs here: the owner has to call this
  // repeatedly for the trail to fade.
  if (decayLaserTrail(trail_)) update();
}

void ImagingImageStage::refilter() {
  // Starts from the untouched source each time, so repeated changes of brightness or contrast do
  // not pile up.
  filtered_ = applyColorMatrix(
      source_, windowColorMatrix(window_.invert, window_.brightness, window_.contrast));
}

void ImagingImageStage::place() {
  const QSize s = spinner_->sizeHint();
  spinner_->setGeometry(QRect(rect().center() - QPoint(s.width() / 2, s.height() / 2), s));
  spinner_->setVisible(status_ == Status::loading);
  empty_->setGeometry(rect());
  empty_->setVisible(status_ == Status::empty);
  broken_->setGeometry(rect());
  broken_->setVisible(status_ == Status::broken);
  // Rendered at the current device pixel ratio whenever the children are placed, so that the icon
  // stays sharp.
  if (status_ == Status::broken)
    broken_->setPixmap(
        materialIconPixmap(u"broken_image", QColor(255, 255, 255, 138), 64, devicePixelRatioF()));
}

void ImagingImageStage::resizeEvent(QResizeEvent*) {
  place();
}

void ImagingImageStage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (status_ == Status::empty) return;
  painter.setClipRect(rect());
  if (!filtered_.isNull()) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Compared with 0 and not 1, because a negative odd turn leaves -1.
    const bool sideways = quarterTurns_ % 2 != 0;
    QSizeF fitted =
        sideways ? QSizeF(filtered_.height(), filtered_.width()) : QSizeF(filtered_.size());
    // The fit is worked out for the turned shape, then swapped back for drawing. A 400x200 image
    // turned once in a 300x300 stage counts as 200x400, fits as 150x300 and is drawn as 300x150,
    // which the rotation brings upright.
    fitted.scale(QSizeF(size()), Qt::KeepAspectRatio);
    const QSizeF drawn = sideways ? fitted.transposed() : fitted;
    // The image undergoes these steps in reverse: rotated, mirrored, zoomed, then moved. The flip
    // therefore mirrors left and right as seen on screen whatever the turn, and the pan is in
    // widget pixels, unaffected by zoom. The centre must match the one in wheelEvent().
    painter.translate(QPointF(rect().center()) + QPointF(0.5, 0.5) + pan_);
    painter.scale(zoom_, zoom_);
    if (flip_) painter.scale(-1, 1);
    painter.rotate(90.0 * (quarterTurns_ % 4));
    painter.drawImage(
        QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), filtered_);
    painter.restore();
  }
  // Drawn after restore(), in widget coordinates: the trail stays where the pointer was and does
  // not follow the image's zoom or turn.
  LaserTrailPainter::paint(painter, trail_);
  painter.setPen(kStageSky);
  painter.setFont(figuresFont(12));
  painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignRight | Qt::AlignBottom,
                   overlayText());
}

void ImagingImageStage::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (tool_ == PacsTool::laser) {
    trail_.push_back({event->position(), 1.0});
    update();
  } else if (tool_ == PacsTool::pan && status_ == Status::shown) {
    dragging_ = true;
    dragFrom_ = event->position();
  }
}

void ImagingImageStage::mouseMoveEvent(QMouseEvent* event) {
  // A move event carries no single button, so the set of held buttons is tested.
  if (!(event->buttons() & Qt::LeftButton)) return;
  if (tool_ == PacsTool::laser) {
    trail_.push_back({event->position(), 1.0});
    update();
  } else if (tool_ == PacsTool::pan && dragging_) {
    pan_ += event->position() - dragFrom_;
    // The start point moves along, so each event adds only its own step to the pan.
    dragFrom_ = event->position();
    update();
  }
}

void ImagingImageStage::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
}

void ImagingImageStage::wheelEvent(QWheelEvent* event) {
  if (tool_ != PacsTool::pan || status_ != Status::shown) {
    // Ignored events go on to the parent widget, which can use them for scrolling.
    event->ignore();
    return;
  }
  // A usual wheel notch reports 120, so one notch multiplies the zoom by 1.2 and one back divides
  // by it; finer devices give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  const double next = std::clamp(zoom_ * std::pow(1.2, steps), kStageMinZoom, kStageMaxZoom);
  // At either limit the zoom stays put, and the pan must then stay too.
  if (next == zoom_) return;
  // Zoom about the pointer: the point under it stays where it is.
  const QPointF centre = QPointF(rect().center()) + QPointF(0.5, 0.5);
  const QPointF anchor = event->position() - centre;
  // With the pointer 100 to the right of the centre, no pan and zoom going from 1 to 1.2, the pan
  // becomes 100 - 100 * 1.2 = -20. The image point that was at 100 moves to 120 - 20 = 100. This
  // needs the old zoom_, so it comes before the assignment.
  pan_ = anchor - (anchor - pan_) * (next / zoom_);
  zoom_ = next;
  update();
}

}  // namespace hc
