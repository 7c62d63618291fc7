// CLyricDictionaryData: one lyric line (verse) of a staff prepared for the
// dictionary check after recognition: the vertical events whose syllables
// make up the line, in order; the start offsets of the syllables in the
// text (filled by CreateSylables); and the line's text, words ended by " "
// and syllables within a word by "|".
#pragma once

#include <list>
#include <vector>

#include "framework/foundation/CString.h"

class CVerticalEventChunk;

struct CLyricDictionaryData {
  // The offsets become 0, then i + 1 for every " " or "|" at position i of
  // the text, then the text's length: syllable k runs from offset k up to
  // the separator before offset k + 1.
  void CreateSylables();

  std::list<CVerticalEventChunk*> m_VEs;
  std::vector<int> m_Checked;
  CString m_strText;
};
