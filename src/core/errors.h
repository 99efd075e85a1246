#pragma once
// Exception types shared by every layer above the store.
//
// Failures travel as exceptions and are caught in repositories and notifiers.
// The error classifier (network/error_kinds.h) maps them to a kind and a
// user-facing message; these base types are what it tells apart.

#include "core/bilingual.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace hc {

// Malformed text, number or JSON.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A socket failure of the platform's network layer (no route, host lookup failed).
class SocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An asynchronous operation that did not finish in time.
class TimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A platform service that this platform does not offer (push messaging on
// the desktop). Expected, not a defect: reportError logs it as a warning and
// never sends it to the crash reporter.
class PlatformUnavailableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A programming error detected at run time (a call in the wrong state).
class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A failure that knows what to tell the user, in both languages; what() is
// the technical reason for the log. The error mapper shows userMessage() in
// the language asked for (kind unknown).
class UserFacingError : public std::runtime_error {
 public:
  UserFacingError(const std::string& reason, Bilingual userMessage)
      : std::runtime_error(reason), userMessage_(std::move(userMessage)) {}
  const Bilingual& userMessage() const { return userMessage_; }

 private:
  Bilingual userMessage_;
};

// The text of any exception: what() for std::exception, a fixed text otherwise.
std::string errorText(const std::exception_ptr& error);

}  // namespace hc
