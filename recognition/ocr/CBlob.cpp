/*
 * Manages a piece of ink with its box and shared image holder, merges two pieces and estimates
 * their horizontal extents. Copies take a reference on the holder, and Release gives it back on
 * assignment, replacement and destruction. SetImage resets size and ink count, so Add puts its own
 * values in afterwards.
 */
#include "recognition/ocr/CBlob.h"

#include <algorithm>
#include <cmath>

CBlob::CBlob()
    : width(0), height(0), leftGap(kNoGap), belowGap(kNoGap), dot(-1), umlaut(-1), inkCount(0),
      m_image(nullptr) {}

CBlob::CBlob(const CBlob& b)
    : position(b.position), width(b.width), height(b.height), leftGap(b.leftGap), belowGap(b.belowGap),
      dot(b.dot), umlaut(b.umlaut), inkCount(b.inkCount), results(b.results), m_image(b.m_image) {
  if (m_image) m_image->IncRefCount();
}

CBlob& CBlob::operator=(const CBlob& b) {
  if (this == &b) return *this;
  // Taken before Release, so a holder that both blobs share keeps a reference throughout.
  if (b.m_image) b.m_image->IncRefCount();
  Release();
  position = b.position;
  width = b.width;
  height = b.height;
  leftGap = b.leftGap;
  belowGap = b.belowGap;
  dot = b.dot;
  umlaut = b.umlaut;
  inkCount = b.inkCount;
  results = b.results;
  m_image = b.m_image;
  return *this;
}

CBlob::~CBlob() { Release(); }

void CBlob::Release() {
  if (m_image) m_image->DecRefCount();
  // Nulling the pointer makes a second call harmless, as when the destructor follows Destruct.
  m_image = nullptr;
}

void CBlob::Destruct() { Release(); }

void CBlob::SetImage(CImage* img) {
  Release();
  m_image = img ? new CSmartPtr<CImage>(img) : nullptr;
  width = img ? img->GetWidth() : 0;
  height = img ? img->GetHeight() : 0;
  inkCount = -1;
}

void CBlob::Add(const CBlob& b) {
  if (&b == this) return;
  int ux = std::min(position.x, b.position.x), uy = std::min(position.y, b.position.y);
  int uw = GetTotalWidth(b), uh = GetTotalHeight(b);
  CImage* img = new CImage(uw, uh);
  // Ink is clear bits, so the parts of the union that neither box covers must start as set bits.
  img->Erase(1);
  img->Blit(position.x - ux, position.y - uy, GetImage());
  img->Blit(b.position.x - ux, b.position.y - uy, b.GetImage());
  // Summed here because SetImage overwrites inkCount with -1; it also releases the old holder, so
  // both images are copied first.
  int ink = inkCount + b.inkCount;
  SetImage(img);
  inkCount = ink;
  position = CPosition(ux, uy);
  width = uw;
  height = uh;
}

int CBlob::GetTotalWidth(const CBlob& b) const {
  return std::max(position.x + width, b.position.x + b.width) - std::min(position.x, b.position.x);
}

int CBlob::GetTotalHeight(const CBlob& b) const {
  return std::max(position.y + height, b.position.y + b.height) - std::min(position.y, b.position.y);
}

namespace {

// Overlap of [a0, a0 + an) and [b0, b0 + bn) in percent of the smaller one.
int Inclusivity(int a0, int an, int b0, int bn) {
  // [0, 10) and [8, 12) share 2 of the smaller 4, giving 50; a range inside the other gives 100.
  int overlap = std::min(a0 + an, b0 + bn) - std::max(a0, b0);
  int smaller = std::min(an, bn);
  if (overlap <= 0 || smaller <= 0) return 0;
  return overlap * 100 / smaller;
}

}  // namespace

int CBlob::GetHInclusivity(const CBlob& b) const { return Inclusivity(position.x, width, b.position.x, b.width); }

int CBlob::GetVInclusivity(const CBlob& b) const {
  return Inclusivity(position.y, height, b.position.y, b.height);
}

// The pitch can widen the box about its middle but never narrow it: x 100, width 10 and p 30 give
// 90, while p 6 leaves 100.
int CBlob::GetX1NonProp(int p) const { return std::min(position.x, position.x + width / 2 - p / 2); }

int CBlob::GetX2NonProp(int p) const {
  return std::max(position.x + width / 2 + p / 2, position.x + width - 1);
}

int CBlob::GetCenterXNonProp(int p) const { return (GetX1NonProp(p) + GetX2NonProp(p)) / 2; }

double CBlob::GetX1NonProp(double p) const {
  // Midpoint of the first and last columns, so x 100 and width 10 give 104.5, where the integer
  // version uses 105.
  double mid = (2.0 * position.x + width - 1) / 2;
  return std::min(static_cast<double>(position.x), std::trunc(mid - p / 2));
}

double CBlob::GetX2NonProp(double p) const {
  double mid = (2.0 * position.x + width - 1) / 2;
  return std::max(static_cast<double>(position.x + width - 1), std::trunc(mid + p / 2));
}

double CBlob::GetCenterXNonProp(double p) const { return (GetX1NonProp(p) + GetX2NonProp(p)) / 2; }

namespace {

// Whether c lies in the range of characters whose shape moves the extents.
bool Shaped(char c) { return c >= '\'' && c <= 'j'; }

}  // namespace

// Moves the left edge towards a target set by the name's first character, weighted by the score;
// below 75 the box edge stands. A '.' at x 100 with width 8 and score 80 has target 96, and (20 *
// 100 + 80 * 96) / 100 gives 96.
int CBlob::GetX1Prop() const {
  int x = position.x, w = width, s = results.GetBestScore();
  const std::string& name = results.GetBestName();
  if (s < 75 || name.empty() || !Shaped(name.front())) return x;
  int t = x;
  switch (name.front()) {
    case '\'': case ',': case ';': t = x - w / 4; break;
    case '.': case ':': t = x - w / 2; break;
    case '1': case 'j': t = x + w / 4; break;
    default: break;
  }
  return ((100 - s) * x + s * t) / 100;
}

// Mirrors GetX1Prop for the right edge, but goes by the last character, since a name may hold
// several. Only 'f' pulls this edge inwards.
int CBlob::GetX2Prop() const {
  int x2 = position.x + width - 1, w = width, s = results.GetBestScore();
  const std::string& name = results.GetBestName();
  if (s < 75 || name.empty() || !Shaped(name.back())) return x2;
  int t = x2;
  switch (name.back()) {
    case '\'': case ',': case '1': case ';': case 'j': t = x2 + w / 4; break;
    case '.': case ':': t = x2 + w / 2; break;
    case '3': case '5': t = x2 + w / 6; break;
    case 'f': t = x2 - w / 3; break;
    default: break;
  }
  return ((100 - s) * x2 + s * t) / 100;
}

int CBlob::GetCenterXProp() const { return (GetX1Prop() + GetX2Prop()) / 2; }

void CBlob::WriteToStream(std::ostream& out) const { out << position << ' ' << width << ' ' << height; }
