/*
 * Keeps the bytes of a MIDI file in one growable block and moves a single cursor through it for
 * both reading and writing. Reads test the remaining bytes before they touch the cursor; writes go
 * through SpaceAfterPointer, which calls Realloc when the block's valid size has to grow. Pointers
 * from GetData therefore go stale after a write that grows the block. ReadFile swaps in a new
 * block and SaveFile writes the valid bytes out, both using the stored path.
 */
#include "midi/model/CMidiFileHelper.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMirrorFile.h"

CMidiFileHelper::CMidiFileHelper(int count, const unsigned char* bytes)
    : m_pData(nullptr), m_nOffset(0), m_nSize(0), m_nCapacity(0) {
  // If the allocation fails the buffer is simply empty, so a caller that must know compares
  // GetSize with count.
  if (count > 0 && bytes != nullptr && Realloc(count)) std::memcpy(m_pData, bytes, static_cast<size_t>(count));
}

CMidiFileHelper::CMidiFileHelper(const CString& path)
    : m_pData(nullptr), m_nOffset(0), m_nSize(0), m_nCapacity(0), m_strPath(path) {}

CMidiFileHelper::~CMidiFileHelper() { Realloc(0); }

bool CMidiFileHelper::Realloc(int n) {
  if (n <= 0) {
    delete[] m_pData;
    m_pData = nullptr;
    m_nOffset = m_nSize = m_nCapacity = 0;
    return true;
  }
  int capacity;
  if (n > m_nCapacity) {
    // Doubling keeps a long run of small writes cheap: from a capacity of 100, asking for 101
    // gives 200 and asking for 500 gives 500. Above half of INT_MAX the doubled value would
    // overflow, so exactly n is taken.
    capacity = m_nCapacity > INT_MAX / 2 ? n : (n > 2 * m_nCapacity ? n : 2 * m_nCapacity);
  } else if (n >= m_nCapacity / 2) {
    // The block stays; a cursor past the new end moves to it, so that the
    // bytes remaining never go below zero.
    m_nSize = n;
    if (m_nOffset > n) m_nOffset = n;
    return true;
  } else {
    // With a capacity of 200, a size of 100 keeps the block and 99 moves the bytes to a block of
    // 99.
    capacity = n;
  }
  unsigned char* block = new (std::nothrow) unsigned char[static_cast<size_t>(capacity)];
  if (block == nullptr) return false;
  // When the buffer grows, the bytes between the old size and n are not initialised; the caller
  // has to fill them.
  int keep = n < m_nSize ? n : m_nSize;
  if (keep > 0) std::memcpy(block, m_pData, static_cast<size_t>(keep));
  delete[] m_pData;
  m_pData = block;
  m_nCapacity = capacity;
  m_nSize = n;
  if (m_nOffset > n) m_nOffset = n;
  return true;
}

bool CMidiFileHelper::SpaceAfterPointer(int count) {
  // Enough valid bytes after the cursor means the write overwrites them and the size stays.
  if (count <= GetRemaining()) return true;
  // Tested by subtraction because the sum itself could overflow. With offset 90, size 100 and
  // count 20 the new size is 110.
  if (count > INT_MAX - m_nOffset) return false;
  return Realloc(m_nOffset + count);
}

void CMidiFileHelper::SetError(unsigned int id) {
  CString text;
  text.LoadString(id);
  m_strError = text;
}

bool CMidiFileHelper::SetOffset(int offset) {
  if (offset < 0 || offset > m_nSize) return false;
  m_nOffset = offset;
  return true;
}

int CMidiFileHelper::PeekByte(int ahead) const {
  if (ahead < 0 || ahead >= GetRemaining()) return -1;
  return m_pData[m_nOffset + ahead];
}

bool CMidiFileHelper::ReadChunkHeader(unsigned long id, int& length) {
  // Asking for all 8 bytes up front means that neither of the two reads below can fail halfway.
  if (GetRemaining() < 8) return false;
  int start = m_nOffset;
  unsigned long read = 0;
  ReadMotorolaDWORD(read);
  if (read != id) {
    m_nOffset = start;
    return false;
  }
  unsigned long value = 0;
  ReadMotorolaDWORD(value);
  // A stored length above 0x7FFFFFFF comes out negative, 0xFFFFFFFF as -1, so callers have to
  // check the sign.
  length = static_cast<int>(static_cast<unsigned int>(value));
  return true;
}

