/*
 * Computes a stave's line rows at any x from its stored cuts, and does the rectangle arithmetic of
 * the page. A caller sets x in a cut and gets it filled from an end cut or from the two cuts
 * around x. The union and the intersections turn down an empty input before they write anything.
 */
#include "recognition/driver/PageRecords.h"

#include <algorithm>

// At or beyond an end of the stave, or with one cut, the end cut replaces the caller's x too; in
// between, x stays as given.
int CStaffCuts::GetStaveCutForDescr(StaveVCut& cut, const StaveDescr& s) const {
  const int n = std::clamp(s.w[StaveDescr::kCutCount], 1, kMaxCuts);
  const int x = cut.x;
  if (x <= s.w[StaveDescr::kLeftX] || n == 1) {
    cut = s.cut[0];
    return 0;
  }
  if (x >= s.w[StaveDescr::kRightX]) {
    cut = s.cut[n - 1];
    return 0;
  }
  // The search stops at the last cut, so an x past it but short of kRightX follows the last
  // segment's slope.
  int i = 1;
  while (i < n - 1 && s.cut[i].x < x) ++i;
  const StaveVCut& a = s.cut[i - 1];
  const StaveVCut& b = s.cut[i];
  cut.lineCount = a.lineCount;
  cut.spacing = a.spacing;
  const int lines = std::clamp(a.lineCount, 0, kMaxCutLines);
  // Each line's row at x on the straight course from a to b, rounded to the
  // nearest row (a half row down the page): a quotient cut towards zero
  // would put the line up to a row short of its course, above it where the
  // line falls and below it where it rises.
  for (int j = 0; j < lines; ++j) {
    if (b.x == a.x) {
      cut.y[j] = a.y[j];
      continue;
    }
    // Halfway between cuts ten columns apart, rows 100 and 103 give 40 / 20 = 2, hence 102; rows
    // 100 and 97 give -20 / 20 = -1, hence 99.
    const long long num = 2LL * (b.y[j] - a.y[j]) * (x - a.x) + (b.x - a.x), den = 2LL * (b.x - a.x);
    cut.y[j] = a.y[j] + int(num >= 0 ? num / den : -((-num + den - 1) / den));
  }
  return 1;
}

int CStaffCuts::GetStaveCut(StaveVCut& cut) const {
  const int k = m_page->currentStave;
  // An index out of range leaves cut untouched, yet returns the same 0 as a copied end cut.
  if (k < 0 || k >= kMaxStaves) return 0;
  return GetStaveCutForDescr(cut, m_page->stave[k]);
}

bool SetSmallRect(QZRECT* r, int left, int top, int right, int bottom) {
  *r = {int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
  return true;
}

bool IsQZRectEmpty(const QZRECT* r) { return r->right <= r->left || r->bottom <= r->top; }

bool OffsetQZRect(QZRECT* r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return true;
}

bool IntersectQZRectX(const QZRECT* a, const QZRECT* b) {
  if (IsQZRectEmpty(a) || IsQZRectEmpty(b)) return false;
  auto in = [](int v, const QZRECT* r) { return v >= r->left && v < r->right; };
  return in(b->left, a) || in(b->right, a) || in(a->left, b) || in(a->right, b);
}

bool IntersectQZRect(QZRECT* out, const QZRECT* a, const QZRECT* b) {
  if (IsQZRectEmpty(a) || IsQZRectEmpty(b)) return false;
  // Rectangles that do not overlap still overwrite out, with an inverted rectangle; only the
  // result tells.
  SetSmallRect(out, std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
               std::min(a->bottom, b->bottom));
  return !IsQZRectEmpty(out);
}

bool UnionQZRect(QZRECT* out, const QZRECT* a, const QZRECT* b) {
  // An empty input does not yield the other rectangle: a caller gathering a union must start from
  // a non-empty one.
  if (IsQZRectEmpty(a) || IsQZRectEmpty(b)) return false;
  SetSmallRect(out, std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
               std::max(a->bottom, b->bottom));
  return true;
}

bool IntersectImageQZRect(const TiffStruct* page, QZRECT* out, const QZRECT* in) {
  if (IsQZRectEmpty(in)) return false;
  SetSmallRect(out, std::clamp<int>(in->left, 0, page->width), std::clamp<int>(in->top, 0, page->height),
               std::clamp<int>(in->right, 0, page->width), std::clamp<int>(in->bottom, 0, page->height));
  return !IsQZRectEmpty(out);
}

bool InflateQZRect(const TiffStruct* page, QZRECT* r, int dx, int dy) {
  const QZRECT grown = {int16_t(r->left - dx), int16_t(r->top - dy), int16_t(r->right + dx),
                        int16_t(r->bottom + dy)};
  SetSmallRect(r, std::clamp<int>(grown.left, 0, page->width), std::clamp<int>(grown.top, 0, page->height),
               std::clamp<int>(grown.right, 0, page->width), std::clamp<int>(grown.bottom, 0, page->height));
  // False means the page edge clipped the growth; r holds the clipped rectangle all the same.
  return r->left == grown.left && r->top == grown.top && r->right == grown.right && r->bottom == grown.bottom;
}
