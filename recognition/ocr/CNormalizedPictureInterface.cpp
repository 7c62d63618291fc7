/*
 * Resamples a character's box into a 64 by 64 ink grid and answers pixel and size queries from it
 * instead of the raw box. Setting an image gives the box to the base class first, then runs one of
 * two normalisations, which clear m_normalized while they sample the raw box and restore it at the
 * end. Normalization also leaves the centroid, angle and scale that toScr needs. The later
 * operations shift, rotate, measure or trace the grid and do not update those three values.
 */
#include "recognition/ocr/CNormalizedPictureInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "recognition/ocr/CMatrix.h"
#include "recognition/ocr/CMoments.h"
#include "recognition/ocr/MyRound.h"

namespace {

const int N = CNormalizedPictureInterface::kSize;
const double kCell = 0.015625;  // 1 / 64

}  // namespace

CNormalizedPictureInterface::CNormalizedPictureInterface()
    : m_normalized(true), m_angle(0.0), m_scale(0.0), m_black(0.0) {
  std::memset(m_picture, 0, sizeof m_picture);
}

// Angle, scale and density start again at zero, so toScr on a copy uses a scale of 1 and no
// rotation until Normalization runs.
CNormalizedPictureInterface::CNormalizedPictureInterface(const CNormalizedPictureInterface& o)
    : CPictureInterface(o), m_normalized(true), m_angle(0.0), m_scale(0.0), m_black(0.0) {
  std::memcpy(m_picture, o.m_picture, sizeof m_picture);
}

int CNormalizedPictureInterface::LoadImage(const char*) {
  Normalization();
  return 1;
}

void CNormalizedPictureInterface::SetImage(CImage* img, CRect& r, int x0, int y0) {
  CPictureInterface::SetImage(img, r, x0, y0);
  // Normalization samples and measures by m_firstY and m_lastY, so the limits must be settled
  // before it runs.
  CalculateVerticalLimits();
  Normalization();
}

void CNormalizedPictureInterface::SetImageOld(CImage* img, CRect& r, int x0, int y0) {
  CPictureInterface::SetImage(img, r, x0, y0);
  // This rewrites the grid alone; angle, scale and density keep the values of an earlier
  // Normalization.
  NormalizationOld();
}

int CNormalizedPictureInterface::Cell(int x, int y) const {
  // The -1 is neither ink nor paper, so Split, which steps aside only onto a 0, does not step over
  // the edge.
  if (x < 0 || y < 0 || x >= N || y >= N) return -1;
  return m_picture[x * N + y];
}

int CNormalizedPictureInterface::GetPixelValue(int x, int y) {
  if (m_normalized) return Cell(x, y);
  return CPictureInterface::GetPixelValue(x, y);
}

int CNormalizedPictureInterface::GetWidth() { return m_normalized ? N : CPictureInterface::GetWidth(); }

int CNormalizedPictureInterface::GetHeight() { return m_normalized ? N : CPictureInterface::GetHeight(); }

void CNormalizedPictureInterface::SetImage(CNormalizedPictureInterface& other) {
  std::memcpy(m_picture, other.m_picture, sizeof m_picture);
}

void CNormalizedPictureInterface::SetPixelValue(int x, int y, int v) {
  if (m_normalized && x >= 0 && y >= 0 && x < N && y < N) m_picture[x * N + y] = v;
}

CPoint CNormalizedPictureInterface::toScr(CPoint p) const {
  double scale = m_scale > 0 ? m_scale : 1.0;  // before any normalisation
  double dx = (p.x - m_centroid.x) / scale, dy = (p.y - m_centroid.y) / scale;
  double c = std::cos(m_angle), s = std::sin(m_angle);
  return CPoint(my_round(c * dx + s * dy) + 32, my_round(c * dy - s * dx) + 32);
}

void CNormalizedPictureInterface::Normalization() {
  bool was = m_normalized;
  // CMoments reads this object through the overridden getters; with the flag set it would measure
  // the old grid.
  m_normalized = false;
  CMoments moments;
  moments.SetPictureInterface(this);
  m_black = moments.GetGeneralMoment(0, 0);
  m_centroid = moments.GetCenterPoint();
  m_refCentroid = m_centroid;
  m_boxCenter = CPoint(std::max(m_lastX - m_firstX, 1) / 2, std::max(m_lastY - m_firstY, 1) / 2);
  double d = 0.0;
  m_farthest = FarestPoint(m_centroid, d);
  // The added quarter turn makes toScr put the farthest point straight above (32, 32); the
  // sampling below uses only the scale.
  m_angle = std::atan2(m_farthest.y - m_centroid.y, m_farthest.x - m_centroid.x) + 1.5707963267949;
  // The added 2 keeps the scale above zero when d is 0. For d = 20 it is 42 / 64 = 0.65625, so the
  // offsets run from -21 to 20.
  m_scale = (2 * std::trunc(d) + 2) * kCell;
  // The source offset of each grid column and row, rounded once: the same
  // 64 values serve both axes.
  int offset[N];
  for (int k = 0; k < N; ++k) offset[k] = my_round((k - 32) * m_scale);
  for (int j = 0; j < N; ++j)
    for (int i = -32; i < 32; ++i) {
      int sx = offset[i + 32], sy = offset[j];
      int v = GetPixel(sx + m_centroid.x + m_firstX, sy + m_centroid.y + m_firstY);
      m_picture[(i + 32) * N + j] = v == 0 ? 1 : 0;
    }
  // toScr subtracts m_centroid, so the centroid is mapped last; it becomes (32, 32), while
  // m_refCentroid keeps the raw position.
  m_farthest = toScr(m_farthest);
  m_boxCenter = toScr(m_boxCenter);
  m_centroid = toScr(m_centroid);
  m_normalized = was;
}

