#pragma once
// A store in a temporary folder with the two identity boxes open, for the
// tests of offline credentials and of the auth repository.

#include "core/storage/json_box.h"
#include "shell/auth/offline_credentials.h"

#include "store/zorel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace hc::test {

class IdentityBoxes {
 public:
  IdentityBoxes() {
    store.init(dir.path().toStdString());
    const auto key = store::Zorel::generateSecureKey();
    store.openBox(auth_boxes::userProfiles, std::make_shared<store::AesBoxCipher>(key));
    store.openBox(auth_boxes::offlineCredentials, std::make_shared<store::AesBoxCipher>(key));
  }

  JsonBox profiles() { return JsonBox(store.box(auth_boxes::userProfiles)); }
  JsonBox credentials() { return JsonBox(store.box(auth_boxes::offlineCredentials)); }

  QTemporaryDir dir;
  store::Zorel store;
};

}  // namespace hc::test
