// CSelection: what a rubber band or a click selected in the score editor:
// hit-test rectangles of symbols, their chunks, the measures caught, and the
// band that made them. Every pointer is borrowed: a selection owns none of
// the objects it lists, nor its band (the editing controller owns that).
// Selecting and highlighting set flags on the score objects; the selection
// itself draws nothing and changes no score data.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"

class CChunk;
class CEMFPalettes;
class CStaffRect;
class CMeasure;
class CSelectionRect;
class CSystemManager;
class IScoreContext;

class CSelection {
 public:
  CSelection() = default;
  // Copies the three lists, the band pointer (shared) and the rectangle.
  CSelection(const CSelection&) = default;
  CSelection& operator=(const CSelection&) = default;

  // Appends a rectangle, in the order the layout reports it.
  void AddStaffRect(CStaffRect* rect) { m_staffRects.push_back(rect); }
  // The layout reports every rectangle outside the band here. A band's
  // selection is always built from an emptied list, so this changes nothing.
  void RemoveStaffRect(CStaffRect*) {}
  bool IsInSelection(const CStaffRect* rect) const;
  bool IsInSelection(const CMeasure* measure) const;

  // Stores the band (null for none) and takes its zoomed begin and end
  // points as the selection's rectangle, not normalised.
  void SetSelectionRect(CSelectionRect* band);
  CSelectionRect* GetSelectionRect() const { return m_pSelectionRect; }
  const CRect& GetRect() const { return m_rect; }
  void SetRect(const CRect& rect) { m_rect = rect; }

  // Adds a chunk to the selected chunks (in the order given; duplicates are
  // kept).
  void AddChunk(CChunk* chunk) { m_chunks.push_back(chunk); }
  std::list<CChunk*>& GetChunks() { return m_chunks; }

  std::list<CStaffRect*>& GetStaffRects() { return m_staffRects; }
  // The selected measures; the layout appends the measures a band overlaps.
  std::list<CMeasure*>& GetMeasures() { return m_measures; }

  // Clear empties the rectangles only, ClearChunks the chunks only; the
  // measures stay in both cases.
  void Clear() { m_staffRects.clear(); }
  void ClearChunks() { m_chunks.clear(); }
  bool IsEmpty() const { return m_staffRects.empty() && m_chunks.empty() && m_measures.empty(); }
  // The first and last chunk; the list must not be empty.
  CChunk* GetFirstChunk() const { return m_chunks.front(); }
  CChunk* GetLastChunk() const { return m_chunks.back(); }

  // The chunks again from the rectangles: those whose symbol takes the
  // palette's present tool and command, in the rectangles' order.
  void GetChunks(CEMFPalettes* pal);
  // Marks every chunk selected, then every measure.
  void Select();
  // Unmarks the chunks of the rectangles that take the palette's tool.
  void Unselect(CEMFPalettes* pal);
  // Draws every rectangle's symbol and switches every measure's highlight
  // through the editing context (mode passed on as it is).
  void Highlight(IScoreContext* ctx, int mode);
  // The voice all chunks share: -2 without chunks, -1 when they differ.
  int GetVoiceForSelection() const;

  // The smallest and largest bar index (position in the part) and printed
  // bar number of the measures; 0x7fffffff and -1 without measures.
  int FindFirstSelectedMeasureIdx() const;
  int FindLastSelectedMeasureIdx() const;
  int FindFirstSelectedMeasureNumber() const;
  int FindLastSelectedMeasureNumber() const;
  // The measure that comes first in reading order (top staff first, then
  // leftmost bar), only on staff index staff unless it is -1; null for none.
  CMeasure* FindFirstSelectedMeasureOnStaff(int staff) const;
  // The measures widened to the whole block of staves by bars they span,
  // staff by staff, left to right, each highlighted.
  void SelectMeasuresRange(CSystemManager* grid);
  // The measures become those holding the selected chunks (measure symbols
  // and stems); without any the former measures stay.
  void GetMeasuresFromChunks();
  // A new selection (the caller's) of this one's rectangles and measures
  // not in other, in this one's order; no chunks, no band.
  CSelection* Substract(CSelection* other) const;

 private:
  std::list<CStaffRect*> m_staffRects;
  std::list<CMeasure*> m_measures;
  std::list<CChunk*> m_chunks;
  CSelectionRect* m_pSelectionRect = nullptr;
  CRect m_rect;
};
