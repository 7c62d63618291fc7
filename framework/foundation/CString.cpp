/*
 * Holds byte text in reference-counted buffers, each a header followed by the characters and a
 * terminating zero. Strings share a buffer where they can, and a method that changes the text
 * first makes sure that no other string uses the same buffer. The count in the header decides the
 * path: above 1 is shared, 1 has a single owner, and a negative count marks a locked buffer or the
 * static empty one. The length is stored, so text may contain zero bytes, but Compare and the Find
 * methods stop at the first. After raw writes through GetBuffer, ReleaseBuffer or SetLength must
 * record the new length.
 */
#include "framework/foundation/CString.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/foundation/StringTableLookup.h"
#include "framework/foundation/Win32Memory.h"

namespace {

// The shared empty buffer: never counted, never freed; only its terminator
// may ever be written.
struct EmptyStringBuffer {
  CStringData header;
  char chars[1];
};
// The capacity of 0 makes every growing write allocate a new buffer, and the count of -1 never
// passes the "greater than 1" test for a shared one, so no separate check is needed in those
// places.
EmptyStringBuffer g_emptyBuffer = {{-1, 0, 0}, {0}};
// Init stores only the pointer to the characters, and GetData() must find the header from it, so
// padding between the two would break the empty string.
static_assert(offsetof(EmptyStringBuffer, chars) == sizeof(CStringData),
              "the characters follow the header directly");

LPCSTR const g_pchNil = g_emptyBuffer.chars;

char* NilChars() { return g_emptyBuffer.chars; }
CStringData* NilData() { return &g_emptyBuffer.header; }

// The two texts fixed in the program: the application's registry key path and
// its title.
constexpr UINT kIdRegistryKey = 75;
constexpr UINT kIdProgramTitle = 128;
constexpr const char kRegistryKeyText[] = "Software\\Orkenna Project\\Orkenna";
constexpr const char kProgramTitleText[] = "Orkenna";

int SafeLength(LPCSTR p) { return p ? static_cast<int>(std::strlen(p)) : 0; }

bool IsSpaceByte(char c) {
  // A plain char may be negative, which std::isspace does not accept. Bytes from 0x80 up are parts
  // of UTF-8 sequences and never count as space.
  auto u = static_cast<unsigned char>(c);
  return u < 0x80 && std::isspace(u);
}

// Case conversion of UTF-8 text in place: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic letters whose two cases have the same encoded length.
// Other bytes, and malformed sequences, are left as they are.
unsigned MapCodePoint(unsigned cp, bool upper) {
  if (cp < 0x80) {
    if (upper && cp >= 'a' && cp <= 'z') return cp - 32;
    if (!upper && cp >= 'A' && cp <= 'Z') return cp + 32;
    return cp;
  }
  // The three code points left out are the multiplication sign, the division sign and sharp s,
  // which have no partner 0x20 away. Example: 0xE9 becomes 0xC9 in upper case.
  if (cp >= 0xC0 && cp <= 0xFE && cp != 0xD7 && cp != 0xF7 && cp != 0xDF) {
    if (upper && cp >= 0xE0) return cp - 0x20;
    if (!upper && cp <= 0xDE) return cp + 0x20;
    return cp;
  }
  // The capital of 0xFF lies outside Latin-1, at 0x178, so this pair is mapped by hand in both
  // directions.
  if (cp == 0xFF) return upper ? 0x178 : cp;
  if (cp == 0x178) return upper ? cp : 0xFF;
  // Latin Extended-A: pairs of capital and small letter.
  auto pairEvenUpper = [&](unsigned c) { return upper ? (c & ~1u) : (c | 1u); };
  auto pairOddUpper = [&](unsigned c) {
    // capital at the odd code point, small at the following even one
    if (upper) return (c & 1u) ? c : c - 1;
    return (c & 1u) ? c + 1 : c;
  };
  // The ranges leave gaps on purpose of the encoding: 0x130, 0x131 and 0x17F have ASCII partners,
  // which take one byte instead of two, so they fall through unchanged. Example here: 0x101
  // becomes 0x100 in upper case.
  if (cp >= 0x100 && cp <= 0x12F) return pairEvenUpper(cp);
  if (cp >= 0x132 && cp <= 0x137) return pairEvenUpper(cp);
  // From here the parity is reversed: 0x13A is even and becomes 0x139 in upper case, and 0x139
  // becomes 0x13A in lower case.
  if (cp >= 0x139 && cp <= 0x148) return pairOddUpper(cp);
  if (cp >= 0x14A && cp <= 0x177) return pairEvenUpper(cp);
  if (cp >= 0x179 && cp <= 0x17E) return pairOddUpper(cp);
  // Greek.
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return upper ? cp : cp + 0x20;
  // 0x3C2, the final sigma, is left alone: subtracting 0x20 would give 0x3A2, which is not a
  // letter.
  if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return upper ? cp - 0x20 : cp;
  // Cyrillic.
  if (cp >= 0x400 && cp <= 0x40F) return upper ? cp : cp + 0x50;
  // The basic Cyrillic letters are 0x20 apart, while the extra ones in 0x400 to 0x40F are 0x50
  // from their small forms, as 0x401 and 0x451 are.
  if (cp >= 0x410 && cp <= 0x42F) return upper ? cp : cp + 0x20;
  if (cp >= 0x430 && cp <= 0x44F) return upper ? cp - 0x20 : cp;
  if (cp >= 0x450 && cp <= 0x45F) return upper ? cp - 0x50 : cp;
  return cp;
}

// Rewrites the text without changing its length, so callers need not touch the header. They must
// own the buffer alone, because the bytes are changed in place.
void ConvertCase(char* p, int n, bool upper) {
  auto* s = reinterpret_cast<unsigned char*>(p);
  int i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      s[i] = static_cast<unsigned char>(MapCodePoint(b, upper));
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      // Five bits come from the first byte and six from the second. Example: C3 A9 gives 0xE9,
      // which maps to 0xC9 in upper case and is written back as C3 89.
      unsigned cp = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      // An overlong pair such as C1 A1 decodes to 0x61, and its mapping stays below 0x80, so the
      // range test below leaves its bytes alone.
      unsigned mapped = MapCodePoint(cp, upper);
      // Every mapping above keeps two-byte code points at two bytes.
      if (mapped >= 0x80 && mapped < 0x800) {
        s[i] = static_cast<unsigned char>(0xC0 | (mapped >> 6));
        s[i + 1] = static_cast<unsigned char>(0x80 | (mapped & 0x3F));
      }
      i += 2;
    } else {
      // Longer sequences, stray continuation bytes and a lead byte cut off by the end of the text
      // are passed over one byte at a time.
      ++i;
    }
  }
}

}  // namespace

