#pragma once
// Error kinds: the one mapping from any failure to a kind and a user-facing
// message in Arabic or English.
//
// Screens show AppError::message(); the error reporter forwards only the kinds
// server and unknown to the crash reporter (isServerOrUnknownError).

#include "core/json.h"

#include <QString>

#include <exception>
#include <optional>

namespace hc {

class ApiClientError;

enum class ErrorType {
  network,
  timeout,
  offline,
  server,
  unauthorized,
  forbidden,
  notFound,
  conflict,
  validation,
  cancelled,
  redirect,
  unknown,
};

// "ErrorType.network", "ErrorType.notFound", ...
QString errorTypeText(ErrorType type);

// A classified failure: its kind and its message, already in the language it
// was asked for. Thrown as it is by code that has its own message for the user;
// classifyNetError hands it back unchanged.
class AppError : public std::exception {
 public:
  AppError(ErrorType type, QString message);
  ErrorType type() const { return type_; }
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }
  bool operator==(const AppError& other) const {
    return type_ == other.type_ && message_ == other.message_;
  }

 private:
  ErrorType type_;
  QString message_;
  std::string what_;
};

// Any failure, first match wins: an AppError as it is; a UserFacingError
// (core/errors.h) -> unknown with its own message; a failure of the server
// client by classifyClientError; a socket failure -> offline; a time-out ->
// timeout; a format failure (FormatError, a JSON parse error) -> validation;
// anything else -> unknown with cleanErrorText of its text ("Exception: "
// removed, trimmed).
AppError classifyNetError(const std::exception_ptr& error, bool arabic = true);
QString netErrorMessage(const std::exception_ptr& error, bool arabic = true);

// A failure of the server client, by its failure kind.
AppError classifyClientError(const ApiClientError& error, bool arabic = true);
// A bad response, by its status code and the server's message.
AppError httpStatusMessage(const ApiClientError& error, bool arabic = true);

// The server's own message in a reply body (a map, a list, a text or null),
// looking at "message", "detail", "error", "non_field_errors" and then the
// first field error, in the reply's own key order. Web pages give nothing.
std::optional<QString> extractApiErrorMessage(const Json& body);

// Keeps raw texts of the server client and of the socket layer away from the
// user: such a text becomes a fixed message; any other text is kept.
QString cleanErrorText(const QString& text, bool arabic = true);

// True when classifyNetError gives server or unknown: the failure points to a
// defect or a server fault and goes to the crash reporter.
bool isServerOrUnknownError(const std::exception_ptr& error);

}  // namespace hc
