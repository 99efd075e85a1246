#pragma once
// A doctor of the referral network, as the network-doctor catalogue
// ("catalog/network-doctors/") lists them per specialty; the referral sheet
// offers them and the practice state holds the current list
// (DoctorDashboardState::networkDoctors).
//
//   const NetworkDoctor doctor = NetworkDoctor::fromJson(row);
//   avatar->showSource(networkDoctorPhotoUrl(doctor.photoPath));

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

struct NetworkDoctor {
  qint64 id = 0;
  QString fullName = QStringLiteral("Doctor");
  QString fullNameAr;
  QString departmentName;
  int experienceYears = 0;
  bool isPromoted = false;
  // "profile_picture", else "image_url", else "avatar": a relative path or
  // an address.
  std::optional<QString> photoPath;

  // Never fails: "id" and "experience_years" are read from their text form
  // (0 when unreadable), "is_promoted" counts when it is true or the text
  // "true", missing texts keep the defaults above. Anything but a map gives
  // the defaults.
  static NetworkDoctor fromJson(const Json& row);

  // The Arabic full name when there is one, else the full name.
  QString displayName() const;

  bool operator==(const NetworkDoctor&) const = default;
};

// Where a doctor's photo is fetched: none for no path or a blank one; an
// "http://" or "https://" address unchanged; any other path joined to the
// server's site address (`siteAddress` without any "/api/" and trailing "/",
// then "/" when the path has none, then the path).
std::optional<QString> networkDoctorPhotoUrl(const std::optional<QString>& path,
                                             const QString& siteAddress);
// The same against the application's site address (serverWebBase()).
std::optional<QString> networkDoctorPhotoUrl(const std::optional<QString>& path);

}  // namespace hc