LPCSTR const& AfxGetEmptyString() { return g_pchNil; }

// ---------------------------------------------------------------------------
// Buffer management

void CString::Init() { m_pszText = NilChars(); }

// Makes a buffer with count 1 and with length and capacity both nLen; the characters are left for
// the caller to fill. The current buffer is not released, so a caller that owns one must save
// GetData() first and release it afterwards.
void CString::AllocBuffer(int nLen) {
  if (nLen <= 0) {
    Init();
    return;
  }
  void* block = ::operator new(sizeof(CStringData) + static_cast<size_t>(nLen) + 1);
  auto* pData = new (block) CStringData{1, nLen, nLen};
  pData->data()[nLen] = '\0';
  m_pszText = pData->data();
}

void CString::Release(CStringData* pData) {
  if (pData == NilData()) return;
  // A locked buffer goes from -1 to -2 and is therefore freed too, as is a buffer whose last owner
  // leaves.
  if (_InterlockedDecrement(&pData->nRefCount) <= 0) ::operator delete(static_cast<void*>(pData));
}

// Init follows so that m_pszText never stays pointing at a buffer this string no longer owns.
void CString::Release() {
  Release(GetData());
  Init();
}

// Gives this string its own copy when the buffer is shared. Pointers taken from m_pszText before
// the call may then refer to the old buffer, so callers read m_pszText again afterwards.
void CString::CopyBeforeWrite() {
  CStringData* pOld = GetData();
  if (pOld->nRefCount > 1) {
    AllocBuffer(pOld->nLength);
    std::memcpy(m_pszText, pOld->data(), static_cast<size_t>(pOld->nLength) + 1);
    Release(pOld);
  }
}

// Makes room for nLen characters without keeping the old text, for callers that overwrite all of
// it. A buffer that is large enough and not shared is reused, so its capacity can exceed the new
// length.
void CString::AllocBeforeWrite(int nLen) {
  CStringData* pData = GetData();
  if (pData->nRefCount > 1 || nLen > pData->nCapacity) {
    Release();
    AllocBuffer(nLen);
  }
}

bool CString::PointsIntoBuffer(LPCSTR p) const {
  // Compared as addresses: the pointer may belong to any other block.
  auto at = reinterpret_cast<uintptr_t>(p);
  auto begin = reinterpret_cast<uintptr_t>(m_pszText);
  // The end is inclusive, so a pointer to the terminator of a full buffer counts as inside. The
  // empty buffer is left out because it is never freed or moved.
  return p != nullptr && GetData() != NilData() && at >= begin &&
         at <= begin + static_cast<uintptr_t>(GetData()->nCapacity);
}

// Replaces the whole text with nSrcLen bytes, zero bytes included. A length of 0 never reads the
// source, which may then be null.
void CString::AssignCopy(int nSrcLen, LPCSTR lpszSrcData) {
  // A text inside this buffer outlives the buffer's release below only when
  // another string still shares it: keep a copy otherwise.
  CString keep;
  if (nSrcLen > 0 && PointsIntoBuffer(lpszSrcData) &&
      (GetData()->nRefCount > 1 || nSrcLen > GetData()->nCapacity)) {
    keep = CString(lpszSrcData, nSrcLen);
    lpszSrcData = keep.m_pszText;
  }
  // May release the old buffer, so a source inside it has to be secured before this call.
  AllocBeforeWrite(nSrcLen);
  CStringData* pData = GetData();
  if (pData == NilData()) return;  // nothing to write into the shared empty buffer
  // The source may lie inside this very buffer.
  if (nSrcLen > 0) std::memmove(m_pszText, lpszSrcData, static_cast<size_t>(nSrcLen));
  pData->nLength = nSrcLen;
  m_pszText[nSrcLen] = '\0';
}

