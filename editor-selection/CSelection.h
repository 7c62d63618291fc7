// CSelection: what a rubber band or a click selected in the score editor:
// hit-test rectangles of symbols, their chunks, the measures caught, and the
// band that made them. Every pointer is borrowed: a selection owns none of
// the objects it lists, nor its band (the editing controller owns that).
#pragma once

#include <list>

#include "framework/foundation/CRect.h"

class CChunk;
class CStaffRect;
class CMeasure;
class CSelectionRect;

class CSelection {
 public:
  CSelection() = default;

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

  // Adds a chunk to the selected chunks (in the order given).
  void AddChunk(CChunk* chunk) { m_chunks.push_back(chunk); }
  std::list<CChunk*>& GetChunks() { return m_chunks; }

  std::list<CStaffRect*>& GetStaffRects() { return m_staffRects; }
  // The selected measures; the layout appends the measures a band overlaps.
  std::list<CMeasure*>& GetMeasures() { return m_measures; }

 private:
  std::list<CStaffRect*> m_staffRects;
  std::list<CMeasure*> m_measures;
  std::list<CChunk*> m_chunks;
  CSelectionRect* m_pSelectionRect = nullptr;
  CRect m_rect;
};
