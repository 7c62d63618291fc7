// CStemChunk in the editor: commands of its rectangles, removal, direction
// and pitch changes, voices, beams, ties on whole chords, tremolo partners,
// spanner ends that follow the stem, sharing noteheads with another voice,
// paste and the accidentals a chord puts in force.
#include <vector>

#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"

// Sharing heads.

bool CStemChunk::CanOverlapWith(CStemChunk* other) const {
  if (other == nullptr || IsInverted() == other->IsInverted()) return false;
  const std::vector<CNoteChunk*> mine(m_Notes.GetList().begin(), m_Notes.GetList().end());
  const std::vector<CNoteChunk*> theirs(other->m_Notes.GetList().begin(), other->m_Notes.GetList().end());
  if (mine.empty() || theirs.empty()) return false;
  // Skip the heads of each stem that lie above the other stem's highest.
  size_t i = 0;
  while (i < mine.size() && mine[i]->GetPitch() > theirs.back()->GetPitch()) ++i;
  size_t j = 0;
  while (j < theirs.size() && theirs[j]->GetPitch() > mine.back()->GetPitch()) ++j;
  if (i == mine.size() || j == theirs.size()) return false;
  for (; i < mine.size() && j < theirs.size(); ++i, ++j)
    if (!mine[i]->CanOverlapWith(theirs[j])) return false;
  return true;
}

