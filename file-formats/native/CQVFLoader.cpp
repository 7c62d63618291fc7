#include "file-formats/native/CQVFLoader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The pages given back at a time by ForgetBytesBefore: a few system calls
// for a large file, none for a small one.
const unsigned int kForgetStepPages = 256;

unsigned int PageSize() {
  static const unsigned int size = [] {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<unsigned int>(page) : 4096u;
  }();
  return size;
}

// A file of at least this size is read into memory laid out on the grid of
// the system's large (2 MiB) pages and asked to come in them: a large
// score's bytes then take a few page faults instead of thousands, each of
// which costs far more than the bytes it brings (on a virtual machine above
// all). A smaller file keeps the small pages: a large one would clear more
// memory than the file holds.
const size_t kLargePage = size_t{2} << 20;

// The memory of a file's bytes, `length` long: fresh, readable and writable,
// of its own mapping. A large file's mapping starts on the large-page grid
// and is asked for large pages, which the read brings in as it fills them;
// a small one's is made whole at once with the mapping. Null when there is
// no memory.
char* MapFreshMemory(size_t length) {
  if (length < kLargePage) {
    void* memory =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return memory != MAP_FAILED ? static_cast<char*>(memory) : nullptr;
  }
  // Room for the length's pages from any large-page boundary within it;
  // what lies before the boundary and after those pages goes back at once.
  const size_t pages = (length + PageSize() - 1) / PageSize() * PageSize();
  const size_t reserved = pages + kLargePage - PageSize();
  void* memory = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  char* const first = static_cast<char*>(memory);
  const uintptr_t at = reinterpret_cast<uintptr_t>(first);
  char* const data = first + ((kLargePage - at % kLargePage) % kLargePage);
  if (data > first) munmap(first, static_cast<size_t>(data - first));
  char* const end = data + pages;
  if (end < first + reserved) munmap(end, static_cast<size_t>(first + reserved - end));
  // Without large pages (none configured, or none to be had) the read
  // brings in small ones: the same memory, the same bytes.
  madvise(data, length, MADV_HUGEPAGE);
  return data;
}

// What ForgetBytesBefore gives back of a file's memory at a time, given
// `length` of it: whole large pages of a large file's (giving back part of
// one would make the system break it up), whole pages of a small one's.
size_t ReleaseUnit(size_t length) { return length < kLargePage ? PageSize() : kLargePage; }

// Windows Latin-1: the encoding of strings from streams without a code byte.
const int kLatin1 = CEncodingConversion::WindowsLatin1;

// A stored code byte names an encoding only when it is 1, 2 or 3. The text of
// any other code cannot be converted.
bool IsEncoding(int code) {
  return code >= CEncodingConversion::WindowsLatin1 && code <= CEncodingConversion::UTF8;
}

// Converts a stored text from its code to `wanted`. False when the code names
// no encoding or the text cannot be converted; a text that is not empty (up to
// its first zero byte) never converts to nothing.
bool ConvertStored(const std::string& stored, int code, CEncodingConversion::Encoding wanted,
                   std::string& converted) {
  converted.clear();
  if (!IsEncoding(code)) return false;
  CEncodingConversion::Convert(stored, static_cast<CEncodingConversion::Encoding>(code), converted,
                               wanted);
  return !converted.empty() || stored.c_str()[0] == '\0';
}

}  // namespace

CQVFLoader::CQVFLoader(const CString& path, CDocument* document)
    : m_pData(nullptr),
      m_strPath(path),
      m_nSize(0),
      m_nCursor(0),
      m_pDocument(document),
      m_nMagic(0),
      // Until a header or a caller sets it, strings are read with their code
      // byte (the page-layout library reads its first string before that).
      m_nVersion(QVF_CURRENT_VERSION),
      m_bReadPastEnd(false) {}

CQVFLoader::CQVFLoader(CQVFSaver* saver, CDocument* document)
    : m_pData(nullptr),
      m_nSize(0),
      m_nCursor(0),
      m_pDocument(document),
      m_nMagic(QVF_MAGIC),
      m_nVersion(QVF_CURRENT_VERSION),
      m_bReadPastEnd(false) {
  if (saver == nullptr) return;
  int count = saver->CopyBuffer(m_pData);
  if (count >= 0)
    m_nSize = static_cast<unsigned int>(count);
  else
    m_bReadPastEnd = true;  // the saver failed: the copy is damaged from the start
}

CQVFLoader::~CQVFLoader() { FreeData(); }

void CQVFLoader::FreeData() {
  if (m_nMappedLength > 0)
    munmap(m_pData, m_nMappedLength);
  else
    delete[] m_pData;
  m_pData = nullptr;
  m_nMappedLength = 0;
  m_nSize = 0;
  m_nCursor = 0;
  m_nForgotten = 0;
  m_nForgetStep = ~0u;
}

