/*
 * Turns a page image into text lines of blobs, helped by small statistics on integer ranges. OCR
 * runs one chain: blobs are found, tiny ones and those outside the rectangles are dropped, the
 * rest are fused, and GetNextLine then takes blobs out of the shared vector m_blobs until it finds
 * no further line. The filter and the fusion depend on blobs sorted by their top row. Each line
 * owns the vector handed to it, while the area owns the image, the remaining blobs and the lines.
 * The stream functions save and restore only boxes and rectangles.
 */
#include "recognition/ocr/CDocArea.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "recognition/ocr/CBlobifier.h"

double mean(const int* first, const int* last) {
  if (last <= first) return 0;
  long long sum = 0;
  for (const int* p = first; p != last; ++p) sum += *p;
  return static_cast<double>(sum) / static_cast<double>(last - first);
}

// No root is taken here; DetermineIfProportional does that itself.
double stddev(const int* first, const int* last, double m) {
  if (last <= first) return 0;
  double sum = 0;
  for (const int* p = first; p != last; ++p) sum += (*p - m) * (*p - m);
  return sum / static_cast<double>(last - first);
}

// nth must point into the range and not at last, because it is read afterwards.
int mselect(int* nth, int* first, int* last) {
  std::nth_element(first, nth, last);
  return *nth;
}

double median(int* first, int* last) {
  const long n = last - first;
  if (n <= 0) return 0;
  // For {7, 1, 5, 3} the upper middle value is 5, the largest value before it is 3, and the result
  // is 4.
  if (n % 2 == 1) return mselect(first + (n - 1) / 2, first, last);
  const int upper = mselect(first + n / 2, first, last);
  // After the selection everything before n / 2 is not larger: the lower
  // middle value is their largest.
  const int lower = *std::max_element(first, first + n / 2);
  return (static_cast<double>(lower) + upper) / 2.0;
}

CDocLine::CDocLine()
    : blobs(nullptr), proportional(false), pitch(0), pitchSpread(0), interWordGap(0), area(nullptr) {}

// Takes ownership of b, which the destructor deletes; a is only a reference back.
CDocLine::CDocLine(std::vector<CBlob>* b, CDocArea* a) : CDocLine() {
  blobs = b;
  area = a;
}

CDocLine::~CDocLine() { delete blobs; }

int CDocLine::GetStartX() const { return blobs && !blobs->empty() ? blobs->front().position.x : 0; }

// The last column of the last blob, inclusive. Blobs are ordered by their left edge, so a wide
// earlier blob may reach further right.
int CDocLine::GetEndX() const {
  if (!blobs || blobs->empty()) return 0;
  return blobs->back().position.x + blobs->back().width - 1;
}

int CDocLine::ComputeInterWordFixed() {
  // Needs the pitch from DetermineIfProportional. A pitch of 22 gives 24 * 0.25 + 1.5 = 7.5, cut
  // to 7; a pitch of 0 gives 2.
  interWordGap = static_cast<int>((pitch + 2) * 0.25 + 1.5);
  return interWordGap;
}

// Centre distances of 20, 21, 40, 20 and 5 have the median 20. The 5 is below half of it and is
// dropped, and the 40 counts as two steps of 20. What remains deviates from 20 by a root mean
// square of 0.5, which is under a tenth of the median, so the line has fixed pitch.
void CDocLine::DetermineIfProportional() {
  if (!blobs || blobs->size() < 2) {
    proportional = true;
    return;
  }
  std::vector<int> d;
  for (size_t i = 1; i < blobs->size(); ++i) {
    const CBlob& a = (*blobs)[i - 1];
    const CBlob& b = (*blobs)[i];
    d.push_back((b.position.x + b.width / 2) - (a.position.x + a.width / 2));
  }
  std::vector<int> sorted = d;
  const double m = median(sorted.data(), sorted.data() + sorted.size());
  const int least = static_cast<int>(m * 0.5);
  d.erase(std::remove_if(d.begin(), d.end(), [least](int v) { return v < least; }), d.end());
  for (int& v : d) {
    // A median of 0 would otherwise be a divisor in the next step.
    if (m <= 0) break;
    // Rounds to the nearest number of steps: with a median of 20, a distance of 40 gives 50 / 20,
    // cut to 2.
    const int k = static_cast<int>((v + m / 2) / m);
    if (k > 1) v /= k;
  }
  pitch = static_cast<int>(m);
  pitchSpread = std::sqrt(stddev(d.data(), d.data() + d.size(), m));
  proportional = pitchSpread > m / 10;
}

