// Fuzzes the cursor-file reader: the input is read as a ".cur" file, and
// when it is taken, both 1-bit masks are made from its bits and freed, as
// loading a cursor does.
#include <cstddef>
#include <cstdint>

#include "framework/windows/CNamedPixMapCursor.h"
#include "fuzz/FuzzFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = FuzzUserFolder() + "fuzz.cur";
  WriteFuzzFile(file, data, size);
  CNamedPixMapCursor::WinCursor record;
  record.bits = nullptr;
  if (!CNamedPixMapCursor::LoadWinCursor(file.c_str(), record)) return 0;
  if (PixMapHandle image = CNamedPixMapCursor::GetPixMap(record.width, record.height, record.bits))
    CNamedPixMapCursor::FreePixMap(image);
  if (PixMapHandle mask = CNamedPixMapCursor::GetMaskPixMap(record)) CNamedPixMapCursor::FreePixMap(mask);
  delete[] record.bits;
  return 0;
}
