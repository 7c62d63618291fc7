// CDrumPatternList: the score's automatic drum patterns, each a named pattern
// assigned to a range of bars. The score keeps the list and writes it inside
// its record: a u16 count of the named entries, then per entry its first bar
// (u32), last bar (u32) and pattern name (a UTF-8 string). Silent (unnamed)
// entries are not stored.
//
// Only the stored form lives here so far: the pattern files, the editing of
// the ranges and the drum track built from them belong to the MIDI model.
// IsUsefull answers false until patterns can be loaded from their files.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"

class CQVFLoader;
class CQVFSaver;

struct CDrumPatternEntry {
  unsigned int m_nBeginBar = 0;
  unsigned int m_nEndBar = 0x7FFFFFFF;
  CString m_strName;
};

class CDrumPatternList {
 public:
  CDrumPatternList() = default;

  void Add(const CString& name, unsigned int beginBar, unsigned int endBar);
  void RemoveAll();
  int GetCount() const { return static_cast<int>(m_Entries.size()); }
  const CDrumPatternEntry& GetEntry(int i) const { return m_Entries[static_cast<size_t>(i)]; }
  // Whether some pattern holds notes; no pattern file is read yet.
  bool IsUsefull() const { return false; }

  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

 private:
  std::vector<CDrumPatternEntry> m_Entries;
};
