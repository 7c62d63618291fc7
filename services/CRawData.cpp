/*
 * Reads a numbered resource file whole into a malloc block that the object holds until Free. Load
 * drops the old block first, so after a failed load the object is empty rather than stale.
 */
#include "services/CRawData.h"

#include <cstdlib>
#include <cstring>

#include "framework/foundation/CFile.h"
#include "framework/foundation/CString.h"
#include "services/PathUtils.h"

namespace {
// Raw data resources are small; a file beyond this is not one of ours.
const uint64_t kLargestResource = 16u * 1024 * 1024;
}  // namespace

CRawData::CRawData() : m_hHandle(nullptr), m_pData(nullptr), m_nSize(0) {}

// Delegating nulls the fields first; Load starts with Free, which needs a valid or null pointer.
CRawData::CRawData(unsigned int id, void* buffer, unsigned long bufferSize) : CRawData() {
  Load(id, buffer, bufferSize);
}

CString CRawData::PathOf(unsigned int id) {
  CString path;
  // The id wraps at 16 bits: 65535 names "-1.dat".
  path.Format("%sRawData/%d.dat", GetResourceDir().GetString(), static_cast<int>(static_cast<short>(id)));
  return path;
}

unsigned int CRawData::Load(unsigned int id, void* buffer, unsigned long bufferSize, void*, const char*) {
  Free();
  CFile file;
  if (file.Open(PathOf(id), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
    const uint64_t length = file.GetLength();
    if (length > 0 && length <= kLargestResource) {
      unsigned char* block = static_cast<unsigned char*>(std::malloc(length));
      // A short read counts as failure, and the partial block is freed.
      if (block != nullptr && file.Read(block, static_cast<UINT>(length)) == length) {
        m_hHandle = block;
        m_pData = block;
        m_nSize = static_cast<unsigned int>(length);
      } else {
        std::free(block);
      }
    }
    file.Abort();
  }
  if (buffer != nullptr) {
    std::memset(buffer, 0, bufferSize);
    if (m_pData != nullptr) std::memcpy(buffer, m_pData, m_nSize < bufferSize ? m_nSize : bufferSize);
  }
  // This is the full size even when the copy was cut: a 100-byte file with a 40-byte buffer
  // returns 100.
  return m_nSize;
}

void CRawData::Free() {
  std::free(m_hHandle);
  m_hHandle = nullptr;
  m_pData = nullptr;
  m_nSize = 0;
}
