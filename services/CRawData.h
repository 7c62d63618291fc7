// CRawData: a block of bytes loaded by identifier from the application's raw
// data resources. Each resource is a file of the resources folder,
// "RawData/<id>.dat", with the identifier taken as a signed 16-bit number.
//
// The object has no destructor of its own: its owner calls Free. A missing
// resource leaves null data and size 0 (and a zeroed caller buffer).
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CRawData {
 public:
  CRawData();
  // Loads resource id; see Load.
  CRawData(unsigned int id, void* buffer, unsigned long bufferSize);

  // Releases a block already held, then loads resource id. When buffer is not
  // null, bufferSize bytes of it are zeroed and min(bufferSize, size) bytes of
  // the block copied into it. Returns the block's size (0 when missing). The
  // last two arguments are not used.
  unsigned int Load(unsigned int id, void* buffer, unsigned long bufferSize, void* bundle = nullptr,
                    const char* name = nullptr);
  // Releases the block and zeroes all fields; harmless when nothing is held.
  void Free();

  // The path of resource id's file.
  static CString PathOf(unsigned int id);

  void* m_hHandle;          // the block (owned); null when none
  unsigned char* m_pData;   // the bytes of the block
  unsigned int m_nSize;     // number of bytes
};
