// CStringResMgr: texts kept in one classic resource block instead of the
// string table. A singleton that holds a copy of the block (resource type
// 'STRC', identifier 1) and finds each text by its 16-bit identifier.
//
// The block is a 16-bit entry count followed, for each entry, by a 16-bit
// identifier and a zero-terminated text; the 16-bit values are in host byte
// order. The first entry of an identifier wins. The classic resource is the
// file "STRC-1" in the application's resources folder; the application ships
// none, and nothing in it creates a manager.
#pragma once

#include <cstddef>
#include <map>

class CStringResMgr {
 public:
  // Registers itself as the singleton and loads the resource block.
  CStringResMgr();
  // Clears the singleton and frees the block.
  ~CStringResMgr();
  CStringResMgr(const CStringResMgr&) = delete;
  CStringResMgr& operator=(const CStringResMgr&) = delete;

  // The singleton, or null when none exists.
  static CStringResMgr* GetObject() { return sm_object; }

  // The text of `id` inside the block, or null.
  const char* GetString(unsigned short id) const;

 protected:
  // Copies the resource block when it exists and holds at least one byte.
  void LoadResource();
  // Maps each identifier to the offset of its text in the block. Entries cut
  // off by the end of the block are left out.
  void CreateOffsets();

  static CStringResMgr* sm_object;

  char* m_pBlock;
  size_t m_nSize;
  std::map<unsigned short, size_t> m_offsets;
};
