// CRestChunk ('rest'): a rest in one voice of a vertical event. Besides the
// duration chunk's fields it keeps its vertical place, the base pitch: a
// pitch number (staff class bits 0x80000 own staff, 0x200000 the staff
// above, 0x10000 the staff below; the staff step in the low 16 bits). A rest
// is never beamed or tied, has no notes and no velocity.
//
// Record body: the duration chunk's, then the base pitch i32 (the same in
// every file version).
//
// Hit-test rectangles: one for the rest, and one more above (flag 0x200) or
// below (flag 0x400) for a fermata standing over or under it; clicking the
// fermata's rectangle edits or removes the fermata, not the rest.
#pragma once

#include "score-model/elements/CDurationChunk.h"

class CPasteAssociationsMap;
struct ClipboardData;

// A new rest's place: the middle line of its own staff.
const int REST_DEFAULT_BASE_PITCH = 0x88004;
// Undo names of removing a rest and of removing the fermata over it.
const unsigned int IDS_UNDO_DELETE_FERMATA = 44042;
const unsigned int IDS_UNDO_DELETE_REST = 44047;

class CRestChunk : public CDurationChunk {
 public:
  static constexpr unsigned long kType = CDurationChunk::kRestType;
  // Rectangle flags of the fermata above and below the rest.
  static constexpr unsigned long kFermataAboveRect = 0x200;
  static constexpr unsigned long kFermataBelowRect = 0x400;
  // The edit point that moves the rest up and down.
  static constexpr int kBasePitchPoint = 6;

  // Detached, base pitch on the middle line of its own staff.
  CRestChunk(unsigned int id, QVF_DURATION duration, int dots);

  // A new rest in the event's voice slot (an atom when the operator keeps
  // an undo history); the rest the event then holds, or null when the slot
  // refused it. The identifier comes from the operator, or from the staff's
  // generator without one.
  static CRestChunk* Create(CScoreOperator* op, CVerticalEventChunk* event, int voice, QVF_DURATION duration);

  // Slots of the chunk.
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // A point of kind 6 dragged to y: the rest moves to the step y >> 8.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // One vertical point at the rectangle's middle on the base pitch; none on
  // a tablature staff.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // Through a fermata rectangle: the fermata goes, the rest stays. Else the
  // rest goes, its fields first brought back to their defaults through
  // atoms so that undo restores them.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  bool IsOperationRealizable(CStaffRect* rect, int toolMask, unsigned int command, unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  unsigned int GetSubCommand1(CStaffRect* rect) override;

  // Slots of the duration chunk.
  void UnhighlightAll() override { Unhighlight(); }
  bool InsertNote(CNoteBaseChunk*) override { return false; }
  bool RemoveNote(CNoteBaseChunk*) override { return false; }
  bool HasVelocity() const override { return false; }
  int CalculateLeftSize() override { return 0; }
  int CalculateRightSize() override { return GetShift() + GetWidth(); }
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int eventRect, int unit, int xOrigin,
                                std::list<int>& rects, unsigned long flags) override;
  int GetTremolo() override { return 0; }
  bool IsFirstInTremolo() override { return false; }
  CNoteBaseChunk* CreateNote(unsigned int) override { return nullptr; }
  CDurationChunk* GetProperlyTiedStem(int) override { return nullptr; }
  void PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, int voice, CScoreOperator* op,
                                           CPasteAssociationsMap* map, ClipboardData* clip) override;
  int GetUpEnd(bool) override;
  int GetDownEnd(bool) override;
  int GetHiPitch() override { return m_nBasePitch; }
  int GetLoPitch() override { return m_nBasePitch; }
  // Moves the rest by `delta` steps (the second argument is not used).
  void MassPitchChange(CScoreOperator* op, int delta, int) override;
  bool IsVisitingUp() const override;
  bool IsVisitingDown() const override;
  bool IsNotVisiting() const override;
  // A rest takes no beam.
  bool SetBeam(CBeamChunkData*) override { return false; }
  bool HasBeam() const override { return false; }
  CBeamChunkData* GetBeam() const override { return nullptr; }
  bool IsFirstInBeam() const override { return false; }

  // The base pitch.
  int GetBasePitch() const { return m_nBasePitch; }
  // Recorded as an atom when the operator keeps an undo history.
  void SetBasePitch(CScoreOperator* op, int pitch);
  // Stores the pitch; the event's voices are placed again.
  void SetBasePitchDirect(int pitch);

  // The rest's width in quarters of the layout unit, by note value.
  int GetWidth() const { return GetWidth(GetDuration()); }
  static int GetWidth(QVF_DURATION duration);

 private:
  // The fermata's sign: negative above the rest, positive below.
  int SignedFermata() const { return static_cast<signed char>(GetFermata()); }

  int m_nBasePitch;
};