// Joins two texts in a new buffer. As AllocBuffer does, it leaves the old buffer unreleased: the
// operators call it on an empty string, and ConcatInPlace releases the old buffer itself.
void CString::ConcatCopy(int nSrc1Len, LPCSTR lpszSrc1Data, int nSrc2Len, LPCSTR lpszSrc2Data) {
  long long nNewLen = static_cast<long long>(nSrc1Len) + nSrc2Len;
  // Keeps header, text and terminator together within the range of a 32-bit int; the sum is formed
  // in 64 bits so that it cannot overflow before the test.
  if (nNewLen > INT32_MAX - static_cast<long long>(sizeof(CStringData)) - 1) throw std::bad_alloc();
  AllocBuffer(static_cast<int>(nNewLen));
  // AllocBuffer has chosen the shared empty buffer here. In the other case it has already set
  // length and terminator, so only the characters remain to be copied.
  if (nNewLen == 0) return;
  if (nSrc1Len > 0) std::memcpy(m_pszText, lpszSrc1Data, static_cast<size_t>(nSrc1Len));
  if (nSrc2Len > 0) std::memcpy(m_pszText + nSrc1Len, lpszSrc2Data, static_cast<size_t>(nSrc2Len));
}

void CString::ConcatInPlace(int nSrcLen, LPCSTR lpszSrcData) {
  if (nSrcLen <= 0) return;
  CStringData* pData = GetData();
  if (pData->nRefCount > 1 || static_cast<long long>(pData->nLength) + nSrcLen > pData->nCapacity) {
    // The old buffer is released only after the copy, since it holds the first text and perhaps
    // the second, as in s += s.
    ConcatCopy(pData->nLength, pData->data(), nSrcLen, lpszSrcData);
    Release(pData);
  } else {
    // Writing starts at the old terminator, so a source taken from this string's own text does not
    // overlap the target.
    std::memcpy(m_pszText + pData->nLength, lpszSrcData, static_cast<size_t>(nSrcLen));
    pData->nLength += nSrcLen;
    m_pszText[pData->nLength] = '\0';
  }
}

// Copies part of this text into dest. The range must already be clamped to the text, and dest must
// be newly made, because its pointer is replaced without a release.
void CString::AllocCopy(CString& dest, int nCopyLen, int nCopyIndex) const {
  if (nCopyLen <= 0) {
    dest.Init();
    return;
  }
  dest.AllocBuffer(nCopyLen);
  std::memcpy(dest.m_pszText, m_pszText + nCopyIndex, static_cast<size_t>(nCopyLen));
}

// ---------------------------------------------------------------------------
// Construction and assignment

CString::CString() { Init(); }

CString::CString(const CString& stringSrc) {
  CStringData* pSrc = stringSrc.GetData();
  if (pSrc->nRefCount >= 0) {
    m_pszText = stringSrc.m_pszText;
    _InterlockedIncrement(&pSrc->nRefCount);
  } else {
    // Locked buffers and the empty buffer are never shared.
    Init();
    AssignCopy(pSrc->nLength, stringSrc.m_pszText);
  }
}

CString::CString(LPCSTR lpsz) {
  // Needed before anything else: LoadString assigns to this string, and assignment reads the
  // header of the current buffer.
  Init();
  if (lpsz == nullptr) return;
  // A pointer value that fits in 16 bits is taken as a string table number, not as an address. If
  // the text cannot be loaded the string stays empty.
  if (IS_INTRESOURCE(lpsz)) {
    LoadString(LOWORD(lpsz));
    return;
  }
  int nLen = SafeLength(lpsz);
  if (nLen != 0) {
    AllocBuffer(nLen);
    std::memcpy(m_pszText, lpsz, static_cast<size_t>(nLen));
  }
}

// Takes exactly nLength bytes without looking for a terminator, so the caller must have that many
// readable; zero bytes are kept.
CString::CString(LPCSTR lpch, int nLength) {
  Init();
  if (nLength > 0 && lpch != nullptr) {
    AllocBuffer(nLength);
    std::memcpy(m_pszText, lpch, static_cast<size_t>(nLength));
  }
}

CString::CString(char ch, int nRepeat) {
  Init();
  if (nRepeat >= 1) {
    AllocBuffer(nRepeat);
    std::memset(m_pszText, ch, static_cast<size_t>(nRepeat));
  }
}

CString::~CString() { Release(GetData()); }

void CString::Empty() {
  CStringData* pData = GetData();
  // A negative count means either locked or the static empty buffer, and the two need different
  // treatment.
  if (pData->nRefCount < 0) {
    // A locked buffer keeps its storage; the empty buffer stays as it is.
    if (pData != NilData()) AssignCopy(0, "");
  } else {
    Release();
  }
}

const CString& CString::operator=(const CString& stringSrc) {
  // Covers self-assignment and two strings that already share a buffer; neither needs a change of
  // count.
  if (m_pszText == stringSrc.m_pszText) return *this;
  CStringData* pData = GetData();
  CStringData* pSrc = stringSrc.GetData();
  // A locked target must keep its buffer, and a source with a negative count must not be counted,
  // so both cases copy characters. An empty target may simply switch to the source's buffer.
  if ((pData->nRefCount < 0 && pData != NilData()) || pSrc->nRefCount < 0) {
    AssignCopy(pSrc->nLength, stringSrc.m_pszText);
  } else {
    _InterlockedIncrement(&pSrc->nRefCount);
    Release();
    m_pszText = stringSrc.m_pszText;
  }
  return *this;
}

const CString& CString::operator=(LPCSTR lpsz) {
  // A null pointer has length 0 here, so assigning it empties the string.
  AssignCopy(SafeLength(lpsz), lpsz);
  return *this;
}

const CString& CString::operator=(char ch) {
  AssignCopy(1, &ch);
  return *this;
}

// ---------------------------------------------------------------------------
// Concatenation

const CString& CString::operator+=(const CString& string) {
  ConcatInPlace(string.GetLength(), string.m_pszText);
  return *this;
}

