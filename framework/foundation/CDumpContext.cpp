/*
 * Writes diagnostic text to a file that the caller supplies and that is not closed or deleted
 * here. The operators and DumpAsHex turn a value into text, mostly through Formatted, and hand it
 * to OutputString, the one place that writes to the file. Operators return the context itself, so
 * calls can be chained.
 */
#include "framework/foundation/CDumpContext.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"

void CDumpContext::OutputString(LPCSTR lpsz) {
  if (m_pFile == nullptr) return;
  if (lpsz == nullptr) AfxThrowUserException();
  m_pFile->Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

void CDumpContext::Flush() {
  if (m_pFile != nullptr) m_pFile->Flush();
}

CDumpContext& CDumpContext::Formatted(const char* format, ...) {
  // Room for 63 characters and a terminator; vsnprintf cuts anything longer. The longest 64-bit
  // decimal needs 20, so only a long line prefix from HexDump can reach the limit.
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutputString(text);
  return *this;
}

CDumpContext& CDumpContext::operator<<(LPCSTR lpsz) {
  // The null is replaced here because OutputString would throw on it.
  OutputString(lpsz == nullptr ? "NULL" : lpsz);
  return *this;
}

CDumpContext& CDumpContext::operator<<(const wchar_t*) { return *this; }
CDumpContext& CDumpContext::operator<<(const void* lp) { return Formatted("$%p", lp); }

// The object's own contents are not written: any non-null pointer gives the same fixed sentence.
CDumpContext& CDumpContext::operator<<(const CObject* pOb) {
  OutputString(pOb == nullptr ? "NULL" : "Unable to dump object in static release builds");
  return *this;
}

CDumpContext& CDumpContext::operator<<(const CObject& ob) { return *this << &ob; }
// A BYTE is written as a number, so 65 gives "65" and not "A".
CDumpContext& CDumpContext::operator<<(BYTE by) { return Formatted("%d", static_cast<int>(by)); }
CDumpContext& CDumpContext::operator<<(WORD w) { return Formatted("%u", static_cast<unsigned>(w)); }
CDumpContext& CDumpContext::operator<<(UINT u) { return Formatted("%u", u); }
CDumpContext& CDumpContext::operator<<(unsigned long ul) { return Formatted("%lu", ul); }
CDumpContext& CDumpContext::operator<<(int n) { return Formatted("%d", n); }
CDumpContext& CDumpContext::operator<<(long l) { return Formatted("%ld", l); }
CDumpContext& CDumpContext::operator<<(long long n) { return Formatted("%lld", n); }
CDumpContext& CDumpContext::operator<<(unsigned long long n) { return Formatted("%llu", n); }

CDumpContext& CDumpContext::DumpAsHex(BYTE b) { return Formatted("0x%02x", static_cast<unsigned>(b)); }
CDumpContext& CDumpContext::DumpAsHex(WORD w) { return Formatted("0x%04x", static_cast<unsigned>(w)); }
CDumpContext& CDumpContext::DumpAsHex(DWORD dw) { return Formatted("0x%08x", static_cast<unsigned>(dw)); }
// The cast shows the two's complement bits: -1 gives 0xffffffff.
CDumpContext& CDumpContext::DumpAsHex(int n) { return Formatted("0x%08x", static_cast<unsigned>(n)); }
CDumpContext& CDumpContext::DumpAsHex(long long n) {
  return Formatted("0x%016llx", static_cast<unsigned long long>(n));
}
CDumpContext& CDumpContext::DumpAsHex(unsigned long long n) { return Formatted("0x%016llx", n); }

void CDumpContext::HexDump(LPCSTR lpszLine, BYTE* pby, int nBytes, int nWidth) {
  // Keeps the remainders below from dividing by zero.
  if (nWidth < 1) nWidth = 1;
  for (int i = 0; i < nBytes; ++i) {
    // lpszLine serves as a printf format, so it may consume no more than the one pointer argument.
    // With 20 bytes and a width of 16, prefixes are written at bytes 0 and 16.
    if (i % nWidth == 0) Formatted(lpszLine, static_cast<void*>(pby + i));
    Formatted(" %02X", static_cast<unsigned>(pby[i]));
    if ((i + 1) % nWidth == 0) OutputString("\n");
  }
  // 20 bytes at width 16 leave 4 on an open line, which is ended here; 16 bytes were already ended
  // in the loop.
  if (nBytes % nWidth != 0) OutputString("\n");
}
