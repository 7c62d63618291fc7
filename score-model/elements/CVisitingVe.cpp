/*
 * Hands accidental setup, MIDI pitches and ledger lines to the owning event, with the stored
 * reference telling it which staff is meant. Once the owner is cleared, these calls draw and list
 * nothing.
 */
#include "score-model/elements/CVisitingVe.h"

#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

CVisitingVe::CVisitingVe(unsigned int id, CVerticalEventChunk* owner, int reference)
    : CVeBaseChunk(id, kType), m_pOwner(owner), m_nReference(reference) {}

CVisitingVe::~CVisitingVe() {
  if (m_pOwner != nullptr) m_pOwner->RemoveVisitingVE(this);
}

void CVisitingVe::Draw(CScoreDC*, CStaffRect*, unsigned long, bool) {}

void CVisitingVe::CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&,
                                           unsigned long) {}

void CVisitingVe::Save(CQVFSaver&, bool) {}

unsigned int CVisitingVe::GetMainCommand(CStaffRect*) { return 0; }

bool CVisitingVe::Remove(CScoreOperator*, CStaffRect*) {
  // Either branch ends this object's life, so no member may be touched afterwards.
  if (GetMeasure() != nullptr)
    RemoveSelfFromMeasure(GetMeasure(), true, nullptr);
  else
    delete this;
  return true;
}

void CVisitingVe::MoveTo(CScoreOperator*, int pos) {
  // The new position must be set before the sort, and the clef, signature and time passes then run
  // on the sorted chunks.
  CMeasureChunk::SetLogicalPos(pos);
  CMeasure* measure = GetMeasure();
  if (measure == nullptr) return;
  measure->SortChunks();
  measure->SetupClefAndSignaturesinVEs();
  measure->SetupTimePositions(false);
}

void CVisitingVe::SetupAccidentalModifiers(CAccidentalModifiers& running) {
  // Without an owner the running state passes through unchanged, so before and after are equal.
  if (m_pOwner != nullptr)
    m_pOwner->SetupAccidentalModifiers(running, m_nReference, m_AccidentalsBefore, m_AccidentalsAfter);
  else
    m_AccidentalsBefore = m_AccidentalsAfter = running;
}

void CVisitingVe::CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list) const {
  if (m_pOwner != nullptr) m_pOwner->CreateNoteMidiPitchList(list, m_nReference);
}

void CVisitingVe::DrawLedgerLines(CScoreDC* dc, int) {
  // The caller's offset is ignored; the stored reference alone decides the direction.
  if (m_pOwner != nullptr) m_pOwner->DrawLedgerLines(dc, m_nReference == VE_REFERENCE_ABOVE ? -1 : 1);
}
