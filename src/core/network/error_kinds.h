#pragma once
// Classification of failures into error kinds.

#include <exception>

namespace hc {

// True when a failure points to a defect or a server fault (kind server or
// unknown): those reach the crash reporter. Network, time-out, format and
// client-side refusals are only logged.
bool isServerOrUnknownError(const std::exception_ptr& error);

}  // namespace hc
