/*
 * Paints a running call and turns taps into session calls. The view paints the remote picture
 * itself and lays the waiting text, local preview and controls over it as child widgets. A tap
 * goes to the session, and the change comes back through the notifier's stateChanged into
 * refresh(), which reads mute, camera and stream state afresh instead of keeping copies. Positions
 * are set by hand in place(), which runs on resize and at the end of applyTexts(). The session is
 * held through QPointers, so the widgets still paint their plain backgrounds once it is gone.
 */
#include "features/telemedicine/ui/call_view.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "features/telemedicine/data/video_call_session.h"
#include "features/telemedicine/state/video_call_notifier.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kWaitingForPeer{u"بانتظار انضمام الطرف الآخر بأمان..."_s,
                                u"Waiting for peer to join securely..."_s};
const Bilingual kMuteMic{u"كتم الميكروفون"_s, u"Mute microphone"_s};
const Bilingual kUnmuteMic{u"إلغاء كتم الميكروفون"_s, u"Unmute microphone"_s};
const Bilingual kEndCall{u"إنهاء المكالمة"_s, u"End call"_s};
const Bilingual kCameraOff{u"إيقاف الكاميرا"_s, u"Turn camera off"_s};
const Bilingual kCameraOn{u"تشغيل الكاميرا"_s, u"Turn camera on"_s};

constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;
constexpr int kPreviewTop = 40;
constexpr int kPreviewRight = 20;
constexpr int kControlsBottom = 40;
constexpr int kControlsGap = 20;
constexpr int kSmallControl = 50;
constexpr int kHangUpControl = 64;

QColor callWhite(double opacity) {
  QColor c(Qt::white);
  c.setAlphaF(opacity);
  return c;
}

// `frame` drawn over `target`, scaled to cover it and centred (the overflow
// is cut), mirrored left to right when asked.
void paintCovering(QPainter& painter, const QRectF& target, const QImage& frame, bool mirrored) {
  if (frame.isNull() || target.isEmpty()) return;
  // Takes the larger of the two scale factors. A 640x480 picture over a 1000x600 target has
  // factors 1.56 and 1.25, so it is drawn 1000x750 and loses 75 at the top and at the bottom.
  const QSizeF scaled = QSizeF(frame.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
  QRectF drawn(QPointF(0, 0), scaled);
  drawn.moveCenter(target.center());
  painter.save();
  // Intersecting keeps a clip the caller has already set, such as the preview's rounded corners;
  // replacing it would let the picture square them off.
  painter.setClipRect(target, Qt::IntersectClip);
  if (mirrored) {
    // Together the two calls map x to 2 * centre - x, a flip about the target's own middle: in the
    // preview, with its centre at 80, the left edge 2 lands on 158. Scaling alone would throw the
    // picture off the left side.
    painter.translate(target.center().x() * 2, 0);
    painter.scale(-1, 1);
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(drawn, frame);
  painter.restore();
}

// The local camera in its rounded frame.
class CallLocalPreview final : public QWidget {
 public:
  CallLocalPreview(VideoCallSession& session, QWidget* parent)
      : QWidget(parent), session_(&session) {
    setObjectName(u"callLocalPreview"_s);
    setFixedSize(kPreviewWidth, kPreviewHeight);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 138));
    setGraphicsEffect(shadow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 because the border pen is 2 wide and centred on this outline; at the widget's
    // very edge its outer half would be cut off.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 222));
    painter.drawRoundedRect(outer, 16, 16);
    if (session_) {
      const QImage frame = session_->localRenderer().frame();
      if (!frame.isNull()) {
        QPainterPath clip;
        // Starts 2 in, where the border's stroke ends, so the picture meets the border without
        // running under it.
        const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
        clip.addRoundedRect(inner, 14, 14);
        painter.save();
        painter.setClipPath(clip);
        paintCovering(painter, inner, frame, /*mirrored=*/true);
        painter.restore();
      }
    }
    // The border goes on last, over the finished picture; without a picture it frames the dark
    // background alone.
    QColor border = kCallSky;
    border.setAlphaF(0.5);
    painter.setPen(QPen(border, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer, 16, 16);
  }

 private:
  QPointer<VideoCallSession> session_;
};

}  // namespace

CallButton::CallButton(int diameter, QColor colour, QString icon, std::function<void()> onTap,
                       QWidget* parent)
    : QAbstractButton(parent), diameter_(diameter), colour_(colour), icon_(std::move(icon)) {
  setFixedSize(diameter, diameter);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // An empty action leaves the button unconnected, since calling an empty std::function throws.
  if (onTap)
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void CallButton::setLook(QColor colour, QString icon) {
  colour_ = colour;
  icon_ = std::move(icon);
  update();
}

bool CallButton::hitButton(const QPoint& pos) const {
  const QPointF centre = QRectF(rect()).center();
  const QPointF d = QPointF(pos) - centre;
  // Compares squared distances, so the corners of the square widget don't react. On a 50 wide
  // button a press at (5, 5) is 20 off the centre both ways: 800 exceeds 625 and misses.
  return d.x() * d.x() + d.y() * d.y() <= (diameter_ / 2.0) * (diameter_ / 2.0);
}

void CallButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.drawEllipse(circle);
  // Pressed wins over focused: a button that is both gets only the stronger highlight.
  if (isDown() || hasFocus()) {
    painter.setBrush(callWhite(isDown() ? 0.18 : 0.10));
    painter.drawEllipse(circle);
  }
  const int iconSize = diameter_ / 2;
  // Rendered for the screen's pixel ratio so the icon stays sharp, and centred in logical units: a
  // 50 button gets a 25 icon at 12.5.
  const QPixmap glyph = materialIconPixmap(icon_, Qt::white, iconSize, devicePixelRatioF());
  painter.drawPixmap(QPointF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0), glyph);
}