void CNormalizedPictureInterface::NormalizationOld() {
  bool was = m_normalized;
  m_normalized = false;
  int w = std::max(m_lastX - m_firstX, 1), h = std::max(m_lastY - m_firstY, 1);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // With w = 128, grid column 10 reads source column 20 and column 63 reads 126.
      int sy = my_round(kCell * h * y), sx = my_round(x * (w * kCell));
      // Anything but 255 counts as ink here, whereas Normalization takes only 0 as ink.
      m_picture[x * N + y] = GetPixel(sx + m_firstX, sy + m_firstY) == 255 ? 0 : 1;
    }
  m_normalized = was;
}

void CNormalizedPictureInterface::SetCenterPoint(CPoint& p) {
  int old[N * N];
  std::memcpy(old, m_picture, sizeof old);
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) {
      // For p = (40, 30), cell (32, 32) takes the old cell (40, 30); cells whose source lies
      // outside become paper.
      int sx = x + p.x - 32, sy = y + p.y - 32;
      m_picture[x * N + y] = (sx >= 0 && sy >= 0 && sx < N && sy < N) ? old[sx * N + sy] : 0;
    }
}

// Works backwards: each target cell looks up its source in the copy, so the turn leaves no holes
// from cells that map together.
void CNormalizedPictureInterface::Rotation(double a, CPoint& c) {
  CMatrix copy(N, N);
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) copy.SetA(x, y, m_picture[x * N + y]);
  std::memset(m_picture, 0, sizeof m_picture);
  double sa = std::sin(a), ca = std::cos(a);
  int ox = 32 - static_cast<int>(sa * (32 - c.x) + ca * (32 - c.y));
  int oy = 32 - static_cast<int>(ca * (32 - c.x) - sa * (32 - c.y));
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) {
      int sx = static_cast<int>(ca * (x - c.x) - sa * (y - c.y)) + ox;
      int sy = static_cast<int>(sa * (x - c.x) + ca * (y - c.y)) + oy;
      if (copy.GetA(sx, sy) > 0) m_picture[x * N + y] = 1;
    }
}

// Takes the angle from the lowest ink to whichever end of the ink lies farther away sideways. With
// the lowest point (20, 60) and ends (10, 50) and (50, 30), the right end wins and atan2(-30, 30)
// gives -pi/4, as y grows downwards.
double CNormalizedPictureInterface::calculateAngle(CPoint& low) {
  // Distance from the bottom row up to each column's lowest ink cell.
  int firstInk = -1, lastInk = -1, best = N;
  low = CPoint(0, N - 1);
  int lowest[N];
  for (int x = 0; x < N; ++x) {
    lowest[x] = -1;
    for (int dist = 0; dist < N; ++dist)
      if (m_picture[x * N + (N - 1 - dist)] == 1) {
        lowest[x] = dist;
        break;
      }
    if (lowest[x] < 0) continue;
    if (lowest[x] == 0) {
      // A column standing on the bottom row is the lowest point but not an
      // end of the ink.
      if (best > 0) {
        best = 0;
        low = CPoint(x, 0);
      }
      continue;
    }
    if (firstInk < 0) firstInk = x;
    lastInk = x;
    if (lowest[x] < best) {
      best = lowest[x];
      low = CPoint(x, lowest[x]);
    }
  }
  // Until here low.y held a distance from the bottom; it now becomes a grid row.
  low.y = N - 1 - low.y;
  // True for an empty grid and also when every inked column stands on the bottom row.
  if (firstInk < 0) return 0.0;
  CPoint first(firstInk, N - 1 - lowest[firstInk]), last(lastInk, N - 1 - lowest[lastInk]);
  const CPoint& to = (low.x - first.x <= last.x - low.x) ? last : first;
  return std::atan2(to.y - low.y, to.x - low.x);
}

void CNormalizedPictureInterface::Split(CPoint& start) {
  m_splitPath.clear();
  CPoint p = start;
  bool sideways = false;
  int guard = 0;  // sideways steps cannot go on for ever
  while (p.y < N - 1 && guard++ < N * N) {
    m_splitPath.push_back(p);
    bool stepped = false;
    if (Cell(p.x, p.y + 1) == 1) {
      if (Cell(p.x + 1, p.y + 1) == 0) {
        p = CPoint(p.x + 1, p.y + 1);
        stepped = true;
        sideways = false;
      } else if (Cell(p.x - 1, p.y + 1) == 0) {
        p = CPoint(p.x - 1, p.y + 1);
        stepped = true;
        sideways = false;
      } else if (Cell(p.x + 1, p.y) == 0) {
        p = CPoint(p.x + 1, p.y);
        stepped = true;
        sideways = true;
      } else if (Cell(p.x - 1, p.y) == 0 && !sideways) {
        // Barring a left step straight after a sideways one stops the path swinging between two
        // cells; it then cuts down through the ink.
        p = CPoint(p.x - 1, p.y);
        stepped = true;
        sideways = true;
      }
    }
    if (!stepped) {
      p = CPoint(p.x, p.y + 1);
      sideways = false;
    }
  }
  m_splitPath.push_back(p);
}
