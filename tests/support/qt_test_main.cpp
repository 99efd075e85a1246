// main() for every test executable that needs Qt: widgets are created on the
// offscreen platform, so no display is needed. The application is the same
// exception-safe one that the program uses.

#include "core/app_logger.h"
#include "core/ui/guarded_application.h"

#include <gtest/gtest.h>


int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  hc::GuardedApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
  ::testing::InitGoogleTest(&argc, argv);
  // Log blocks are noise in test output; tests that check them capture entries.
  if (!qEnvironmentVariableIsSet("HC_TEST_LOG")) hc::appLogger().setConsoleEnabled(false);
  return RUN_ALL_TESTS();
}
