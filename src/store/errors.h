#pragma once
// Errors of the box store.
//
// Store-specific failures are ZorelError with a fixed message text. Decoding
// errors keep their own kinds: std::out_of_range ("Not enough bytes
// available."), FormatError (malformed UTF-8, unparsable big integer),
// std::domain_error (a non-finite number where an integer is stored),
// std::invalid_argument (a bad cipher key or pad block). File errors are
// std::system_error with the file's path in the text. TypeError is raised
// when a Value is read as a type it does not hold.

#include <stdexcept>
#include <string>

namespace hc::store {

class ZorelError : public std::runtime_error {
 public:
  explicit ZorelError(const std::string& message) : std::runtime_error(message) {}
  // "ZorelError: <message>"
  std::string toString() const { return "ZorelError: " + std::string(what()); }
};

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace hc::store
