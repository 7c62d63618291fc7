// CStaffRect: a pooled hit-test rectangle. A chunk lays down one or more on
// every laid-out staff it is drawn on; the editor finds symbols by them and
// drawing walks them. The rectangles live in the score's pool
// (CRectManager<CStaffRect>) and are named by index everywhere: the pool
// moves its items when it grows.
//
// Coordinates: x in layout units from the start of the staff's measure area,
// top and bottom as pitchEx values. The rectangle is kept normalised.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "score-model/elements/CEditShapePoint.h"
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
  // Moves the rectangle up (positive) or down by `delta` pitchEx units; its
  // chunk, anchor and width stay.
  void MoveVertically(int delta) {
    m_rect.top += delta;
    m_rect.bottom += delta;
  }
  // Called by the pool when the index goes back: the chunk and the staff
  // drop the index, and the item is marked free (no pool, chunk or staff).
  void Free();

  // Draws the chunk of the rectangle: nothing when a clip rectangle (device
  // units) is given and the rectangle lies outside it horizontally, nothing
  // without a chunk; otherwise adds 1 when the chunk is selected, 2 when
  // highlighted and 16 when hidden to the flags and calls the chunk's Draw.
  void Draw(CScoreDC* dc, unsigned long flags, CRect* clip, bool b);
  // The chunk's DrawAll; nothing without a chunk.
  void DrawAll(CScoreDC* dc, void* staff, unsigned long flags, bool b);
  // A vertical event's lyric syllables between its neighbours on the staff
  // (null at either end); other chunks draw nothing here.
  void DrawLyric(CScoreDC* dc, CStaffRect* previous, CStaffRect* next);
  // The chunk's edit points for this rectangle, when it lies on a staff (a
  // barline on an ossia staff has none).
  void CalculateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points);

  // The chunk's highlight, voice (-1 without a chunk) and answer whether an
  // editing command applies to it (false without a chunk).
  void Highlight();
  void Unhighlight();
  int GetVoice() const;
  bool IsOperationRealizable(int voice, unsigned int commandMask, unsigned long command);
  // Whether y lies below the rectangle's middle in value (above it on the
  // staff: positions grow upwards).
  bool IsInUpperPart(int y) const { return (m_rect.top + m_rect.bottom) / 2 < y; }
  // The line distance of the staff the rectangle lies on; 0 when detached.
  int GetLineDistance() const;
  // min(height, 65535) x min(width, 65535): the area the object list is
  // sorted by, smallest first.
  unsigned int GetSize() const;
  // Whether r overlaps the rectangle, edges touching included.
  bool ClippingRects(const CRect* r) const;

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
  // Two values a chunk keeps with its rectangle (a tie: the lengths of its
  // pieces before and after this one on the same line); 0 when handed out.
  int GetSpare(int i) const { return i == 0 ? m_nSpare[0] : m_nSpare[1]; }
  void SetSpare(int i, int value) { m_nSpare[i == 0 ? 0 : 1] = value; }

 private:
  CRect m_rect;             // left, top, right, bottom
  ILaidOutStaff* m_pStaff;  // the staff whose lists hold the index; null when detached
  CChunk* m_pChunk;         // the symbol; not owned
  CRectManager<CStaffRect>* m_pPool;  // the owning pool; null while the item is free
  int m_nIndex;                       // the item's index in its pool
  int m_nAnchorX;                     // the horizontal position the builder gives
  unsigned long m_nFlags;             // kind flags: STAFFRECT_LYRIC, STAFFRECT_BARLINE, ...
  CClefChunk* m_pClef;                // not owned
  int m_nSpare[2] = {0, 0};
};