CallButton* buildCallButton(int diameter, const QColor& colour, const QString& icon,
                            std::function<void()> onTap, QWidget* parent) {
  return new CallButton(diameter, colour, icon, std::move(onTap), parent);
}

CallView::CallView(VideoCallSession& session, VideoCallNotifier& notifier,
                   std::function<void()> onHangUp, QWidget* parent)
    : QWidget(parent), session_(&session) {
  setObjectName(u"callView"_s);
  // Qt no longer clears the background for this widget, so paintEvent() must fill the whole
  // rectangle each time.
  setAttribute(Qt::WA_OpaquePaintEvent);

  // Siblings stack in creation order: in a view small enough for them to overlap, the preview
  // covers the waiting text and the controls cover both.
  waiting_ = new QWidget(this);
  waiting_->setObjectName(u"callWaiting"_s);
  auto* waitingColumn = new QVBoxLayout(waiting_);
  waitingColumn->setContentsMargins(0, 0, 0, 0);
  waitingColumn->setSpacing(12);
  auto* spinner = new ProgressSpinner(kCallSky, 16, waiting_);
  waitingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
  waitingText_ = new QLabel(waiting_);
  waitingText_->setObjectName(u"callWaitingText"_s);
  waitingText_->setFont(interfaceFont(16, 700));
  waitingText_->setStyleSheet(u"color: white; background: transparent;"_s);
  waitingText_->setAlignment(Qt::AlignCenter);
  waitingColumn->addWidget(waitingText_, 0, Qt::AlignHCenter);

  preview_ = new CallLocalPreview(session, this);

  controls_ = new QWidget(this);
  controls_->setObjectName(u"callControls"_s);
  auto* row = new QHBoxLayout(controls_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kControlsGap);
  // The button actions capture this guarded pointer, not the reference, so a click after the
  // session is destroyed does nothing.
  QPointer<VideoCallSession> target(&session);
  mic_ = buildCallButton(
      kSmallControl, callWhite(0.24), u"mic"_s,
      [target] {
        if (target) target->toggleMic();
      },
      controls_);
  mic_->setObjectName(u"callMicButton"_s);
  hangUp_ =
      buildCallButton(kHangUpControl, kCallRed, u"call_end"_s, std::move(onHangUp), controls_);
  hangUp_->setObjectName(u"callHangUpButton"_s);
  camera_ = buildCallButton(
      kSmallControl, callWhite(0.24), u"videocam"_s,
      [target] {
        if (target) target->toggleVideo();
      },
      controls_);
  camera_->setObjectName(u"callCameraButton"_s);
  row->addWidget(mic_, 0, Qt::AlignVCenter);
  row->addWidget(hangUp_, 0, Qt::AlignVCenter);
  row->addWidget(camera_, 0, Qt::AlignVCenter);

  // A new local picture repaints the preview alone.
  connect(&session.localRenderer(), &VideoSurface::changed, preview_,
          [this] { preview_->update(); });
  // The remote surface needs the full refresh() because the arrival of its stream also hides the
  // waiting text. The signal fires for each remote picture too, so whatever refresh() does is done
  // at the video's frame rate.
  connect(&session.remoteRenderer(), &VideoSurface::changed, this, [this] { refresh(); });
  connect(&notifier, &VideoCallNotifier::stateChanged, this, [this] { refresh(); });
  connect(&LocaleNotifier::instance(), &LocaleNotifier::languageChanged, this,
          [this] { applyTexts(); });
  applyTexts();
  refresh();
}

