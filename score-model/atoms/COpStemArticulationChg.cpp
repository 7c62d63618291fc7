/*
 * Replaces a stem's articulation as a whole, so a caller changing one mark passes the others along
 * too.
 */
#include "score-model/atoms/COpStemArticulationChg.h"

#include "score-model/elements/CStemChunk.h"

COpStemArticulationChg::COpStemArticulationChg(CStemChunk* stem, const CStemArticulation& articulation)
    : m_New(articulation), m_Old(stem->GetArticulation()) {
  SetVoiceChunkPath(stem);
}

// The unused bool sets this constructor apart from the copy constructor, which would not swap the
// values.
COpStemArticulationChg::COpStemArticulationChg(const COpStemArticulationChg& inverseOf, bool)
    : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  CopyTargetOf(inverseOf);
}

// A path that leads to no stem gives null from the cast, and DoIt then returns false.
bool COpStemArticulationChg::Execute() { return DoIt(dynamic_cast<CStemChunk*>(ResolveVoiceChunk()), m_New); }

COperation* COpStemArticulationChg::CreateInverted() { return new COpStemArticulationChg(*this, true); }

bool COpStemArticulationChg::DoIt(CStemChunk* stem, const CStemArticulation& articulation) {
  if (stem == nullptr) return false;
  stem->SetArticulationDirect(articulation);
  return true;
}
