#include "file-formats/native/CQVFSaver.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMirrorFile.h"
#include "file-formats/native/QVFSaveError.h"

namespace {

const int kInitialCapacity = 102400;
const CEncodingConversion::Encoding kUtf8 = CEncodingConversion::UTF8;

// The longest prefix of at most `limit` bytes that does not end inside a
// UTF-8 sequence.
int Utf8PrefixLength(const char* text, int length, int limit) {
  if (length <= limit) return length;
  int cut = limit;
  // Step back over continuation bytes to the start of the cut character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

CQVFSaver::CQVFSaver(const CString& path)
    : m_pBuffer(static_cast<char*>(std::malloc(kInitialCapacity))),
      m_nCapacity(kInitialCapacity),
      m_nUsed(0),
      m_nRecordStart(-1),
      m_strPath(path),
      m_bFailed(false),
      m_nFailureMessage(0) {
  if (m_pBuffer == nullptr) throw std::bad_alloc();
}

CQVFSaver::~CQVFSaver() { std::free(m_pBuffer); }

void CQVFSaver::CheckSize(int extra) {
  while (m_nUsed + extra >= m_nCapacity)
    Realloc(m_nCapacity > 0 ? 2 * m_nCapacity : kInitialCapacity);
}

void CQVFSaver::Realloc(int capacity) {
  if (capacity < 0) capacity = 0;
  // Grown in place where the heap can (a large buffer is remapped, not
  // copied); the written bytes that fit are kept either way.
  char* buffer = static_cast<char*>(std::realloc(m_pBuffer, capacity > 0 ? capacity : 1));
  if (buffer == nullptr) throw std::bad_alloc();
  if (m_nUsed > capacity) m_nUsed = capacity;
  if (m_nRecordStart > m_nUsed) m_nRecordStart = -1;
  m_pBuffer = buffer;
  m_nCapacity = capacity;
}

void CQVFSaver::AppendBytes(const char* bytes, int count) {
  if (count <= 0) return;
  CheckSize(count);
  std::memcpy(m_pBuffer + m_nUsed, bytes, count);
  m_nUsed += count;
}

void CQVFSaver::AppendBigEndian(unsigned int value, int width) {
  char bytes[4];
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<char>(value >> (8 * (width - 1 - i)));
  AppendBytes(bytes, width);
}

void CQVFSaver::MarkFailed(unsigned int messageId) {
  m_bFailed = true;
  if (m_nFailureMessage == 0) m_nFailureMessage = messageId;
}

void CQVFSaver::StartScore() {
  AppendBigEndian(QVF_MAGIC, 4);
  AppendBigEndian(QVF_CURRENT_VERSION, 2);
}

void CQVFSaver::StartObject(unsigned long type, unsigned int id) {
  m_nRecordStart = m_nUsed;
  AppendBigEndian(static_cast<unsigned int>(type), 4);
  AppendBigEndian(0, 2);
  AppendBigEndian(id, 4);
}

void CQVFSaver::FinishObject() {
  if (m_nRecordStart < 0) return;
  const int length = m_nUsed - m_nRecordStart;
  char* frame = m_pBuffer + m_nRecordStart;
  if (length <= QVF_MAX_ITEM_LENGTH) {
    frame[4] = static_cast<char>(length >> 8);
    frame[5] = static_cast<char>(length);
  } else {
    // The extended frame: 0 in the short length, the whole length after the
    // identifier.
    const int bodyStart = m_nRecordStart + QVF_FRAME_SIZE;
    const int extra = QVF_EXTENDED_FRAME_SIZE - QVF_FRAME_SIZE;
    CheckSize(extra);
    frame = m_pBuffer + m_nRecordStart;
    std::memmove(m_pBuffer + bodyStart + extra, m_pBuffer + bodyStart, m_nUsed - bodyStart);
    m_nUsed += extra;
    const unsigned int whole = static_cast<unsigned int>(length + extra);
    frame[4] = 0;
    frame[5] = 0;
    for (int i = 0; i < 4; ++i) frame[QVF_FRAME_SIZE + i] = static_cast<char>(whole >> (8 * (3 - i)));
  }
  m_nRecordStart = -1;
}

void CQVFSaver::AddNumber(const char* value, int width) {
  if (width <= 0) return;
  CheckSize(width);
  for (int i = 0; i < width; ++i) {
    // The value's bytes in host order, most significant first.
    int from = std::endian::native == std::endian::little ? width - 1 - i : i;
    m_pBuffer[m_nUsed + i] = value[from];
  }
  m_nUsed += width;
}

void CQVFSaver::AddNumberAtPos(const char* value, int position, int width) {
  if (width <= 0 || position < 0 || position > m_nUsed - width) return;
  for (int i = 0; i < width; ++i) {
    int from = std::endian::native == std::endian::little ? width - 1 - i : i;
    m_pBuffer[position + i] = value[from];
  }
}

void CQVFSaver::AddString(const char* text, int length, CEncodingConversion::Encoding code) {
  if (text == nullptr || length < 0) length = 0;
  if (length > QVF_MAX_ITEM_LENGTH)
    length = code == kUtf8 ? Utf8PrefixLength(text, length, QVF_MAX_ITEM_LENGTH)
                           : QVF_MAX_ITEM_LENGTH;
  AppendBigEndian(static_cast<unsigned int>(code) & 0xFF, 1);
  AppendBigEndian(static_cast<unsigned int>(length), 2);
  AppendBytes(text, length);
}

void CQVFSaver::AddStringMFC(const CString& text, CEncodingConversion::Encoding code) {
  if (code == kUtf8) {
    AddString(text.GetString(), text.GetLength(), kUtf8);
    return;
  }
  CString utf8;
  CEncodingConversion::ConvertToUtf8(text, code, utf8);
  AddString(utf8.GetString(), utf8.GetLength(), kUtf8);
}

void CQVFSaver::AddString(const std::string& text, CEncodingConversion::Encoding code) {
  if (code == kUtf8) {
    AddString(text.data(), static_cast<int>(std::min<size_t>(text.size(), 0x7FFFFFFF)), kUtf8);
    return;
  }
  std::string utf8;
  CEncodingConversion::ConvertToUtf8(text, code, utf8);
  AddString(utf8.data(), static_cast<int>(std::min<size_t>(utf8.size(), 0x7FFFFFFF)), kUtf8);
}

void CQVFSaver::AddBuffer(const void* bytes, unsigned short length) {
  if (bytes == nullptr) length = 0;
  AppendBigEndian(length, 2);
  AppendBytes(static_cast<const char*>(bytes), length);
}

int CQVFSaver::CopyBuffer(char*& out) const {
  // A stream that lost a record is no copy of the objects saved into it.
  if (m_bFailed) {
    out = nullptr;
    return -1;
  }
  out = new char[m_nUsed > 0 ? m_nUsed : 1];
  std::memcpy(out, m_pBuffer, m_nUsed);
  return m_nUsed;
}

namespace {
thread_local int t_lastSaveError = 0;
}  // namespace

int GetLastQVFSaveError() { return t_lastSaveError; }

int CQVFSaver::SaveToDisk() {
  t_lastSaveError = -1;
  if (m_bFailed) return 0;
  // Through a mirror, for a new file too: the file on the disk stays the old
  // score, or no file at all, until the new one is all there, whatever stops
  // the save.
  CMirrorFile file(true);
  try {
    CFileException error;
    if (!file.Open(m_strPath, CFile::modeCreate | CFile::modeWrite, &error)) {
      t_lastSaveError = error.m_nOsError > 0 ? static_cast<int>(error.m_nOsError) : -1;
      // A path refused before the system saw it is a path too long.
      if (t_lastSaveError < 0 && error.m_nCause == CFileException::badPath) t_lastSaveError = ENAMETOOLONG;
      return 0;
    }
    file.Write(m_pBuffer, static_cast<UINT>(m_nUsed));
    file.Close();
    t_lastSaveError = 0;
    return 1;
  } catch (CFileException* e) {
    t_lastSaveError = e->m_nOsError > 0 ? static_cast<int>(e->m_nOsError) : -1;
    e->Delete();
    file.Abort();
    return 0;
  }
}
