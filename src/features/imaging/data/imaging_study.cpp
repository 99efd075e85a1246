/*
 * Builds the two request paths of a study and turns the study reply into a list of loadable image
 * addresses. studyImageAddresses() passes each instance through resolveImageUrl(), where empty
 * text means "skip this one", so the result can be shorter than the reply's list.
 */
#include "features/imaging/data/imaging_study.h"

#include "core/network/path_segment.h"

#include <QUrl>

namespace hc {

using namespace Qt::StringLiterals;

QString imagingStudyPath(qint64 studyId) {
  return u"imaging/dicom/study/"_s + pathSegment(QString::number(studyId)) + u'/';
}

QString imagingProfessorPath(qint64 studyId) {
  return u"imaging/radiology/"_s + pathSegment(QString::number(studyId)) + u"/ai-diagnose/"_s;
}

QString resolveImageUrl(const Json& instance, const QString& publicOrigin) {
  QString address;
  // A non-null "image_url" decides alone: "image" is not tried even when the first turns out blank
  // or unusable.
  if (has(instance, "image_url") && !member(instance, "image_url").is_null())
    address = textOr(instance, "image_url");
  else
    address = textOr(instance, "image");
  address = address.trimmed();
  if (address.isEmpty()) return {};
  if (address.startsWith(u'/')) {
    QString origin = publicOrigin.trimmed();
    while (origin.endsWith(u'/')) origin.chop(1);
    // The path brings its own slash. With an empty origin it stays a bare path and fails the
    // scheme check below.
    address = origin + address;
  }
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
    return {};
  return address;
}

QStringList studyImageAddresses(const Json& data, const QString& publicOrigin) {
  QStringList addresses;
  const Json& instances = member(data, "instances");
  if (!instances.is_array()) return addresses;
  for (const Json& instance : instances) {
    QString address = resolveImageUrl(instance, publicOrigin);
    if (!address.isEmpty()) addresses << std::move(address);
  }
  return addresses;
}

}  // namespace hc
