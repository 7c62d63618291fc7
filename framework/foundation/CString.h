// CString: the 8-bit text type of the framework (UTF-8 wherever the system
// produces text).
//
// A string is one pointer to its first character. In front of the characters,
// in the same heap block, stands a CStringData header; the characters are
// always terminated by a zero byte at index nLength. Buffers are shared between
// copies through a reference count and copied before they are written. There
// is no growth slack: every operation that needs more room allocates exactly
// the length it needs.
//
// Reference counts change without atomic operations: a string and every copy
// sharing its buffer must be used by one thread at a time.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "framework/foundation/WinTypes.h"

struct CStringData {
  int32_t nRefCount;  // sharing strings; -1: locked buffer or the shared empty buffer
  int32_t nLength;    // bytes, without the terminating zero
  int32_t nCapacity;  // bytes, without the terminating zero

  char* data() { return reinterpret_cast<char*>(this + 1); }
};
static_assert(sizeof(CStringData) == 12, "the string header is three 32-bit integers");

// The value that SetLength throws (as a long) for a length outside the buffer.
#define CSTRING_E_INVALIDARG 0x80000003L

class CString {
 public:
  // Construction.
  CString();
  CString(const CString& stringSrc);
  // Null gives the empty string; a pointer whose upper bits are zero (below
  // 0x10000) is a string-table identifier and loads that string.
  CString(LPCSTR lpsz);
  CString(LPCSTR lpch, int nLength);  // exactly nLength bytes, zero bytes included
  CString(char ch, int nRepeat = 1);  // nRepeat < 1 gives the empty string
  ~CString();

  // Attributes and element access.
  int GetLength() const { return GetData()->nLength; }
  BOOL IsEmpty() const { return GetData()->nLength == 0; }
  void Empty();
  char GetAt(int nIndex) const { return m_pszText[nIndex]; }
  char operator[](int nIndex) const { return m_pszText[nIndex]; }
  void SetAt(int nIndex, char ch);
  operator LPCSTR() const { return m_pszText; }
  LPCSTR GetString() const { return m_pszText; }

