/*
 * Accepts or rejects a candidate rectangle as a single digit on a stave, running the cheap
 * geometric tests before the classifier. A candidate must share no column with a clef or key
 * signature of its stave, have a size in proportion to the line distance and lie off recognized
 * text. Only then is an enlarged square around it classified. The clef and key signature managers
 * must be filled beforehand, since an empty one excludes nothing.
 */
#include "recognition/recognizers/CLocSingleDigits.h"

#include <algorithm>

#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/ocr/CLineInfo.h"
#include "recognition/recognizers/VarnokUtil.h"
#include "varnok/SymbolType.h"
#include "varnok/Varnok.h"

namespace {

// Some record of the manager on the stave shares a column with r.
bool SharesColumns(const CLocMgr& mgr, int stave, const varnok::Rect& r) {
  for (int i = 0; i < mgr.GetSize(); ++i) {
    const CLocMgr::TLocMgrData* d = mgr.GetSymbol(i);
    if (d == nullptr || d->stave != stave) continue;
    // Rectangles of the managers are right-exclusive.
    if (d->rect.left <= r.right() && d->rect.right - 1 >= r.x) return true;
  }
  return false;
}

}  // namespace

bool CLocSingleDigits::Recognize(const varnok::Rect& rect, int stave, CLocStaveParams& params) {
  if (!m_page.IsWithinPageBoundaries(rect) || stave < 0 || stave >= m_page.GetStaveCount()) return false;
  if (!TestPosition(rect, stave) || !TestDimensions(rect, params) || IsOnTextLine(rect)) return false;
  const varnok::Rect square = PrepareNetRect(rect);
  if (square.width == 0) return false;
  const varnok::Varnok* facade = m_page.GetVarnok();
  if (facade == nullptr) return false;
  const varnok::SymbolData found = facade->recognizeSingleDigit(square);
  const int type = int(found.type);
  if (found.rect.width == 0 || found.rect.height == 0 || type == 0 || type == int(varnok::Rejected)) return false;
  // Stores the caller's rectangle, not the enlarged square or the rectangle the classifier found.
  m_digits.push_back(Digit{rect, type - 17});
  return true;
}

bool CLocSingleDigits::TestPosition(const varnok::Rect& r, int stave) const {
  return !SharesColumns(m_page.m_mgrClef, stave, r) && !SharesColumns(m_page.m_mgrKeySign, stave, r);
}

bool CLocSingleDigits::TestDimensions(const varnok::Rect& r, const CLocStaveParams& params) const {
  const int d = params.GetLineDistance();
  // With d = 20 the width may be 5 to 26 and the height 15 to 32, never wider than high.
  return (d + 2) / 4 <= r.width && r.width <= (13 * d + 5) / 10 && (3 * d + 2) / 4 <= r.height &&
         r.height <= (16 * d + 1) / 10 && r.width <= r.height;
}

bool CLocSingleDigits::IsOnTextLine(const varnok::Rect& r) const {
  // Without text lines the answer is true, so Recognize rejects every candidate.
  if (m_textLines == nullptr) return true;
  const int area = r.area();
  for (const CLineResults& line : *m_textLines)
    for (const COCRInfo& word : line.words) {
      const CString text = word.GetRecognized();
      const int n = text.GetLength();
      // One-character words are passed over, so a digit that was itself read as text does not rule
      // itself out.
      if (n <= 1 || text[0] == '*' || (text[0] == '~' && n <= 3)) continue;
      // Of two or three characters only those that begin with a "3" count.
      if (n <= 3 && text.FindOneOf("3") != 0) continue;
      const varnok::Rect w = VarnokUtil::toVarnokRect(word.Rect);
      // For a 10 x 20 candidate, 150 shared pixels give 750 and count as text; 149 give 745 and do
      // not.
      if (area > 0 && int64_t(r.intersectionArea(w)) * 1000 / area > 749) return true;
    }
  return false;
}

varnok::Rect CLocSingleDigits::PrepareNetRect(const varnok::Rect& r) const {
  // One and a half times the longer side, rounded: 10 x 20 gives 30.
  const int side = (6 * std::max(r.width, r.height) + 2) / 4;
  const varnok::Rect square =
      varnok::Rect::createFromMiddlePoint((2 * r.x + r.width - 1) / 2, (2 * r.y + r.height - 1) / 2, side, side);
  // A square reaching over the page edge is not clipped; the empty rectangle makes Recognize give
  // up.
  return m_page.IsWithinPageBoundaries(square) ? square : varnok::Rect();
}
