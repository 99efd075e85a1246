#pragma once
// One surgical pathology case as the server sends it, and the work list's
// search.
//
// A case is pending until the server gives it a readable "signed_out_at";
// nothing else decides its status.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

struct PathologyCase {
  qint64 id = 0;
  QString caseNumber;
  QString clinicalHistory;
  QString preopDiagnosis;
  QString grossDescription;
  QString finalDiagnosis;
  std::optional<QString> pathologistName;
  std::optional<QDateTime> signedOutAt;

  bool isSignedOut() const { return signedOutAt.has_value(); }

  // "id" (labIdentifier), the texts in their text form ("" when missing or
  // null; "pathologist_name" none then), "signed_out_at" (labInstant: none
  // when empty or unreadable). Throws FormatError when `json` is no object.
  static PathologyCase fromJson(const Json& json);

  bool operator==(const PathologyCase&) const = default;
};

// Whether `query` (trimmed, any case; empty keeps every case) occurs in the
// case number, the pre-operative diagnosis or the clinical history; the
// gross description, final diagnosis and pathologist are not searched.
bool pathologyCaseMatches(const PathologyCase& pathologyCase, const QString& query);

// "lis/pathology/cases/<id>/sign-out/", the id through pathSegment.
QString pathologySignOutPath(qint64 caseId);

}  // namespace hc
