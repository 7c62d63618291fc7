// CScoreDC: beam strokes.
#include <algorithm>

#include "score-drawing/CScoreDC.h"

namespace {

// Positions are in 256ths of a pitch step. Each thickness is half its spacing rounded down (375 /
// 2 = 187, 187 / 2 = 93), and DrawBeam relies on that match when down is set.
const int kBeamThickness = 187;
const int kGraceBeamThickness = 93;
const int kBeamSpacing = 375;
const int kGraceBeamSpacing = 187;

}  // namespace

void CScoreDC::DrawBeamLine(int length, int rise, int x, int clipL, int clipR, int pos, bool grace, bool inner) {
  if (m_pDC == nullptr || clipL >= clipR || length <= 0) return;
  int thickness = grace ? kGraceBeamThickness : kBeamThickness;
  if (inner) thickness /= 2;
  const int xa = Zoomed(m_nOriginX + x);
  const int xb = Zoomed(m_nOriginX + x + length);
  int left = Zoomed(m_nOriginX + clipL);
  int right = Zoomed(m_nOriginX + clipR);
  if (inner) {
    const int pull = GetLineDistance() / 2;
    left += pull;
    right -= pull;
  }
  left = std::max(left, xa);
  right = std::min(right, xb);
  // Zooming can round a short beam to zero pixels, and leaving here also keeps the slope below
  // from dividing by zero.
  if (left >= right || xb <= xa) return;
  // The stroke's edges at the clipped ends, on the line through its ends.
  auto at = [&](int X) { return pos + static_cast<int>(static_cast<long long>(rise) * (X - xa) / (xb - xa)); };
  int y1 = GetScaledPosForPitchEx(at(left));
  int y2 = GetScaledPosForPitchEx(at(right));
  int y3 = GetScaledPosForPitchEx(at(right) - thickness);
  int y4 = GetScaledPosForPitchEx(at(left) - thickness);
  // Rounding can leave the ends unequal: the thinner end gains a pixel.
  if (y3 - y2 < y4 - y1)
    y3 += 1;
  else if (y4 - y1 < y3 - y2)
    y4 += 1;
  const POINT corners[4] = {{left, y1}, {right, y2}, {right, y3}, {left, y4}};
  m_pDC->Polygon(corners, 4);
}

void CScoreDC::DrawBeam(int count, int length, int rise, int x, int clipL, int clipR, int pos, bool down,
                        bool grace) {
  const int spacing = grace ? kGraceBeamSpacing : kBeamSpacing;
  for (int i = 0; i < count; ++i) {
    // The edge is a stroke's upper side; its thickness hangs below. With down set, the first
    // full-size edge is pos + 187, so the stroke's lower side lands on pos and further strokes
    // stack upward. Otherwise they stack downward from pos.
    const int edge = down ? pos + spacing / 2 + spacing * i : pos - spacing * i;
    DrawBeamLine(length, rise, x, clipL, clipR, edge, grace, false);
  }
}
