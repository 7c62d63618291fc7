// CMidiFileHelper: the byte buffer through which MIDI files are read and
// written. It holds a whole file in memory with one cursor for reading and
// writing, the path of the file on disk and the last error text. The file
// reader and writer derive from it, every MIDI event reads and writes its
// own bytes through it, and the meta events use it as a scratch buffer.
//
// Encodings: big-endian ("Motorola") and little-endian ("Intel") words and
// double words, variable-length quantities (7 bits a byte, most significant
// first, bit 7 set on every byte but the last) and four-character chunk
// headers ("MThd", "MTrk").
//
// Contract: size never exceeds capacity; the bytes remaining are size minus
// the cursor's offset. Every read is bounded by size: a read that would pass
// the end consumes nothing and fails (bool readers answer false, value
// readers answer the value they name for that case). Writes grow the buffer
// by doubling; a write before the end overwrites and moves size only where
// it passes the end.
#pragma once

#include "framework/foundation/CString.h"

class CMidiFileHelper {
 public:
  static const unsigned long kChunkMThd = 0x4D546864;  // "MThd"
  static const unsigned long kChunkMTrk = 0x4D54726B;  // "MTrk"

  // A buffer holding a copy of count bytes (empty for a count of 0 or less).
  CMidiFileHelper(int count, const unsigned char* bytes);
  // An empty buffer for the file at path.
  explicit CMidiFileHelper(const CString& path);
  ~CMidiFileHelper();
  CMidiFileHelper(const CMidiFileHelper&) = delete;
  CMidiFileHelper& operator=(const CMidiFileHelper&) = delete;

  // Resizes to n bytes: 0 or less empties the buffer; above the capacity the
  // block grows to the larger of n and twice the capacity; from half the
  // capacity up only the size changes; below half the block shrinks to n.
  // The cursor keeps its offset, clamped to n. False only when the block
  // cannot be allocated (nothing changes then).
  bool Realloc(int n);
  // Makes sure count bytes can be written at the cursor.
  bool SpaceAfterPointer(int count);

  void SetError(const CString& text) { m_strError = text; }
  // The string-table text of id.
  void SetError(unsigned int id);
  const CString& GetError() const { return m_strError; }
  const CString& GetPath() const { return m_strPath; }
  void SetPath(const CString& path) { m_strPath = path; }

  unsigned char* GetData() const { return m_pData; }
  int GetSize() const { return m_nSize; }
  int GetCapacity() const { return m_nCapacity; }
  int GetOffset() const { return m_nOffset; }
  // Moves the cursor; false (cursor unchanged) outside 0 .. size.
  bool SetOffset(int offset);
  int GetRemaining() const { return m_nSize - m_nOffset; }
  // The byte at the cursor's offset + ahead, -1 outside the valid bytes.
  int PeekByte(int ahead = 0) const;

  // Reads.
  // Compares the next four bytes (big-endian) with id: equal, the
  // big-endian length that follows goes to length and 8 bytes are consumed;
  // otherwise (or with fewer than 8 bytes left) nothing is consumed.
  bool ReadChunkHeader(unsigned long id, int& length);
  // One variable-length quantity, 32-bit arithmetic (the low 32 bits of
  // any number of continuation bytes). When the buffer ends before the
  // quantity's last byte nothing is consumed: the bool form answers false,
  // the value form -1.
  bool ReadVariableLength(long& value);
  long ReadVariableLength();
  bool ReadByte(unsigned char& value);
  bool ReadMotorolaWORD(unsigned short& value);
  bool ReadMotorolaDWORD(unsigned long& value);
  bool ReadBytes(int count, unsigned char* destination);
  // Exactly count bytes as they are; empty (nothing consumed) for a count
  // below 1 or when fewer bytes remain.
  CString ReadString(int count);
  // 0 (nothing consumed) when fewer than 4 bytes remain.
  unsigned long ReadIntelDWORD();

  // Loads the file at path whole; false when it cannot be opened or read.
  bool ReadFile();
  // Writes the first size bytes to path: replacing the file (overwrite) or
  // after its present contents. The new contents go to a temporary file
  // beside it that takes the file's place only once every byte and the
  // close succeeded, so that a failed save leaves the old file as it was.
  // False when the file cannot be written; no error text is set.
  bool SaveFile(bool overwrite);

  // Writes.
  bool WriteByte(unsigned char value);
  bool WriteBytes(int count, const unsigned char* source);
  // The text's bytes without terminator or length.
  bool WriteString(const CString& text);
  bool WriteWORDAsIntel(unsigned short value);
  bool WriteWORDAsMotorola(unsigned short value);
  bool WriteDWORDAsIntel(unsigned long value);
  bool WriteDWORDAsMotorola(unsigned long value);
  // One variable-length quantity (1 to 5 bytes); a negative value writes
  // its low 7 bits as one byte.
  bool WriteVariableLength(long value);

 protected:
  // Moves the cursor to an offset the caller knows to lie within 0 .. size
  // (a reader stepping over bytes it has just seen in the buffer), without
  // SetOffset's test.
  void MoveCursorWithin(int offset) { m_nOffset = offset; }

 private:
  unsigned char* m_pData;
  int m_nOffset;  // the cursor
  int m_nSize;
  int m_nCapacity;
  CString m_strPath;
  CString m_strError;
};