CDocArea::CDocArea() : m_image(nullptr), m_blobs(nullptr) {}

CDocArea::~CDocArea() {
  delete m_image;
  delete m_blobs;
  for (CDocLine* line : m_lines) delete line;
}

void CDocLine::WriteToStream(std::ostream& out) const {
  const size_t count = blobs ? blobs->size() : 0;
  out << "blobs " << count << '\n';
  for (size_t i = 0; i < count; ++i) out << (*blobs)[i] << '\n';
}

void CDocLine::ReadFromStream(std::istream& in) {
  // A bound on what a stream can make us allocate.
  constexpr long kMaxBlobs = 1000000;
  std::string header;
  long count = -1;
  if (!(in >> header >> count) || header != "blobs" || count < 0 || count > kMaxBlobs) {
    in.setstate(std::ios::failbit);
    return;
  }
  // Blobs are collected apart and replace the old ones only after the last box has been read, so
  // an early return changes nothing.
  auto read = std::make_unique<std::vector<CBlob>>();
  for (long i = 0; i < count; ++i) {
    CBlob b;
    if (!(in >> b.position.x >> b.position.y >> b.width >> b.height) || b.width < 0 || b.height < 0) {
      in.setstate(std::ios::failbit);
      return;
    }
    read->push_back(b);
  }
  delete blobs;
  blobs = read.release();
}

void CDocArea::WriteToStream(std::ostream& out) const {
  out << "rectangles " << m_rects.size() << '\n';
  for (const CRect& r : m_rects) out << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << '\n';
}

void CDocArea::ReadFromStream(std::istream& in) {
  // A bound on what a stream can make us allocate.
  constexpr long kMaxRectangles = 1000000;
  std::string header;
  long count = -1;
  if (!(in >> header >> count) || header != "rectangles" || count < 0 || count > kMaxRectangles) {
    in.setstate(std::ios::failbit);
    return;
  }
  // Filled apart from m_rects for the same reason: a failure halfway must not leave a partial
  // list.
  std::list<CRect> rects;
  for (long i = 0; i < count; ++i) {
    int left, top, right, bottom;
    if (!(in >> left >> top >> right >> bottom) || right < left || bottom < top) {
      in.setstate(std::ios::failbit);
      return;
    }
    rects.emplace_back(left, top, right, bottom);
  }
  m_rects = std::move(rects);
}

void CDocArea::SetImage(CImage* img) {
  // Setting the image already held must not delete it.
  if (img != m_image) delete m_image;
  m_image = img;
}

std::vector<CBlob>::const_iterator CDocArea::GetEndIterator() const {
  // Static, so that the iterator returned for an area without blobs stays valid after the call.
  static const std::vector<CBlob> kNone;
  return m_blobs ? m_blobs->cend() : kNone.cend();
}

// Replaces the earlier blobs, so iterators and pointers into them end here.
void CDocArea::Blobify() {
  delete m_blobs;
  m_blobs = CBlobifier().Blobify(m_image);
}

void CDocArea::OCR() { ExtractDocLines(); }

void CDocArea::SortBlobs() {
  // Blobs with the same top row keep their order.
  std::stable_sort(m_blobs->begin(), m_blobs->end(),
                   [](const CBlob& a, const CBlob& b) { return a.position.y < b.position.y; });
}

