/*
 * Cuts a lyric line into syllable offsets.
 */
#include "score-model/structure/CLyricDictionaryData.h"

void CLyricDictionaryData::CreateSylables() {
  m_Checked.assign(1, 0);
  const int length = m_strText.GetLength();
  for (int i = 0; i < length; ++i)
    if (m_strText[i] == ' ' || m_strText[i] == '|') m_Checked.push_back(i + 1);
  // The text "a|b c" gives 0, 2, 4, 5.
  m_Checked.push_back(length);
}
