// CEditShapePoint: a pooled edit point, a small drag handle that a chunk puts
// on the page (the ends of a slur, a stem end, a notehead...). Its chunk
// interprets a drag of it. Edit points live in the score's pool
// (CRectManager<CEditShapePoint>) and are named by index.
#pragma once

#include "score-model/elements/CRectManager.h"

class CChunk;
class CScoreOperator;
class ILaidOutStaff;

// The kind of movement of an edit point; each chunk class chooses 1, 2 or 3.
enum ESMoveType : int {};

// What finds an edit point again after the rectangles were rebuilt during a
// drag: its chunk's important identifier, its move type and its key.
struct EditShapeKey {
  unsigned int m_nID = 0;
  int m_nMoveType = 0;
  int m_nKey = 0;
  bool operator==(const EditShapeKey& other) const {
    return m_nID == other.m_nID && m_nMoveType == other.m_nMoveType && m_nKey == other.m_nKey;
  }
};

// Point flag: the point moves freely along the staff, not inside a measure.
const unsigned long EDITPOINT_FREE_ON_STAFF = 2;

class CEditShapePoint {
 public:
  CEditShapePoint();

  // Called by the pool when it hands the index out: no staff, no owner,
  // unpaired, no flags.
  void Initialize(CRectManager<CEditShapePoint>* pool, int index);
  // Stores the position, the move type, the owner and the kind, and the owner
  // records the point (AddEditShapePoint).
  void Set(int x, int y, ESMoveType type, CChunk* owner, int kind);
  void SetStaff(ILaidOutStaff* staff) { m_pStaff = staff; }
  // Called by the pool when the index goes back: the owner and the staff
  // drop the index, a partner is unpaired, and the item is marked free.
  void Free();
  // Pairs this point with the live point at index other; a previous partner
  // of either is unpaired first.
  void ConnectWith(int other);
  // The partner, or null when unpaired.
  CEditShapePoint* GetPair() const;

  EditShapeKey GetKey() const;
  // A spanner piece's data highlights the symbols it is attached to.
  void BeginDraging();
  // The chunk is ready to move together with other selected symbols.
  bool ReadyForMultiMove() const;
  // A drag of the point to (x, y): x in layout units of the staff's line,
  // y a packed staff position. A chunk ready for a multiple move moves every
  // point of the staff with the same key by the displacement; otherwise the
  // chunk performs the move (RealizeMovePointTo). The point itself keeps its
  // position: the chunk records its change through the operator.
  void MovePointTo(int x, int y, CScoreOperator* op);
  void MovePointBy(int dx, int dy, CScoreOperator* op);
  // Hands the move to the chunk with x made measure-relative (or, for a
  // point free on the staff, relative to the staff's left); nothing when no
  // measure lies under x.
  void RealizeMovePointTo(int x, int y, CScoreOperator* op);
  // Where the point was drawn last (drawing-context units).
  int GetScreenX() const { return m_nScreenX; }
  int GetScreenY() const { return m_nScreenY; }
  void SetScreenPos(int x, int y) {
    m_nScreenX = x;
    m_nScreenY = y;
  }

  CChunk* GetOwner() const { return m_pOwner; }
  ILaidOutStaff* GetStaff() const { return m_pStaff; }
  CRectManager<CEditShapePoint>* GetPool() const { return m_pPool; }
  int GetIndex() const { return m_nIndex; }
  int GetPairIndex() const { return m_nPair; }
  int GetKind() const { return m_nKind; }
  ESMoveType GetMoveType() const { return m_moveType; }
  // Point flags: 1 and 2 place the point relative to the staff.
  unsigned long GetFlags() const { return m_nFlags; }
  void SetFlags(unsigned long flags) { m_nFlags = flags; }
  int GetX() const { return m_nX; }
  int GetY() const { return m_nY; }
  // What a dragged x is corrected by before it reaches the owner (a
  // spanner's start or end offset).
  int GetOffset() const { return m_nOffset; }
  void SetOffset(int offset) { m_nOffset = offset; }

 private:
  // Unpairs the partner (when it names this point) and this point.
  void Unpair();

  CRectManager<CEditShapePoint>* m_pPool;  // the owning pool; null while the item is free
  int m_nIndex;
  ILaidOutStaff* m_pStaff;  // the staff whose list holds the index; null when detached
  CChunk* m_pOwner;         // the chunk the point belongs to; not owned
  int m_nKind;              // which point of the chunk this is (5 a stem end, 6 a notehead...)
  ESMoveType m_moveType;
  int m_nPair;  // index of the partner, -1 when none
  int m_nX;     // layout units from the start of the staff's measure area
  int m_nY;     // pitchEx
  unsigned long m_nFlags = 0;
  int m_nOffset = 0;
  int m_nScreenX = 0;
  int m_nScreenY = 0;
};
