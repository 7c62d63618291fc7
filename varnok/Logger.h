// Routes the library's messages of six levels to callbacks the host may
// install. A level without a callback is silent; the logger itself formats,
// filters and writes nothing. Callbacks are set before any worker runs and
// must be safe to call from several workers at once.
#pragma once

#include <cstdarg>
#include <functional>

namespace varnok {

class Logger {
 public:
  // Receives the format and the call's arguments, to be consumed with
  // vprintf-style functions during the call.
  using Callback = std::function<void(const char* format, va_list arguments)>;

  static void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void verbose(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // An empty callback switches the level off.
  static void setFatalCallback(Callback callback) { s_logFatal = std::move(callback); }
  static void setErrorCallback(Callback callback) { s_logError = std::move(callback); }
  static void setWarningCallback(Callback callback) { s_logWarning = std::move(callback); }
  static void setInfoCallback(Callback callback) { s_logInfo = std::move(callback); }
  static void setDebugCallback(Callback callback) { s_logDebug = std::move(callback); }
  static void setVerboseCallback(Callback callback) { s_logVerbose = std::move(callback); }

 private:
  static Callback s_logFatal, s_logError, s_logWarning, s_logInfo, s_logDebug, s_logVerbose;
};

}  // namespace varnok
