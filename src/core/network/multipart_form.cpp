/*
 * Collects text fields and files, then writes them out as one multipart/form-data body.
 */
#include "core/network/multipart_form.h"

#include <algorithm>

namespace hc {

namespace {
// The result includes the surrounding quotes: a"b becomes "a%22b".
QByteArray quoted(const QString& text) {
  QByteArray out = text.toUtf8();
  out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
  return '"' + out + '"';
}

// Line breaks are dropped here, not encoded, so a content type stays on its one header line.
QByteArray headerValue(QByteArray value) {
  return value.replace('\r', "").replace('\n', "");
}
}  // namespace

QString uploadFileName(const QString& path) {
  // lastIndexOf gives -1 when a separator is absent, so a bare "scan.zip" is taken from position
  // 0, whole. A path ending in a separator gives an empty name.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

MultipartForm& MultipartForm::addField(QString name, QString value) {
  fields_.push_back({std::move(name), std::move(value)});
  return *this;
}

MultipartForm& MultipartForm::addFile(QString name, QString fileName, QByteArray data,
                                      QByteArray contentType) {
  files_.push_back({std::move(name), std::move(fileName), std::move(contentType), std::move(data)});
  return *this;
}

// `boundary` must not occur in any value or file data, because both are copied in unescaped.
QByteArray MultipartForm::encode(const QByteArray& boundary) const {
  QByteArray out;
  for (const auto& f : fields_) {
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=" + quoted(f.name) + "\r\n\r\n";
    out += f.value.toUtf8() + "\r\n";
  }
  for (const auto& f : files_) {
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=" + quoted(f.name) +
           "; filename=" + quoted(f.fileName) + "\r\n";
    out += "Content-Type: " + headerValue(f.contentType) + "\r\n\r\n";
    out += f.data + "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

}  // namespace hc
