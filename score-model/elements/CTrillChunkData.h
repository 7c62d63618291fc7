// CTrillChunkData: a trill ('tri-') over the stems of one staff from its
// start marker 'tri[' to its end marker 'tri]': the trill sign (with the
// upper note's accidental) and a wave to the end. Its value is the trill's
// speed in notes per quarter (low 6 bits), its accidental the alteration of
// the upper note (0 none, 128 sharp, 192 double sharp, 32 flat, 48 double
// flat, 8 natural). CTrillChunk ('tri~') is its piece in a measure.
//
// Record body: the spanner body, then voice u8 (0xFF is -1; files above
// version 528), value u16, accidental u8 (above 519), base pitchEx i32
// (above 528). All four are always written.
#pragma once

#include "score-model/elements/CStemLongChunkData.h"

class CMidiSyncObject;
class CMidiTrill;

const unsigned int IDS_UNDO_DELETE_TRILL = 44077;
const unsigned int IDS_UNDO_TRILL_ACCIDENTAL = 44078;
const unsigned int IDS_UNDO_TRILL_SPEED = 44107;
// The hidden setting that gives a new trill its speed.
const unsigned int HIDDEN_PROPERTY_TRILL_VALUE = 1030;

class CTrillChunkData : public CStemLongChunkData {
 public:
  // The MIDI twin when it is a CMidiTrill, else null; the setter links one.
  template <class TGroup = CMidiTrill>
  TGroup* GetCorrespondingMidiTrill() const {
    return dynamic_cast<TGroup*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiTrill(CMidiSyncObject* group) { SetCorrespondingMidiObject(group); }
  static constexpr unsigned long kType = MakeTypeCode("tri-");
  static const int kDefaultPitchEx = 0x08801000;

  // Voice -1, accidental 0, the speed from the hidden setting.
  explicit CTrillChunkData(unsigned int id);
  ~CTrillChunkData() override;

  static CTrillChunkData* Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end, int endPos);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  bool IsUsefull() override { return true; }
  int GetAccidental() const override { return m_nAccidental; }
  // One action: accidental, voice, hidden state and height of a new trill
  // are recorded first, the speed in every case, so that undo brings back
  // the present ones; then the markers and the trill go.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  bool HasBasePitchEx() const override { return true; }
  int GetBasePitchEx() const override { return m_nBasePitchEx; }
  void SetBasePitchEx(int pitchEx) override { m_nBasePitchEx = pitchEx; }
  int GetEndOffset(int unit) const override { return unit * 9 / 8; }
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int offset) override;
  // The voice and the speed are taken over.
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) override;
  // The speed in notes per quarter: the low 6 bits of the stored value.
  int GetValue() const { return m_nValue & 0x3f; }
  // Stores the value and has the staff's MIDI recalculated.
  void SetValue(int value);
  void SetAccidentalDirect(unsigned char accidental) { m_nAccidental = accidental; }
  // Each one undoable action.
  void ChangeValue(CScoreOperator* op, int value);
  void ChangeAccidental(CScoreOperator* op, unsigned char accidental);

  // After recognition: a start marker within a notehead's width of an
  // event moves just before it (and an end marker in the same measure just
  // after it), so that the trill covers exactly that event.
  void PostRecog_SetupPosition();

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;
  // The stem's list of trills.
  void LinkStem(CStemChunk* stem, bool link) override;

 private:
  int m_nBasePitchEx;
  int m_nValue;
  unsigned char m_nAccidental;
};

class CTrillChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("tri~");

  CTrillChunk(unsigned int id, CTrillChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The trill sign on the first piece and the wave of the whole line
  // clipped to this piece.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // 16440.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  void ChangeAccidental(CScoreOperator* op, unsigned char accidental);
};
