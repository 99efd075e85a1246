/*
 * Turns phone numbers and web addresses into links and asks the installed launcher to open them
 * outside the application. The openers are coroutines and take their texts by value, so the texts
 * live on in the coroutine while it is suspended. An exception is stored in the catch block and
 * reported after it, since C++ does not allow co_await inside a handler; the opener then answers
 * false.
 */
#include "shell/widgets/launchers.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "shell/widgets/url_launcher.h"

#include <exception>
#include <string>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Characters of a URI component that stay unencoded besides letters, digits,
// "-", ".", "_" and "~", which QUrl never encodes.
constexpr char kComponentSafe[] = "!*'()";

}  // namespace

QString cleanPhoneNumber(QStringView phone) {
  QString cleaned;
  cleaned.reserve(phone.size());
  for (QChar c : phone) {
    if (c == u'+') {
      cleaned += c;
    } else if (c.isDigit()) {
      // digitValue() gives 0 to 9 for a decimal digit of any script, so Arabic-Indic "٣" becomes
      // ASCII "3".
      cleaned += QChar(u'0' + c.digitValue());
    }
  }
  return cleaned;
}

QString encodeUriComponent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(kComponentSafe)));
}

QUrl chatLink(QStringView phone, const QString& message) {
  QString link = chatLinkBase() + cleanPhoneNumber(phone);
  // Encoding keeps the message in one parameter: a "&" becomes "%26" and a "#" becomes "%23",
  // which would otherwise end the text early.
  if (!message.isEmpty()) link += u"?text="_s + encodeUriComponent(message);
  return QUrl(link, QUrl::StrictMode);
}

QUrl phoneDialerLink(QStringView phone) {
  return QUrl(u"tel:"_s + cleanPhoneNumber(phone), QUrl::StrictMode);
}

QCoro::Task<bool> openExternalUrl(QString url) {
  const QString trimmed = url.trimmed();
  if (trimmed.isEmpty()) co_return false;
  // Built once from the text as given, since two refusal paths below log the same line.
  const QString refused = u"Could not launch web URL: "_s + linkForLog(url);
  const QUrl address(trimmed, QUrl::StrictMode);
  if (!isLaunchableUrl(address)) {
    logWarning(refused);
    co_return false;
  }
  std::exception_ptr failure;
  std::string stack;
  try {
    UrlLauncher& launcher = urlLauncher();
    // When canLaunch answers false, control leaves the try block with no failure stored and
    // reaches the warning at the end. A false from launch is returned directly, without that
    // warning.
    if (co_await launcher.canLaunch(address)) {
      co_return co_await launcher.launch(address, LaunchMode::externalApplication);
    }
  } catch (...) {
    failure = std::current_exception();
    stack = currentStackTrace();
  }
  if (failure) {
    co_await reportError(u"Exception launching web URL: "_s + linkForLog(url), failure,
                         std::move(stack));
    co_return false;
  }
  logWarning(refused);
  co_return false;
}

QCoro::Task<bool> openWhatsAppChat(QString phone, QString message) {
  const QUrl link = chatLink(phone, message);
  std::exception_ptr failure;
  std::string stack;
  try {
    UrlLauncher& launcher = urlLauncher();
    // Only an answer of false leads to the second attempt; an exception here skips it and goes
    // straight to the report.
    if (co_await launcher.launch(link, LaunchMode::externalNonBrowserApplication)) co_return true;
    co_return co_await launcher.launch(link, LaunchMode::externalApplication);
  } catch (...) {
    failure = std::current_exception();
    stack = currentStackTrace();
  }
  co_await reportError(u"Exception launching WhatsApp for: "_s + phone, failure, std::move(stack));
  co_return false;
}

QCoro::Task<bool> openPhoneDialer(QString phone) {
  const QUrl link = phoneDialerLink(phone);
  std::exception_ptr failure;
  std::string stack;
  try {
    UrlLauncher& launcher = urlLauncher();
    if (co_await launcher.canLaunch(link)) {
      co_return co_await launcher.launch(link, LaunchMode::externalApplication);
    }
  } catch (...) {
    failure = std::current_exception();
    stack = currentStackTrace();
  }
  // A refusal by canLaunch also arrives here, with no failure stored: it is only logged, while an
  // exception is reported.
  if (failure) {
    co_await reportError(u"Exception launching telephone dialer for: "_s + phone, failure,
                         std::move(stack));
    co_return false;
  }
  logWarning(u"Could not launch telephone dialer for: "_s + phone);
  co_return false;
}

}  // namespace hc