  // The buffer header in front of the characters.
  CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pszText) - 1; }

  // Assignment and concatenation.
  const CString& operator=(const CString& stringSrc);
  const CString& operator=(LPCSTR lpsz);  // null counts as empty
  const CString& operator=(char ch);
  const CString& operator+=(const CString& string);
  const CString& operator+=(LPCSTR lpsz);
  const CString& operator+=(char ch);
  void AppendChar(char ch);

  friend CString operator+(const CString& string1, const CString& string2);
  friend CString operator+(const CString& string, LPCSTR lpsz);
  friend CString operator+(LPCSTR lpsz, const CString& string);
  friend CString operator+(const CString& string, char ch);
  friend CString operator+(char ch, const CString& string);

  // Comparison.
  int Compare(LPCSTR lpsz) const;
  int CompareNoCase(LPCSTR lpsz) const;
  static int CompareIgnoringCase(LPCSTR lpsz1, LPCSTR lpsz2);

  // Extraction: each result is a new string of exactly the extracted length.
  CString Mid(int nFirst, int nCount) const;
  CString Mid(int nFirst) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR lpszCharSet) const;
  CString SpanExcluding(LPCSTR lpszCharSet) const;
  CString Tokenize(LPCSTR pszTokens, int& iStart) const;

  // Search: byte offsets from 0; -1 when nothing is found.
  int Find(char ch) const;
  int Find(char ch, int nStart) const;
  int Find(LPCSTR lpszSub, int nStart = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR lpszCharSet) const;

  // Modification (each copies a shared buffer before writing).
  void MakeUpper();
  void MakeLower();
  void MakeReverse();  // does nothing
  int Replace(char chOld, char chNew);
  int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
  int Remove(char chRemove);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR pstr);
  int Delete(int nIndex, int nCount = 1);
  void TrimLeft();
  void TrimRight();
  void TrimLeft(char chTarget);
  void TrimRight(char chTarget);
  void AnsiToOem() {}
  void OemToAnsi() {}

  // Formatting. Format replaces every line feed of the result by a carriage
  // return; FormatV is the formatting step alone.
  void Format(LPCSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
  void Format(UINT nFormatID, ...);
  void FormatV(LPCSTR lpszFormat, va_list argList) __attribute__((format(printf, 2, 0)));

  // Loads the text of string-table identifier nID; TRUE when the text is not
  // empty. A missing identifier leaves the string unchanged. The second
  // argument is not used.
  BOOL LoadString(UINT nID, short nUnused = 0);

  // Length-prefixed strings (a count byte followed by at most 255 bytes).
  unsigned char* GetPascalString(unsigned char* buf, short size) const;
  const CString& FromPStr(const unsigned char* p);

  // Raw buffer access.
  LPSTR GetBuffer(int nMinBufLength);
  LPSTR GetBuffer();
  void ReleaseBuffer(int nNewLength = -1);
  LPSTR GetBufferSetLength(int nNewLength);
  // Throws the long CSTRING_E_INVALIDARG for a length outside 0..capacity.
  void SetLength(int nLength);
  LPSTR LockBuffer();
  void UnlockBuffer();
  void FreeExtra();

 protected:
  LPSTR m_pszText;  // the characters; the header stands in front of them

  void Init();
  // True when p points into this string's own characters (terminator and
  // spare capacity included).
  bool PointsIntoBuffer(LPCSTR p) const;
  void AllocBuffer(int nLen);
  void Release();
  static void Release(CStringData* pData);
  void AssignCopy(int nSrcLen, LPCSTR lpszSrcData);
  void CopyBeforeWrite();
  void AllocBeforeWrite(int nLen);
  void ConcatCopy(int nSrc1Len, LPCSTR lpszSrc1Data, int nSrc2Len, LPCSTR lpszSrc2Data);
  void ConcatInPlace(int nSrcLen, LPCSTR lpszSrcData);
  void AllocCopy(CString& dest, int nCopyLen, int nCopyIndex) const;
  int InsertCopy(int nIndex, LPCSTR pstr, int nInsertLength);
};
static_assert(sizeof(CString) == sizeof(char*), "a string is exactly one pointer");

bool operator==(const CString& s1, const CString& s2);
bool operator==(const CString& s1, LPCSTR s2);
bool operator==(LPCSTR s1, const CString& s2);
bool operator!=(const CString& s1, const CString& s2);
bool operator!=(const CString& s1, LPCSTR s2);
bool operator!=(LPCSTR s1, const CString& s2);
bool operator<(const CString& s1, const CString& s2);
bool operator<(const CString& s1, LPCSTR s2);
bool operator<(LPCSTR s1, const CString& s2);
bool operator>(const CString& s1, const CString& s2);
bool operator>(const CString& s1, LPCSTR s2);
bool operator>(LPCSTR s1, const CString& s2);
bool operator<=(const CString& s1, const CString& s2);
bool operator<=(const CString& s1, LPCSTR s2);
bool operator<=(LPCSTR s1, const CString& s2);
bool operator>=(const CString& s1, const CString& s2);
bool operator>=(const CString& s1, LPCSTR s2);
bool operator>=(LPCSTR s1, const CString& s2);

// The process-wide pointer to the characters of the shared empty buffer.
LPCSTR const& AfxGetEmptyString();

// Element helpers of the string containers. ConstructElements points raw
// storage at the shared empty string; DestructElements releases each string;
// CopyElements assigns element by element.
void ConstructElements(CString* pElements, INT_PTR nCount);
void DestructElements(CString* pElements, INT_PTR nCount);
void CopyElements(CString* pDest, const CString* pSrc, INT_PTR nCount);

struct StringTraits {
  static int StringSpanIncluding(LPCSTR lpsz, LPCSTR lpszCharSet);  // strspn
  static int StringSpanExcluding(LPCSTR lpsz, LPCSTR lpszCharSet);  // strcspn
};
