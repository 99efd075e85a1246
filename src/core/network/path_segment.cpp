#include "core/network/path_segment.h"

#include "core/errors.h"

#include <QUrl>

namespace hc {

QString pathSegment(const QString& identifier) {
  if (identifier.isEmpty() || identifier == u"." || identifier == u"..") {
    throw FormatError("\"" + identifier.toStdString() + "\" cannot be one segment of a path");
  }
  // toPercentEncoding keeps ALPHA, DIGIT, "-", ".", "_" and "~"; the dot goes too.
  return QString::fromLatin1(QUrl::toPercentEncoding(identifier, QByteArray(), "."));
}

}  // namespace hc
