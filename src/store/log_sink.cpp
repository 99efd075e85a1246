/*
 * Writes a store message to standard error behind its level's tag; any level other than error or
 * warning prints as info.
 */
#include "store/log_sink.h"

#include <cstdio>

namespace hc::store {

void logToStandardError(LogLevel level, const std::string& message) {
  const char* tag =
      level == LogLevel::error ? "error" : (level == LogLevel::warning ? "warning" : "info");
  std::fprintf(stderr, "[store] %s: %s\n", tag, message.c_str());
}

}  // namespace hc::store
