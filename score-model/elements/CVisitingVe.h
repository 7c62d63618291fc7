// CVisitingVe: the stand-in of a vertical event in the measure of the staff
// above or below (type code 'vis~'), where some of the event's notes are
// drawn. It sits at the owner's position, so that the measure's walk gives
// it that staff's clef and accidental state; the owner's notes on that
// staff are set up, drawn and played through it. It is made and destroyed
// by its owner and never saved.
#pragma once

#include "score-model/elements/CVeBaseChunk.h"
#include "score-model/elements/MidiPitchesList.h"

class CVerticalEventChunk;

class CVisitingVe : public CVeBaseChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("vis~");

  // reference: VE_REFERENCE_ABOVE or VE_REFERENCE_BELOW.
  CVisitingVe(unsigned int id, CVerticalEventChunk* owner, int reference);
  // Unregisters from the owner.
  ~CVisitingVe() override;
  CVisitingVe(const CVisitingVe&) = delete;
  CVisitingVe& operator=(const CVisitingVe&) = delete;

  // Drawn by its owner; it has no rectangles and writes no record.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int y, std::list<int>& rects,
                                unsigned long flags) override;
  void Save(CQVFSaver& saver, bool flag) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  // Leaves its measure and is destroyed, recording nothing. True.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // Sets the position and resorts the measure, recording nothing.
  void MoveTo(CScoreOperator* op, int pos) override;
  using CMeasureChunk::MoveTo;
  // The owner's notes on this staff.
  void SetupAccidentalModifiers(CAccidentalModifiers& running) override;
  // The owner's ledger lines, one staff up (-1) or down (+1).
  void DrawLedgerLines(CScoreDC* dc, int staffOffset) override;

  // The owner's notes on this staff with their MIDI pitches.
  void CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list) const;
  CVerticalEventChunk* GetOwner() const { return m_pOwner; }
  // The owner's destruction clears it.
  void SetOwner(CVerticalEventChunk* owner) { m_pOwner = owner; }
  int GetReference() const { return m_nReference; }

 private:
  CVerticalEventChunk* m_pOwner;  // not owned
  int m_nReference;
};
