// CPageInfo: a page template: the size and margins of a printed page in
// layout units (1/9144 inch), its paper form and orientation, a name and the
// page position it serves. Templates travel in the native score stream, in
// the page-layout library and, for old files, in the 1.x page record.
#pragma once

#include "framework/foundation/CString.h"
#include "services/CUnit.h"

class CQVFLoader;
class CQVFSaver;

// Orientation codes of a template.
enum { PAGE_PORTRAIT = 0, PAGE_LANDSCAPE = 1, PAGE_ORIENTATION_UNSPECIFIED = 2 };

// The page positions a part keeps a template for; 5 marks none.
enum PagePosition : int {
  PAGE_POSITION_NORMAL = 0,
  PAGE_POSITION_FIRST = 1,
  PAGE_POSITION_LEFT = 2,
  PAGE_POSITION_RIGHT = 3,
  PAGE_POSITION_NONE = 5,
};

// Paper sizes in layout units: the width is A4's for form 1 and Letter's
// otherwise; the height is A4's for form 1, Legal's for form 2 and Letter's
// otherwise.
int qzdiu_GetPageWidth(EnumPageForm form);
int qzdiu_GetPageHeight(EnumPageForm form);

class CPageInfo {
 public:
  // The number of rows of the default template table.
  enum { kDefaultRows = 24 };

  // A default template with zero fit deltas.
  CPageInfo();

  // Equal when every number except the position is equal; names do not
  // count.
  bool operator==(const CPageInfo& other) const;
  bool operator!=(const CPageInfo& other) const { return !(*this == other); }

  // Form 4, orientation 2, Letter size, margins of half an inch, position 5,
  // no name; the fit deltas are left as they are.
  void SetDefault();
  // Size, margins, form, orientation and name from row 0 to 23 of the default
  // table; the position is kept. A row outside the table changes nothing.
  void LoadFromResources(int row);

  // Stores form and orientation; orientation 0 takes the paper's size, 1 the
  // paper's size turned, any other value keeps the size.
  void SetValues(EnumPageForm form, int orientation);
  // The size of a page image of w x h pixels at dpi dots per inch.
  void SetDimensionsInPixels(int w, int h, int dpi);

  // Set the height and top margin (width and left or right margin) keeping
  // the inside height (width) by moving the opposite margin. They return the
  // change of the margin set minus the change of the size.
  int UnifyHeight(int height, int top);
  int UnifyLeft(int width, int left);
  int UnifyRight(int width, int right);
  // Set the width (height) keeping the inside width (height), with half of the
  // rest on each side.
  void UnifyCenterW(int width);
  void UnifyCenterH(int height);

  // Adds each fit delta to its margin.
  void MakeFitToPage();
  // Scales size, margins and fit deltas by percent / 100; the form becomes
  // custom (3).
  void Scale(int percent);

  // "8.5 x 11.0 in." or "215.9 x 279.4 mm" (preference 48) with the paper and
  // orientation in parentheses.
  CString GetSizeDescription() const;
  // The name with the paper (or, for a custom form, the size) and the
  // orientation in parentheses: the page-setup dialog finds templates by it.
  CString GetDescription() const;

  // The stream record. Load reads the margins as 16-bit numbers and leaves
  // out the fit deltas in streams of version 517 and older when versioned,
  // and the left and right fit deltas in streams older than 578. A size
  // outside 0 to 200 inches, or a margin or fit delta beyond 200 inches
  // either way, marks the stream damaged and leaves a default template.
  void Save(CQVFSaver& saver, bool unused = false) const;
  void Load(CQVFLoader& loader, bool versioned);
  // The page record of the 1.x generation: all lengths in dots at the
  // resolution it gives, which is returned in dpi. False (the template
  // unchanged) when the resolution is 0, the record is cut short or a
  // length comes to more than 200 inches.
  bool ImportFromQVF1x(CQVFLoader& loader, int& dpi);
  // Sizes, margins and fit deltas lie within the bounds above: fitting the
  // template to any paper then computes inside the range of an int.
  bool HasLengthsInBounds() const;

  int m_nWidth, m_nHeight;
  int m_nTopMargin, m_nBottomMargin, m_nLeftMargin, m_nRightMargin;
  int m_nFitTopDelta, m_nFitBottomDelta, m_nFitLeftDelta, m_nFitRightDelta;
  EnumPageForm m_form;
  int m_orientation;
  CString m_name;
  PagePosition m_position;
};
