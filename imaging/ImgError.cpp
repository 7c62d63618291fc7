/*
 * Routes messages of the image library to replaceable handlers. Errors go to their handler
 * whatever the level, while warnings must first pass the verbose level.
 */
#include "imaging/ImgError.h"

#include <atomic>
#include <cstdio>

namespace {

// Process-wide settings. Recognition workers raise warnings concurrently, so
// the handlers and the level are read and written atomically.
std::atomic<IMGERRORHANDLER> s_errorHandler{DefaultErrorHandler};
std::atomic<IMGWARNINGHANDLER> s_warnHandler{DefaultWarnHandler};
// At the initial level of 1, only messages of level 1 or below reach the warning handler.
std::atomic<int> s_verboseLevel{1};

}  // namespace

void Error(const char* module, const char* fmt, ...) {
  // Loaded once into a local, so a handler swapped by another thread cannot become null between
  // the test and the call.
  IMGERRORHANDLER handler = s_errorHandler.load();
  if (!handler) return;
  va_list ap;
  va_start(ap, fmt);
  handler(module, fmt, ap);
  va_end(ap);
}

void DefaultErrorHandler(const char* module, const char* fmt, va_list ap) {
  if (module) std::fprintf(stderr, "%s: ", module);
  std::vfprintf(stderr, fmt, ap);
  // Ends the message with a full stop, so callers leave it out of fmt.
  std::fprintf(stderr, ".\n");
}

// Returns the previous handler, which lets a caller restore it later; null turns error output off.
IMGERRORHANDLER SetErrorHandler(IMGERRORHANDLER handler) { return s_errorHandler.exchange(handler); }
IMGERRORHANDLER OCRSetErrorHandler(IMGERRORHANDLER handler) { return SetErrorHandler(handler); }

void Warning(const char* module, int level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  VWarning(module, level, fmt, ap);
  va_end(ap);
}

void VWarning(const char* module, int level, const char* fmt, va_list ap) {
  IMGWARNINGHANDLER handler = s_warnHandler.load();
  if (handler && s_verboseLevel.load() >= level) handler(module, fmt, ap);
}

void DefaultWarnHandler(const char*, const char*, va_list) {}

IMGWARNINGHANDLER SetWarningHandler(IMGWARNINGHANDLER handler) { return s_warnHandler.exchange(handler); }
IMGWARNINGHANDLER OCRSetWarningHandler(IMGWARNINGHANDLER handler) { return SetWarningHandler(handler); }

void VerboseMode(int level) { s_verboseLevel.store(level); }

void ImagingInit() {}
void ImagingEnd() {}
