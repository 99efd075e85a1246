#pragma once
// A URL launcher that records what it is asked and answers as told; install
// it with ScopedUrlLauncher.

#include "shell/widgets/url_launcher.h"

#include <QStringList>

#include <functional>
#include <stdexcept>

namespace hc::test {

class FakeUrlLauncher final : public UrlLauncher {
 public:
  // Answers; every address can be opened in every mode by default.
  std::function<bool(const QUrl&)> canLaunchAnswer = [](const QUrl&) { return true; };
  bool opensInNonBrowser = true;
  bool opensInBrowser = true;
  // Calls throw while set.
  bool canLaunchThrows = false;
  bool launchThrows = false;

  // "canLaunch <url>", "launch <url>" (external application) and
  // "launchNonBrowser <url>", in call order, with fully encoded addresses.
  QStringList calls;
  // The addresses opened successfully.
  QStringList opened;

  QCoro::Task<bool> canLaunch(QUrl url) override {
    calls << QStringLiteral("canLaunch ") + url.toString(QUrl::FullyEncoded);
    if (canLaunchThrows) throw std::runtime_error("platform channel failed");
    co_return canLaunchAnswer(url);
  }

  QCoro::Task<bool> launch(QUrl url, LaunchMode mode) override {
    const bool nonBrowser = mode == LaunchMode::externalNonBrowserApplication;
    const QString encoded = url.toString(QUrl::FullyEncoded);
    calls << (nonBrowser ? QStringLiteral("launchNonBrowser ") : QStringLiteral("launch ")) +
                 encoded;
    if (launchThrows) throw std::runtime_error("platform channel failed");
    const bool result = nonBrowser ? opensInNonBrowser : opensInBrowser;
    if (result) opened << encoded;
    co_return result;
  }
};

// Installs a FakeUrlLauncher for the lifetime of the object.
class ScopedUrlLauncher {
 public:
  ScopedUrlLauncher() : launcher_(std::make_shared<FakeUrlLauncher>()) {
    previous_ = setUrlLauncher(launcher_);
  }
  ~ScopedUrlLauncher() { setUrlLauncher(previous_); }
  ScopedUrlLauncher(const ScopedUrlLauncher&) = delete;
  ScopedUrlLauncher& operator=(const ScopedUrlLauncher&) = delete;

  FakeUrlLauncher& operator*() { return *launcher_; }
  FakeUrlLauncher* operator->() { return launcher_.get(); }

 private:
  std::shared_ptr<FakeUrlLauncher> launcher_;
  std::shared_ptr<UrlLauncher> previous_;
};

}  // namespace hc::test
