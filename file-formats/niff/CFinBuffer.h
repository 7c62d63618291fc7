// CFinBuffer: a file that gathers what is written to it in memory. The
// export writes its chunk tree here first, so that nothing reaches the disk
// until the whole file is known.
#pragma once

#include <cstring>
#include <vector>

#include "framework/foundation/CFile.h"

class CFinBuffer : public CFile {
 public:
  void Write(const void* data, UINT count) override {
    if (count == 0 || data == nullptr) return;
    const size_t used = m_Bytes.size();
    m_Bytes.resize(used + count);
    std::memcpy(m_Bytes.data() + used, data, count);
  }
  const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

 private:
  std::vector<unsigned char> m_Bytes;
};
