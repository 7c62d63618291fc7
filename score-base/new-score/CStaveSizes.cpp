/*
 * Reads the stave-size table of a 1.x score, stepping over surplus entries to keep the loader in
 * step.
 */
#include "score-base/new-score/CStaveSizes.h"

#include "file-formats/native/CQVFLoader.h"

void CStaveSizes::ImportFromQVF1x(CQVFLoader& loader) {
  m_nCount = static_cast<int16_t>(loader.GetValue(2));
  for (int i = 0; i < m_nCount; ++i) {
    const auto lines = static_cast<int16_t>(loader.GetValue(2));
    const auto height = static_cast<int16_t>(loader.GetValue(2));
    // Checked before storing, so a pair cut short is dropped.
    if (loader.HasReadPastEnd()) break;
    if (i < kMaxEntries) m_Entries[i] = Entry{lines, height};
  }
}
