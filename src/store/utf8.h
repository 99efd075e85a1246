#pragma once
// Strict UTF-8 checks and the Latin-1 form of box names (internal to the store).

#include <string>
#include <string_view>

namespace hc::store::utf8 {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut-off sequence.
bool isValid(std::string_view text) noexcept;

// Throws FormatError "Invalid UTF-8 in <what>." when `text` is not valid UTF-8.
void require(std::string_view text, const char* what);

// The Latin-1 bytes of a UTF-8 text, or false when a character lies above U+00FF.
bool toLatin1(std::string_view utf8Text, std::string& out);
// The UTF-8 form of Latin-1 bytes.
std::string fromLatin1(std::string_view latin1);

}  // namespace hc::store::utf8
