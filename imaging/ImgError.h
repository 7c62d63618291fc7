// Error codes, errors and warnings shared by the whole image library.
//
// Results are 0 or a negative code, or a pointer (null on failure). Messages
// are literals with a level (1 refusal, 2 notice, 3 trace) passed to a
// warning handler that is silent by default; they are never shown to the
// user.
#pragma once

#include <cstdarg>

// Error codes (0 is success).
#define IMG_OK 0
#define IMG_ERR_MEMORY (-1)       // memory exhausted; general failure of in-place wrappers
#define IMG_ERR_BMPWRITE (-2)     // a BMP file could not be written
#define IMG_ERR_UNSUPPORTED (-4)  // unsupported image type or compression code
#define IMG_ERR_TIFFOPEN (-5)     // a TIFF file could not be opened
#define IMG_ERR_READONWRITE (-6)  // read attempted on a memory stream opened for writing

typedef void (*IMGERRORHANDLER)(const char* module, const char* fmt, va_list ap);
typedef void (*IMGWARNINGHANDLER)(const char* module, const char* fmt, va_list ap);

// Calls the error handler, when one is set.
void Error(const char* module, const char* fmt, ...);
// Writes "module: message.\n" to standard error and returns: the failure goes
// back to the caller as its result code, the process goes on.
void DefaultErrorHandler(const char* module, const char* fmt, va_list ap);
IMGERRORHANDLER SetErrorHandler(IMGERRORHANDLER handler);
IMGERRORHANDLER OCRSetErrorHandler(IMGERRORHANDLER handler);

// Calls the warning handler when one is set and the verbose level is at
// least the message's level.
void Warning(const char* module, int level, const char* fmt, ...);
void VWarning(const char* module, int level, const char* fmt, va_list ap);
void DefaultWarnHandler(const char* module, const char* fmt, va_list ap);  // silent
IMGWARNINGHANDLER SetWarningHandler(IMGWARNINGHANDLER handler);
IMGWARNINGHANDLER OCRSetWarningHandler(IMGWARNINGHANDLER handler);
void VerboseMode(int level);

void ImagingInit();
void ImagingEnd();
