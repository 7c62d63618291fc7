// CVeBaseChunk: common base of the vertical event ('vert') and of the
// visiting event ('vis~') that stands for it in the measure of the staff
// above or below. Both carry the clef change in force at their place inside
// the measure and the accidental state of their staff just before and just
// after the event's notes; the measure fills them in as it walks its chunks
// in order (CMeasure::SetupClefAndSignaturesinVEs).
#pragma once

#include "score-model/elements/CAccidentalModifiers.h"
#include "score-model/elements/CMeasureChunk.h"

class CClefChunk;
class CScoreDC;

// Staff references of an event's notes: pitchEx reference bits shifted
// right by 8.
const int VE_REFERENCE_ABOVE = 0x200000;
const int VE_REFERENCE_OWN = 0x80000;
const int VE_REFERENCE_BELOW = 0x10000;

class CVeBaseChunk : public CMeasureChunk {
 public:
  // No clef of its own, both accidental tables clear.
  CVeBaseChunk(unsigned int id, unsigned long type);
  ~CVeBaseChunk() override;
  CVeBaseChunk(const CVeBaseChunk&) = delete;
  CVeBaseChunk& operator=(const CVeBaseChunk&) = delete;

  // Takes the running accidental state of the staff at this event: stores
  // it as the state before, applies the event's notes to it and stores the
  // result as the state after.
  virtual void SetupAccidentalModifiers(CAccidentalModifiers& running) = 0;
  // Draws the ledger lines of the event's notes on the staff at the offset
  // (-1 the staff above, +1 below, 0 its own).
  virtual void DrawLedgerLines(CScoreDC* dc, int staffOffset) = 0;

  // The own clef change, else the measure's starting clef; null when
  // neither is known.
  CClefChunk* GetClef() const;
  CClefChunk* GetOwnClef() const { return m_pClef; }
  // Leaves the old clef's list of governed events and joins the new one's.
  void SetClef(CClefChunk* clef);

  CAccidentalModifiers& GetAccidentalsBefore() { return m_AccidentalsBefore; }
  CAccidentalModifiers& GetAccidentalsAfter() { return m_AccidentalsAfter; }
  const CAccidentalModifiers& GetAccidentalsBefore() const { return m_AccidentalsBefore; }
  const CAccidentalModifiers& GetAccidentalsAfter() const { return m_AccidentalsAfter; }

 protected:
  CClefChunk* m_pClef;  // not owned
  CAccidentalModifiers m_AccidentalsBefore;
  CAccidentalModifiers m_AccidentalsAfter;
};
