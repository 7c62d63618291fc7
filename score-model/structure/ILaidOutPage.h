// ILaidOutPage: a laid-out page of a part (CQVFPage, built by the layout) as
// the score model sees it when it breaks a part's bars into lines and pages
// and when the score lists its pages. The layout implements it; the part
// owns its pages through this interface (PagesStorageType) and deletes them
// through the virtual destructor.
#pragma once

class ILaidOutLine;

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
};