void CDocArea::ExtractDocLines() {
  Blobify();
  // The reference stays valid through the steps below, because RemoveBlobs swaps the contents of
  // the vector and not the vector itself.
  std::vector<CBlob>& blobs = *m_blobs;
  // Done before the averages, which specks would pull down. A box of 2 x 4 goes, one of 3 x 3
  // stays.
  blobs.erase(std::remove_if(blobs.begin(), blobs.end(), SmallBlob), blobs.end());
  RemoveBlobs();
  double w = 0, h = 0;
  if (!blobs.empty()) {
    for (const CBlob& b : blobs) {
      w += b.width;
      h += b.height;
    }
    w /= static_cast<double>(blobs.size());
    h /= static_cast<double>(blobs.size());
  }
  Fusion(static_cast<int>(w), static_cast<int>(h), true);
  // Measured again because fusion removes dots and enlarges boxes. GetNextLine uses this height to
  // steady its estimate for lines with few blobs.
  h = 0;
  if (!blobs.empty()) {
    for (const CBlob& b : blobs) h += b.height;
    h /= static_cast<double>(blobs.size());
  }
  while (std::vector<CBlob>* line = GetNextLine(static_cast<int>(h))) m_lines.push_back(new CDocLine(line, this));
}

void CDocArea::RemoveBlobs() {
  if (m_blobs == nullptr) return;
  // Sorting comes before the test for rectangles, so blobs are in order even when there are none
  // and all are kept.
  SortBlobs();
  if (m_rects.empty()) return;
  auto r = m_rects.begin();
  std::vector<CBlob> kept;
  kept.reserve(m_blobs->size());
  for (CBlob& b : *m_blobs) {
    if (r == m_rects.end()) continue;
    if (b.position.y > r->bottom) {
      ++r;
      if (r == m_rects.end()) continue;
    }
    // The whole height has to fit; columns are not compared. For rows 10 to 50, a blob with top 41
    // and height 10 stays, while one of height 11 goes.
    if (r->top <= b.position.y && b.position.y + b.height - 1 <= r->bottom) kept.push_back(b);
  }
  m_blobs->swap(kept);
}

bool CDocArea::IsDot(CBlob& b) const {
  // The verdict is kept in the blob: -1 is undecided, 0 no, 1 yes. It is set to 0 in advance so
  // that every early return below is remembered too.
  if (b.dot != -1) return b.dot == 1;
  b.dot = 0;
  if (b.height <= 0 || b.width <= 0) return false;
  const double r = static_cast<double>(b.width) / b.height;
  const int m = std::max(b.width, b.height);
  // Above 9 pixels the shape must be squarer, yet the dots of large and bold
  // type reach 1.25 (wide) and 0.73 (tall).
  if (m <= 9 ? (r > 1.4 || r < 0.65) : (r > 1.3 || r < 0.7)) return false;
  // A blob reaching into the last two rows of the image is no dot.
  if (m_image != nullptr && b.position.y + b.height > m_image->GetHeight() - 2) return false;
  // The rim is left out of the ink count. The inner area always keeps at least one pixel (5 x 5
  // with margin 2 leaves 1 x 1), so the division below has a nonzero divisor. A 10 x 10 blob
  // leaves 36 pixels, of which 33 must be ink.
  const int margin = b.width > 4 && b.height > 4 ? 2 : (b.width > 2 && b.height > 2 ? 1 : 0);
  const CImage* own = b.GetImage();
  if (own == nullptr) return false;
  int ink = 0;
  for (int y = margin; y < b.height - margin; ++y)
    for (int x = margin; x < b.width - margin; ++x) ink += own->GetAtXY(x, y) == 0;
  const double fill = static_cast<double>(ink) / ((b.width - 2 * margin) * (b.height - 2 * margin));
  if (fill >= 0.9) b.dot = 1;
  return b.dot == 1;
}

// Two dots side by side, in either order; if their columns overlap they are no pair. With heights
// of 4, a last column of 13 and a next first column of 18, the gap of 5 is below 8 and they match.
bool CDocArea::IsUmlaut(CBlob& a, CBlob& b) const {
  if (!IsDot(a) || !IsDot(b)) return false;
  const int m = std::min(a.height, b.height);
  if (!(b.position.y - a.position.y < 0.5 * m)) return false;
  const int aLast = a.position.x + a.width - 1;
  int gap;
  if (b.position.x <= aLast) {
    if (a.position.x <= b.position.x + b.width - 1) return false;
    gap = a.position.x - (b.position.x + b.width - 1);
  } else {
    gap = b.position.x - aLast;
  }
  return gap < 2 * m;
}

