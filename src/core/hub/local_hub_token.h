#pragma once
// The daily token of the local-network hub.
//
// Every installation of a facility shares the request-signing key setting, so
// the hub and its clients compute the same token without talking to each other:
// the first 16 lower-case hex digits of SHA-256("<local date YYYY-MM-DD>:<key>").
// It changes at local midnight; a client whose date differs from the hub's is
// refused until both dates agree.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace hc {

class Clock;

// The token for the local date of `now` and `signingKey`.
QString localHubToken(const QDateTime& now, const QString& signingKey);
// The token for the local date of `clock` and the request-signing key setting.
QString localHubToken(const Clock& clock);

// Compares a presented token with the expected one in time that does not
// depend on where they differ. An empty expected token matches nothing.
bool hubTokenMatches(QByteArrayView presented, QByteArrayView expected);

}  // namespace hc