const CString& CString::operator+=(LPCSTR lpsz) {
  ConcatInPlace(SafeLength(lpsz), lpsz);
  return *this;
}

const CString& CString::operator+=(char ch) {
  ConcatInPlace(1, &ch);
  return *this;
}

void CString::AppendChar(char ch) {
  int nLen = GetLength();
  // GetBuffer gives a private buffer with room for one more character and keeps the old text. The
  // new character replaces the terminator, and SetLength then writes a new one behind it.
  GetBuffer(nLen + 1)[nLen] = ch;
  SetLength(nLen + 1);
}

CString operator+(const CString& string1, const CString& string2) {
  CString s;
  s.ConcatCopy(string1.GetLength(), string1.m_pszText, string2.GetLength(), string2.m_pszText);
  return s;
}

CString operator+(const CString& string, LPCSTR lpsz) {
  CString s;
  s.ConcatCopy(string.GetLength(), string.m_pszText, SafeLength(lpsz), lpsz);
  return s;
}

CString operator+(LPCSTR lpsz, const CString& string) {
  CString s;
  s.ConcatCopy(SafeLength(lpsz), lpsz, string.GetLength(), string.m_pszText);
  return s;
}

CString operator+(const CString& string, char ch) {
  CString s;
  s.ConcatCopy(string.GetLength(), string.m_pszText, 1, &ch);
  return s;
}

CString operator+(char ch, const CString& string) {
  CString s;
  s.ConcatCopy(1, &ch, string.GetLength(), string.m_pszText);
  return s;
}

// ---------------------------------------------------------------------------
// Comparison

int CString::Compare(LPCSTR lpsz) const { return std::strcmp(m_pszText, lpsz ? lpsz : ""); }

int CString::CompareNoCase(LPCSTR lpsz) const { return CompareIgnoringCase(m_pszText, lpsz); }

int CString::CompareIgnoringCase(LPCSTR lpsz1, LPCSTR lpsz2) {
  // Byte by byte, ASCII letters folded to lower case.
  const unsigned char* a = reinterpret_cast<const unsigned char*>(lpsz1 ? lpsz1 : "");
  const unsigned char* b = reinterpret_cast<const unsigned char*>(lpsz2 ? lpsz2 : "");
  for (;; ++a, ++b) {
    // Example: "Ab" and "aC" agree on the first letter, then 'b' - 'c' gives -1. When both texts
    // end together, the zero test ends the loop with result 0.
    int ca = std::tolower(*a), cb = std::tolower(*b);
    if (ca != cb || ca == 0) return ca - cb;
  }
}

bool operator==(const CString& s1, const CString& s2) { return s1.Compare(s2) == 0; }
bool operator==(const CString& s1, LPCSTR s2) { return s1.Compare(s2) == 0; }
bool operator==(LPCSTR s1, const CString& s2) { return s2.Compare(s1) == 0; }
bool operator!=(const CString& s1, const CString& s2) { return s1.Compare(s2) != 0; }
bool operator!=(const CString& s1, LPCSTR s2) { return s1.Compare(s2) != 0; }
bool operator!=(LPCSTR s1, const CString& s2) { return s2.Compare(s1) != 0; }
bool operator<(const CString& s1, const CString& s2) { return s1.Compare(s2) < 0; }
bool operator<(const CString& s1, LPCSTR s2) { return s1.Compare(s2) < 0; }
// With the plain text on the left the operands are swapped, so the test is mirrored: "a" < "b"
// asks whether "b" compares greater than "a".
bool operator<(LPCSTR s1, const CString& s2) { return s2.Compare(s1) > 0; }
bool operator>(const CString& s1, const CString& s2) { return s1.Compare(s2) > 0; }
bool operator>(const CString& s1, LPCSTR s2) { return s1.Compare(s2) > 0; }
bool operator>(LPCSTR s1, const CString& s2) { return s2.Compare(s1) < 0; }
bool operator<=(const CString& s1, const CString& s2) { return s1.Compare(s2) <= 0; }
bool operator<=(const CString& s1, LPCSTR s2) { return s1.Compare(s2) <= 0; }
bool operator<=(LPCSTR s1, const CString& s2) { return s2.Compare(s1) >= 0; }
bool operator>=(const CString& s1, const CString& s2) { return s1.Compare(s2) >= 0; }
bool operator>=(const CString& s1, LPCSTR s2) { return s1.Compare(s2) >= 0; }
bool operator>=(LPCSTR s1, const CString& s2) { return s2.Compare(s1) <= 0; }

// ---------------------------------------------------------------------------
// Extraction

CString CString::Mid(int nFirst, int nCount) const {
  int nLen = GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  CString dest;
  if (nFirst > nLen) return dest;
  // The sum is formed in 64 bits because nCount may be INT32_MAX. Example: Mid(3, 10) on "hello"
  // has 13 > 5, so nCount becomes 2 and the result is "lo".
  if (static_cast<long long>(nFirst) + nCount > nLen) nCount = nLen - nFirst;
  AllocCopy(dest, nCount, nFirst);
  return dest;
}

CString CString::Mid(int nFirst) const {
  // A negative nFirst makes this larger than the text, and the other Mid corrects both values: on
  // "hello", Mid(-2) passes 7, which is cut to 5 from index 0.
  long long nCount = static_cast<long long>(GetLength()) - nFirst;
  if (nCount > INT32_MAX) nCount = INT32_MAX;
  return Mid(nFirst, static_cast<int>(nCount));
}

CString CString::Left(int nCount) const {
  int nLen = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount > nLen) nCount = nLen;
  CString dest;
  AllocCopy(dest, nCount, 0);
  return dest;
}

