// CQVFStaff: one staff of the part as shown in one line of music. Here it
// holds the hit-test side of the staff: the indices of the chunk rectangles
// laid down on it (symbols, barlines, lyrics) and of the edit points of its
// symbols, in the score's pools. Rectangles and points attached to the staff
// name it as their staff; a record given back to its pool takes its index off
// these lists, and the staff gives back what it still holds when it goes.
#pragma once

#include <list>
#include <utility>

#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CRectManager.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutStaff.h"

// ILaidOutStaff is the first and only base: a staff's address is the same as
// either type, and the drawing context keys its staves by it.
class CQVFStaff : public ILaidOutStaff {
 public:
  CQVFStaff(CRectManager<CStaffRect>* rectPool, CRectManager<CEditShapePoint>* pointPool);
  // Gives every chunk rectangle and edit point back to its pool.
  ~CQVFStaff() override;
  CQVFStaff(const CQVFStaff&) = delete;
  CQVFStaff& operator=(const CQVFStaff&) = delete;

  // Removes every occurrence of the index from the lyric list when the
  // rectangle is a lyric rectangle, else from the barline list when it is a
  // barline rectangle, else from the object list.
  void RemoveRect(int index) override;
  // Removes every occurrence of the index from the edit point list.
  void RemoveEditShapePoint(int index) override;

  // Detaches and frees every lyric rectangle; unless lyricsOnly, every
  // object and barline rectangle too. The lists concerned are emptied.
  void RemoveChunkRectangles(bool lyricsOnly);
  // Detaches and frees every edit point and empties the list.
  void RemoveEditShapePoints();

  // Frees every object rectangle of the chunk.
  void RemoveAllRectsForChunk(CChunk* chunk);
  // The object list sorted by area, smallest first, equal areas in the
  // order the builders made them; the staff then attached to every object
  // and barline rectangle. (The end of a full rectangle build.)
  void SortAndAttachObjectRects();

  // The rectangle under a point: x in layout units of the line (the staff's
  // left subtracted), staffPosition a pitch number with its staff flag. The
  // object list is searched first (smallest first), then the barlines; the
  // first rectangle containing the point, edges included, whose chunk
  // accepts the command wins. False and null when none does.
  bool FindStaffRect(int x, int staffPosition, int voice, unsigned int commandMask,
                     unsigned long command, CStaffRect*& found);
  // The index of the event's first object rectangle; -1 when it has none.
  int FindStaffRectForVerticalEvent(CChunk* event);
  // The indices of the object rectangles whose chunks accept the command and
  // that overlap the rectangle (staff coordinates: x from the staff's left,
  // packed positions), edges touching included; the rubber band's test.
  std::list<int> FindRectsInBand(const CRect& band, int voice, unsigned int commandMask,
                                 unsigned long command);

  // On an ossia staff only what lies under an ossia can be hit: the zones
  // are the stretches of the ossia pieces' rectangles, and every other
  // object rectangle that touches no zone is freed.
  void CalculateOssiaZones();
  void RemoveOssiaInvisibleRectangles();

  // Where the staff's measure area starts on its line (layout units).
  int GetLeft() const { return m_nLeft; }
  void SetLeft(int left) { m_nLeft = left; }
  int GetLineDistance() const override { return m_nLineDistance; }
  void SetLineDistance(int distance) { m_nLineDistance = distance; }
  bool IsOssia() const override { return m_bOssia; }
  void SetOssia(bool ossia) { m_bOssia = ossia; }

  // The lists the rectangle and edit point builders fill.
  std::list<int>& GetObjectRects() { return m_ObjectRects; }
  std::list<int>& GetBarlineRects() { return m_BarlineRects; }
  std::list<int>& GetLyricRects() { return m_LyricRects; }
  std::list<int>& GetEditShapePoints() { return m_EditShapePoints; }
  CRectManager<CStaffRect>* GetRectPool() const { return m_pRectPool; }
  CRectManager<CEditShapePoint>* GetEditShapePointPool() const { return m_pPointPool; }

 private:
  // Detaches each rectangle of the list from this staff and frees it, then
  // empties the list.
  void FreeRects(std::list<int>& rects);

  CRectManager<CStaffRect>* m_pRectPool;        // the score's pool; not owned
  CRectManager<CEditShapePoint>* m_pPointPool;  // the score's pool; not owned
  std::list<int> m_ObjectRects;   // symbols, smallest area first
  std::list<int> m_BarlineRects;  // barlines
  std::list<int> m_LyricRects;    // lyrics
  std::list<int> m_EditShapePoints;
  // The stretches (left, right) of the ossia pieces on an ossia staff.
  std::list<std::pair<int, int>> m_OssiaZones;
  int m_nLeft = 0;
  int m_nLineDistance = 0;
  bool m_bOssia = false;
};
