// ILaidOutPage: a laid-out page of a part (CQVFPage, built by the layout) as
// the score model sees it when it breaks a part's bars into lines and pages
// and when the score lists its pages. The layout implements it; the part
// owns its pages through this interface (PagesStorageType) and deletes them
// through the virtual destructor.
//
// What the part and the score draw through (geometry pass, rectangles,
// painting, the scanned page instead of the notation) has empty bodies
// here, so that a page made only for page breaking need not draw.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"

class CBitmap;
class CChunk;
class CScoreDC;
class CScoreOperator;
class ILaidOutLine;
class IScoreContext;

class ILaidOutPage {
 public:
  virtual ~ILaidOutPage() = default;

  // Offers a line to the page. The page stretches the line to its usable
  // width and builds the line's staves; when it already holds a line and the
  // line's height plus the used height plus both header reserves exceeds the
  // usable height, or the line's first bar asks for a page break, it answers
  // false and keeps nothing (an empty page takes every line). Otherwise the
  // line is appended (shrunk first when taller than the usable height) and
  // owned by the page, and the answer is true.
  virtual bool AddSystem(ILaidOutLine* line) = 0;
  // The page's height := its first line's height plus both reserves plus the
  // top and bottom margins (the long view's single page); nothing for an
  // empty page.
  virtual void SetHeightToSystemHeight() = 0;

  // The two header reserves of a first page (layout units): which 0 is the
  // title's, 1 the composer's.
  virtual int GetHeaderReserve(int which) const = 0;
  virtual void SetHeaderReserve(int which, int height) = 0;

  // The page's position among all pages of the score.
  virtual int GetPageIndex() const = 0;
  virtual void SetPageIndex(int index) = 0;

  // The lines of the page, top to bottom.
  virtual int GetNumOfSystems() const = 0;
  virtual ILaidOutLine* GetSystem(int n) const = 0;

  // Drawing and layout.
  // The page size in layout units.
  virtual CSize GetDimensions() const { return CSize(0, 0); }
  // The geometry pass: the page and its staves placed in the drawing context.
  virtual void CalculateSelf(CScoreDC*) {}
  // Every line's hit-test rectangles and edit points.
  virtual void CreateRectangles() {}
  // Paints the page; ctx null draws as for printing, clip may be null.
  virtual void Draw(CScoreDC*, IScoreContext*, CRect*) {}
  // The page's scanned image in place of the notation (null: the text).
  virtual void DrawImage(CScoreDC*, CBitmap*, CRect*, CString&) {}
  // Frees the chunk's object rectangles on every line.
  virtual void RemoveAllRectsForChunk(CChunk*) {}
  // Records every line's bar properties (see ILaidOutLine) before a change.
  virtual void StorePositionsFromFirst(CScoreOperator*) {}
  virtual void StorePositionsFromNext(CScoreOperator*) {}
};
