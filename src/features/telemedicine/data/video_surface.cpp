/*
 * Swaps or drops the stream a surface shows and passes on its pictures; the old link is cut first,
 * so a replaced stream can't trigger repaints.
 */
#include "features/telemedicine/data/video_surface.h"

namespace hc {

void VideoSurface::setStream(std::shared_ptr<MediaStream> stream) {
  if (!initialized_ || released_ || stream == stream_) return;
  disconnect(frames_);
  stream_ = std::move(stream);
  if (stream_) {
    frames_ = connect(stream_.get(), &MediaStream::frameReady, this, [this] { Q_EMIT changed(); });
  }
  Q_EMIT changed();
}

void VideoSurface::release() {
  if (released_) return;
  released_ = true;
  initialized_ = false;
  disconnect(frames_);
  const bool had = stream_ != nullptr;
  stream_.reset();
  // Announced only when a picture source really went away.
  if (had) Q_EMIT changed();
}

}  // namespace hc
