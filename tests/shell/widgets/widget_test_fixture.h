#pragma once
// Common set-up of the shared-element tests: a fresh language state over an
// in-memory secure store, the bundled fonts, instant sheets.

#include "core/i18n/locale_notifier.h"
#include "core/session_manager.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace hc::test {

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
  }
  void TearDown() override {
    BottomSheet::setAnimationDuration(250);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  // Shows `window` and makes it the active window, so focus moves as for a user.
  static void showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  static void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace hc::test
