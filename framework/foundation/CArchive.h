// CArchive: a buffered serialisation stream over an open CFile, in one mode
// (loading or storing) for its whole life.
//
// Values are written in host byte order: 16-bit and 32-bit values, counts
// (below 0xFFFF one 16-bit value, otherwise 0xFFFF and the 32-bit count),
// raw bytes, and object references. A reference is the 16-bit value 0 for
// null; an object written before is its index (16-bit below 0x7FFF, otherwise
// 0x7FFF and the 32-bit index); a new object is not tagged at all: its own
// Serialize output follows and it takes the next index (the first is 1).
//
// When reading, a 16-bit tag of 0x7FFF is followed by a 32-bit tag; any other
// tag w stands for (w & 0x8000) moved to bit 31 plus (w & 0x7FFF). A tag with
// bit 31 set names a class (0xFFFF: a new class record follows), any other an
// object index. No class record can be resolved to a class, so a stream that
// holds new objects cannot be read back: 0 reads as null, other indexes fail
// with badIndex and new classes with badClass.
//
// Misuse of the mode throws at once (readOnly when writing to a loading
// archive, writeOnly when reading from a storing one, genericException when
// ReadClass runs on a storing one). A value reader that meets the end of the
// file throws endOfFile (without a file name); Read merely delivers fewer
// bytes. Every other CArchiveException carries the file's path.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CFile;
class CPtrArray;
class CMapPtrToPtr;
class CDocument;

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

  // A buffer below 128 bytes becomes 128 bytes (lpBuf is then ignored);
  // without lpBuf the archive allocates and owns its buffer. The file stays
  // open and belongs to the caller.
  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  // Flushes unless the mode says not to (a failure to flush is swallowed),
  // then Abort.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  CFile* GetFile() const { return m_pFile; }

  CArchive& operator<<(WORD w);
  CArchive& operator<<(DWORD dw);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(DWORD& dw);

  void Write(const void* lpBuf, UINT nCount);
  // The number of bytes delivered; fewer than asked at the end of the file.
  UINT Read(void* lpBuf, UINT nCount);

  void WriteCount(DWORD dwCount);
  DWORD ReadCount();
  // The text's bytes, without terminator or length.
  void WriteString(LPCSTR lpsz);
  // Strings are not read back: null / FALSE with an emptied string.
  LPSTR ReadString(LPSTR lpsz, UINT nMax);
  BOOL ReadString(CString& rString);

  void WriteObject(const CObject* pOb);
  CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
  void WriteClass(const CRuntimeClass*) {}
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void SerializeClass(const CRuntimeClass* pClassRef);
  // Registers an object under the next index (creating the table first).
  void MapObject(const CObject* pOb);
  // The schema of the object being loaded (-1 when none); resets it.
  UINT GetObjectSchema();
  void CheckCount();

  // Storing: writes the buffered bytes. Loading: moves the file back over
  // the unread bytes and empties the buffer.
  void Flush();
  // Makes nBytesNeeded more bytes available after the unread ones; throws
  // endOfFile when the file holds fewer.
  void FillBuffer(UINT nBytesNeeded);
  // Flushes and lets go of the file (which stays open).
  void Close();
  // Lets go of the file without flushing and frees the buffer and tables.
  void Abort();

  CDocument* m_pDocument = nullptr;
  BOOL m_bForceFlat = TRUE;
  BOOL m_bDirectBuffer = FALSE;
  BOOL m_bBlocking = FALSE;
  UINT m_nObjectSchema = static_cast<UINT>(-1);
  CString m_strPath;

 protected:
  UINT m_nMode;
  BOOL m_bUserBuffer = TRUE;
  UINT m_nBufferSize = 0;
  CFile* m_pFile;
  BYTE* m_pCur = nullptr;
  BYTE* m_pMax = nullptr;
  BYTE* m_pStart = nullptr;
  UINT m_nMapCount = 0;
  union {
    CPtrArray* m_pLoadArray;   // loading: index -> object or class
    CMapPtrToPtr* m_pStoreMap;  // storing: object -> index
  };
  CMapPtrToPtr* m_pSchemaMap = nullptr;  // class -> schema; never made here
  UINT m_nGrowStep;
  UINT m_nHashSize = 137;

 private:
  void RequireLoading(int cause);
  void RequireStoring(int cause);
  void EnsureReadable(UINT nBytes);
  void WriteTag(DWORD dwIndex);
};
