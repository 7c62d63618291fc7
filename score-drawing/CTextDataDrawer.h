// CTextDataDrawer: lays out, measures and draws one multi-line text
// (CTextData) in its text style of the score at a zoom. Every text the score
// draws goes through it: free texts, titles, composer lines, staff names and
// lyric syllables, and the text under the in-place editor.
//
// The font is the style's font (style 0 when the text's style index is not
// in the table, the font record left as it is without a table) with its
// height scaled to trunc(height x 127 x zoom x 0.75 / 100): a point is 127
// layout units, drawn at the zoom percentage. That height is the line height
// too.
//
// Coordinates are the device context's, y growing downwards: (x, y) given to
// the drawing members is the text's top edge, and its lines follow below one
// another, each bottom-aligned in its band. Columns are byte positions.
//
// Every measuring and drawing member selects the drawer's font for its
// duration (BeginFontUsage / EndFontUsage nest; the outermost pair selects
// the font and restores the one selected before). Nothing is measured or
// drawn without a device context (widths are 0 then).
#pragma once

#include "framework/drawing/CFont.h"
#include "framework/foundation/WinFont.h"

class CDC;
class CETextStyleMgr;
class CTextData;

class CTextDataDrawer {
 public:
  CTextDataDrawer(CDC* dc, CTextData* text, const CETextStyleMgr* styles, double zoom, bool centred);
  virtual ~CTextDataDrawer();
  CTextDataDrawer(const CTextDataDrawer&) = delete;
  CTextDataDrawer& operator=(const CTextDataDrawer&) = delete;

  int GetLineHeight() const;
  // The number of lines times the line height: the text's extent below its
  // top edge.
  int GetTextHeight() const;
  // The width of the first min(col, length) bytes of the line.
  virtual int GetXCarretPos(int line, int col);
  int GetLineWidth(int line);
  int GetTextWidth();
  // The whole line measured in one call, and the widest of those.
  int GetLineWidthFast(int line);
  int GetTextWidthFast();

  // Draws every line, left-aligned at x or centred on it, the text's top at
  // y, with a transparent background in the context's text colour.
  void Draw(int x, int y);
  // The line with its bottom at y.
  virtual void DrawTextLine(int line, int x, int y);
  // The caret position of a point relative to the text's top-left corner:
  // the line y / line height; the first column whose leading bytes up to and
  // including it reach x, or the line's length; -1 for x <= 0.
  virtual void GetCarretPosForPoint(int x, int y, int& col, int& line);
  // The caret before column col of the line, the text's top-left at (x, y):
  // two one-unit lines, black when on, else drawn with the colour value
  // 0xFFFFFFFF, in raster mode 7 (the previous mode restored).
  void DrawCarret(int x, int y, int col, int line, bool on);
  // Filled rectangles over the selection, in the brush and pen the caller
  // selected; column 0x7fffffff is the end of a line.
  void DrawSelection(CDC* dc, int x, int y, int startCol, int startLine, int endCol, int endLine);

  const LOGFONT& GetLogFont() const { return m_logFont; }
  CDC* GetDC() const { return m_pDC; }
  CTextData* GetText() const { return m_pText; }

 protected:
  void BeginFontUsage();
  void EndFontUsage();
  // The top of the band of a line for the caret and selection, and its
  // height: a tenth of a line beyond the line each way.
  int BandTop(int y, int line) const;
  int BandHeight() const;

  CTextData* m_pText;                // not owned
  const CETextStyleMgr* m_pStyles;   // not owned
  CDC* m_pDC;                        // not owned
  LOGFONT m_logFont;
  bool m_bCentered;
  CFont m_font;
  CFont* m_pOldFont;
  int m_nFontUsage;
};