void CDocArea::Fusion(int, int, bool sort) {
  if (m_blobs == nullptr) return;
  std::vector<CBlob>& v = *m_blobs;
  if (sort) SortBlobs();

  // Finds for each blob the distance to the nearest blob beneath that spans its columns. This runs
  // as a separate pass because the fusion below compares against belowGap of blobs further down
  // the list.
  for (size_t i = 0; i < v.size(); ++i) {
    CBlob& a = v[i];
    for (size_t j = i + 1; j < v.size(); ++j) {
      const CBlob& b = v[j];
      const int d = b.position.y - (a.position.y + a.height - 1);
      if (d <= 100 && a.position.x >= b.position.x && a.position.x + a.width - 1 <= b.position.x + b.width + 4)
        a.belowGap = std::min(a.belowGap, d);
    }
  }

  // Unites b into a and removes b; a is a new shape.
  auto unite = [&v](size_t i, size_t j) {
    // i must be smaller than j, so that erasing does not move blob i. References to blobs from j
    // on no longer fit afterwards, which is why callers leave the loop or index anew. The dot
    // verdict is reset because the shape has changed.
    v[i].Add(v[j]);
    v[i].dot = -1;
    v.erase(v.begin() + static_cast<long>(j));
  };

  for (size_t i = 0; i < v.size(); ++i) {
    for (size_t j = i + 1; j < v.size(); ++j) {
      CBlob& a = v[i];
      CBlob& b = v[j];
      const int ab = a.position.y + a.height - 1;
      if (b.position.y - ab > 100) continue;
      // Records how near a taller stroke to the left is, one that starts higher and reaches past
      // the top of b. A dot closer to that stroke than to the letter beneath is then not joined to
      // the letter.
      if (b.position.x > a.position.x && b.position.y < ab && a.position.y < b.position.y - b.height)
        b.leftGap = std::min(b.leftGap, b.position.x - (a.position.x + a.width - 1));
      const int d = b.position.y - ab;
      if (d > a.belowGap) continue;

      if (IsUmlaut(a, b)) {
        unite(i, j);
        CBlob& u = v[i];
        // The pair stays a blob of its own, marked 0, and the first fitting letter beneath gets
        // the distance between the tops. Dots with top 16 and height 5 above a letter with top 26
        // and height 30 have a gap of 6, and the letter gets 10.
        u.umlaut = 0;
        for (size_t k = j; k < v.size(); ++k) {
          CBlob& c = v[k];
          const int dd = c.position.y - (u.position.y + u.height - 1);
          if (dd > 0 && u.position.x >= c.position.x - 5 && u.position.x + u.width - 1 <= c.position.x + c.width + 4 &&
              dd < c.height / 2 && dd < u.leftGap && dd < 3 * u.height && 2 * u.height < c.height) {
            c.umlaut = c.position.y - u.position.y;
            break;
          }
        }
        break;
      }
      if (d == 0) continue;
      if (d < 0) {
        // The rows overlap: b is joined only if it is a dot within the columns of a and does not
        // start above it.
        if (b.position.x >= a.position.x && b.position.x + b.width - 1 <= a.position.x + a.width - 1 &&
            -d < a.height && IsDot(b)) {
          unite(i, j);
          break;
        }
        continue;
      }
      // A dot above a letter.
      if (a.position.x >= b.position.x && a.position.x + a.width - 1 <= b.position.x + b.width + 4 &&
          d < b.height / 2 && d < a.leftGap && d < 3 * a.height && 2 * a.height < b.height) {
        // Position and size alone do not decide; a blob that is no dot stays separate. A 5 pixel
        // high dot with a gap of 6 above a letter of height 30 passes the limits 15, 15 and 10 <
        // 30.
        if (IsDot(a)) {
          unite(i, j);
          break;
        }
        continue;
      }
      // A dot below a stroke.
      if (b.position.x >= a.position.x - 5 && b.position.x + b.width - 1 <= a.position.x + a.width + 4 &&
          d < a.height / 2 && d < b.belowGap && d < 3 * b.height && 2 * b.height < a.height) {
        // The belowGap limit above leaves a dot alone when something beneath is as near or nearer,
        // such as its own letter in the next line.
        if (IsDot(b)) {
          unite(i, j);
          break;
        }
        continue;
      }
      // Two dots above each other.
      if (a.position.x >= b.position.x - 5 && a.position.x + a.width - 1 <= b.position.x + b.width + 4 &&
          d < 2 * b.height && IsDot(b) && IsDot(a)) {
        unite(i, j);
        break;
      }
    }
  }
}

