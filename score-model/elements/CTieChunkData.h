// CTieChunkData ('tie-'): a tie, the arc that joins two notes of one pitch
// so that they sound as one. It is bounded by its notes, not by markers:
// the notes keep it as the tie leaving the first and the tie arriving at
// the second. Its shape follows from the notes (it curves below or above)
// and its pieces (CTieChunk, 'tie~') run from the first note's stem to the
// second's, one per measure.
//
// Record body: the arc body (marker identifiers 0), the first and the
// second note's identifiers u32 (0 when missing), below u8. A tie that
// lacks a note after loading removes itself.
#pragma once

#include "score-model/elements/CArcChunkData.h"

class CNoteChunk;
class CTieChunk;

// Property key of the tie's direction (1: curves below).
const LongChunkProperty TIE_PROPERTY_BELOW = 1;
// Undo name of the tie's removal.
const unsigned int IDS_UNDO_DELETE_TIE = 44052;

class CTieChunkData : public CArcChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tie-");
  static constexpr unsigned long kPieceType = MakeTypeCode("tie~");

  // No notes, no pieces, below.
  explicit CTieChunkData(unsigned int id);
  // Both notes are detached, the second first; the base destroys the pieces.
  ~CTieChunkData() override;

  CNoteChunk* GetFirstNote() const { return m_pNotes[0]; }
  CNoteChunk* GetSecondNote() const { return m_pNotes[1]; }
  // The note becomes the first when none is set, else the second. False,
  // nothing changed, when the note refuses the tie (it would close a cycle
  // of ties).
  bool AssociateDirect(CNoteChunk* note);
  bool AssociateDirect(int index, CNoteChunk* note);
  void DeassociateDirect(CNoteChunk* note);
  // The identifier of the first (second) note for the connection after
  // loading (importers).
  void SetNoteID(bool first, unsigned int id);
  // Whether the note lies on the chain of ties through this tie: backwards
  // (direction -1), forwards (1) or both (0). Each tie is asked once.
  bool IsOnTie(const CNoteChunk* note, int direction) const;
  // Both notes set and on the same staff position.
  bool IsValid() const;
  bool IsBelow() const { return m_bBelow; }
  double GetLeftInset() const { return m_dLeftInset; }
  double GetRightInset() const { return m_dRightInset; }

  // Slots of the spanner.
  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal();
  bool IsToCopy() const override;
  bool SelectedToCopy() override;
  bool Load(CQVFLoader& loader) override;
  void PrepareLoadData() override;
  void ConnectSelfTo(CScoreObject* object) override;
  bool RemoveSelfIfInvalid(CRemovedObjectList* removed) override;
  bool IsHidden() const override;
  // The pieces from the first note's stem's measure to the second's; none
  // when a note or its stem is missing.
  void CheckMeasures() override;
  void CheckMeasuresBeforeLayOut() override;
  // From the first stem's position to the second's; the total goes to
  // point 3's x; then the shape follows.
  void RecalculateSelf() override;
  bool IsUsefull() override { return m_pNotes[0] != nullptr && m_pNotes[1] != nullptr; }
  void SetEnd(CLongChunkEnd*) override {}
  void RemoveEnd(CLongChunkEnd*) override {}
  // One action (44052): direction, hidden flag and shape recorded for
  // undo, both notes detached, then the tie deleted.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  int GetProperty(LongChunkProperty key) const override;
  void SetPropertyDirect(LongChunkProperty key, int value) override;
  int GetVoice() const override;
  // Nothing into a tablature staff; the copy joins the pasted notes.
  void PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int, int) override;
  // Removed when its notes lie on different staves; moved to their staff.
  void CorrectStaffAttachment(CScoreOperator* op) override;
  bool AssociateChunkDirect(CChunk* chunk) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;

  // Shape: insets from the notes' sides, heights by the length against the
  // measures' line distance, ends a step beyond the notes.
  void RecalculateControllPoints();
  static int CalculateDeltaX(int length) { return length / 3; }
  static int CalculateDeltaY(int lineDistance, int length);
  // The lengths of the earlier (later) pieces on the same laid-out line,
  // kept in the spare values of the pieces' rectangles.
  void CalculatePrevLengthInStaff(CTieChunk* piece);
  void CalculateNextLengthInStaff(CTieChunk* piece);

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  static constexpr int kNoteList = 2;
  // The pieces from the first note's stem's measure to the second's: false
  // when a note or its stem is missing (the pieces are destroyed then).
  bool RebuildPiecesBetweenNotes();
  // The height rule with a unit u.
  static int HeightFor(int unit, int length);

  CNoteChunk* m_pNotes[2];  // not owned
  bool m_bBelow;
  double m_dLeftInset;
  double m_dRightInset;
};

// CTieChunk ('tie~'): the piece of a tie in one measure. It draws, on each
// laid-out line, the part of one curve over all its pieces on that line.
class CTieChunk : public CArcChunk {
 public:
  CTieChunk(unsigned int id, CTieChunkData* data);

  CTieChunkData* GetTie() const { return static_cast<CTieChunkData*>(m_pData); }
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  int GetBasePitchEx() const override { return 0; }
  void CreateEditShapePoints(CRectManager<CEditShapePoint>*, std::list<int>&, CStaffRect*) override {}
  void RealizeMoveTo(CEditShapePoint*, int, int, CScoreOperator*) override {}
  // From the lowest to the highest of the four heights, over the piece's
  // stretch; the spare values are set to -1 (lengths not yet computed).
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int lineDistance, std::list<int>& rects,
                                unsigned long flags) override;
};
