// The trill sign ("tr") above a stave among the rectangles of ink left
// unexplained on a page: the rectangle is grown to the whole "t" with the
// page's flood fill, the "r" and its head beside it are joined, the shape
// and the spread of its ink are tested, and the library's trill network
// has the last word. Made for one rectangle.
#pragma once

#include <list>

#include "varnok/Image.h"
#include "varnok/Rect.h"
#include "varnok/SymbolData.h"

namespace orkenna {
class FloodFill;
}
class CLocPage;
class CLocStave;
class CLocStaveParams;
class CLineResults;

class TrillRecognizer {
 public:
  // fill: the page's flood fill over image, the page's black-and-white
  // library image (ink 0). textLines: the page's text recogniser's lines,
  // null without text recognition.
  TrillRecognizer(CLocPage& page, orkenna::FloodFill& fill, const varnok::Image& image,
                  const std::list<CLineResults>* textLines = nullptr)
      : m_page(page), m_fill(fill), m_image(image), m_textLines(textLines) {}

  // The grown rectangle with the trill network's type and surety; all zero
  // (type 0) when a test fails.
  varnok::SymbolData Recognize(const varnok::Rect& rect);

  // The steps of Recognize, in its order.
  bool TouchesAnyStave(const varnok::Rect& r) const;
  bool IsBelowLastStave(const varnok::Rect& r) const;
  // The first stave whose top line lies below the rectangle's top, else the
  // nearest; null without staves.
  CLocStave* FindLocStaveBelow(const varnok::Rect& r) const;
  varnok::Rect ApplyFloodFill(const varnok::Rect& r, const CLocStave& stave);
  static bool IsHeightOk(const varnok::Rect& r, const CLocStaveParams& params);
  void FindPotentialRLetter(varnok::Rect& r, const CLocStaveParams& params);
  void FindPotentialRHeadNextTo(varnok::Rect& r);
  static bool AreFinalDimensionsOk(const varnok::Rect& r, const CLocStaveParams& params);
  bool IsLeftHalfMoreBlackThanRight(const varnok::Rect& r, const CLocStaveParams& params) const;
  bool IsLastHorizontalThirdNotMostBlack(const varnok::Rect& r, const CLocStaveParams& params) const;
  // The right third holds no more ink than the middle one.
  bool IsLastVerticalThirdLeastBlack(const varnok::Rect& r, const CLocStaveParams& params) const;
  // True when the top-left quarter holds more than 99 per mille ink.
  bool HasVeryWhiteLeftTopCorner(const varnok::Rect& r, const CLocStaveParams& params) const;
  // True when the top-right quarter holds at most 99 per mille ink.
  bool IsRightTopCornerVeryWhite(const varnok::Rect& r, const CLocStaveParams& params) const;
  // The rectangle sits inside a line of text with like ink beside it, on
  // either side.
  bool IsTextLine(const varnok::Rect& r, const CLocStaveParams& params) const;
  // The network's window: the box grown a twentieth on each side; empty
  // when it leaves the page.
  varnok::Rect CreateRectForNet(const varnok::Rect& r) const;
  static int GetMaxWidth(const CLocStaveParams& params);
  bool HasVeryBlackCenter(const varnok::Rect& r, CLocStave& stave) const;

 private:
  // Ink of the rectangle on the run-length page; 0 off the page.
  int Ink(const varnok::Rect& r, const CLocStaveParams& params) const;
  // The region grown from a black point near the middle of area, limited to
  // w x h; empty without a seed or when the limit is exceeded.
  varnok::Rect Grow(const varnok::Rect& area, int w, int h);

  CLocPage& m_page;
  orkenna::FloodFill& m_fill;
  const varnok::Image& m_image;
  const std::list<CLineResults>* m_textLines;
};
