/*
 * Builds one log text per request, reply or failure: a first line with method and address, then
 * the headers or the error text.
 */
#include "core/network/log_interceptor.h"

#include "core/app_logger.h"

namespace hc {

namespace {

// Each header brings its own leading line break, so an empty list adds nothing to the first line.
QString headerLines(const HeaderList& headers) {
  QString out;
  for (const auto& [name, value] : headers) {
    // The case is ignored because "authorization" is the same header and its value must be masked
    // too.
    const bool masked = name.compare("Authorization", Qt::CaseInsensitive) == 0;
    out += u'\n' + QString::fromLatin1(name) + QStringLiteral(": ") +
           (masked ? QString::fromLatin1(kMaskedHeaderValue) : QString::fromUtf8(value));
  }
  return out;
}

// The query is left out: it can carry search terms and tokens.
QString target(const PreparedRequest& request) {
  return QString::fromLatin1(request.method) + u' ' + linkForLog(request.url);
}

}  // namespace

void logApiRequest(const PreparedRequest& request) {
  logInfo(QStringLiteral("HTTP request: ") + target(request) + headerLines(request.headers));
}

void logApiReply(const PreparedRequest& request, const ApiReply& reply) {
  logInfo(QStringLiteral("HTTP reply %1: ").arg(reply.status) + target(request) +
          headerLines(reply.headers));
}

void logApiFailure(const PreparedRequest& request, const std::exception_ptr& failure) {
  logInfo(QStringLiteral("HTTP failure: ") + target(request) + u'\n' + errorTextQ(failure));
}

}  // namespace hc
