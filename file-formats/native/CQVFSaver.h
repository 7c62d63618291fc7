// Writer of the native score stream: big-endian numbers, strings with an
// encoding code, blobs and records framed by a four-character type code, a
// 16-bit record length and a 32-bit object identifier. The stream grows in one
// memory buffer and goes to disk in one piece.
//
// The record length counts the whole record, its frame included. A record
// longer than 65,535 bytes (the staff of a long score) has the extended
// frame: the 16-bit length holds 0, and the identifier is followed by a
// 32-bit length of the whole record, these 14 bytes of frame included. A
// record that fits the 16-bit length always has the short frame, so that its
// bytes are those of every earlier writer; a reader that knows no extended
// frame takes the length 0 for damage and refuses the file.
#pragma once

#include <string>

#include "framework/foundation/CEncodingConversion.h"
#include "framework/foundation/CString.h"

// The header of a native score file: the magic "QVF " (a reader also accepts
// "QVMF") and the 16-bit version. Writers always write the newest version.
const unsigned int QVF_MAGIC = 0x51564620;       // "QVF "
const unsigned int QVF_MAGIC_QVMF = 0x51564D46;  // "QVMF"
const unsigned short QVF_CURRENT_VERSION = 586;
// The first version whose strings carry an encoding byte.
const unsigned short QVF_FIRST_ENCODED_VERSION = 583;
// Bytes of a record frame: type code, record length, object identifier.
const int QVF_FRAME_SIZE = 10;
// Bytes of the extended frame: the same and the 32-bit record length.
const int QVF_EXTENDED_FRAME_SIZE = 14;
// The largest string, blob or record (frame included) the 16-bit lengths
// can express.
const int QVF_MAX_ITEM_LENGTH = 0xFFFF;

class CQVFSaver {
 public:
  // An empty path makes a pure memory stream.
  explicit CQVFSaver(const CString& path);
  ~CQVFSaver();
  CQVFSaver(const CQVFSaver&) = delete;
  CQVFSaver& operator=(const CQVFSaver&) = delete;

  // Appends the magic "QVF " and the current version.
  void StartScore();

  // Opens a record: remembers its start, appends the type code, a length
  // placeholder and the identifier.
  void StartObject(unsigned long type, unsigned int id);
  // Closes the open record by patching its length (frame included). A record
  // longer than 65,535 bytes gets the extended frame (see above): its body
  // moves four bytes on to make room for the 32-bit length.
  void FinishObject();

  // Appends the low `width` bytes (1, 2 or 4) of the host-order number at
  // `value`, most significant byte first.
  void AddNumber(const char* value, int width);
  // Writes a big-endian number over bytes already written, without moving
  // the write position. A range outside the written bytes is ignored.
  void AddNumberAtPos(const char* value, int position, int width);
  // Appends the low `width` bytes (1, 2 or 4) of value, most significant
  // byte first.
  void AddValue(unsigned int value, int width) { AddNumber(reinterpret_cast<const char*>(&value), width); }

  // Appends the code byte, the 16-bit length and `length` bytes of `text`.
  // A text longer than 65,535 bytes is shortened to that (for UTF-8 at a
  // character boundary), so that the stored length matches the bytes.
  void AddString(const char* text, int length, CEncodingConversion::Encoding code);
  // Converts the text from its encoding `code` to UTF-8 when it is not UTF-8
  // already and appends it as a UTF-8 string (code 3).
  void AddStringMFC(const CString& text, CEncodingConversion::Encoding code);
  void AddString(const std::string& text, CEncodingConversion::Encoding code);

  // Appends a 16-bit length and the bytes.
  void AddBuffer(const void* bytes, unsigned short length);

  // Grows the buffer when `extra` more bytes would reach the capacity: the
  // capacity doubles.
  void CheckSize(int extra);
  // Resizes the buffer to that capacity, in place where the heap can, holding
  // the bytes written so far (as many as fit).
  void Realloc(int capacity);

  // A new array (delete[] by the caller) holding the written bytes; returns
  // their count. A failed saver copies nothing: out is null and the result
  // -1, so that an in-memory copy cannot silently miss a record.
  int CopyBuffer(char*& out) const;

  // Writes the bytes to the path in one piece, through a mirror file (see
  // CMirrorFile): an existing file is replaced, and a new one appears, only
  // once the new bytes are all on the disk. 1 on success; 0 when the file cannot be written (a full
  // disk, a folder or file that refuses it), or when the saver has failed; an
  // existing file then stays as it was.
  int SaveToDisk();

  int GetLength() const { return m_nUsed; }
  int GetCapacity() const { return m_nCapacity; }
  const CString& GetPath() const { return m_strPath; }
  // True once a writer could not express a value in its field (MarkFailed).
  bool HasFailed() const { return m_bFailed; }
  // Marks the saver failed because a record's value does not fit its field
  // (a count past its width): nothing of the stream reaches the disk, and the
  // saving command shows the message of that string-table identifier. The
  // first message given is kept.
  void MarkFailed(unsigned int messageId);
  // The identifier of the message MarkFailed was given; 0 when none.
  unsigned int GetFailureMessage() const { return m_nFailureMessage; }

 private:
  void AppendBytes(const char* bytes, int count);
  void AppendBigEndian(unsigned int value, int width);

  char* m_pBuffer;
  int m_nCapacity;
  int m_nUsed;         // bytes written so far: the write position
  int m_nRecordStart;  // start of the open record's frame, -1 when none
  CString m_strPath;
  bool m_bFailed;
  unsigned int m_nFailureMessage;
};
