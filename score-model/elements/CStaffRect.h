// CStaffRect: a pooled hit-test rectangle. A chunk lays down one or more on
// every laid-out staff it is drawn on; the editor finds symbols by them and
// drawing walks them. The rectangles live in the score's pool
// (CRectManager<CStaffRect>) and are named by index everywhere: the pool
// moves its items when it grows.
//
// Coordinates: x in layout units from the start of the staff's measure area,
// top and bottom as pitchEx values. The rectangle is kept normalised.
#pragma once

#include "framework/foundation/CRect.h"
#include "score-model/elements/CRectManager.h"

class CChunk;
class CClefChunk;
class CScoreDC;
class ILaidOutStaff;

// Kind flags of a rectangle (0 for an ordinary symbol).
const unsigned long STAFFRECT_LYRIC = 16;
const unsigned long STAFFRECT_BARLINE = 32;
// Marks of a barline rectangle: the barline opens its laid-out line, closes
// it, or is the start repeat drawn after the clef and signatures of a line
// that opens with a repeat barline.
const unsigned long STAFFRECT_LINE_START = 4;
const unsigned long STAFFRECT_LINE_END = 8;
const unsigned long STAFFRECT_LINE_START_REPEAT = 64;

class CStaffRect {
 public:
  CStaffRect();

  // Called by the pool when it hands the index out: no staff, no chunk, no
  // kind flags, an empty rectangle.
  void Initialize(CRectManager<CStaffRect>* pool, int index);
  // Stores the rectangle from two corners (smaller values first), the anchor
  // and the chunk, and registers the rectangle with the chunk (AddRect).
  void Set(CChunk* chunk, int x1, int y1, int x2, int y2, int anchorX);
  // Stores the chunk; a chunk that is not null records the rectangle.
  void SetChunk(CChunk* chunk);
  void SetStaff(ILaidOutStaff* staff) { m_pStaff = staff; }
  // Called by the pool when the index goes back: the chunk and the staff
  // drop the index, and the item is marked free (no pool, chunk or staff).
  void Free();

  // Draws the chunk of the rectangle: adds 1 when the chunk is selected, 2
  // when highlighted and 16 when hidden to the flags, and calls the chunk's
  // Draw. Nothing without a chunk. The clip rectangle is not consulted.
  void Draw(CScoreDC* dc, unsigned long flags, CRect* clip, bool b);

  CChunk* GetChunk() const { return m_pChunk; }
  ILaidOutStaff* GetStaff() const { return m_pStaff; }
  CRectManager<CStaffRect>* GetPool() const { return m_pPool; }
  int GetIndex() const { return m_nIndex; }
  const CRect& GetRect() const { return m_rect; }
  int GetAnchorX() const { return m_nAnchorX; }
  unsigned long GetFlags() const { return m_nFlags; }
  void SetFlags(unsigned long flags) { m_nFlags = flags; }
  // The clef in force where a key signature's rectangle stands; null for
  // other rectangles.
  CClefChunk* GetClef() const { return m_pClef; }
  void SetClef(CClefChunk* clef) { m_pClef = clef; }

 private:
  CRect m_rect;             // left, top, right, bottom
  ILaidOutStaff* m_pStaff;  // the staff whose lists hold the index; null when detached
  CChunk* m_pChunk;         // the symbol; not owned
  CRectManager<CStaffRect>* m_pPool;  // the owning pool; null while the item is free
  int m_nIndex;                       // the item's index in its pool
  int m_nAnchorX;                     // the horizontal position the builder gives
  unsigned long m_nFlags;             // kind flags: STAFFRECT_LYRIC, STAFFRECT_BARLINE, ...
  CClefChunk* m_pClef;                // not owned
};
