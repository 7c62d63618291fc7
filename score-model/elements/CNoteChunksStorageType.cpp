#include "score-model/elements/CNoteChunksStorageType.h"

#include <algorithm>
#include <climits>

#include "score-model/elements/CNoteChunk.h"

CNoteChunksStorageType::CNoteChunksStorageType() : m_nHighest(0), m_nLowest(0) { ResetSides(); }

bool _NotePitchComparator::operator()(const CNoteChunk* a, const CNoteChunk* b) const {
  return a->GetPitch() < b->GetPitch();
}

void CNoteChunksStorageType::SortChunks() {
  // The sort is stable: equal pitches keep their order.
  // A list already in order (a stored stem's notes are saved in order)
  // stays as it is without the sort's work.
  if (!std::is_sorted(m_List.begin(), m_List.end(), _NotePitchComparator())) m_List.sort(_NotePitchComparator());
  if (m_List.empty()) return;
  m_nLowest = m_List.front()->GetPitch();
  m_nHighest = m_List.back()->GetPitch();
}

void CNoteChunksStorageType::RemoveAll() {
  const CStemNoteList notes = m_List;
  m_List.clear();
  for (CNoteChunk* note : notes) {
    note->SetParent(nullptr);
    delete note;
  }
}

void CNoteChunksStorageType::ResetSides() {
  for (int i = 0; i < 3; ++i) {
    m_LeftMax[i] = m_RightMax[i] = 0;
    m_LeftMin[i] = m_RightMin[i] = INT_MAX;
  }
}