bool CMidiFileHelper::ReadVariableLength(long& value) {
  unsigned int result = 0;
  // The cursor moves only once the last byte is found. The bytes 81 48 give 1, then 1 * 128 + 72 =
  // 200.
  for (int i = m_nOffset; i < m_nSize; ++i) {
    unsigned char byte = m_pData[i];
    result = (result << 7) + (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      m_nOffset = i + 1;
      value = static_cast<long>(static_cast<int>(result));
      return true;
    }
  }
  return false;
}

// The bytes 8F FF FF FF 7F also decode to -1; where that matters, the bool form tells the value
// from a failure.
long CMidiFileHelper::ReadVariableLength() {
  long value = 0;
  return ReadVariableLength(value) ? value : -1;
}

bool CMidiFileHelper::ReadByte(unsigned char& value) {
  if (GetRemaining() < 1) return false;
  value = m_pData[m_nOffset++];
  return true;
}

bool CMidiFileHelper::ReadMotorolaWORD(unsigned short& value) {
  if (GetRemaining() < 2) return false;
  // High byte first: 01 E0 reads as 480.
  value = static_cast<unsigned short>((m_pData[m_nOffset] << 8) | m_pData[m_nOffset + 1]);
  m_nOffset += 2;
  return true;
}

bool CMidiFileHelper::ReadMotorolaDWORD(unsigned long& value) {
  if (GetRemaining() < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | m_pData[m_nOffset + i];
  m_nOffset += 4;
  return true;
}

bool CMidiFileHelper::ReadBytes(int count, unsigned char* destination) {
  if (count < 0 || count > GetRemaining()) return false;
  if (count > 0) std::memcpy(destination, m_pData + m_nOffset, static_cast<size_t>(count));
  m_nOffset += count;
  return true;
}

CString CMidiFileHelper::ReadString(int count) {
  if (count < 1 || count > GetRemaining()) return CString();
  CString text(reinterpret_cast<const char*>(m_pData + m_nOffset), count);
  m_nOffset += count;
  return text;
}

unsigned long CMidiFileHelper::ReadIntelDWORD() {
  if (GetRemaining() < 4) return 0;
  unsigned long value = 0;
  // Runs from the last byte to the first, because the lowest byte is stored first: 78 56 34 12
  // reads as 0x12345678.
  for (int i = 3; i >= 0; --i) value = (value << 8) | m_pData[m_nOffset + i];
  m_nOffset += 4;
  return value;
}

namespace {

// The whole contents of an open file; false when it cannot be read or is
// too long for the buffer.
bool ReadWhole(std::FILE* file, std::vector<unsigned char>& bytes) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long length = std::ftell(file);
  if (length < 0 || length > INT_MAX || std::fseek(file, 0, SEEK_SET) != 0) return false;
  bytes.resize(static_cast<size_t>(length));
  return length == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The contents of the file at path; an absent file reads as empty.
bool ReadExisting(const CString& path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(path, "rb");
  // Only a missing file counts as empty. Any other failure to open is reported, so that SaveFile
  // does not replace contents it could not read.
  if (file == nullptr) return errno == ENOENT;
  bool ok = ReadWhole(file, bytes);
  std::fclose(file);
  return ok;
}

}  // namespace

bool CMidiFileHelper::ReadFile() {
  if (m_strPath.IsEmpty()) return false;
  std::FILE* file = std::fopen(m_strPath, "rb");
  if (file == nullptr) return false;
  // The bytes go from the file straight into a block of the file's length
  // (unbuffered: no copy through the stream's own buffer, no block filled
  // with zeros first), which takes the buffer's place once every byte is
  // read, so that a failed read leaves the buffer as it was.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // Stays -1 when the seek fails, so that one test below covers a failed seek, a failed ftell and
  // a file too long for an int.
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length < 0 || length > INT_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  const size_t bytes = static_cast<size_t>(length);
  unsigned char* block = bytes > 0 ? new (std::nothrow) unsigned char[bytes] : nullptr;
  const bool ok = bytes == 0 || (block != nullptr && std::fread(block, 1, bytes, file) == bytes);
  std::fclose(file);
  if (!ok) {
    delete[] block;
    return false;
  }
  // An empty file has no block to swap in; Realloc(0) frees the old one and resets the cursor.
  if (bytes == 0) return Realloc(0);
  delete[] m_pData;
  m_pData = block;
  m_nSize = m_nCapacity = static_cast<int>(length);
  // The cursor is not rewound, just kept within the new size; a caller that wants to start at the
  // first byte sets it to 0.
  if (m_nOffset > m_nSize) m_nOffset = m_nSize;
  return true;
}

bool CMidiFileHelper::SaveFile(bool overwrite) {
  if (m_strPath.IsEmpty()) return false;
  std::vector<unsigned char> existing;
  // Appending writes a whole new file, the old bytes followed by the buffer, so the old bytes are
  // loaded before the file is opened for creation.
  if (!overwrite && !ReadExisting(m_strPath, existing)) return false;
  CMirrorFile file;
  if (!file.Open(m_strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
  try {
    if (!existing.empty()) file.Write(existing.data(), static_cast<UINT>(existing.size()));
    if (m_nSize > 0) file.Write(m_pData, static_cast<UINT>(m_nSize));
    // Closing can fail as well, so it belongs inside the try, where a failure leads to Abort.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return false;
  }
  return true;
}

bool CMidiFileHelper::WriteByte(unsigned char value) {
  if (!SpaceAfterPointer(1)) return false;
  m_pData[m_nOffset++] = value;
  return true;
}

bool CMidiFileHelper::WriteBytes(int count, const unsigned char* source) {
  if (count < 0) return false;
  // Returns before memcpy, so an empty write works with a null source and an unallocated block.
  if (count == 0) return true;
  if (!SpaceAfterPointer(count)) return false;
  std::memcpy(m_pData + m_nOffset, source, static_cast<size_t>(count));
  m_nOffset += count;
  return true;
}

bool CMidiFileHelper::WriteString(const CString& text) {
  return WriteBytes(text.GetLength(), reinterpret_cast<const unsigned char*>(text.GetString()));
}

bool CMidiFileHelper::WriteWORDAsIntel(unsigned short value) {
  // Space for the whole value is made first, so a failed allocation leaves no half-written word;
  // the double word writers do the same.
  return SpaceAfterPointer(2) && WriteByte(value & 0xFF) && WriteByte((value >> 8) & 0xFF);
}

bool CMidiFileHelper::WriteWORDAsMotorola(unsigned short value) {
  return SpaceAfterPointer(2) && WriteByte((value >> 8) & 0xFF) && WriteByte(value & 0xFF);
}

bool CMidiFileHelper::WriteDWORDAsIntel(unsigned long value) {
  return SpaceAfterPointer(4) && WriteWORDAsIntel(value & 0xFFFF) && WriteWORDAsIntel((value >> 16) & 0xFFFF);
}

bool CMidiFileHelper::WriteDWORDAsMotorola(unsigned long value) {
  return SpaceAfterPointer(4) && WriteWORDAsMotorola((value >> 16) & 0xFFFF) && WriteWORDAsMotorola(value & 0xFFFF);
}

bool CMidiFileHelper::WriteVariableLength(long value) {
  // A quantity is a 32-bit number of the file: wider values keep their low
  // 32 bits, taken as signed.
  int number = static_cast<int>(static_cast<unsigned int>(value));
  // Packs the 7-bit groups so that the byte to be written first ends up lowest. For 200 it starts
  // with 0x48, then the remaining 1 makes it 0x4881, and the loop below writes 81 and then 48.
  // Five groups need 40 bits, hence the 64-bit type.
  unsigned long long accumulator = static_cast<unsigned long long>(number & 0x7F);
  for (int rest = number >> 7; rest > 0; rest >>= 7) accumulator = ((accumulator << 8) | 0x80) + (rest & 0x7F);
  for (;;) {
    unsigned char byte = accumulator & 0xFF;
    if (!WriteByte(byte)) return false;
    if ((byte & 0x80) == 0) return true;
    accumulator >>= 8;
  }
}
