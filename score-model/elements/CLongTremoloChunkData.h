// CLongTremoloChunkData ('tre-'): a two-note tremolo, the spanner that joins
// two stems whose notes alternate rapidly. It has no markers: its two stems
// bound it, and each stem links back to it. While a stem belongs to a
// tremolo it counts half its written value in the measure, so the two
// written values together fill the time of one. CLongTremoloChunk ('tre~')
// is its piece in each measure from the first stem's to the second stem's;
// each piece draws the strokes between the stems clipped to itself.
//
// Record body: the spanner body (markers 0), then the first and the second
// stem's identifiers u32 (0 for a missing stem) and the stroke count u8.
#pragma once

#include "score-model/elements/CLongChunkPiecedData.h"

class CMidiAltTremolo;
class CMidiSyncObject;
class CStemChunk;

// The spanner property of the stroke count.
const LongChunkProperty LONG_PROPERTY_TREMOLO_STROKES = 2;
// Undo names of the editor's insertion and deletion of a tremolo.
const unsigned int IDS_UNDO_LONG_TREMOLO = 44192;
const unsigned int IDS_UNDO_DELETE_LONG_TREMOLO = 44193;

class CLongTremoloChunkData : public CLongChunkPiecedData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tre-");

  // No stems, one stroke.
  explicit CLongTremoloChunkData(unsigned int id);
  // Lets go of the second and then the first stem.
  ~CLongTremoloChunkData() override;

  // A new tremolo on the first stem's staff joining both stems: through the
  // creation and association atoms when the operator keeps an undo history,
  // else directly (the identifier from the operator, or from the staff's
  // generator without one). Null when it could not be made.
  static CLongTremoloChunkData* CreateTremolo(CScoreOperator* op, CStemChunk* first, CStemChunk* second);

  // Both stems present and marked to copy.
  bool IsToCopy() const override;
  void PrepareLoadData() override;
  bool Load(CQVFLoader& loader) override;
  // The staff as the framework connects it; the stems by list 2 (each stem
  // links itself back).
  void ConnectSelfTo(CScoreObject* object) override;
  // Forgets a stem that does not point back at this tremolo.
  void OnFinishLoading() override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // Hidden when a stem is missing or either stem is hidden.
  bool IsHidden() const override;
  // The pieces from the first stem's measure to the second's; none without
  // both stems. The layout is left to RecalculateSelf.
  void CheckMeasures() override;
  // From the first stem's position to the second's; then the free ends of
  // both stems.
  void RecalculateSelf() override;
  bool IsUsefull() override { return m_pFirst != nullptr && m_pSecond != nullptr; }
  void SetEnd(CLongChunkEnd*) override {}
  void RemoveEnd(CLongChunkEnd*) override {}
  // Within the caller's operation: the strokes back to 1 and both stems let
  // go (so that undo restores them), then the tremolo goes.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  int GetProperty(LongChunkProperty key) const override;
  void SetPropertyDirect(LongChunkProperty key, int value) override;
  // The first stem's voice, else the second's, else -1.
  int GetVoice() const override;
  // A copy between the pasted copies of its stems, with the same strokes.
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int) override;
  // Removed when its stems lie on different staves; moved to their staff
  // otherwise.
  void CorrectStaffAttachment(CScoreOperator* op) override;
  // The association atoms' entries.
  bool AssociateChunkDirect(CChunk* chunk) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;

  // The MIDI group that plays the alternation (null when absent or of
  // another class); the setter links both ways. The group takes the notes
  // of both stems on ReassociateMidi.
  template <class TGroup = CMidiAltTremolo>
  TGroup* GetCorrespondingMidiTremolo() const {
    return dynamic_cast<TGroup*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiTremolo(CMidiSyncObject* group) { SetCorrespondingMidiObject(group); }
  void ReassociateMidi() override;

  // Stems.
  CStemChunk* GetFirstStem() const { return m_pFirst; }
  CStemChunk* GetLastStem() const { return m_pSecond; }
  // The other stem: the first unless it is the given one.
  CStemChunk* GetPair(const CStemChunk* stem) const { return m_pFirst != stem ? m_pFirst : m_pSecond; }
  // The stem fills the first free slot and links back.
  void AssociateDirect(CStemChunk* stem);
  void DeassociateDirect(CStemChunk* stem);
  // Through the association atoms when the operator keeps an undo history,
  // else directly.
  void AssociateStem(CScoreOperator* op, CStemChunk* stem);
  void DeassociateStem(CScoreOperator* op, CStemChunk* stem);
  // The first stem's inversion, else the second's; false without stems.
  bool IsInverted() const;

  // Strokes and layout.
  int GetNum() const { return m_nStrokes; }
  void SetNumDirect(int strokes);
  int GetFirstEnd() const { return m_nFirstEnd; }
  int GetSecondEnd() const { return m_nSecondEnd; }

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  CStemChunk* m_pFirst;   // not owned
  CStemChunk* m_pSecond;  // not owned
  int m_nStrokes;
  int m_nFirstEnd;
  int m_nSecondEnd;
};

class CLongTremoloChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tre~");

  CLongTremoloChunk(unsigned int id, CLongTremoloChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The strokes between the stems' free ends, clipped to this piece.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // The data's removal; true.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  // A tremolo has no edit points.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>*, std::list<int>&, CStaffRect*) override {}
  void RealizeMoveTo(CEditShapePoint*, int, int, CScoreOperator*) override {}
  int GetBasePitchEx() const override { return 0; }
  // A fixed band of one staff step over the piece's width.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
};
