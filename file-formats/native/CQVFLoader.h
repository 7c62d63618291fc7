// Reader of the native score stream. It holds the whole stream in memory (a
// file, or a copy of a writer's buffer) and walks it with a cursor. A file's
// bytes are read into memory of their own (not a mapping of the file, which
// a file cut short while it is read would turn into a crash), so that the
// pages a reader has passed can be given back while it reads on
// (ForgetBytesBefore).
//
// Every read is checked against the end of the data: a read that would pass
// it stores zeros for the missing bytes, leaves the cursor at the end and
// marks the loader (HasReadPastEnd). A stream so marked is damaged, and its
// load has failed.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/CEncodingConversion.h"
#include "framework/foundation/CString.h"

class CDocument;

// The string-table messages of a failed load: a file of a newer version, and
// a load that failed (a damaged file).
const unsigned int IDS_QVF_NEWER_VERSION = 35;
const unsigned int IDS_QVF_LOAD_FAILED = 162;
// The newest version of the 1.x generation, read by its own importer.
const unsigned short QVF_LAST_1X_VERSION = 511;

// What the header of a score file says.
enum QVFHeaderCheck {
  QVF_HEADER_DAMAGED,     // the data ends inside the header: the load fails
  QVF_HEADER_NOT_NATIVE,  // neither "QVF " nor "QVMF": the load fails, no message
  QVF_HEADER_NEWER,       // a version above the current one: refused
  QVF_HEADER_1X,          // version 511 or below: the 1.x importer reads the rest
  QVF_HEADER_CURRENT,     // versions 512 to the current one
};

class CQVFLoader {
 public:
  // A reader for a file; the data comes with LoadFromDisk.
  CQVFLoader(const CString& path, CDocument* document);
  // A reader over a copy of the writer's bytes, without header: magic "QVF "
  // and the current version. Over a failed writer (see CQVFSaver::HasFailed) it holds
  // no data and is marked as having read past the end: its load fails.
  CQVFLoader(CQVFSaver* saver, CDocument* document);
  ~CQVFLoader();
  CQVFLoader(const CQVFLoader&) = delete;
  CQVFLoader& operator=(const CQVFLoader&) = delete;

  // Reads the whole file into memory in one read. 1 on success, 0 when the
  // file cannot be opened or read (the data stays empty).
  int LoadFromDisk();

  // The reader will not come back before `position` (a score's records are
  // read in order, each from its own start): the data before the page
  // holding `position`, less one page, is forgotten, and from then on a
  // move or a read there finds nothing: zeros, the cursor at the end and
  // the loader marked, as past the end. A file's memory of it goes back to
  // the system in steps of a few hundred pages, whole large pages of a
  // large file's; a writer's copy keeps all of its bytes. A position at or
  // beyond the cursor counts as the cursor.
  void ForgetBytesBefore(unsigned int position) {
    if (position >= m_nForgetStep) ForgetPagesBefore(position);
  }

  // Lets go of the data once its reader is done with it (a score's records
  // are all read long before the score is finished): the loader then holds
  // no data, at position 0 of size 0, and any further read runs past the
  // end. The path, document, magic, version and damage mark stay.
  void ReleaseData();

  // Reads the magic (u32) and the version (u16) at the cursor. Tests nothing
  // but their presence: FALSE when the data ends before the six bytes.
  BOOL LoadHeader();
  // LoadHeader, then what the magic and the version say.
  QVFHeaderCheck CheckHeader();

