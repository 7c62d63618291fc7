// CQVF1xTextBlockMgr: the text block of one staff of a 1.x file. The texts
// and lyrics of a staff are not in its element records: the records refer
// into this block by a 16-bit reference r, which names the entry whose end
// mark lies r bytes before the block's end. At the end mark lie the entry's
// length (16 bits, little-endian) and, for texts, its style (signed 16
// bits, little-endian); the entry begins that length before the mark, and
// its text begins 6 bytes into it (Windows Latin-1, zero-terminated).
//
// References come from the file: one that points outside the block, or an
// entry whose length reaches before the block, yields an empty text. No
// read leaves the block.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"

class CQVFLoader;

class CQVF1xTextBlockMgr {
 public:
  CQVF1xTextBlockMgr() = default;

  // Replaces the block with the next size bytes of the stream.
  void Load(CQVFLoader& loader, int size);
  unsigned int GetSize() const { return static_cast<unsigned int>(m_Block.size()); }

  // The text (as UTF-8) and style of a text entry. Files of version 297 or
  // below have three styles fewer at index 2: their styles above 1 move up
  // by 3. False (an empty text, style 0) when the reference names no entry.
  bool GetText(unsigned short version, int reference, CString& text, int& style) const;
  // The syllables of a lyric entry, one per verse, each with the separator
  // that follows it (' ', '-' or '_'). False (nothing) when the reference
  // names no entry.
  bool GetLyric(int reference, std::vector<CString>& syllables, std::vector<char>& separators) const;

 private:
  // The entry's start and end mark within the block; false when the
  // reference or the stored length leads outside it.
  bool FindEntry(int reference, int markBytes, size_t& start, size_t& mark) const;

  std::vector<unsigned char> m_Block;
};
