// CDumpContext: a diagnostic text writer over a CFile. Without a file it
// writes nothing. Numbers are written in decimal ("%d" for signed, "%u" for
// unsigned), pointers as "$%p"; DumpAsHex writes 0x and a fixed number of
// hexadecimal digits for the value's size.
#pragma once

#include <cstdint>

#include "framework/foundation/CObject.h"
#include "framework/foundation/WinTypes.h"

class CFile;

class CDumpContext {
 public:
  explicit CDumpContext(CFile* pFile = nullptr) : m_pFile(pFile) {}

  // With a file: a null text throws CUserException, any other is written
  // as its bytes. Without a file: nothing.
  void OutputString(LPCSTR lpsz);
  // Writes the file's buffer out when there is a file.
  void Flush();

  // A null text writes "NULL".
  CDumpContext& operator<<(LPCSTR lpsz);
  // The wide form writes nothing.
  CDumpContext& operator<<(const wchar_t* lpsz);
  CDumpContext& operator<<(const void* lp);
  CDumpContext& operator<<(const CObject* pOb);
  CDumpContext& operator<<(const CObject& ob);
  CDumpContext& operator<<(BYTE by);
  CDumpContext& operator<<(WORD w);
  CDumpContext& operator<<(UINT u);
  CDumpContext& operator<<(unsigned long ul);
  CDumpContext& operator<<(int n);
  CDumpContext& operator<<(long l);
  CDumpContext& operator<<(long long n);
  CDumpContext& operator<<(unsigned long long n);

  CDumpContext& DumpAsHex(BYTE b);
  CDumpContext& DumpAsHex(WORD w);
  CDumpContext& DumpAsHex(DWORD dw);
  CDumpContext& DumpAsHex(int n);
  CDumpContext& DumpAsHex(long long n);
  CDumpContext& DumpAsHex(unsigned long long n);

  // Each line starts with lpszLine formatted with the address of its first
  // byte, then " %02X" per byte; a line feed after every nWidth bytes and
  // after an incomplete last line.
  void HexDump(LPCSTR lpszLine, BYTE* pby, int nBytes, int nWidth);

  int GetDepth() const { return m_nDepth; }
  void SetDepth(int nNewDepth) { m_nDepth = nNewDepth; }

  int m_nDepth = 0;
  CFile* m_pFile;

 private:
  CDumpContext& Formatted(const char* format, ...);
};