void CallView::applyTexts() {
  const bool arabic = isArabicUi();
  waitingText_->setText(kWaitingForPeer.pick(arabic));
  hangUp_->setToolTip(kEndCall.pick(arabic));
  const bool muted = session_ && session_->isMicMuted();
  const bool videoOff = session_ && session_->isVideoOff();
  // The tooltip names what the next click will do, not the current state: a muted microphone
  // offers to unmute.
  mic_->setToolTip((muted ? kUnmuteMic : kMuteMic).pick(arabic));
  camera_->setToolTip((videoOff ? kCameraOn : kCameraOff).pick(arabic));
  // The two languages differ in text width, so the waiting block is measured again and centred
  // anew.
  waiting_->adjustSize();
  place();
}

void CallView::refresh() {
  const bool muted = session_ && session_->isMicMuted();
  const bool videoOff = session_ && session_->isVideoOff();
  mic_->setLook(muted ? kCallRed : callWhite(0.24), muted ? u"mic_off"_s : u"mic"_s);
  camera_->setLook(videoOff ? kCallRed : callWhite(0.24),
                   videoOff ? u"videocam_off"_s : u"videocam"_s);
  // Goes by the stream, not by its first picture: between the two the view is plain black without
  // text. A destroyed session brings the text back.
  waiting_->setVisible(!session_ || !session_->remoteRenderer().hasStream());
  applyTexts();
  update();
}

void CallView::place() {
  waiting_->adjustSize();
  QRect waitingRect(QPoint(0, 0), waiting_->sizeHint());
  waitingRect.moveCenter(rect().center());
  waiting_->setGeometry(waitingRect);
  // The preview has a fixed size, so only its corner moves: in a 1000 wide view it sits at x =
  // 1000 - 20 - 160 = 820.
  preview_->move(width() - kPreviewRight - kPreviewWidth, kPreviewTop);
  controls_->adjustSize();
  const QSize controls = controls_->sizeHint();
  // The row is 50 + 20 + 64 + 20 + 50 = 204 wide and as tall as the hang-up button, 64. In a
  // 1000x600 view it lands at x = 398, y = 600 - 40 - 64 = 496.
  controls_->setGeometry((width() - controls.width()) / 2,
                         height() - kControlsBottom - controls.height(), controls.width(),
                         controls.height());
}

void CallView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void CallView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Black shows wherever there is no remote picture, as a null frame is skipped by
  // paintCovering().
  painter.fillRect(rect(), Qt::black);
  if (session_) paintCovering(painter, rect(), session_->remoteRenderer().frame(), false);
}

CallView* buildCallView(VideoCallSession& session, VideoCallNotifier& notifier,
                        std::function<void()> onHangUp, QWidget* parent) {
  return new CallView(session, notifier, std::move(onHangUp), parent);
}

}  // namespace hc