  // Reads `width` big-endian bytes into the first `width` bytes of `out` in
  // host order; the other bytes of `out` are left as they were. The widths
  // of the record fields (1, 2 and 4) are read inline with one bounds check
  // and a byte swap; any other width, and a read past the end, take the
  // checked byte loop.
  void GetNumber(char* out, int width) {
    if (width == 4 && m_nSize - m_nCursor >= 4) {
      uint32_t v = BigEndianAt<uint32_t>(m_nCursor);
      std::memcpy(out, &v, 4);
      m_nCursor += 4;
    } else if (width == 2 && m_nSize - m_nCursor >= 2) {
      uint16_t v = BigEndianAt<uint16_t>(m_nCursor);
      std::memcpy(out, &v, 2);
      m_nCursor += 2;
    } else if (width == 1 && m_nCursor < m_nSize) {
      *out = m_pData[m_nCursor++];
    } else {
      GetNumberChecked(out, width);
    }
  }
  // Reads a `width`-byte (1, 2 or 4) big-endian unsigned number. The record
  // readers take most of their fields this way: a field that is all there is
  // read inline with one bounds check; a read past the end (0, the loader
  // marked) and any other width take the checked path.
  unsigned int GetValue(int width) {
    if (width == 4 && m_nSize - m_nCursor >= 4) {
      uint32_t v = BigEndianAt<uint32_t>(m_nCursor);
      m_nCursor += 4;
      return v;
    }
    if (width == 2 && m_nSize - m_nCursor >= 2) {
      uint16_t v = BigEndianAt<uint16_t>(m_nCursor);
      m_nCursor += 2;
      return v;
    }
    if (width == 1 && m_nCursor < m_nSize) return static_cast<unsigned char>(m_pData[m_nCursor++]);
    return GetValueChecked(width);
  }
  // Copies `width` bytes in stored order (little-endian structures).
  void GetInvNumber(char* out, int width) { LoadBuffer(out, width); }
  // Copies `count` raw bytes; the bytes past the end of the data read as
  // zeros (the loader marked).
  void LoadBuffer(char* out, int count) {
    if (count > 0 && static_cast<unsigned int>(count) <= m_nSize - m_nCursor) {
      std::memcpy(out, m_pData + m_nCursor, static_cast<size_t>(count));
      m_nCursor += static_cast<unsigned int>(count);
    } else {
      LoadBufferChecked(out, count);
    }
  }
  // The same two reads at an absolute position, leaving the cursor.
  void GetNumberFromPos(char* out, int position, int width);
  void GetInvNumberFromPos(char* out, int position, int width);

  // Reads a record frame at the cursor (see CQVFSaver): its type, its
  // identifier and, of the short or the extended frame, the length of the
  // whole record, frame included; the cursor moves to the record's body.
  // Returns 0 for a frame that says no length (cut off, or an extended
  // length that would fit the short frame, which no writer makes): damage.
  unsigned int GetFrame(unsigned int& type, unsigned int& id);

  // Reads a string into a fixed buffer: copies min(length, capacity) bytes,
  // adds no terminator, and moves the cursor over the whole string. When the
  // stored encoding differs from `wanted`, the converted text replaces the
  // bytes (with its terminator) only when it fits in `capacity`; a text that
  // cannot be converted (an unknown code, bytes the encoding lacks) or does
  // not fit keeps the stored bytes, terminated when the buffer has room.
  void GetString(char* out, int capacity, CEncodingConversion::Encoding wanted);
  // Read a whole string, converted to `wanted` when the stored code differs.
  // A text that cannot be converted keeps its stored bytes.
  CString GetStringMFC(CEncodingConversion::Encoding wanted);
  std::string GetString(CEncodingConversion::Encoding wanted);

  // Reads a blob: a 16-bit length and that many bytes. Copies at most
  // `capacity` bytes into `out` and moves the cursor over the whole blob;
  // returns the stored length.
  int GetBuffer(void* out, int capacity);
  std::vector<char> GetBuffer();

  // Reads a 16-bit count and that many 32-bit identifiers into `ids`, a
  // vector of unsigned ints or a list with the same resize, clear and
  // indexing. A count that the rest of the data cannot hold is damage: the
  // list is emptied, the cursor left at the end and the loader marked.
  //
  // Always inlined into the record readers: a score's notes, stems and
  // beams read one or two lists each, and a call of its own would save and
  // restore its registers and work out afresh where the list stands among
  // the object's lists, which each reader knows as it calls.
  template <class IDs>
  [[gnu::always_inline]] void LoadIDList(IDs&& ids) {
    unsigned short count = 0;
    GetNumber(reinterpret_cast<char*>(&count), 2);
    if (static_cast<unsigned int>(count) * 4 > m_nSize - m_nCursor) {
      ids.clear();
      m_nCursor = m_nSize;
      m_bReadPastEnd = true;
      return;
    }
    // One bounds check above covers the list: the identifiers are swapped
    // straight out of the stream, through locals (a store into the list
    // could otherwise alias the cursor and force it to be reloaded). A list
    // that offers its places unset (an object's load lists) is not filled
    // with zeros first.
    const char* from = m_pData + m_nCursor;
    m_nCursor += static_cast<unsigned int>(count) * 4;
    if constexpr (requires { ids.Places(size_t{0}); }) {
      auto* out = ids.Places(count);
      for (unsigned int i = 0; i < count; ++i, from += 4) out[i] = BigEndian32(from);
    } else {
      ids.resize(count);
      auto out = ids.begin();
      for (unsigned int i = 0; i < count; ++i, ++out, from += 4) *out = BigEndian32(from);
    }
  }