void CQVFLoader::ForgetPagesBefore(unsigned int position) {
  if (position > m_nCursor) position = m_nCursor;
  const unsigned int page = PageSize();
  // The page before the one holding `position` stays: a reader may look a
  // little way back from where its record begins.
  const unsigned int keep = position / page;
  if (keep < 1) return;
  const unsigned int bound = (keep - 1) * page;
  if (bound <= m_nForgotten) return;
  if (m_nMappedLength > 0) {
    // The memory goes in whole units: from the end of what went before to
    // the last unit boundary at or below the new bound. The bytes between
    // that boundary and the bound stay in memory, but no read reaches them.
    const size_t unit = ReleaseUnit(m_nMappedLength);
    const size_t from = m_nForgotten / unit * unit;
    const size_t to = bound / unit * unit;
    if (to > from) madvise(m_pData + from, to - from, MADV_DONTNEED);
  }
  m_nForgotten = bound;
  m_nForgetStep = bound + (kForgetStepPages + 1) * page;
}

int CQVFLoader::LoadFromDisk() {
  FreeData();
  m_bReadPastEnd = false;

  FILE* file = std::fopen(m_strPath.GetString(), "rb");
  if (file == nullptr) return 0;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  // The cursor and the record lengths are 32-bit: a larger file is no stream.
  if (length < 0 || length > 0x7FFFFFFFL || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return 0;
  }
  // Fresh memory of its own for the bytes, filled by reading the file.
  const size_t mapped = length > 0 ? static_cast<size_t>(length) : 1;
  char* data = MapFreshMemory(mapped);
  if (data == nullptr) {
    std::fclose(file);
    return 0;
  }
  size_t read = std::fread(data, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  if (read != static_cast<size_t>(length)) {
    munmap(data, mapped);
    return 0;
  }
  m_pData = data;
  m_nMappedLength = mapped;
  m_nSize = static_cast<unsigned int>(length);
  m_nForgetStep = (kForgetStepPages + 1) * PageSize();
  return 1;
}

void CQVFLoader::ReleaseData() { FreeData(); }

long long CQVFLoader::Take(unsigned int count) {
  if (count > m_nSize - m_nCursor) {
    m_nCursor = m_nSize;
    m_bReadPastEnd = true;
    return -1;
  }
  long long at = m_nCursor;
  m_nCursor += count;
  return at;
}

void CQVFLoader::SetPosition(unsigned int position) {
  if (position < m_nForgotten) {
    // The bytes there were given back: nothing more can be read.
    m_nCursor = m_nSize;
    m_bReadPastEnd = true;
    return;
  }
  m_nCursor = position < m_nSize ? position : m_nSize;
}

unsigned int CQVFLoader::GetFrame(unsigned int& type, unsigned int& id) {
  // A short frame that is all there (nearly every record's) is read in one
  // step: the same fields as the reads below, with one bounds check.
  if (m_nSize - m_nCursor >= static_cast<unsigned int>(QVF_FRAME_SIZE)) {
    type = BigEndianAt<uint32_t>(m_nCursor);
    const unsigned int length = BigEndianAt<uint16_t>(m_nCursor + 4);
    id = BigEndianAt<uint32_t>(m_nCursor + 6);
    m_nCursor += static_cast<unsigned int>(QVF_FRAME_SIZE);
    if (length != 0) return HasReadPastEnd() ? 0 : length;
    const unsigned int extended = GetValue(4);
    return HasReadPastEnd() || extended <= static_cast<unsigned int>(QVF_MAX_ITEM_LENGTH) ? 0 : extended;
  }
  type = GetValue(4);
  unsigned int length = GetValue(2);
  id = GetValue(4);
  if (length == 0) {
    length = GetValue(4);
    if (length <= static_cast<unsigned int>(QVF_MAX_ITEM_LENGTH)) length = 0;
  }
  return HasReadPastEnd() ? 0 : length;
}

BOOL CQVFLoader::LoadHeader() {
  m_nMagic = 0;
  GetNumber(reinterpret_cast<char*>(&m_nMagic), 4);
  unsigned short version = 0;
  GetNumber(reinterpret_cast<char*>(&version), 2);
  m_nVersion = version;
  return !m_bReadPastEnd;
}

QVFHeaderCheck CQVFLoader::CheckHeader() {
  if (!LoadHeader()) return QVF_HEADER_DAMAGED;
  if (m_nMagic != QVF_MAGIC && m_nMagic != QVF_MAGIC_QVMF) return QVF_HEADER_NOT_NATIVE;
  if (m_nVersion > QVF_CURRENT_VERSION) return QVF_HEADER_NEWER;
  if (m_nVersion <= QVF_LAST_1X_VERSION) return QVF_HEADER_1X;
  return QVF_HEADER_CURRENT;
}

void CQVFLoader::GetNumberChecked(char* out, int width) {
  if (width <= 0) return;
  long long at = Take(static_cast<unsigned int>(width));
  for (int i = 0; i < width; ++i) {
    int to = std::endian::native == std::endian::little ? width - 1 - i : i;
    out[to] = at < 0 ? 0 : m_pData[at + i];
  }
}

unsigned int CQVFLoader::GetValueChecked(int width) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  LoadBuffer(reinterpret_cast<char*>(bytes), width);
  unsigned int value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

void CQVFLoader::LoadBufferChecked(char* out, int count) {
  if (count <= 0) return;
  long long at = Take(static_cast<unsigned int>(count));
  if (at < 0)
    std::memset(out, 0, count);
  else
    std::memcpy(out, m_pData + at, count);
}

void CQVFLoader::GetNumberFromPos(char* out, int position, int width) {
  if (width <= 0) return;
  bool inside = position >= 0 && static_cast<unsigned int>(position) >= m_nForgotten &&
                static_cast<unsigned int>(width) <= m_nSize && static_cast<unsigned int>(position) <= m_nSize - width;
  if (!inside) m_bReadPastEnd = true;
  for (int i = 0; i < width; ++i) {
    int to = std::endian::native == std::endian::little ? width - 1 - i : i;
    out[to] = inside ? m_pData[position + i] : 0;
  }
}

void CQVFLoader::GetInvNumberFromPos(char* out, int position, int width) {
  if (width <= 0) return;
  bool inside = position >= 0 && static_cast<unsigned int>(position) >= m_nForgotten &&
                static_cast<unsigned int>(width) <= m_nSize && static_cast<unsigned int>(position) <= m_nSize - width;
  if (!inside) {
    m_bReadPastEnd = true;
    std::memset(out, 0, width);
    return;
  }
  std::memcpy(out, m_pData + position, width);
}

void CQVFLoader::ReadStringHeader(int& code, unsigned int& length) {
  code = kLatin1;
  if (m_nVersion >= QVF_FIRST_ENCODED_VERSION) {
    unsigned char stored = 0;
    GetNumber(reinterpret_cast<char*>(&stored), 1);
    code = stored;
  }
  unsigned short stored = 0;
  GetNumber(reinterpret_cast<char*>(&stored), 2);
  length = stored;
}

void CQVFLoader::TakeText(unsigned int length, const char*& text, unsigned int& count) {
  unsigned int available = m_nSize - m_nCursor;
  long long at = Take(length);
  if (at < 0) {
    // A cut-off string keeps the bytes that are there; the loader is marked.
    text = m_pData != nullptr ? m_pData + (m_nSize - available) : "";
    count = m_pData != nullptr ? available : 0;
    return;
  }
  text = m_pData + at;
  count = length;
}

void CQVFLoader::GetString(char* out, int capacity, CEncodingConversion::Encoding wanted) {
  int code;
  unsigned int length;
  ReadStringHeader(code, length);
  const char* text;
  unsigned int count;
  TakeText(length, text, count);
  // The field is always a C string: at most capacity - 1 bytes and a
  // terminator, so that callers reading it as one never run past it.
  if (capacity <= 0) return;
  size_t copied = std::min<size_t>(count, static_cast<size_t>(capacity) - 1);
  if (copied > 0) std::memcpy(out, text, copied);
  out[copied] = '\0';
  if (code == static_cast<int>(wanted)) return;
  std::string converted;
  if (ConvertStored(std::string(out, copied), code, wanted, converted) &&
      converted.size() < static_cast<size_t>(capacity))
    std::memcpy(out, converted.c_str(), converted.size() + 1);
  // Otherwise the stored bytes stay.
}

CString CQVFLoader::GetStringMFC(CEncodingConversion::Encoding wanted) {
  int code;
  unsigned int length;
  ReadStringHeader(code, length);
  const char* bytes;
  unsigned int count;
  TakeText(length, bytes, count);
  // The text in the wanted encoding is built straight from the stream.
  if (code == static_cast<int>(wanted)) return CString(bytes, static_cast<int>(count));
  // Any other is converted as GetString converts it: a text that cannot be
  // converted keeps its stored bytes.
  std::string stored(bytes, count);
  std::string converted;
  const std::string& text = ConvertStored(stored, code, wanted, converted) ? converted : stored;
  return CString(text.data(), static_cast<int>(text.size()));
}

std::string CQVFLoader::GetString(CEncodingConversion::Encoding wanted) {
  int code;
  unsigned int length;
  ReadStringHeader(code, length);
  const char* text;
  unsigned int count;
  TakeText(length, text, count);
  // The text in the wanted encoding is built straight from the stream.
  if (code == static_cast<int>(wanted)) return std::string(text, count);
  std::string stored(text, count);
  std::string converted;
  // A text that cannot be converted keeps its stored bytes.
  return ConvertStored(stored, code, wanted, converted) ? converted : stored;
}

int CQVFLoader::GetBuffer(void* out, int capacity) {
  unsigned short length = 0;
  GetNumber(reinterpret_cast<char*>(&length), 2);
  const char* bytes;
  unsigned int count;
  TakeText(length, bytes, count);
  if (capacity < 0) capacity = 0;
  size_t copied = std::min<size_t>(count, static_cast<size_t>(capacity));
  if (copied > 0) std::memcpy(out, bytes, copied);
  return length;
}

std::vector<char> CQVFLoader::GetBuffer() {
  unsigned short length = 0;
  GetNumber(reinterpret_cast<char*>(&length), 2);
  const char* bytes;
  unsigned int count;
  TakeText(length, bytes, count);
  return std::vector<char>(bytes, bytes + count);
}
