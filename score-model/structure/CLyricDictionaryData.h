// CLyricDictionaryData: one lyric line (verse) of a staff prepared for the
// dictionary check after recognition: the vertical events whose syllables
// make up the line, in order; the checker's own numbers (empty until it
// runs); and the line's text, words ended by " " and syllables within a word
// by "|".
#pragma once

#include <list>
#include <vector>

#include "framework/foundation/CString.h"

class CVerticalEventChunk;

struct CLyricDictionaryData {
  std::list<CVerticalEventChunk*> m_VEs;
  std::vector<int> m_Checked;
  CString m_strText;
};
