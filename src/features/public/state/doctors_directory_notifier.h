#pragma once
// The public doctors directory ("public/doctors/"), for anyone, signed in or
// not: pages of doctor rows for a search text, and the public profiles the
// profile screen shows ("public/doctors/<id>/").
//
// The notifier is created on first use by either screen and starts its first
// search at once (empty "q" and "specialty", page 1). search() starts a fresh
// search (page 1 replaces the rows, the specialty goes back to empty) or,
// with loadMore, asks for the next page of the current one: only one at a
// time, and none after the server said there are no more. Only the reply of
// the latest fresh search is applied; a further page whose search was
// replaced meanwhile is dropped.
//
// A reply that does not say "success" ends the loading and changes nothing
// else. A failure ends the loading and sets errorMessage to the shared
// mapper's text; the rows stay as they were.
//
// loadDoctorDetails asks for a profile once: a loaded profile stays for the
// notifier's life, and a call while the same profile is being asked for asks
// nothing. A failure is reported and changes nothing (a later call asks
// again). Main thread only.

#include "core/json.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace hc {

class ApiClient;
template <typename N>
class NotifierHolder;

struct DoctorsDirectoryState {
  bool isLoading = false;
  bool isLoadingMore = false;
  bool hasMore = true;
  int page = 1;
  std::vector<Json> doctors;             // rows as the server sent them, in its order
  std::map<qint64, Json> doctorDetails;  // profiles by doctor id
  std::optional<QString> errorMessage;

  // An absent value keeps the field, except errorMessage, which a copy
  // without one clears.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isLoadingMore{};
    std::optional<bool> hasMore{};
    std::optional<int> page{};
    std::optional<std::vector<Json>> doctors{};
    std::optional<std::map<qint64, Json>> doctorDetails{};
    std::optional<QString> errorMessage{};
  };
  DoctorsDirectoryState copyWith(Changes changes) const;
  bool operator==(const DoctorsDirectoryState&) const = default;
};

class DoctorsDirectoryNotifier : public QObject {
  Q_OBJECT
 public:
  struct SearchArgs {
    bool loadMore = false;
    QString query{};
  };

  // Starts nothing; the holder starts the first search.
  explicit DoctorsDirectoryNotifier(std::shared_ptr<ApiClient> client, QObject* parent = nullptr);

  const DoctorsDirectoryState& state() const { return state_; }
  const QString& query() const { return query_; }
  const QString& specialty() const { return specialty_; }

  QCoro::Task<> search(SearchArgs args);
  QCoro::Task<> loadDoctorDetails(qint64 doctorId);

 Q_SIGNALS:
  void stateChanged(const hc::DoctorsDirectoryState& state);

 private:
  void update(DoctorsDirectoryState::Changes changes);

  std::shared_ptr<ApiClient> client_;
  DoctorsDirectoryState state_;
  QString query_;
  QString specialty_;
  quint64 searchGeneration_ = 0;
  std::set<qint64> detailsInFlight_;
};

// The application's directory notifier over the locator's ApiClient,
// shared by the directory and the profile screens while either is open.
NotifierHolder<DoctorsDirectoryNotifier>& doctorsDirectoryProvider();

}  // namespace hc
