// Entry point: bind to the platform, hold the first frame, select the edition,
// prepare the window, then run the start-up sequence inside the guarded zone.

#include "app/composition_root.h"
#include "core/app_logger.h"
#include "core/app_settings.h"
#include "core/edition_profile.h"
#include "core/first_frame_hold.h"
#include "core/offline/background_sync_worker.h"
#include "core/startup.h"
#include "core/ui/app_window.h"
#include "core/ui/desktop_window_manager.h"
#include "core/ui/guarded_application.h"
#include "core/ui/start_failure_dialog.h"

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  // For run.sh: the configured server address (an empty line when none).
  if (argc == 2 && std::strcmp(argv[1], "--print-server-address") == 0) {
    QCoreApplication core(argc, argv);
    hc::applyEditionNames();
    std::printf("%s\n", hc::appSettings().serverBaseUrl.toUtf8().constData());
    return 0;
  }

  // The background sync task, started by the system's scheduler without a
  // window: "--background-sync <task name>"; exit status 0 or 1.
  if (argc >= 2 && std::strcmp(argv[1], "--background-sync") == 0) {
    QCoreApplication core(argc, argv);
    hc::applyEditionNames();
    hc::installCrashReporter();
    if (argc != 3) {
      std::fprintf(stderr, "usage: %s --background-sync <task name>\n", argv[0]);
      return 1;
    }
    return hc::callbackDispatcher(QString::fromLocal8Bit(argv[2]));
  }

  // 1. The binding, with the first frame held back.
  hc::GuardedApplication app(argc, argv);
  const auto info = hc::compiledPackageInfo();
  QCoreApplication::setApplicationVersion(info.version);
  hc::FirstFrameHold::instance().hold();

  // 2. The edition.
  hc::applyEditionNames();
  const auto& profile = hc::EditionProfile::current();
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/") + profile.iconAsset));

  hc::installCrashReporter();

  // 3. The desktop window.
  hc::AppWindow window;
  hc::DesktopWindowManager::prepare(window);

  // 4. The guarded zone: bootstrap, then the interface. A start that cannot
  // go on (the boxes held by a running instance, the secret store out of
  // reach) tells the user and ends with status 1 instead of waiting forever
  // behind the launch screen.
  QPointer<hc::AppWindow> target(&window);
  std::optional<QString> startRoute = hc::startRouteFromArguments(QCoreApplication::arguments());
  hc::runGuarded([target, startRoute]() -> QCoro::Task<> {
    hc::StartFailureExit onFailure;
    onFailure.tell = &hc::showStartFailure;
    // Queued: the failure may come before the event loop runs.
    onFailure.exit = [](int status) {
      QMetaObject::invokeMethod(
          qApp, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    };
    const bool started = co_await hc::bootstrapOrExit(hc::buildBootstrapSteps(), onFailure);
    if (started && target) hc::startUserInterface(*target, startRoute);
  });

  return app.exec();
}
