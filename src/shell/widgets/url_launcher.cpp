/*
 * Filters addresses by scheme and passes accepted ones to QDesktopServices. The chat scheme is
 * derived from the settings at each check. One shared slot holds the launcher in use; it is filled
 * on first access and swapped by setUrlLauncher().
 */
#include "shell/widgets/url_launcher.h"

#include "core/app_settings.h"

#include <QDesktopServices>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

std::shared_ptr<UrlLauncher>& installed() {
  static std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
  return launcher;
}

bool isWebScheme(const QString& scheme) {
  return scheme == u"http" || scheme == u"https";
}

}  // namespace

QString chatLinkBase() {
  QString base = appSettings().messagingLinkBase.trimmed();
  if (base.isEmpty()) return u"https://wa.me/"_s;
  if (!base.endsWith(u'/')) base += u'/';
  return base;
}

bool isLaunchableUrl(const QUrl& url) {
  if (!url.isValid() || url.isRelative()) return false;
  const QString scheme = url.scheme().toLower();
  if (isWebScheme(scheme)) return !url.host().isEmpty();
  if (scheme == u"tel") return true;
  // Matters only when the setting uses a scheme of its own, since http and https were decided
  // above.
  const QString chatScheme = QUrl(chatLinkBase()).scheme().toLower();
  return !chatScheme.isEmpty() && scheme == chatScheme;
}

QCoro::Task<bool> DesktopUrlLauncher::canLaunch(QUrl url) {
  co_return isLaunchableUrl(url);
}

QCoro::Task<bool> DesktopUrlLauncher::launch(QUrl url, LaunchMode mode) {
  if (!isLaunchableUrl(url)) co_return false;
  if (mode == LaunchMode::externalNonBrowserApplication && isWebScheme(url.scheme().toLower())) {
    co_return false;
  }
  co_return QDesktopServices::openUrl(url);
}

UrlLauncher& urlLauncher() {
  return *installed();
}

std::shared_ptr<UrlLauncher> setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) {
  // The move leaves the slot null until the next line refills it. References from urlLauncher() to
  // the old launcher stay valid only while something still owns it.
  auto previous = std::move(installed());
  installed() = launcher ? std::move(launcher) : std::make_shared<DesktopUrlLauncher>();
  return previous;
}

}  // namespace hc
