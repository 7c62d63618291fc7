// CStaveSizes: the stave-size table of a score file of the 1.x generation.
#pragma once

#include <cstdint>

class CQVFLoader;

// A count and at most 16 entries of staff lines and stave height; nothing
// is set until the table is read.
class CStaveSizes {
 public:
  static constexpr int kMaxEntries = 16;
  struct Entry {
    int16_t lines;
    int16_t height;
  };
  CStaveSizes() {}
  // A 16-bit count, then per entry two 16-bit numbers (lines, height); the
  // entries past the 16 held are read and not kept.
  void ImportFromQVF1x(CQVFLoader& loader);
  int LoadTemplate(int, int) { return 1; }

  int16_t m_nCount;
  Entry m_Entries[kMaxEntries];
};
