/*
 * Keeps bar ranges with pattern names in memory and turns them into a binary record and back. Save
 * and Load handle the same fields in the same order and sizes, so a change to one needs the
 * matching change in the other.
 */
#include "midi/link/CDrumPatternList.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

void CDrumPatternList::Add(const CString& name, unsigned int beginBar, unsigned int endBar) {
  if (name.IsEmpty()) return;
  m_Entries.push_back(CDrumPatternEntry{beginBar, endBar, name});
}

void CDrumPatternList::RemoveAll() { m_Entries.clear(); }

void CDrumPatternList::Save(CQVFSaver& saver) const {
  unsigned int count = static_cast<unsigned int>(m_Entries.size());
  // Load reads this count back into a two-byte variable.
  saver.AddNumber(reinterpret_cast<const char*>(&count), 2);
  for (const CDrumPatternEntry& entry : m_Entries) {
    saver.AddNumber(reinterpret_cast<const char*>(&entry.m_nBeginBar), 4);
    saver.AddNumber(reinterpret_cast<const char*>(&entry.m_nEndBar), 4);
    saver.AddStringMFC(entry.m_strName, CEncodingConversion::UTF8);
  }
}

void CDrumPatternList::Load(CQVFLoader& loader) {
  RemoveAll();
  unsigned short count = 0;
  loader.GetNumber(reinterpret_cast<char*>(&count), 2);
  for (unsigned short i = 0; i < count && !loader.HasReadPastEnd(); ++i) {
    unsigned int begin = 0, end = 0;
    loader.GetNumber(reinterpret_cast<char*>(&begin), 4);
    loader.GetNumber(reinterpret_cast<char*>(&end), 4);
    CString name = loader.GetStringMFC(CEncodingConversion::UTF8);
    // Add drops an empty name, so the list can end up shorter than count.
    Add(name, begin, end);
  }
}
