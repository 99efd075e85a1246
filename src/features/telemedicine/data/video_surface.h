#pragma once
// A video surface of a call: the stream it shows and that stream's latest
// picture. The call view paints frame(); the surface itself draws nothing.
//
// A surface is initialised before it shows anything and released at the end
// of the call; a released surface shows no stream and takes none again.

#include "features/telemedicine/data/media_engine.h"

#include <QImage>
#include <QObject>

#include <memory>

namespace hc {

class VideoSurface : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  void initialize() { initialized_ = !released_; }
  bool isInitialized() const { return initialized_; }

  // Shows `stream` (nullptr: none). Ignored on a surface that is not
  // initialised or was released.
  void setStream(std::shared_ptr<MediaStream> stream);
  const std::shared_ptr<MediaStream>& stream() const { return stream_; }
  bool hasStream() const { return stream_ != nullptr; }

  // The shown stream's latest picture (null without a stream or a picture).
  QImage frame() const { return stream_ ? stream_->frame() : QImage(); }

  // Drops the stream for good.
  void release();

 Q_SIGNALS:
  // Fires when the stream changes and for each new picture of the stream.
  void changed();

 private:
  std::shared_ptr<MediaStream> stream_;
  QMetaObject::Connection frames_;
  bool initialized_ = false;
  bool released_ = false;
};

}  // namespace hc
