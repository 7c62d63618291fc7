#include "recognition/recognizers/TrillRecognizer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/ocr/CLineInfo.h"
#include "recognition/recognizers/FloodFill.h"
#include "recognition/recognizers/VarnokUtil.h"
#include "varnok/Varnok.h"

namespace {

int CentreX(const varnok::Rect& r) { return (2 * r.x + r.width - 1) / 2; }
int CentreY(const varnok::Rect& r) { return (2 * r.y + r.height - 1) / 2; }
int PerMille(int64_t a, int64_t b) { return b == 0 ? 0 : int(a * 1000 / b); }

}  // namespace

varnok::SymbolData TrillRecognizer::Recognize(const varnok::Rect& rect) {
  // A page without staves has no trills: the tests below measure from them.
  if (m_page.GetStaveCount() == 0) return {};
  if (!m_page.IsWithinPageBoundaries(rect) || TouchesAnyStave(rect) || IsBelowLastStave(rect)) return {};
  CLocStave* stave = FindLocStaveBelow(rect);
  if (stave == nullptr) return {};
  const CLocStaveParams& params = stave->GetParams();
  varnok::Rect r = ApplyFloodFill(rect, *stave);
  if (!IsHeightOk(r, params)) return {};
  FindPotentialRLetter(r, params);
  FindPotentialRHeadNextTo(r);
  if (!AreFinalDimensionsOk(r, params) || !IsLeftHalfMoreBlackThanRight(r, params) ||
      !IsLastHorizontalThirdNotMostBlack(r, params) || !IsLastVerticalThirdLeastBlack(r, params) ||
      !HasVeryWhiteLeftTopCorner(r, params) || !IsRightTopCornerVeryWhite(r, params) || IsTextLine(r, params))
    return {};
  const varnok::Rect square = CreateRectForNet(r);
  const varnok::Varnok* facade = m_page.GetVarnok();
  if (square.width == 0 || facade == nullptr) return {};
  const varnok::SymbolData answer = facade->recognizeTrill(square);
  return varnok::SymbolData(r, answer.type, answer.surety);
}

bool TrillRecognizer::TouchesAnyStave(const varnok::Rect& r) const {
  for (int s = 0; s < m_page.GetStaveCount(); ++s)
    if (m_page.GetLocStave(s)->Intersects(r)) return true;
  return false;
}

bool TrillRecognizer::IsBelowLastStave(const varnok::Rect& r) const {
  const CLocStave* last = m_page.GetLocStave(m_page.GetStaveCount() - 1);
  int top = 0, bottom = 0;
  if (!last->GetCrossSection(CentreX(r), top, bottom)) return false;
  return r.y > bottom;
}

CLocStave* TrillRecognizer::FindLocStaveBelow(const varnok::Rect& r) const {
  for (int s = 0; s < m_page.GetStaveCount(); ++s) {
    CLocStave* stave = m_page.GetLocStave(s);
    int top = 0, bottom = 0;
    if (stave->GetCrossSection(CentreX(r), top, bottom) && top > r.y) return stave;
  }
  int index = 0;
  return m_page.GetLocStave(VarnokUtil::toCRect(r), &index);
}

varnok::Rect TrillRecognizer::Grow(const varnok::Rect& area, int w, int h) {
  const varnok::Point seed = orkenna::FloodFill::FindBlackPointFromCenter(m_image, area);
  if (seed.x < 0) return varnok::Rect();
  m_fill.sizeLimit = CSize(w, h);
  const varnok::Rect grown = m_fill.run(seed, nullptr);
  m_fill.sizeLimit = CSize(0, 0);
  return grown;
}

varnok::Rect TrillRecognizer::ApplyFloodFill(const varnok::Rect& r, const CLocStave& stave) {
  const int limit = GetMaxWidth(stave.GetParams());
  return Grow(varnok::Rect(r.x, r.y, r.width / 2, r.height), limit, limit);
}

bool TrillRecognizer::IsHeightOk(const varnok::Rect& r, const CLocStaveParams& params) {
  return params.GetLineDistance() <= r.height;
}

void TrillRecognizer::FindPotentialRLetter(varnok::Rect& r, const CLocStaveParams& params) {
  if (r.height == 0 || PerMille(r.width, r.height) > 750) return;
  const varnok::Rect area(r.x + r.width, r.y + r.height / 4, r.height / 3, r.height / 3);
  if (!m_page.IsWithinPageBoundaries(area)) return;
  const varnok::Rect f = Grow(area, r.height, r.height);
  const int cx = CentreX(r);
  const int maxW = GetMaxWidth(params) - r.width / 2, maxH = 6 * r.height / 5;
  if (f.width == 0 || f.height == 0) return;
  if (cx <= f.x && f.x + f.width <= cx + maxW && r.y <= f.y && f.y + f.height <= r.y + maxH) r = r + f;
}

void TrillRecognizer::FindPotentialRHeadNextTo(varnok::Rect& r) {
  if (r.height == 0) return;
  const varnok::Rect area(r.x + r.width, r.y + r.height / 4, r.height / 3, r.height / 3);
  if (!m_page.IsWithinPageBoundaries(area)) return;
  const varnok::Rect f = Grow(area, r.height / 2, r.height / 2);
  if (f.width == 0 || f.height == 0) return;
  const int k = r.height + 4 > 15 ? (r.height + 4) / 8 : 2;
  if (k * k <= f.width * f.height && PerMille(f.width, f.height) <= 1500) r = r + f;
}

