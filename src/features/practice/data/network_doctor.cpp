/*
 * Turns one catalogue row into a NetworkDoctor and, separately, its photo path into an address
 * that can be fetched. Parsing keeps the path as the row gave it; the site address is joined only
 * when a photo is wanted.
 */
#include "features/practice/data/network_doctor.h"

#include "core/print/a4_document_printer.h"

namespace hc {

using namespace Qt::StringLiterals;

NetworkDoctor NetworkDoctor::fromJson(const Json& row) {
  NetworkDoctor doctor;
  if (!row.is_object()) return doctor;
  doctor.id = readIntegerText(member(row, "id")).value_or(0);
  doctor.fullName = textOr(row, "full_name", doctor.fullName);
  doctor.fullNameAr = textOr(row, "full_name_ar");
  doctor.departmentName = textOr(row, "department_name");
  const long long years = readIntegerText(member(row, "experience_years")).value_or(0);
  // The range is checked while the value is still a long long, so the cast cannot overflow: 12
  // stays 12, while -3 and 250 both become 0.
  doctor.experienceYears = years > 0 && years < 200 ? static_cast<int>(years) : 0;
  const Json& promoted = member(row, "is_promoted");
  doctor.isPromoted = promoted == true || promoted == "true";
  for (const std::string_view key : {"profile_picture", "image_url", "avatar"}) {
    if (std::optional<QString> path = optionalText(row, key)) {
      doctor.photoPath = std::move(path);
      break;
    }
  }
  return doctor;
}

QString NetworkDoctor::displayName() const {
  return fullNameAr.isEmpty() ? fullName : fullNameAr;
}

std::optional<QString> networkDoctorPhotoUrl(const std::optional<QString>& path,
                                             const QString& siteAddress) {
  if (!path || path->trimmed().isEmpty()) return std::nullopt;
  if (path->startsWith(u"http://"_s) || path->startsWith(u"https://"_s)) return *path;
  QString base = siteAddress;
  base.remove(u"/api/"_s);
  while (base.endsWith(u'/')) base.chop(1);
  // One slash joins the two parts, since the base has lost its own: "media/a.png" gets one in
  // front, "/media/a.png" keeps the one it has.
  return base + (path->startsWith(u'/') ? *path : u'/' + *path);
}

std::optional<QString> networkDoctorPhotoUrl(const std::optional<QString>& path) {
  return networkDoctorPhotoUrl(path, serverWebBase());
}

}  // namespace hc
