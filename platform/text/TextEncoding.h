// Text encodings: conversion of byte texts between the encodings the
// application uses, on the C library's iconv.
//
// Every conversion is exact: a text that cannot be read in the source
// encoding, or holds a character that the target encoding lacks, fails
// instead of being replaced. Each thread opens its converters once and
// reuses them.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

enum class TextEncoding {
  WindowsLatin1,    // Latin-1 with the additions of code page 1252; its five
                    // undefined bytes are the C1 controls of the same value
  ShiftJISX0213,    // Shift-JIS with the JIS X 0213 extensions; the single
                    // bytes 0x00 to 0x7F are ASCII
  UTF8,
  UTF16,            // UTF-16 in host byte order, no byte-order mark
  MacRoman,         // the classic 8-bit encoding of English systems
};

// The application's text encoding: the fallback of every conversion that
// first tries UTF-8. The platform answers Mac Roman, as on an English system.
TextEncoding ApplicationTextEncoding();

// Converts `length` bytes of `in` from `from` to `to`, replacing `out`.
// Returns false (with `out` emptied) when the text cannot be converted.
bool ConvertText(const char* in, size_t length, TextEncoding from, TextEncoding to,
                 std::string& out);

// The largest number of bytes that `characters` characters may need in
// `encoding` (without a terminator). 0 for 0 characters.
size_t MaximumSizeForEncoding(size_t characters, TextEncoding encoding);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(const char* text, size_t length);

// Converts UTF-8 to UTF-16 units in host order; false for malformed input.
bool Utf8ToUtf16(const char* in, size_t length, std::u16string& out);

// Converts UTF-16 units to UTF-8; false for malformed input (lone surrogates).
bool Utf16ToUtf8(const char16_t* in, size_t units, std::string& out);

// A byte text that is valid UTF-8 as it stands, or else converted to UTF-8
// from the application's text encoding. False when neither works.
bool ToUtf8WithFallback(const char* in, size_t length, std::string& out);

}  // namespace plat
