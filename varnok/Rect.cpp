/*
 * Does the integer geometry of page boxes: overlap, distance, centring, cutting, clipping and
 * segment intersection. The overlap area and ratio build on the per-axis overlaps, and the line
 * test asks linesIntersection about the borders in turn. Centring, reducing and cropping change
 * their rectangle or line in place.
 */
#include "varnok/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace varnok {

namespace {

// The axis overlaps when the later start lies before the earlier one's end.
bool axisOverlaps(int aStart, int aExtent, int bStart, int bExtent) {
  if (aStart <= bStart) return bStart < aStart + aExtent;
  return aStart < bStart + bExtent;
}

bool inRange(int v, int a, int b) { return std::min(a, b) <= v && v <= std::max(a, b); }

}  // namespace

bool Rect::intersects(const Rect& b) const {
  return axisOverlaps(x, width, b.x, b.width) && axisOverlaps(y, height, b.y, b.height);
}

int Rect::horizontalIntersection(const Rect& b) const {
  return std::max(0, std::min(xEnd(), b.xEnd()) - std::max(x, b.x));
}

int Rect::verticalIntersection(const Rect& b) const {
  return std::max(0, std::min(yEnd(), b.yEnd()) - std::max(y, b.y));
}

int Rect::intersectionArea(const Rect& b) const { return horizontalIntersection(b) * verticalIntersection(b); }

int Rect::ratio(const Rect& a, const Rect& b) {
  const int smaller = std::min(a.area(), b.area());
  if (smaller <= 0) return 0;  // nothing to overlap with
  return a.intersectionArea(b) * 1000 / smaller;
}

int Rect::horizontalDistance(const Rect& b) const {
  if (b.right() < x) return x - b.right();
  if (b.x > right()) return b.x - right();
  return 0;
}

int Rect::verticalDistance(const Rect& b) const {
  if (b.bottom() < y) return y - b.bottom();
  if (b.y > bottom()) return b.y - bottom();
  return 0;
}

bool Rect::contains(const HorParlgrm& p) const {
  const Rect r = p.toRect();
  return x <= r.x && r.xEnd() <= xEnd() && y <= r.y && r.yEnd() <= yEnd();
}

// A segment that lies wholly inside meets no border and gives false.
bool Rect::intersectsLine(int ax1, int ay1, int ax2, int ay2) const {
  const Point a(ax1, ay1), b(ax2, ay2);
  const int r = right(), btm = bottom();
  return linesIntersection(a, b, Point(x, y), Point(r, y), nullptr, nullptr) ||
         linesIntersection(a, b, Point(x, btm), Point(r, btm), nullptr, nullptr) ||
         linesIntersection(a, b, Point(r, y), Point(r, btm), nullptr, nullptr) ||
         linesIntersection(a, b, Point(x, y), Point(x, btm), nullptr, nullptr);
}

std::string Rect::toString() const {
  std::string text("[");
  text.append(std::to_string(x)).append(" ").append(std::to_string(y)).append(" ");
  text.append(std::to_string(width)).append(" ").append(std::to_string(height)).append("]");
  return text;
}

void Rect::centerIn1(const Rect& r) {
  x = (2 * r.x + r.width - 1) / 2 - width / 2;
  y = (2 * r.y + r.height - 1) / 2 - height / 2;
}

// Even heights round differently from centerIn1: height 4 in rows 0 to 9 gets y = 4 - 1 = 3 here
// and 4 - 2 = 2 there.
void Rect::centerVerIn(const Rect& r) { y = (2 * r.y + r.height - 1) / 2 - (height - 1) / 2; }

// left is written before rightPart is computed from this rectangle, so left must not be this
// rectangle itself; rightPart may be.
void Rect::cutVertically(int cx, Rect& left, Rect& rightPart) const {
  if (x >= cx) {
    left = Rect();
    rightPart = *this;
  } else if (cx < xEnd()) {
    left = Rect(x, y, cx - x, height);
    rightPart = Rect(cx, y, width - (cx - x), height);
  } else {
    left = *this;
    rightPart = Rect();
  }
}

// Moves one edge at a time against the saved old edges; a size is computed before its start moves,
// because yEnd and xEnd depend on both. (0, 0, 10, 10) reduced to (4, 6, 10, 2) becomes (4, 6, 6,
// 2). A disjoint r leaves size 0, though x and y may already have moved.
void Rect::reduceTo(const Rect& r) {
  const int oldBottom = bottom(), oldRight = right();
  const int t = std::max(r.y, y);
  if (t <= oldBottom) {
    height = yEnd() - t;
    y = t;
    const int b = std::min(r.bottom(), oldBottom);
    if (b >= y) {
      height = b - t + 1;
      const int l = std::max(r.x, x);
      if (l <= oldRight) {
        width = xEnd() - l;
        x = l;
        const int rr = std::min(r.right(), oldRight);
        if (rr >= x) {
          width = rr - l + 1;
          return;
        }
      }
    }
  }
  width = 0;
  height = 0;
}