CString CString::Right(int nCount) const {
  int nLen = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount > nLen) nCount = nLen;
  CString dest;
  AllocCopy(dest, nCount, nLen - nCount);
  return dest;
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const {
  // The span length is the number of leading characters to keep: "12ab" with the set "0123456789"
  // gives 2, so the result is "12".
  return Left(StringTraits::StringSpanIncluding(m_pszText, lpszCharSet));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const {
  return Left(StringTraits::StringSpanExcluding(m_pszText, lpszCharSet));
}

// Returns the next token and moves iStart past the delimiter behind it; iStart becomes -1 when
// none is left. Example: "a,,b" with "," from 0 gives "a" and iStart 2, then "b" and iStart 5,
// then an empty string and -1. A null pszTokens returns the whole text and leaves iStart
// unchanged.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const {
  if (pszTokens == nullptr) return *this;
  int nLen = GetLength();
  if (iStart >= 0 && iStart < nLen) {
    LPCSTR pPlace = m_pszText + iStart;
    LPCSTR pEnd = m_pszText + nLen;
    // Leading delimiters are skipped, so a run of them never yields an empty token.
    pPlace += std::strspn(pPlace, pszTokens);
    if (pPlace < pEnd && *pPlace != '\0') {
      int nToken = static_cast<int>(std::strcspn(pPlace, pszTokens));
      int nFrom = static_cast<int>(pPlace - m_pszText);
      iStart = nFrom + nToken + 1;
      CString token;
      AllocCopy(token, nToken, nFrom);
      return token;
    }
  }
  iStart = -1;
  return CString();
}

// ---------------------------------------------------------------------------
// Search

int CString::Find(char ch) const {
  // strchr also matches the terminator, so searching for a zero character gives the position of
  // the first zero byte, not -1.
  LPCSTR p = std::strchr(m_pszText, ch);
  return p ? static_cast<int>(p - m_pszText) : -1;
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0 || nStart >= GetLength()) return -1;
  LPCSTR p = std::strchr(m_pszText + nStart, ch);
  return p ? static_cast<int>(p - m_pszText) : -1;
}

int CString::Find(LPCSTR lpszSub, int nStart) const {
  // Unlike the character search, a start equal to the length is allowed: an empty lpszSub is found
  // there.
  if (lpszSub == nullptr || nStart < 0 || nStart > GetLength()) return -1;
  LPCSTR p = std::strstr(m_pszText + nStart, lpszSub);
  return p ? static_cast<int>(p - m_pszText) : -1;
}

int CString::ReverseFind(char ch) const {
  LPCSTR p = std::strrchr(m_pszText, ch);
  return p ? static_cast<int>(p - m_pszText) : -1;
}

int CString::FindOneOf(LPCSTR lpszCharSet) const {
  if (lpszCharSet == nullptr) return -1;
  LPCSTR p = std::strpbrk(m_pszText, lpszCharSet);
  return p ? static_cast<int>(p - m_pszText) : -1;
}

// ---------------------------------------------------------------------------
// Modification

void CString::SetAt(int nIndex, char ch) {
  // An index outside the text is ignored, and the terminator cannot be overwritten through this
  // method.
  if (nIndex < 0 || nIndex >= GetLength()) return;
  CopyBeforeWrite();
  m_pszText[nIndex] = ch;
}

void CString::MakeUpper() {
  if (IsEmpty()) return;
  // Must come before m_pszText is passed on, since it may replace the buffer; otherwise the
  // strings sharing it would change case too.
  CopyBeforeWrite();
  ConvertCase(m_pszText, GetLength(), true);
}

void CString::MakeLower() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  ConvertCase(m_pszText, GetLength(), false);
}

void CString::MakeReverse() {}

int CString::Replace(char chOld, char chNew) {
  if (chOld == chNew) return 0;
  int nLen = GetLength();
  int nCount = 0;
  for (int i = 0; i < nLen; ++i) {
    if (m_pszText[i] == chOld) {
      // Delayed until the first match, so a string without chOld goes on sharing its buffer. The
      // loop reads m_pszText anew each time and so carries on in the private copy.
      if (nCount == 0) CopyBeforeWrite();
      m_pszText[i] = chNew;
      ++nCount;
    }
  }
  return nCount;
}

