/*
 * Links or unlinks two arpeggios, each named by its own path. The upper one uses the inherited
 * path, the other one the second pair of arrays here, and the one flag m_bPointersValid speaks for
 * both sets of pointers. Execute resolves the two, checks that they may be joined, and then
 * changes the upper one.
 */
#include "score-model/atoms/COpArpeggioConnect.h"

#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

COpArpeggioConnect::COpArpeggioConnect(CArpeggioChunk* upper, CArpeggioChunk* other, bool connect)
    : m_OtherIDs{}, m_OtherPointers{}, m_bConnect(connect) {
  SetArpeggioPath(upper);
  CVerticalEventChunk* event = other != nullptr ? other->GetVerticalEvent() : nullptr;
  if (event != nullptr && event->GetMeasure() != nullptr) SetMeasure(event->GetMeasure(), m_OtherIDs, m_OtherPointers);
  m_OtherIDs[PATH_CHUNK] = event != nullptr ? event->GetID() : 0;
  // Stored as a CScoreObject pointer, because ResolveOther casts the void pointer back to that
  // type.
  m_OtherPointers[PATH_CHUNK] = static_cast<CScoreObject*>(event);
  m_OtherIDs[PATH_SUBCHUNK] = other != nullptr ? other->GetID() : 0;
  m_OtherPointers[PATH_SUBCHUNK] = static_cast<CScoreObject*>(other);
  // Overrides the value SetArpeggioPath left, which knew of the upper arpeggio only.
  m_bPointersValid = upper != nullptr && other != nullptr;
}

COpArpeggioConnect::COpArpeggioConnect(const COpArpeggioConnect& inverseOf, bool)
    : m_OtherIDs{}, m_OtherPointers{}, m_bConnect(!inverseOf.m_bConnect) {
  CopyTargetOf(inverseOf);
  // Only identifiers are copied; the second set of pointers stays null until ResolveOther searches
  // for it.
  for (int level = 0; level < PATH_LEVELS; ++level) m_OtherIDs[level] = inverseOf.m_OtherIDs[level];
}

CArpeggioChunk* COpArpeggioConnect::ResolveOther() {
  if (!m_bPointersValid && (m_OtherIDs[PATH_MEASURE] == 0 || !FindPointers(m_pScore, m_OtherIDs, m_OtherPointers)))
    return nullptr;
  return dynamic_cast<CArpeggioChunk*>(static_cast<CScoreObject*>(m_OtherPointers[PATH_SUBCHUNK]));
}

bool COpArpeggioConnect::Execute() {
  // ResolveOther depends on the shared flag, so it runs before the atom's own path is resolved.
  CArpeggioChunk* other = ResolveOther();
  CArpeggioChunk* upper = ResolveArpeggio();
  if (upper == nullptr || other == nullptr) return false;
  const CMeasure* a = upper->GetVerticalEvent() != nullptr ? upper->GetVerticalEvent()->GetMeasure() : nullptr;
  const CMeasure* b = other->GetVerticalEvent() != nullptr ? other->GetVerticalEvent()->GetMeasure() : nullptr;
  // Both events must have a measure, and the two measures must share one system.
  if (a == nullptr || b == nullptr || a->GetSystem() != b->GetSystem()) return false;
  // Null as the target unlinks, yet the other arpeggio has to be found in that case too.
  upper->ConnectDownToDirect(m_bConnect ? other : nullptr, true);
  return true;
}

COperation* COpArpeggioConnect::CreateInverted() { return new COpArpeggioConnect(*this, true); }

void COpArpeggioConnect::MarkChangedBars() {
  CScoreAtomOperation::MarkChangedBars();
  MarkChangedBar(m_OtherIDs);
}
