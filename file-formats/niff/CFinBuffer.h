// CFinBuffer: a file that gathers what is written to it in memory. The
// export writes its chunk tree here first, so that nothing reaches the disk
// until the whole file is known.
#pragma once

#include <vector>

#include "framework/foundation/CFile.h"

class CFinBuffer : public CFile {
 public:
  void Write(const void* data, UINT count) override {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (count > 0 && bytes != nullptr) m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
  }
  const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

 private:
  std::vector<unsigned char> m_Bytes;
};
