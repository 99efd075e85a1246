#pragma once
// The camera and microphone permission of video calls, a platform service.
//
// A call asks for both devices together; it goes on only when both are
// granted. The desktop grants a device when Qt Multimedia lists one of that
// kind (it has no prompt of its own); tests install an answer with
// ScopedMediaPermissions (tests/support/fake_media_engine.h).

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hc {

struct MediaPermissionGrant {
  bool camera = false;
  bool microphone = false;

  bool both() const { return camera && microphone; }
  bool operator==(const MediaPermissionGrant&) const = default;
};

class MediaPermissions {
 public:
  virtual ~MediaPermissions() = default;
  // Asks for the camera and the microphone together; never throws.
  virtual QCoro::Task<MediaPermissionGrant> requestCameraAndMicrophone() = 0;
};

using MediaPermissionsFactory = std::function<std::shared_ptr<MediaPermissions>()>;

// The permissions of a new call (the desktop's until another factory is set).
std::shared_ptr<MediaPermissions> createMediaPermissions();
// Installs a factory (empty: back to the desktop's); returns the previous.
MediaPermissionsFactory setMediaPermissionsFactory(MediaPermissionsFactory factory);

}  // namespace hc
