// CNoteChunk in the editor: the head's place beside other voices, ties and
// glissandi with the search for their partner notes, removal, paste, the
// recognition test that matches a tie arc to a head.
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "services/IPropertiesOwner.h"

namespace {

// Document property: noteheads of different voices may share one head.
const unsigned int kPropertyShareNoteheads = 8225;

}  // namespace

int CNoteChunk::GetDrawingOffsetLeft() const {
  if (m_pParent == nullptr) return 0;
  int offset = m_pParent->GetShift();
  if (!m_bLeftOfStem && m_pParent->HasLeftHeads()) offset += 4;
  return offset;
}

bool CNoteChunk::CanOverlapWith(CNoteChunk* other) const {
  if (other == nullptr || m_pParent == nullptr || other->m_pParent == nullptr) return false;
  if (IPropertiesOwner* properties = m_pParent->GetDocProperties())
    if (!properties->GetPropertyValue_bool(kPropertyShareNoteheads)) return false;
  const QVF_DURATION a = m_pParent->GetDuration();
  const QVF_DURATION b = other->m_pParent->GetDuration();
  if (a < QVF_HALF || b < QVF_HALF) return false;
  if ((a == QVF_HALF) != (b == QVF_HALF)) return false;
  return m_pParent->GetNumDots() == other->m_pParent->GetNumDots();
}