bool Rect::cropHorizontally(Line& l) const {
  const int top = y, btm = bottom();
  if ((l.y1 < top && l.y2 < top) || (l.y1 > btm && l.y2 > btm)) return false;
  if (l.y1 == l.y2) return true;
  const int xt = Line::pointXOnLine(l, top);
  // The crossing counts only between x1 and x2, so the line is expected to run from left to right.
  // The slope decides which end lies above and is replaced; the bottom step then works on the
  // shortened line.
  if (l.x1 <= xt && xt <= l.x2) {
    if (l.y2 >= l.y1) {
      l.x1 = xt;
      l.y1 = top;
    } else {
      l.x2 = xt;
      l.y2 = top;
    }
  }
  const int xb = Line::pointXOnLine(l, btm);
  if (l.x1 <= xb && xb <= l.x2) {
    if (l.y2 <= l.y1) {
      l.x1 = xb;
      l.y1 = btm;
    } else {
      l.x2 = xb;
      l.y2 = btm;
    }
  }
  return true;
}

// The swaps order each segment left to right, on copies. parallel is left unwritten when the
// bounding boxes are apart, and at is written only for a true answer from non-parallel segments.
bool Rect::linesIntersection(Point p1, Point p2, Point q1, Point q2, bool* parallel, Point* at) {
  if (p2.x < p1.x) std::swap(p1, p2);
  if (q2.x < q1.x) std::swap(q1, q2);
  if (!(q1.x <= p2.x && p1.x <= q2.x && std::min(q1.y, q2.y) <= std::max(p1.y, p2.y) &&
        std::min(p1.y, p2.y) <= std::max(q1.y, q2.y)))
    return false;
  const int64_t dpx = p2.x - p1.x, dpy = p2.y - p1.y, dqx = q2.x - q1.x, dqy = q2.y - q1.y;
  if (dpy * dqx - dpx * dqy == 0) {
    if (parallel) *parallel = true;
    if (dpx == 0) return inRange(p1.y, q1.y, q2.y) || inRange(p2.y, q1.y, q2.y);
    // Both values are the same line constant taken from summed end points, and they agree only on
    // a common line. (0, 0)-(4, 2) gives 2 * 4 - 4 * 2 = 0 and (2, 1)-(6, 3) gives 4 * 4 - 8 * 2 =
    // 0, so these two are collinear.
    const int64_t pSide = (int64_t(p1.y) + p2.y) * dpx - (int64_t(p1.x) + p2.x) * dpy;
    const int64_t qSide = (int64_t(q1.y) + q2.y) * dpx - (int64_t(q1.x) + q2.x) * dpy;
    if (pSide != qSide) return false;
    return inRange(p1.x, q1.x, q2.x) || inRange(p2.x, q1.x, q2.x);
  }
  if (parallel) *parallel = false;
  if (dpx != 0 && dqx != 0) {
    const float m1 = static_cast<float>(dpy) / static_cast<float>(dpx);
    const float c1 = (static_cast<float>(p1.y + p2.y) - static_cast<float>(p1.x + p2.x) * m1) * 0.5f;
    const float m2 = static_cast<float>(dqy) / static_cast<float>(dqx);
    const float c2 = (static_cast<float>(q1.y + q2.y) - static_cast<float>(q1.x + q2.x) * m2) * 0.5f;
    const float xf = (c2 - c1) / (m1 - m2);
    // Slopes that differ only beyond single precision meet nowhere representable.
    if (!std::isfinite(xf) || std::fabs(xf) > float(std::numeric_limits<int>::max() / 2)) return false;
    const int xm = static_cast<int>(xf);
    if (!(p1.x <= xm && xm <= p2.x && q1.x <= xm && xm <= q2.x)) return false;
    if (at) *at = Point(xm, static_cast<int>(c1 + m1 * static_cast<float>(xm)));
    return true;
  }
  if (dpx == 0) {
    // q cannot be vertical too, since that would have been parallel, so dqx is not 0. For x = 3
    // and q from (0, 0) to (4, 8) the row is ((6 - 4) * 8 / 4 + 8) / 2 = 6.
    const int ym = static_cast<int>(((2 * int64_t(p1.x) - q1.x - q2.x) * dqy / dqx + q1.y + q2.y) / 2);
    if (!inRange(ym, p1.y, p2.y)) return false;
    if (at) *at = Point(p1.x, ym);
    return true;
  }
  const int ym = static_cast<int>(((2 * int64_t(q1.x) - p1.x - p2.x) * dpy / dpx + p1.y + p2.y) / 2);
  if (!inRange(ym, q1.y, q2.y)) return false;
  if (at) *at = Point(q1.x, ym);
  return true;
}

// Starting a union from a default rectangle pulls in the origin: it turns (10, 10, 5, 5) into (0,
// 0, 15, 15).
Rect operator+(const Rect& a, const Rect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Rect(x, y, std::max(a.xEnd(), b.xEnd()) - x, std::max(a.yEnd(), b.yEnd()) - y);
}

std::ostream& operator<<(std::ostream& out, const Rect& r) { return out << r.toString(); }

}  // namespace varnok