// Works in two passes: the first counts the matches so that the final size is known and the buffer
// grows at most once, the second moves and overwrites in place. An empty or null lpszOld replaces
// nothing, and a null lpszNew deletes the matches.
int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew) {
  int nSourceLen = SafeLength(lpszOld);
  if (nSourceLen == 0) return 0;
  if (lpszNew == nullptr) lpszNew = "";
  // Texts inside this string's own buffer would move under the replacement
  // or be freed with the buffer: work on copies of them.
  CString oldCopy, newCopy;
  if (PointsIntoBuffer(lpszOld)) {
    oldCopy = CString(lpszOld, nSourceLen);
    lpszOld = oldCopy.m_pszText;
  }
  if (PointsIntoBuffer(lpszNew)) {
    newCopy = CString(lpszNew, SafeLength(lpszNew));
    lpszNew = newCopy.m_pszText;
  }
  int nReplacementLen = SafeLength(lpszNew);

  // Count the occurrences, crossing embedded zero bytes.
  int nCount = 0;
  {
    LPCSTR pStart = m_pszText;
    LPCSTR pEnd = m_pszText + GetLength();
    while (pStart < pEnd) {
      LPCSTR pTarget;
      while ((pTarget = std::strstr(pStart, lpszOld)) != nullptr) {
        ++nCount;
        pStart = pTarget + nSourceLen;
      }
      // strstr stops at a zero byte, so this steps over the rest of the segment and its zero to
      // search the next one.
      pStart += std::strlen(pStart) + 1;
    }
  }
  if (nCount == 0) return 0;

  CopyBeforeWrite();
  int nOldLength = GetLength();
  // Example: replacing "-" with "--" in "a-b-c" gives 5 + (2 - 1) * 2 = 7.
  long long nNewLength = nOldLength + static_cast<long long>(nReplacementLen - nSourceLen) * nCount;
  if (nNewLength > INT32_MAX - static_cast<long long>(sizeof(CStringData)) - 1) throw std::bad_alloc();
  if (nNewLength > GetData()->nCapacity) {
    CStringData* pOld = GetData();
    AllocBuffer(static_cast<int>(nNewLength));
    std::memcpy(m_pszText, pOld->data(), static_cast<size_t>(pOld->nLength) + 1);
    // AllocBuffer has set the length to the final value, but the text is still the old one until
    // the loop below has run.
    GetData()->nLength = pOld->nLength;
    Release(pOld);
  }

  // Replace left to right; the search goes on after the inserted text.
  char* pStart = m_pszText;
  char* pEnd = m_pszText + nOldLength;
  while (pStart < pEnd) {
    char* pTarget;
    while ((pTarget = std::strstr(pStart, lpszOld)) != nullptr) {
      // The number of characters behind the match. In "a-b-c" with "-" replaced by "--", the first
      // match at 1 gives 5 - 2 = 3: "b-c" moves to index 3, and the text is then 6 long.
      int nBalance = nOldLength - static_cast<int>(pTarget - m_pszText + nSourceLen);
      std::memmove(pTarget + nReplacementLen, pTarget + nSourceLen, static_cast<size_t>(nBalance));
      std::memcpy(pTarget, lpszNew, static_cast<size_t>(nReplacementLen));
      pStart = pTarget + nReplacementLen;
      // The move did not include the terminator, and the next strstr needs one at the new end.
      pStart[nBalance] = '\0';
      nOldLength += nReplacementLen - nSourceLen;
    }
    // The end has moved with the replacements, so the outer loop must compare with the current
    // length.
    pEnd = m_pszText + nOldLength;
    pStart += std::strlen(pStart) + 1;
  }
  GetData()->nLength = static_cast<int>(nNewLength);
  m_pszText[nNewLength] = '\0';
  return nCount;
}

int CString::Remove(char chRemove) {
  int nLen = GetLength();
  if (nLen == 0) return 0;
  CopyBeforeWrite();
  char* pDest = m_pszText;
  for (int i = 0; i < nLen; ++i) {
    // Kept characters are packed toward the front; pDest never passes i, so no unread character is
    // overwritten. Example: removing 'a' from "banana" leaves "bnn" and returns 3.
    if (m_pszText[i] != chRemove) *pDest++ = m_pszText[i];
  }
  int nNewLen = static_cast<int>(pDest - m_pszText);
  *pDest = '\0';
  GetData()->nLength = nNewLen;
  return nLen - nNewLen;
}

int CString::Insert(int nIndex, char ch) { return InsertCopy(nIndex, &ch, 1); }

int CString::Insert(int nIndex, LPCSTR pstr) { return InsertCopy(nIndex, pstr, SafeLength(pstr)); }

// Inserts before nIndex and returns the resulting length. An index outside the text is moved to
// the nearer end, so a large one appends.
int CString::InsertCopy(int nIndex, LPCSTR pstr, int nInsertLength) {
  int nLen = GetLength();
  if (nInsertLength <= 0) return nLen;
  if (nIndex < 0) nIndex = 0;
  if (nIndex > nLen) nIndex = nLen;
  long long nNewLength = static_cast<long long>(nLen) + nInsertLength;
  if (nNewLength > INT32_MAX - static_cast<long long>(sizeof(CStringData)) - 1) throw std::bad_alloc();
  CStringData* pData = GetData();
  // The empty buffer has capacity 0, so it always takes this branch and is never written in place.
  if (pData->nRefCount > 1 || nNewLength > pData->nCapacity) {
    // pstr may point into the old buffer: it is released only after the copy.
    AllocBuffer(static_cast<int>(nNewLength));
    std::memcpy(m_pszText, pData->data(), static_cast<size_t>(nIndex));
    std::memcpy(m_pszText + nIndex, pstr, static_cast<size_t>(nInsertLength));
    std::memcpy(m_pszText + nIndex + nInsertLength, pData->data() + nIndex,
                static_cast<size_t>(nLen - nIndex) + 1);
    Release(pData);
  } else {
    CString copy;
    if (PointsIntoBuffer(pstr)) {
      // The text lies inside this buffer, which the move below changes.
      copy = CString(pstr, nInsertLength);
      pstr = copy.m_pszText;
    }
    // The tail moves first, with its terminator, to open the gap. Example: "bc" at index 1 of "ad"
    // moves "d" to index 3, and the gap is filled to "abcd".
    std::memmove(m_pszText + nIndex + nInsertLength, m_pszText + nIndex,
                 static_cast<size_t>(nLen - nIndex) + 1);
    std::memcpy(m_pszText + nIndex, pstr, static_cast<size_t>(nInsertLength));
    pData->nLength = static_cast<int>(nNewLength);
  }
  return static_cast<int>(nNewLength);
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  int nOldLen = GetLength();
  if (nCount >= 1 && nIndex < nOldLen) {
    // Compared with the rest of the text by subtraction, so a very large nCount cannot overflow a
    // sum.
    if (nCount > nOldLen - nIndex) nCount = nOldLen - nIndex;
    CopyBeforeWrite();
    // The extra 1 carries the terminator. Example: Delete(1, 10) on "hello" cuts nCount to 4 and
    // moves 5 - 5 + 1 = 1 byte, leaving "h".
    int nBytesToCopy = nOldLen - (nIndex + nCount) + 1;
    std::memmove(m_pszText + nIndex, m_pszText + nIndex + nCount, static_cast<size_t>(nBytesToCopy));
    GetData()->nLength = nOldLen - nCount;
  }
  return nOldLen;
}

