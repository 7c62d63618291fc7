// CJumpChunk: a jump symbol (type code 'repe') attached to a barline: segno,
// coda, to-coda, or one of the D.C., D.S. and Fine texts. Its barline owns
// it; it sits at the barline's position plus its horizontal offset, at its
// own vertical position.
#pragma once

#include "score-model/elements/CChunk.h"

class CBarlineChunk;
class ClipboardData;
class CPasteAssociationsMap;

// Kinds: 0 none, 1 d.c. al coda, 2 d.s. al coda, 3 d.c. al fine, 4 d.c. al
// segno, 5 Fine, 6 segno, 7 d.s. al fine, 8 coda, 9 to coda, 10 none,
// 11 D.C., 12 D.S.
typedef int RepeatType;
const RepeatType REPEAT_LAST_KIND = 12;
const int REPEAT_KIND_COUNT = 13;
// Fourteen staff steps above the bottom line.
const int JUMP_DEFAULT_Y = 0x8800E00;

class CJumpChunk : public CChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("repe");

  CJumpChunk(unsigned int id, RepeatType kind);
  // Leaves its barline's list.
  ~CJumpChunk() override;
  CJumpChunk(const CJumpChunk&) = delete;
  CJumpChunk& operator=(const CJumpChunk&) = delete;

  // A kind outside 0 to 12 becomes 0.
  static RepeatType ValidKind(long long kind);

  RepeatType GetKind() const { return m_nKind; }
  // A kind outside 0 to 12 becomes 0.
  void SetKindDirect(RepeatType kind) { m_nKind = ValidKind(kind); }
  CBarlineChunk* GetBarline() const { return m_pBarline; }
  int GetY() const { return m_nY; }
  int GetXOffset() const { return m_nXOffset; }
  void SetPosDirect(int y, int xOffset) {
    m_nY = y;
    m_nXOffset = xOffset;
  }

  // Stores the owner and joins its list.
  void InsertSelfToBarline(CBarlineChunk* barline);
  // Leaves the owner's list and clears the owner; with destroy, deletes
  // itself (the caller must not use it afterwards).
  void RemoveSelf(bool destroy);
  // The barline identifier in load list 0.
  void SetParentID(unsigned int id);
  // Clears the owner without touching its list (the barline's own cleanup).
  void DetachFromBarline() { m_pBarline = nullptr; }

  // Editing through the score operator.
  // Moves the jump (an atom; the moves of one drag join).
  void SetPos(CScoreOperator* op, int y, int xOffset);
  // One action ("Jump Symbol") hiding or showing the jump.
  void SetHidden(CScoreOperator* op, bool hidden);
  // One action ("Delete Barline" in the undo list, as the jump's removal has
  // always been named) that records the position and the shown state, so
  // that undo restores them, then removes and destroys the jump: the caller
  // must not use it afterwards. True.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // One action ("Barline") attaching a copy of the jump, of the same kind and
  // hidden state, with a new identifier and the default position, to target.
  void PasteCopyOfSelfToBarlineChunk(CBarlineChunk* target, CScoreOperator* op, CPasteAssociationsMap* map,
                                     ClipboardData* clipboard);

  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  void PrepareLoadData() override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;

  // ---- Drawing, hit-testing and dragging (CJumpChunkDrawing.cpp)
  // The symbol at the rectangle's anchor and the jump's height.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool all) override;
  // One edit point at the rectangle's anchor and the jump's height.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                             CStaffRect* rect) override;
  // The edit point was dragged to (x, y): the jump takes height y and moves
  // its offset by x - the point's x (SetPos).
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  // The hit rectangle at barline position x (plus the offset), from four
  // steps above the jump's height to one below, as wide as the kind's
  // symbol in units of unit; appended to rects. The texts get none at the
  // start of a laid-out line, segno and coda none at its end.
  void CalculateRectangles(CRectManager<CStaffRect>* pool, int x, std::list<int>& rects, int unit, bool lineStart,
                           bool lineEnd);

 private:
  CBarlineChunk* m_pBarline;
  RepeatType m_nKind;
  int m_nY;
  int m_nXOffset;
};