bool TrillRecognizer::AreFinalDimensionsOk(const varnok::Rect& r, const CLocStaveParams& params) {
  const int d = params.GetLineDistance();
  if (r.height == 0 || r.width < (3 * d + 2) / 4) return false;
  const int ratio = PerMille(r.width, r.height);
  return 800 <= ratio && ratio <= 1500;
}

int TrillRecognizer::Ink(const varnok::Rect& r, const CLocStaveParams& params) const {
  if (!m_page.IsWithinPageBoundaries(r)) return 0;
  const int n = std::min(r.width, r.height);
  if (n <= params.GetTrBufEntries()) return m_page.GetRLE()->GetProjectionBlackSum(r, params.GetTrBuf(4));
  std::vector<int16_t> buffer(size_t(n), 0);
  return m_page.GetRLE()->GetProjectionBlackSum(r, buffer.data());
}

bool TrillRecognizer::IsLeftHalfMoreBlackThanRight(const varnok::Rect& r, const CLocStaveParams& params) const {
  if (r.width < 2) return true;
  const int half = r.width / 2;
  return Ink(varnok::Rect(r.x, r.y, half, r.height), params) >=
         Ink(varnok::Rect(r.x + r.width - half, r.y, half, r.height), params);
}

bool TrillRecognizer::IsLastHorizontalThirdNotMostBlack(const varnok::Rect& r, const CLocStaveParams& params) const {
  if (r.height < 3) return true;
  const int t = r.height / 3;
  const int top = Ink(varnok::Rect(r.x, r.y, r.width, t), params);
  const int middle = Ink(varnok::Rect(r.x, r.y + (r.height - t) / 2, r.width, t), params);
  const int bottom = Ink(varnok::Rect(r.x, r.y + r.height - t, r.width, t), params);
  return !(bottom > top && bottom > middle);
}

bool TrillRecognizer::IsLastVerticalThirdLeastBlack(const varnok::Rect& r, const CLocStaveParams& params) const {
  if (r.width < 3) return true;
  const int t = r.width / 3;
  const int middle = Ink(varnok::Rect(r.x + (r.width - t) / 2, r.y, t, r.height), params);
  const int right = Ink(varnok::Rect(r.x + r.width - t, r.y, t, r.height), params);
  // The r's arm and head are lighter than the stems of the t and the r in
  // the middle. The left third is no measure: the engraved sign draws the
  // t's bar as a thin loop out to the left, the lightest third of its box
  // (left 138, middle 329, right 178 on a 300-dpi page of staff size 20).
  return right <= middle;
}

bool TrillRecognizer::HasVeryWhiteLeftTopCorner(const varnok::Rect& r, const CLocStaveParams& params) const {
  const varnok::Rect corner(r.x, r.y, r.width / 2, r.height / 4);
  return PerMille(Ink(corner, params), corner.area()) > 99;
}

bool TrillRecognizer::IsRightTopCornerVeryWhite(const varnok::Rect& r, const CLocStaveParams& params) const {
  // The t rises above the r: the top quarter of the sign holds the t's top
  // on the left and nothing on the right (at most 22 per mille on the
  // engraved signs of the corpus). A letter of lyrics has its serifs, its
  // arm or its bowl there (more than 550 per mille on every lyric letter
  // the network took for the sign), and the page's text lines are not
  // there to keep it out when the page's text is not recognised.
  const int half = r.width / 2;
  const varnok::Rect corner(r.x + half, r.y, r.width - half, r.height / 4);
  return PerMille(Ink(corner, params), corner.area()) <= 99;
}

bool TrillRecognizer::IsTextLine(const varnok::Rect& r, const CLocStaveParams& params) const {
  if (m_textLines == nullptr) return false;
  const int area = r.area();
  for (const CLineResults& line : *m_textLines) {
    const varnok::Rect lr = VarnokUtil::toVarnokRect(line.getLineRect());
    if (PerMille(r.intersectionArea(lr), area) <= 699) continue;
    const int need = (3 * Ink(r, params) + 2) / 4;
    const varnok::Rect left(r.x - r.width, r.y, r.width, r.height), right(r.x + r.width, r.y, r.width, r.height);
    // A letter of a word has a like letter beside it; the first and the
    // last letter of a word (the "r" of a sung "re") on one side only. The
    // sign stands alone, also where the text recogniser takes it into a
    // line.
    if (Ink(left, params) >= need || Ink(right, params) >= need) return true;
  }
  return false;
}

varnok::Rect TrillRecognizer::CreateRectForNet(const varnok::Rect& r) const {
  // The trill network is trained on the sign's own box, each side moved out
  // by -5 % to 15 % of the box's size (varnok/data/samples.py, jitter): it
  // is asked on the box grown by the middle of that spread, a twentieth on
  // each side. On a square of twice the larger side it answered "no symbol"
  // for the engraved sign at every size.
  const int dx = r.width / 20, dy = r.height / 20;
  const varnok::Rect window(r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy);
  return m_page.IsWithinPageBoundaries(window) ? window : varnok::Rect();
}

int TrillRecognizer::GetMaxWidth(const CLocStaveParams& params) { return (5 * params.GetLineDistance() + 1) / 2; }

bool TrillRecognizer::HasVeryBlackCenter(const varnok::Rect& r, CLocStave& stave) const {
  if (r.width < 3 || r.height < 3) return false;
  const int side = std::min(r.width / 3, r.height / 3);
  const varnok::Rect square = varnok::Rect::createFromMiddlePoint(CentreX(r), CentreY(r), side, side);
  return PerMille(Ink(square, stave.GetParams()), square.area()) > 950;
}
