#pragma once
// The radiology study's wire side: the two endpoints and the reading of the
// study's image addresses.
//
//   GET  "imaging/dicom/study/<id>/"          -> "data": {"instances": [...], ...}
//   POST "imaging/radiology/<id>/ai-diagnose/" -> "data": {"diagnosis_markdown",
//                                                          "suggested_prompts"}
//
// Nothing here is cached or queued: a study is read online only.

#include "core/json.h"

#include <QString>
#include <QStringList>

namespace hc {

// "imaging/dicom/study/<id>/" and "imaging/radiology/<id>/ai-diagnose/".
QString imagingStudyPath(qint64 studyId);
QString imagingProfessorPath(qint64 studyId);

// The address of one study instance: its "image_url" as text, else its
// "image", else empty. A path beginning with "/" gets `publicOrigin` (any
// trailing "/" of it dropped) in front. Only http(s) addresses with a host
// are kept: anything else (another scheme, a path with no origin to
// complete it) gives the empty text, so it is dropped like a missing one.
QString resolveImageUrl(const Json& instance, const QString& publicOrigin);

// The non-empty addresses of the study data's "instances" (absent: none),
// in the server's order.
QStringList studyImageAddresses(const Json& data, const QString& publicOrigin);

}  // namespace hc