void CString::TrimLeft() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  int nLen = GetLength();
  int i = 0;
  while (i < nLen && IsSpaceByte(m_pszText[i])) ++i;
  if (i > 0) {
    // Source and target overlap, hence memmove; the extra byte brings the terminator along.
    std::memmove(m_pszText, m_pszText + i, static_cast<size_t>(nLen - i) + 1);
    GetData()->nLength = nLen - i;
  }
}

void CString::TrimRight() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  int nLen = GetLength();
  while (nLen > 0 && IsSpaceByte(m_pszText[nLen - 1])) --nLen;
  // Only length and terminator change, so the capacity stays available for later growth.
  m_pszText[nLen] = '\0';
  GetData()->nLength = nLen;
}

// Strips a run of one byte value, so chTarget cannot stand for a character of several UTF-8 bytes.
void CString::TrimLeft(char chTarget) {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  int nLen = GetLength();
  int i = 0;
  while (i < nLen && m_pszText[i] == chTarget) ++i;
  if (i > 0) {
    std::memmove(m_pszText, m_pszText + i, static_cast<size_t>(nLen - i) + 1);
    GetData()->nLength = nLen - i;
  }
}

void CString::TrimRight(char chTarget) {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  int nLen = GetLength();
  while (nLen > 0 && m_pszText[nLen - 1] == chTarget) --nLen;
  m_pszText[nLen] = '\0';
  GetData()->nLength = nLen;
}

// ---------------------------------------------------------------------------
// Formatting

void CString::FormatV(LPCSTR lpszFormat, va_list argList) {
  if (lpszFormat == nullptr) {
    Empty();
    return;
  }
  // Measure the result first so that the buffer always holds it.
  va_list argCopy;
  // The measuring call uses up the list it is given, so it works on a copy and argList stays fresh
  // for the real formatting.
  va_copy(argCopy, argList);
  int nLen = std::vsnprintf(nullptr, 0, lpszFormat, argCopy);
  va_end(argCopy);
  CString result;
  // An error gives a negative length and is treated like an empty result, which leaves this string
  // empty.
  if (nLen > 0) {
    result.AllocBuffer(nLen);
    std::vsnprintf(result.m_pszText, static_cast<size_t>(nLen) + 1, lpszFormat, argList);
    // As ReleaseBuffer(-1): the text ends at its first zero byte (a %c of 0).
    result.GetData()->nLength = static_cast<int>(strnlen(result.m_pszText, static_cast<size_t>(nLen)));
    result.m_pszText[result.GetData()->nLength] = '\0';
    if (result.IsEmpty()) result.Release();
  }
  // Assigning keeps a locked buffer locked; the arguments may point into this string.
  *this = result;
}

void CString::Format(LPCSTR lpszFormat, ...) {
  va_list argList;
  va_start(argList, lpszFormat);
  FormatV(lpszFormat, argList);
  va_end(argList);
  // Applies to the whole result, so line feeds that came from the arguments are changed as well;
  // the length stays the same.
  Replace('\n', '\r');
}

void CString::Format(UINT nFormatID, ...) {
  CString strFormat;
  // If the text cannot be loaded the format stays empty, and so does the result.
  strFormat.LoadString(nFormatID);
  va_list argList;
  va_start(argList, nFormatID);
  FormatV(strFormat, argList);
  va_end(argList);
  Replace('\n', '\r');
}

// ---------------------------------------------------------------------------
// String table

BOOL CString::LoadString(UINT nID, short) {
  // These numbers fail before any lookup and leave the string as it was; 501 is not among them and
  // goes on to the table.
  if (nID == 500 || (nID >= 502 && nID <= 507)) return FALSE;
  if (nID == kIdRegistryKey) {
    *this = kRegistryKeyText;
    return TRUE;
  }
  if (nID == kIdProgramTitle) {
    *this = kProgramTitleText;
    return TRUE;
  }
  LPCSTR text = AfxGetStringTableText(nID);
  if (text == nullptr) return FALSE;
  *this = text;
  // An empty table text is assigned and still reported as FALSE, so FALSE does not always mean
  // that the old text was kept.
  return !IsEmpty();
}

// ---------------------------------------------------------------------------
// Length-prefixed strings

unsigned char* CString::GetPascalString(unsigned char* buf, short size) const {
  if (buf == nullptr) return nullptr;
  int nCount = GetLength();
  // size counts the length byte too. Example: "hello" with size 4 stores the count 3 and "hel".
  // Even an empty result writes that byte, so buf must hold at least one.
  if (nCount > size - 1) nCount = size - 1;
  if (nCount > 255) nCount = 255;  // the count is one byte
  if (nCount <= 0) {
    buf[0] = 0;
    return buf;
  }
  // The buffer may overlap the characters.
  std::memmove(buf + 1, m_pszText, static_cast<size_t>(nCount));
  // Written after the move, because in an overlapping buffer it could land on a character not yet
  // copied.
  buf[0] = static_cast<unsigned char>(nCount);
  return buf;
}

