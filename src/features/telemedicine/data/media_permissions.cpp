/*
 * Answers a call's request for camera and microphone by checking whether Qt lists an input device
 * of each kind, unless a replacement factory is installed.
 */
#include "features/telemedicine/data/media_permissions.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

#include <utility>

namespace hc {

namespace {

class DesktopMediaPermissions final : public MediaPermissions {
 public:
  QCoro::Task<MediaPermissionGrant> requestCameraAndMicrophone() override {
    MediaPermissionGrant grant;
    // The two flags are independent: a machine with a microphone but no camera yields {false,
    // true}, and both() is then false.
    grant.camera = !QMediaDevices::videoInputs().isEmpty();
    grant.microphone = !QMediaDevices::audioInputs().isEmpty();
    co_return grant;
  }
};

MediaPermissionsFactory& permissionsFactory() {
  static MediaPermissionsFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<MediaPermissions> createMediaPermissions() {
  if (const auto& factory = permissionsFactory()) return factory();
  return std::make_shared<DesktopMediaPermissions>();
}

MediaPermissionsFactory setMediaPermissionsFactory(MediaPermissionsFactory factory) {
  return std::exchange(permissionsFactory(), std::move(factory));
}

}  // namespace hc
