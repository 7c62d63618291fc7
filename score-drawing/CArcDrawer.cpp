#include "score-drawing/CArcDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "platform/graphics/GraphicsContext.h"

int dround(double value, double* carry) {
  const double target = value + (carry != nullptr ? *carry : 0.0);
  const int t = int(value);  // toward zero
  const int chosen = target - t >= 0.5 ? t + 1 : t;
  if (carry != nullptr) *carry = chosen - value;
  return chosen;
}

namespace {

int nearest(double v) { return dround(v, nullptr); }

struct Vec {
  double x, y;
};

// The filled outline of the printing context: out along the control points
// raised by the thickness, back along them lowered by it.
// The context's graphics state saved and set to fill and stroke in the
// current pen's colour with lines of the given width; null when the device
// context draws nowhere.
plat::GraphicsContext* beginInPenColour(CDC* dc, double lineWidth) {
  plat::GraphicsContext* gc = AfxContextFromHdc(dc->GetSafeHdc());
  if (gc == nullptr) return nullptr;
  const CPen* pen = dc->GetCurrentPen();
  const plat::Color colour{pen != nullptr ? pen->m_fRed : 0.0, pen != nullptr ? pen->m_fGreen : 0.0,
                           pen != nullptr ? pen->m_fBlue : 0.0, 1.0};
  gc->saveGState();
  gc->setStrokeColor(colour);
  gc->setFillColor(colour);
  gc->setLineWidth(lineWidth);
  gc->setLineDash(0, nullptr, 0);
  // Bevelled corners: the pointed ends of a band get no mitre spikes.
  gc->setLineJoin(plat::LineJoin::Bevel);
  gc->beginPath();
  return gc;
}

void drawPrinted(CDC* dc, const CPoint* p, int thickness) {
  plat::GraphicsContext* gc = beginInPenColour(dc, 1);
  if (gc == nullptr) return;
  const CPoint org = dc->GetViewportOrg();
  auto X = [&](int x) { return x + 0.5 + org.x; };
  auto Y = [&](int y) { return y + 0.5 + org.y; };
  gc->moveToPoint(X(p[0].x), Y(p[0].y));
  gc->addCurveToPoint(X(p[1].x), Y(p[1].y - thickness), X(p[2].x), Y(p[2].y - thickness),
                      X(p[3].x), Y(p[3].y));
  gc->addCurveToPoint(X(p[2].x), Y(p[2].y + thickness), X(p[1].x), Y(p[1].y + thickness),
                      X(p[0].x), Y(p[0].y));
  gc->fillPath();
  gc->restoreGState();
}


// Makes the integer gap between two edge coordinates the nearest integer of
// their real gap: one unit outwards for the edge nearer the centre, or
// inwards for the one farther from it.
void correctGap(long& l, long& r, double realL, double realR, long centre) {
  const long gap = std::labs(l - r);
  const long want = nearest(std::fabs(realL - realR));
  const long dl = std::labs(l - centre), dr = std::labs(r - centre);
  if (gap < want) {
    const bool moveRight = dr <= dl;  // a tie moves the right edge
    long& moving = moveRight ? r : l;
    const long other = moveRight ? l : r;
    moving += moving >= other ? 1 : -1;
  } else if (gap > want) {
    const bool moveLeft = dl >= dr;  // a tie moves the left edge
    long& moving = moveLeft ? l : r;
    const long other = moveLeft ? r : l;
    moving += moving > other ? -1 : 1;
  }
}

// The walk of the tapered band on screen.
void drawBand(CDC* dc, const CPoint* P, int thickness, bool fill) {
  const int N = std::max(20 * thickness, 100);
  const double h = 1.0 / N;
  const Vec c{3.0 * (P[1].x - P[0].x), 3.0 * (P[1].y - P[0].y)};
  const Vec b{3.0 * (P[2].x - 2 * P[1].x + P[0].x), 3.0 * (P[2].y - 2 * P[1].y + P[0].y)};
  const Vec a{P[3].x - P[0].x + 3.0 * (P[1].x - P[2].x), P[3].y - P[0].y + 3.0 * (P[1].y - P[2].y)};
  const double h2 = h * h, h3 = h2 * h;
  Vec pt{double(P[0].x), double(P[0].y)};
  Vec d1{a.x * h3 + b.x * h2 + c.x * h, a.y * h3 + b.y * h2 + c.y * h};
  Vec d2{6 * a.x * h3 + 2 * b.x * h2, 6 * a.y * h3 + 2 * b.y * h2};
  const Vec d3{6 * a.x * h3, 6 * a.y * h3};
  auto advance = [&]() {
    pt.x += d1.x;
    pt.y += d1.y;
    d1.x += d2.x;
    d1.y += d2.y;
    d2.x += d3.x;
    d2.y += d3.y;
  };
  // The two edges from P0 to P3, on either side of the curve.
  std::vector<CPoint> left{P[0]}, right{P[0]};
  CPoint prevC = P[0];
  Vec prevT{0, 0};
  bool tangentSet = false;
  double prevW = -1;
  double carry = 0;
  double ox = 0, oy = 0;
  for (int i = 0; i <= N; ++i) {
    const double f = std::min(std::max(N / 8.0, N / 2.0 - std::fabs(N / 2.0 - i)) / (N / 2.0), 0.8);
    const double w = thickness * f / 0.8;
    const double s = std::hypot(d1.x, d1.y);
    if (s < 0.0001) {
      advance();
      continue;
    }
    const double x = pt.x, y = pt.y;
    const Vec realL{x + ox, y + oy}, realR{x - ox, y - oy};
    ox = w / 2 * d1.y / s;
    oy = w / 2 * (-d1.x / s);
    const Vec t{d1.x / s, d1.y / s};
    if (!tangentSet) {
      prevT = t;
      tangentSet = true;
    }
    advance();
    const bool last = i >= N - 1;
    const bool turned = std::fabs(t.x * prevT.y - t.y * prevT.x) >= 0.03;
    if (!turned && !last && std::fabs(w - prevW) < 1) continue;
    if (!last && std::abs(nearest(x) - prevC.x) < 2 && std::abs(nearest(y) - prevC.y) < 2) continue;
    const CPoint centre(nearest(x), dround(y, &carry));
    CPoint L = centre, R = centre;
    if (w > 0.3) {
      long lx = nearest(realL.x), ly = nearest(realL.y), rx = nearest(realR.x), ry = nearest(realR.y);
      if (i == N) {
        lx = rx = P[3].x;
        ly = ry = P[3].y;
      }
      correctGap(lx, rx, realL.x, realR.x, centre.x);
      correctGap(ly, ry, realL.y, realR.y, centre.y);
      L = CPoint(int(lx), int(ly));
      R = CPoint(int(rx), int(ry));
    }
    left.push_back(L);
    right.push_back(R);
    prevC = centre;
    prevT = t;
    prevW = w;
  }
  // One path round the band, out along one edge and back along the other,
  // filled and outlined with the pen's one-pixel line (or only outlined).
  const CPen* pen = dc->GetCurrentPen();
  if (pen != nullptr && pen->m_nStyle == PS_NULL) return;
  // The outline is a quarter pixel wider than the pen, so that the
  // anti-aliased edges of a thin band read as dark as its pen's strokes.
  plat::GraphicsContext* gc = beginInPenColour(dc, (pen != nullptr ? pen->m_fWidth : 1.0) + 0.25);
  if (gc == nullptr) return;
  const CPoint org = dc->GetViewportOrg();
  auto to = [&](const CPoint& p, bool first) {
    const double x = p.x + org.x + 0.5, y = p.y + org.y + 0.5;
    if (first) {
      gc->moveToPoint(x, y);
    } else {
      gc->addLineToPoint(x, y);
    }
  };
  for (size_t k = 0; k < left.size(); ++k) to(left[k], k == 0);
  for (size_t k = right.size(); k-- > 0;) to(right[k], false);
  gc->closePath();
  gc->drawPath(fill ? plat::PathDrawingMode::FillStroke : plat::PathDrawingMode::Stroke);
  gc->restoreGState();
}

}  // namespace

void CArcDrawer::Draw(CDC* dc, CPoint* points, int thickness, bool fill) {
  if (dc == nullptr || points == nullptr) return;
  if (points[0] == points[3]) return;
  if (dc->IsPrinting()) {
    drawPrinted(dc, points, thickness);
  } else if (thickness < 2) {
    dc->PolyBezier(points, 4);
  } else {
    drawBand(dc, points, thickness, fill);
  }
}