// The leftmost blob whose centre row is not below y, or the end iterator if there is none. Among
// equal left edges the first in the vector wins.
std::vector<CBlob>::iterator CDocArea::GetFirstShape(int y) {
  auto best = m_blobs->end();
  for (auto it = m_blobs->begin(); it != m_blobs->end(); ++it) {
    if (it->position.y + it->height / 2 > y) continue;
    if (best == m_blobs->end() || it->position.x < best->position.x) best = it;
  }
  return best;
}

// Removes one line from m_blobs and returns it in a new vector that the caller owns. Null means no
// line was found and ends the loop in ExtractDocLines; each line returned takes at least one blob,
// so that loop comes to an end.
std::vector<CBlob>* CDocArea::GetNextLine(int h) {
  if (m_blobs == nullptr || m_blobs->empty()) return nullptr;
  std::vector<CBlob>& v = *m_blobs;
  int top = v.front().position.y;
  for (const CBlob& b : v) top = std::min(top, b.position.y);
  std::vector<int> tops, bottoms;
  for (const CBlob& b : v) {
    if (tops.size() >= 100) break;
    if (b.position.y < top + 8) {
      tops.push_back(b.position.y);
      bottoms.push_back(b.position.y + b.height - 1);
    }
  }
  const double mt = mean(tops.data(), tops.data() + tops.size());
  const double mb = mean(bottoms.data(), bottoms.data() + bottoms.size());
  int lh = static_cast<int>(mb - mt + 0.5);
  double y0;
  if (tops.size() < 8) {
    // Few samples are unreliable, so the average height h gets half the weight. With mean top 100,
    // mean bottom 119 and h = 25, lh goes from 20 to 22 and the search limit is row 122.
    lh = (lh + h) / 2;
    y0 = lh + mt + 0.5;
  } else {
    y0 = mb + 0.5;
  }
  auto first = GetFirstShape(static_cast<int>(y0));
  if (first == v.end()) return nullptr;
  auto* line = new std::vector<CBlob>;
  line->push_back(*first);
  int lastX = first->position.x;
  v.erase(first);
  int mid = static_cast<int>(0.5 + (mt + mb) * 0.5);
  const int half = lh / 2;
  for (;;) {
    auto next = v.end();
    for (auto it = v.begin(); it != v.end(); ++it) {
      // The centre may lie less than three quarters of the line height below mid; there is no
      // upper limit. Blobs left of the last one taken are passed over.
      if ((it->position.y + it->height / 2) - mid >= (3 * lh) / 4 || it->position.x < lastX) continue;
      if (next == v.end() || it->position.x < next->position.x) next = it;
    }
    if (next == v.end()) return line;
    // Copied first, because erasing invalidates the iterator.
    const CBlob b = *next;
    v.erase(next);
    line->push_back(b);
    lastX = b.position.x;
    // Lets the middle row follow a sloping line: mid 110 and a centre of 114 give 444 / 4 = 111.
    // Blobs both narrow and low, such as commas, do not shift it.
    if (b.width > 5 || b.height > half) mid = (3 * mid + b.position.y + b.height / 2) / 4;
  }
}