const CString& CString::FromPStr(const unsigned char* p) {
  if (p == nullptr) {
    Empty();
    return *this;
  }
  auto text = reinterpret_cast<LPCSTR>(p + 1);
  // The count byte is an upper limit: a zero byte earlier in the text ends it, so a count of 5
  // before "ab" and a zero gives length 2.
  AssignCopy(static_cast<int>(strnlen(text, p[0])), text);
  return *this;
}

// ---------------------------------------------------------------------------
// Raw buffer access

LPSTR CString::GetBuffer(int nMinBufLength) {
  CStringData* pOld = GetData();
  if (pOld->nRefCount > 1 || nMinBufLength > pOld->nCapacity) {
    int nOldLen = pOld->nLength;
    // Never smaller than the current text, so a small or zero request on a shared buffer still
    // keeps every character.
    AllocBuffer(nMinBufLength > nOldLen ? nMinBufLength : nOldLen);
    if (GetData() != NilData()) {
      std::memcpy(m_pszText, pOld->data(), static_cast<size_t>(nOldLen) + 1);
      GetData()->nLength = nOldLen;
    }
    Release(pOld);
  }
  return m_pszText;
}

LPSTR CString::GetBuffer() { return GetBuffer(GetLength()); }

void CString::ReleaseBuffer(int nNewLength) {
  CopyBeforeWrite();
  CStringData* pData = GetData();
  // -1 asks for the length to be measured; the search is limited to the capacity in case the
  // caller wrote no terminator.
  if (nNewLength == -1) nNewLength = static_cast<int>(strnlen(m_pszText, static_cast<size_t>(pData->nCapacity)));
  // Keep the length inside the buffer whatever the caller passes.
  if (nNewLength < 0) nNewLength = 0;
  if (nNewLength > pData->nCapacity) nNewLength = pData->nCapacity;
  if (pData == NilData()) return;
  pData->nLength = nNewLength;
  m_pszText[nNewLength] = '\0';
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) nNewLength = 0;
  // Growing leaves the characters between the old and the new length for the caller to fill in.
  GetBuffer(nNewLength);
  if (GetData() != NilData()) {
    GetData()->nLength = nNewLength;
    m_pszText[nNewLength] = '\0';
  }
  return m_pszText;
}

void CString::SetLength(int nLength) {
  // The length may only move within the existing capacity; call GetBuffer first to make more room,
  // as AppendChar does.
  if (nLength < 0 || nLength > GetData()->nCapacity) throw static_cast<long>(CSTRING_E_INVALIDARG);
  // Changing the length of a shared buffer would change its other strings:
  // take a private buffer of the same reach first.
  if (GetData()->nRefCount > 1) GetBuffer(nLength);
  if (GetData() == NilData()) return;
  GetData()->nLength = nLength;
  m_pszText[nLength] = '\0';
}

LPSTR CString::LockBuffer() {
  // Asks for no extra room but separates the string from others sharing its buffer, which must
  // happen before the count is overwritten. From then on copies take the characters instead of the
  // buffer.
  LPSTR lpsz = GetBuffer(0);
  if (GetData() != NilData()) GetData()->nRefCount = -1;
  return lpsz;
}

void CString::UnlockBuffer() {
  // The count is set and not adjusted, so this belongs after LockBuffer: on a shared buffer it
  // would lose the other owners' counts.
  if (GetData() != NilData()) GetData()->nRefCount = 1;
}

void CString::FreeExtra() {
  CStringData* pOld = GetData();
  if (pOld->nLength != pOld->nCapacity) {
    // Example: length 5 in a capacity of 20 moves to a buffer of exactly 5. Length 0 ends at the
    // shared empty buffer, where nothing is copied.
    AllocBuffer(pOld->nLength);
    if (GetData() != NilData()) std::memcpy(m_pszText, pOld->data(), static_cast<size_t>(pOld->nLength) + 1);
    Release(pOld);
  }
}

// ---------------------------------------------------------------------------
// Element helpers and traits

void ConstructElements(CString* pElements, INT_PTR nCount) {
  // Placement new, because pElements is raw storage; elements already constructed here would lose
  // their buffers without a release.
  for (INT_PTR i = 0; i < nCount; ++i) new (&pElements[i]) CString;
}

void DestructElements(CString* pElements, INT_PTR nCount) {
  // The destructor also frees a locked buffer, which Empty() would keep.
  for (INT_PTR i = 0; i < nCount; ++i) pElements[i].~CString();
}

void CopyElements(CString* pDest, const CString* pSrc, INT_PTR nCount) {
  // Uses assignment, so the target elements must already be constructed; buffers are shared where
  // operator= allows it.
  for (INT_PTR i = 0; i < nCount; ++i) pDest[i] = pSrc[i];
}

int StringTraits::StringSpanIncluding(LPCSTR lpsz, LPCSTR lpszCharSet) {
  // A null set acts as an empty one: nothing matches, so the span is 0.
  return static_cast<int>(std::strspn(lpsz, lpszCharSet ? lpszCharSet : ""));
}

int StringTraits::StringSpanExcluding(LPCSTR lpsz, LPCSTR lpszCharSet) {
  // With a null set nothing stops the span, so it covers the text up to its first zero byte.
  return static_cast<int>(std::strcspn(lpsz, lpszCharSet ? lpszCharSet : ""));
}
