#pragma once
// What the app shell, its drawer and the quick-action hub read of the
// signed-in user, and the sign-out they start.
//
// The composition root adapts the authentication state to it; tests give the
// shell their own session.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hc {

// The fields of the signed-in user's profile that the shell shows or tests.
struct ShellUser {
  QString fullName;
  // As stored (not normalised).
  QString role;
  // The tenant identifier; empty when the user has none.
  QString clinicId;
  QString facilityType;

  bool operator==(const ShellUser&) const = default;
};

class ShellSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The signed-in user; nullopt when nobody is signed in or the profile is not
  // known yet.
  virtual std::optional<ShellUser> user() const = 0;
  // The user's role as stored, "" without a user.
  QString role() const {
    const auto u = user();
    return u ? u->role : QString();
  }

  // Signs out on the server and in the authentication state. May throw.
  virtual QCoro::Task<> logout() = 0;

 Q_SIGNALS:
  // Fires after every change of the authentication state.
  void changed();
};

}  // namespace hc
