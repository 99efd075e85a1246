#pragma once
// The state of the doctor's team of receptionists (MyTeamNotifier).
//
// Immutable: every change is a copy. A field given a value is replaced, an
// absent one kept; `clear` drops errorText, successText and lastCredentials
// whatever is given for them in the same copy:
//
//   state.copyWith({.isLoading = true, .clear = true})

#include "core/json.h"
#include "shell/auth/team_member.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct MyTeamState {
  bool isLoading = false;         // a load, hire or quick create runs
  std::vector<TeamMember> staff;  // the roster in server (or cache) order
  std::optional<QString> errorText;
  std::optional<QString> successText;
  // The account of the last quick create: the server's "data" with the
  // password sent, or the local credentials of a queued one.
  std::optional<Json> lastCredentials;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<std::vector<TeamMember>> staff{};
    std::optional<QString> errorText{};
    std::optional<QString> successText{};
    std::optional<Json> lastCredentials{};
    bool clear = false;
  };

  MyTeamState copyWith(Changes changes) const;

  bool operator==(const MyTeamState&) const = default;
};

}  // namespace hc
