// IScoreTextDrawer: how the score drawing context measures and draws a
// one-line text in one of the score's text styles (the page's title and
// composer line, staff names, the height of a lyric line). The editing
// layer's text drawer, which lays out the score's texts, implements it and
// hands it to the drawing context; the drawing context sits below it.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CDC;
class CETextStyleMgr;

class IScoreTextDrawer {
 public:
  virtual ~IScoreTextDrawer() = default;

  // Width and height in device units of the text in text style `style` of
  // `styles` at zoom percentage `zoom`, measured on dc (which may be null).
  virtual CSize MeasureText(CDC* dc, const CString& text, int style,
                            const CETextStyleMgr* styles, double zoom) = 0;
  // Draws the text with the top-left corner of its box at (x, y).
  virtual void DrawText(CDC* dc, const CString& text, int style, const CETextStyleMgr* styles,
                        double zoom, int x, int y, COLORREF colour) = 0;
};
