#pragma once
// Opening web pages, messaging chats and telephone calls outside the
// application.
//
// Each launcher answers true when the platform reports that it opened the
// address and false otherwise; none throws and none shows anything: the
// caller decides what to tell the user when it gets false. Refusals are
// logged as warnings, platform failures go to reportError. All of them go
// through urlLauncher() (url_launcher.h) and open only what isLaunchableUrl()
// allows.
//
//   if (!co_await openExternalUrl(address) && self)
//     showErrorMessage(self, couldNotLaunch.pick(currentLanguageCode()) + address);

#include <QString>
#include <QStringView>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace hc {

// The telephone text with every character removed that is neither a decimal
// digit nor "+", in order ("+967 (77) 123-45" gives "+9677712345"). Digits of
// other scripts (Arabic-Indic "٧٧٧") are kept as their ASCII digits.
QString cleanPhoneNumber(QStringView phone);

// `text` percent-encoded as a URI component (UTF-8; letters, digits and
// - _ . ! ~ * ' ( ) stay as they are; a space becomes "%20").
QString encodeUriComponent(const QString& text);

// chatLinkBase() (url_launcher.h) + the cleaned number, then "?text=" + the encoded message
// when the message is not empty.
QUrl chatLink(QStringView phone, const QString& message = {});
// "tel:" + the cleaned number.
QUrl phoneDialerLink(QStringView phone);

// Opens a web address (trimmed) in the browser. An empty text answers false
// without a log line; an address that does not parse or that
// isLaunchableUrl() refuses, or that the platform cannot open, logs "Could not
// launch web URL: <text as given>" and answers false.
QCoro::Task<bool> openExternalUrl(QString url);

// Opens a chat with `phone` in the messaging application, falling back to the
// browser when no such application opens it; `message` is prepared in the
// chat when not empty.
QCoro::Task<bool> openWhatsAppChat(QString phone, QString message = {});

// Starts a call to `phone` in the telephone dialler; logs "Could not launch
// telephone dialer for: <phone>" when the platform cannot open it.
QCoro::Task<bool> openPhoneDialer(QString phone);

}  // namespace hc
