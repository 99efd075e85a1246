#pragma once
// Where the store reports what it repairs or cannot do: a recovered box, a
// file set aside, a restored compaction, a failed automatic compaction.

#include <functional>
#include <string>

namespace hc::store {

enum class LogLevel { info, warning, error };

// Called from whichever thread runs the store operation; must not call back
// into the store.
using LogSink = std::function<void(LogLevel level, const std::string& message)>;

// The default sink: "[store] <message>" on standard error.
void logToStandardError(LogLevel level, const std::string& message);

}  // namespace hc::store
