// CGlissChunkData: a glissando ('gli-'), a straight line from one note to a
// later note of the same staff. It has no markers: its two notes bound it,
// and each note links back to it (the first note's outgoing, the second
// note's incoming glissando). CGlissChunk ('gli~') is its piece in each
// measure from the first note's to the second note's; each piece draws the
// whole line clipped to itself.
//
// Record body: the spanner body (markers 0), then the first and the second
// note's identifiers u32 (0 for a missing note).
#pragma once

#include "score-model/elements/CLongChunkPiecedData.h"

class CMidiGlissando;
class CMidiSyncObject;
class CNoteChunk;

const unsigned int IDS_UNDO_DELETE_GLISSANDO = 44080;

class CGlissChunkData : public CLongChunkPiecedData {
 public:
  // The MIDI twin when it is a CMidiGlissando, else null; the setter links one.
  template <class TGroup = CMidiGlissando>
  TGroup* GetCorrespondingMidiGliss() const {
    return dynamic_cast<TGroup*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiGliss(CMidiSyncObject* group) { SetCorrespondingMidiObject(group); }
  // The MIDI glissando takes the MIDI notes of both notes.
  void ReassociateMidi() override;
  static constexpr unsigned long kType = MakeTypeCode("gli-");

  // No notes; the subtype is ignored.
  explicit CGlissChunkData(unsigned int id);
  // Lets go of the second and then the first note.
  ~CGlissChunkData() override;

  // Both notes present and marked to copy.
  bool IsToCopy() const override;
  // Marks both notes when the first note is selected.
  bool SelectedToCopy() override;
  void PrepareLoadData() override;
  bool Load(CQVFLoader& loader) override;
  // The staff as the framework connects it; the notes by list 2.
  void ConnectSelfTo(CScoreObject* object) override;
  // Forgets a note that does not point back at this glissando (a damaged
  // file names one note in two glissandi).
  void OnFinishLoading() override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // The pieces from the first note's measure to the second's; none without
  // both notes. Then the layout.
  void CheckMeasures() override;
  // From the first note's stem to the second's; then the gaps.
  void RecalculateSelf() override;
  bool IsUsefull() override { return m_pFirst != nullptr && m_pSecond != nullptr; }
  void SetEnd(CLongChunkEnd*) override {}
  void RemoveEnd(CLongChunkEnd*) override {}
  // One action: both notes are let go (undo binds them again), then the
  // glissando goes.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  // A copy between the pasted copies of its notes (those that were pasted).
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int) override;
  // Removed when its notes lie on different staves; moved to their staff
  // otherwise.
  void CorrectStaffAttachment(CScoreOperator* op) override;
  // The association atoms' entries.
  bool AssociateChunkDirect(CChunk* chunk) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;

  // The first note given becomes the first note, the next the second.
  void AssociateDirect(CNoteChunk* note);
  void DeassociateDirect(CNoteChunk* note);
  CNoteChunk* GetFirstNote() const { return m_pFirst; }
  CNoteChunk* GetSecondNote() const { return m_pSecond; }
  // The horizontal gaps (in line distances) after the first note and
  // before the second: 0.3 on the stem's side of a note, 1.3 when the line
  // has to pass the note's head.
  void RecalculateDistances();
  double GetStartGap() const { return m_dStartGap; }
  double GetEndGap() const { return m_dEndGap; }

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  CNoteChunk* m_pFirst;   // not owned
  CNoteChunk* m_pSecond;  // not owned
  double m_dStartGap;
  double m_dEndGap;
};

class CGlissChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("gli~");

  CGlissChunk(unsigned int id, CGlissChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The straight line between the two notes, clipped to this piece.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  // A glissando has no edit points.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>*, std::list<int>&, CStaffRect*) override {}
  // A fixed band of one staff step over the piece's width.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
};
