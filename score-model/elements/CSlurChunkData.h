// CSlurChunkData ('slu-'): a slur, the arc between a start marker ('slu[')
// and an end marker ('slu]'). It collects the stems between its markers in
// its voice (all voices for -1), can be turned up or down and shaped, and
// keeps the percentage by which the notes under it are lengthened in
// playback (the low 7 bits of the extension value; bit 7 set: no
// lengthening). Its pieces are CSlurChunk ('slu~').
//
// A new slur: both ends at height 0x8800a00, both control points at
// (600, 375), voice -1, extension from hidden setting 1027, flag 0.
//
// Record body: the arc body (45 bytes), voice i8, extension u8, flag u8.
// Loading gives an end height that names no staff the own staff's
// reference 0x8000000.
#pragma once

#include <list>

#include "score-model/elements/CArcChunkData.h"

class CMidiSlur;
class CMidiSyncObject;
class CStemChunk;
class CVerticalEventChunk;

// Undo names of the slur's actions.
const unsigned int IDS_UNDO_DELETE_SLUR = 44055;
const unsigned int IDS_UNDO_SLUR_EXTENSION = 44105;
// The hidden setting that gives a new slur's playback lengthening.
const unsigned int HIDDEN_PROPERTY_SLUR_EXTENSION = 1027;
// The editor's command for a slur.
const unsigned int SLUR_COMMAND = 16436;

class CSlurChunkData : public CArcChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("slu-");
  static constexpr unsigned long kStartType = MakeTypeCode("slu[");
  static constexpr unsigned long kEndType = MakeTypeCode("slu]");
  static constexpr unsigned long kPieceType = MakeTypeCode("slu~");

  explicit CSlurChunkData(unsigned int id);
  // Lets go of its stems; the base destroys the pieces and detaches the
  // markers.
  ~CSlurChunkData() override;

  // A slur from (m1, pos1) to (m2, pos2) on m1's staff, through atoms.
  static CSlurChunkData* Create(CScoreOperator* op, CMeasure* m1, int pos1, CMeasure* m2, int pos2);

  // Slots of the spanner.
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // The base's layout; the total length goes to point 3's x.
  void RecalculateSelf() override;
  bool IsUsefull() override { return GetStartEnd() != nullptr && GetEndEnd() != nullptr; }
  // One action (44055): the voice, hidden flag, shape points and extension
  // recorded for undo, the markers deleted, then the slur.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  int GetVoice() const override { return m_nVoice; }
  void SetVoice(int voice) override { m_nVoice = voice; }
  int GetBegOffset(int lineDistance) const override { return -((lineDistance * 9 / 8) / 2); }
  int GetEndOffset(int lineDistance) const override { return (lineDistance * 9 / 8) / 4; }
  // Nothing into a tablature staff; both target measures are found before
  // anything is made; the copy takes this slur's shape, moved by the
  // interval between the first notes.
  void PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int, int shift) override;
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* other) override;
  void Reassociate() override { ReassociateStems(); }
  void CheckMeasuresBeforeLayOut() override { CheckMarkerPieces(); }
  // The MIDI slur takes the notes of every associated stem.
  void ReassociateMidi() override;
  // The MIDI twin when it is a CMidiSlur, else null; the setter links one.
  template <class TGroup = CMidiSlur>
  TGroup* GetCorrespondingMidiSlur() const {
    return dynamic_cast<TGroup*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiSlur(CMidiSyncObject* group) { SetCorrespondingMidiObject(group); }
  void HighlightAssociated(bool on) override;
  // Cuts every link without touching the linked objects (a failed load).
  void ReleaseForDisposal();

  // Playback lengthening.
  virtual int GetExtendDurationValue() const { return m_nExtension & 0x7f; }
  virtual bool IsNoExtendDuration() const { return (m_nExtension & 0x80) != 0; }
  virtual void SetExtendDurationValue(int value, bool extend);
  int GetExtensionField() const { return m_nExtension; }
  bool GetFlag() const { return m_bFlag; }
  void ChangeExtendDurationValue(CScoreOperator* op, int value, bool extend);

  // Shape.
  // Places the ends above (below) the first and last stem and optimises.
  void GetPositionFromStems(CScoreOperator* op, bool below);
  void SetDirection(CScoreOperator* op, bool up);
  void OptimizeShape(CScoreOperator* op);
  int GetYPosition(bool left) const { return m_Points[left ? 0 : 3].y; }
  void SetYPosition(CScoreOperator* op, bool left, int y);
  // Curves downwards.
  bool IsSmile() const { return m_Points[1].y < 0; }

  // Stems.
  void AssociateStem(CStemChunk* stem);
  void DeassociateStem(CStemChunk* stem);
  void DeassociateAllStems();
  // A stem being destroyed leaves the slur's stems (without being told).
  bool DeassociateChunkDirect(CChunk* chunk) override;
  // The stems between the markers in the slur's voice.
  void ReassociateStems();
  const CStemChunkList& GetStems() const { return m_Stems; }
  CStemChunk* GetFirstStem() const { return m_Stems.empty() ? nullptr : m_Stems.front(); }
  CStemChunk* GetLastStem() const { return m_Stems.empty() ? nullptr : m_Stems.back(); }
  bool IsFirst(const CVerticalEventChunk* event) const;
  bool IsLast(const CVerticalEventChunk* event) const;
  // Runs of consecutive stems of one vertical event.
  int GetNumVerticalEvents() const;

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  void ChangePoint(CScoreOperator* op, int index, CPoint point);

  CStemChunkList m_Stems;  // not owned
  int m_nVoice;
  int m_nExtension;
  bool m_bFlag;
};

// CSlurChunk ('slu~'): the piece of a slur in one measure: its share of
// the one curve from the slur's left end to its right end.
class CSlurChunk : public CArcChunk {
 public:
  CSlurChunk(unsigned int id, CSlurChunkData* data);

  CSlurChunkData* GetSlur() const { return static_cast<CSlurChunkData*>(m_pData); }
  // The four points of the curve for the rectangle: the ends lie beyond the
  // piece by the lengths before and after; with offsets the inner ends move
  // by the slur's offsets and the control points are kept between the ends.
  void CalculateControllPoints(CPoint* out, CStaffRect* rect, bool withOffsets) const;

  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect*) override { return SLUR_COMMAND; }
  int GetBasePitchEx() const override { return 0; }
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int lineDistance, std::list<int>& rects,
                                unsigned long flags) override;
  // Points 0 and 1 on the first piece, 2 and 3 on the last, in pairs.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
};
