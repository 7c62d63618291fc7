/*
 * Passes each message on to the callback of its level, through six methods that one macro writes
 * out alike.
 */
#include "varnok/Logger.h"

namespace varnok {

Logger::Callback Logger::s_logFatal, Logger::s_logError, Logger::s_logWarning, Logger::s_logInfo,
    Logger::s_logDebug, Logger::s_logVerbose;

// The callback is tested before the arguments are opened, so a silent level costs only that test.
#define VARNOK_LOG_LEVEL(name, slot)          \
  void Logger::name(const char* format, ...) { \
    if (!slot) return;                         \
    va_list arguments;                         \
    va_start(arguments, format);               \
    slot(format, arguments);                   \
    va_end(arguments);                         \
  }

VARNOK_LOG_LEVEL(fatal, s_logFatal)
VARNOK_LOG_LEVEL(error, s_logError)
VARNOK_LOG_LEVEL(warning, s_logWarning)
VARNOK_LOG_LEVEL(info, s_logInfo)
VARNOK_LOG_LEVEL(debug, s_logDebug)
VARNOK_LOG_LEVEL(verbose, s_logVerbose)

#undef VARNOK_LOG_LEVEL

}  // namespace varnok