  // The stream's state as the record readers see it.
  unsigned short GetVersion() const { return m_nVersion; }
  void SetVersion(unsigned short version) { m_nVersion = version; }
  unsigned int GetMagic() const { return m_nMagic; }
  void SetMagic(unsigned int magic) { m_nMagic = magic; }
  unsigned int GetPosition() const { return m_nCursor; }
  // Moves the cursor; a position past the end leaves it at the end.
  void SetPosition(unsigned int position);
  unsigned int GetSize() const { return m_nSize; }
  bool IsAtEnd() const { return m_nCursor >= m_nSize; }
  const CString& GetPath() const { return m_strPath; }
  CDocument* GetDocument() const { return m_pDocument; }
  // True once a read ran past the end of the data, or a record reader
  // marked the stream damaged.
  bool HasReadPastEnd() const { return m_bReadPastEnd; }
  // A record reader found a value that its field cannot hold (a code with no
  // meaning): the stream is damaged as if cut off, and its load fails.
  void MarkDamaged() { m_bReadPastEnd = true; }

 private:
  // The host-order value of the big-endian bytes at `at` (all there).
  template <typename T>
  T BigEndianAt(unsigned int at) const {
    return BigEndianIn<T>(m_pData, at);
  }
  template <typename T>
  static T BigEndianIn(const char* data, unsigned int at) {
    T v;
    std::memcpy(&v, data + at, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = Swapped(v);
    return v;
  }
  static uint32_t BigEndian32(const char* at) {
    uint32_t v;
    std::memcpy(&v, at, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = Swapped(v);
    return v;
  }
  static uint16_t Swapped(uint16_t v) { return __builtin_bswap16(v); }
  static uint32_t Swapped(uint32_t v) { return __builtin_bswap32(v); }
  // ForgetBytesBefore once the position has moved a step on.
  void ForgetPagesBefore(unsigned int position);
  // Gives back the data's memory, however it was obtained; no data after.
  void FreeData();

  // GetNumber's byte loop for any width, with its checks.
  void GetNumberChecked(char* out, int width);
  // GetValue of any width through LoadBuffer, with its checks.
  unsigned int GetValueChecked(int width);
  // LoadBuffer's checks: nothing for a count of 0 or less; zeros, the cursor
  // at the end and the loader marked for bytes that are not all there.
  void LoadBufferChecked(char* out, int count);
  // The position of `count` bytes at the cursor, the cursor moved past them;
  // -1 (cursor at the end, loader marked) when they are not all there.
  long long Take(unsigned int count);
  // The bytes of a string or blob of `length` at the cursor, in place: the
  // cursor passes them; a cut-off one gives the bytes that are there (the
  // loader is marked).
  void TakeText(unsigned int length, const char*& text, unsigned int& count);
  // Reads the encoding byte (when the version has one) and the length.
  void ReadStringHeader(int& code, unsigned int& length);

  friend class CQVFFieldReader;
  friend class CQVFWholeFieldReader;

  char* m_pData;
  // The length of the memory of a file's bytes (LoadFromDisk), a mapping of
  // its own; 0 when m_pData came from new[] (a writer's copy) or is null.
  size_t m_nMappedLength = 0;
  // Reads before this position find nothing (ForgetBytesBefore); a multiple
  // of the page size.
  unsigned int m_nForgotten = 0;
  // The position from which ForgetBytesBefore gives back more pages; never
  // for a writer's copy, which keeps all of its bytes.
  unsigned int m_nForgetStep = ~0u;
  CString m_strPath;
  unsigned int m_nSize;
  unsigned int m_nCursor;
  CDocument* m_pDocument;
  unsigned int m_nMagic;
  unsigned short m_nVersion;
  bool m_bReadPastEnd;
};

// Reads a run of a record's fields as CQVFLoader::GetValue does, with the
// cursor held aside while it stands. A record reader stores most fields into
// bytes of its object, and as far as the compiler knows a byte's store may
// change the loader's cursor or bounds: read through the loader, every field
// reads them again. The loader's cursor moves on when the reader ends; a
// field that is not all there is read by the loader itself (0, the cursor at
// the end, the loader marked). Nothing reads the loader directly while a
// reader of it stands.
class CQVFFieldReader {
 public:
  explicit CQVFFieldReader(CQVFLoader& loader)
      : m_Loader(loader), m_pData(loader.m_pData), m_nSize(loader.m_nSize), m_nCursor(loader.m_nCursor) {}
  ~CQVFFieldReader() { m_Loader.m_nCursor = m_nCursor; }
  CQVFFieldReader(const CQVFFieldReader&) = delete;
  CQVFFieldReader& operator=(const CQVFFieldReader&) = delete;

  unsigned int GetValue(int width) {
    if (width == 4 && m_nSize - m_nCursor >= 4) {
      const uint32_t v = CQVFLoader::BigEndianIn<uint32_t>(m_pData, m_nCursor);
      m_nCursor += 4;
      return v;
    }
    if (width == 2 && m_nSize - m_nCursor >= 2) {
      const uint16_t v = CQVFLoader::BigEndianIn<uint16_t>(m_pData, m_nCursor);
      m_nCursor += 2;
      return v;
    }
    if (width == 1 && m_nCursor < m_nSize) return static_cast<unsigned char>(m_pData[m_nCursor++]);
    m_Loader.m_nCursor = m_nCursor;
    const unsigned int value = m_Loader.GetValueChecked(width);
    m_pData = m_Loader.m_pData;
    m_nSize = m_Loader.m_nSize;
    m_nCursor = m_Loader.m_nCursor;
    return value;
  }

  // Reads a run of fixed fields of `bytes` bytes at most with
  // `read(fields)`, a function that takes either reader (a generic lambda):
  // when the data holds that many bytes at the cursor, through a
  // CQVFWholeFieldReader, which checks no field on its own; otherwise through
  // a CQVFFieldReader, field by field, so that a record cut off inside the
  // run reads as it always has. The run's fields, the version's optional ones
  // included, may take no more than `bytes`; `read` touches the loader in no
  // other way.
  template <class Read>
  static void ReadRun(CQVFLoader& loader, unsigned int bytes, Read&& read);

 private:
  CQVFLoader& m_Loader;
  const char* m_pData;
  unsigned int m_nSize;
  unsigned int m_nCursor;
};

// Reads the fixed fields of a run that the data holds whole (see
// CQVFFieldReader::ReadRun, which alone makes it): one bounds check for the
// run instead of one for each field, the values and the cursor as
// CQVFFieldReader gives them for a run that is all there.
class CQVFWholeFieldReader {
 public:
  CQVFWholeFieldReader(const CQVFWholeFieldReader&) = delete;
  CQVFWholeFieldReader& operator=(const CQVFWholeFieldReader&) = delete;
  ~CQVFWholeFieldReader() { m_Loader.m_nCursor = m_nCursor; }

  unsigned int GetValue(int width) {
    assert((width == 1 || width == 2 || width == 4) && m_nCursor + static_cast<unsigned int>(width) <= m_nEnd);
    if (width == 4) {
      const uint32_t v = CQVFLoader::BigEndianIn<uint32_t>(m_pData, m_nCursor);
      m_nCursor += 4;
      return v;
    }
    if (width == 2) {
      const uint16_t v = CQVFLoader::BigEndianIn<uint16_t>(m_pData, m_nCursor);
      m_nCursor += 2;
      return v;
    }
    return static_cast<unsigned char>(m_pData[m_nCursor++]);
  }

 private:
  friend class CQVFFieldReader;
  CQVFWholeFieldReader(CQVFLoader& loader, unsigned int bytes)
      : m_Loader(loader), m_pData(loader.m_pData), m_nCursor(loader.m_nCursor), m_nEnd(loader.m_nCursor + bytes) {}

  CQVFLoader& m_Loader;
  const char* m_pData;
  unsigned int m_nCursor;
  unsigned int m_nEnd;  // the run's end, for the debug build's check
};

template <class Read>
void CQVFFieldReader::ReadRun(CQVFLoader& loader, unsigned int bytes, Read&& read) {
  if (loader.m_nSize - loader.m_nCursor >= bytes) {
    CQVFWholeFieldReader fields(loader, bytes);
    read(fields);
  } else {
    CQVFFieldReader fields(loader);
    read(fields);
  }
}
