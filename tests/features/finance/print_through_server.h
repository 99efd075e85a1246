#pragma once
// Print pages and downloads as the application opens them, against a test's
// loopback server: the server address setting points at it, the locator's
// ApiClient is the test's, and pages that are no PDF open through the
// shell's browser launcher into a recording double. Everything is put back
// when the scope ends.

#include "core/app_settings.h"
#include "core/network/api_client.h"
#include "core/print/a4_document_printer.h"
#include "core/service_locator.h"
#include "shell/widgets/launchers.h"
#include "support/fake_url_launcher.h"

#include <memory>

namespace hc::test {

class ScopedPrintThroughServer {
 public:
  ScopedPrintThroughServer(const QString& serverBase, std::shared_ptr<ApiClient> client)
      : savedSettings_(appSettings()) {
    AppSettings settings = savedSettings_;
    settings.serverBaseUrl = serverBase;
    setAppSettings(settings);
    serviceLocator().registerLazySingleton<ApiClient>([client] { return client; });
    previousOpener_ =
        setPrintPageOpener([](QString address) { return openExternalUrl(std::move(address)); });
  }
  ~ScopedPrintThroughServer() {
    setPrintPageOpener(std::move(previousOpener_));
    serviceLocator().clear();
    setAppSettings(savedSettings_);
  }
  ScopedPrintThroughServer(const ScopedPrintThroughServer&) = delete;
  ScopedPrintThroughServer& operator=(const ScopedPrintThroughServer&) = delete;

  // The addresses the browser opened.
  const QStringList& opened() { return browser_->opened; }

 private:
  AppSettings savedSettings_;
  PrintPageOpener previousOpener_;
  ScopedUrlLauncher browser_;
};

}  // namespace hc::test
