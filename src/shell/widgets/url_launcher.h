#pragma once
// Handing addresses to the operating system.
//
// UrlLauncher is the platform service behind the launchers (launchers.h): it
// says whether an address can be opened and opens it. The desktop
// implementation goes through QDesktopServices; tests install a double
// (tests/support/fake_url_launcher.h) with setUrlLauncher().
//
// Only web addresses (http, https, with a host), telephone links ("tel:") and
// links of the messaging service's scheme (the scheme of chatLinkBase()) are
// ever opened: isLaunchableUrl() is the one list, checked by the launchers
// before they ask the platform and again by the desktop launcher itself, so an
// address that came from the server cannot start anything else ("file:",
// "javascript:", custom handlers).

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

enum class LaunchMode {
  // The application the system picks; the default browser for a web address.
  externalApplication,
  // An application of the system that is not a browser (the messaging
  // application for its chat links).
  externalNonBrowserApplication,
};

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;

  // Whether the platform can open `url`. May throw for a platform failure.
  virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
  // Opens `url`; true when the platform reports that it did. May throw for a
  // platform failure.
  virtual QCoro::Task<bool> launch(QUrl url, LaunchMode mode) = 0;
};

// The address prefix of the messaging service's chat links: scheme, host and a
// final "/". The messaging chat-link setting (appSettings().messagingLinkBase,
// a "/" added when missing), or "https://wa.me/" when the setting is empty.
QString chatLinkBase();

// True for an absolute address that may be opened: "http" or "https" with a
// host, "tel", or the scheme of chatLinkBase(). Schemes compare without case.
bool isLaunchableUrl(const QUrl& url);

// QDesktopServices. canLaunch answers isLaunchableUrl (the desktop cannot ask
// whether a handler exists); launch refuses what isLaunchableUrl refuses, and a
// web address in the non-browser mode (the desktop cannot demand a
// non-browser handler for it), so callers fall back to the browser.
class DesktopUrlLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> canLaunch(QUrl url) override;
  QCoro::Task<bool> launch(QUrl url, LaunchMode mode) override;
};

// The process-wide launcher (a DesktopUrlLauncher until one is set).
UrlLauncher& urlLauncher();
// Installs a launcher (nullptr: back to the desktop one); returns the previous.
std::shared_ptr<UrlLauncher> setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);

}  // namespace hc
