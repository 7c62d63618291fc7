// CEditShapePoint: a pooled edit point, a small drag handle that a chunk puts
// on the page (the ends of a slur, a stem end, a notehead...). Its chunk
// interprets a drag of it. Edit points live in the score's pool
// (CRectManager<CEditShapePoint>) and are named by index.
#pragma once

#include "score-model/elements/CRectManager.h"

class CChunk;
class ILaidOutStaff;

// The kind of movement of an edit point; each chunk class chooses 1, 2 or 3.
enum ESMoveType : int {};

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
};
