/*
 * Looks for filled noteheads along one stem. For each candidate height a square frame, one line
 * distance wide, is placed where the ink beside the stem is densest, and frames with a light
 * centre are dropped. Frames that overlap much are then gathered into clusters, and each cluster
 * keeps its best set of separate frames. The heights must be in place before run(). The steps
 * share projection buffer 4, so a profile is valid only until the next projection or black count.
 */
#include "recognition/localizers/NoteheadsLocalizer.h"

#include <algorithm>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "varnok/Algorithm.h"

NoteheadsLocalizer::NoteheadsLocalizer(const varnok::Rect& stem, const CLocPage& page, CLocStaveParams& params)
    : m_stem(stem), m_params(params), m_page(page) {}

int NoteheadsLocalizer::Room() const { return m_params.GetTrBufEntries(); }

void NoteheadsLocalizer::run() {
  RemoveDuplicatedQvfHeights();
  LocalizePotentialNoteheads();
}

void NoteheadsLocalizer::RemoveDuplicatedQvfHeights() {
  // The first of several heights with the same y stays, along with its staff position. After an
  // erase k stands still, because the next height has moved into its place.
  for (int i = 0; i < m_heights.size(); ++i)
    for (int k = i + 1; k < m_heights.size();)
      if (m_heights[k].y == m_heights[i].y)
        m_heights.erase(&m_heights[k]);
      else
        ++k;
}

// Reaches one line distance plus one pixel to each side of the stem. With d = 20 and a stem at x
// 100, 3 wide, the rectangle starts at 79 and is 45 wide.
varnok::Rect NoteheadsLocalizer::CreateSearchRect(const QvfHeight& h) const {
  const int d = m_params.GetLineDistance();
  return varnok::Rect(m_stem.x - d - 1, h.y - d / 2, m_stem.width + 2 * d + 2, d);
}

void NoteheadsLocalizer::MakeVerticalProjection(const varnok::Rect& r) {
  m_page.GetRLE()->GetVerticalProjection(r, m_params.GetTrBuf(4));
}

// Returns 0 when some window of about a seventh of the strip's height is at most a third black,
// which means a gap beside the stem. For height 20 the window is 3 columns, so 20 black pixels of
// 60 (333 per mille) still count as a gap. An empty strip, or one narrower than the window,
// returns 1 and so does not limit the search.
int NoteheadsLocalizer::TestSpaceBetweenNoteHeadAndStem(const varnok::Rect& strip) {
  if (strip.width <= 0 || strip.height <= 0) return 1;
  const int h = strip.height;
  const int k = std::max((2 * h + 7) / 14, 1);
  MakeVerticalProjection(strip);
  const short* p = m_params.GetTrBuf(4);
  for (int s = 0; s + k <= strip.width; ++s) {
    int sum = 0;
    for (int i = s; i < s + k; ++i) sum += p[i];
    if (sum * 1000 / (k * h) <= 333) return 0;
  }
  return 1;
}

int NoteheadsLocalizer::TestStemAdjacentArea(const varnok::Rect& search, bool left) {
  const int d = m_params.GetLineDistance();
  // About a third of the line distance: 7 columns for d = 20.
  const int w = (2 * d + 3) / 6;
  varnok::Rect strip(0, search.y, 0, search.height);
  if (left) {
    strip.x = std::max(m_stem.x - w, search.x);
    strip.width = m_stem.x - strip.x;
  } else {
    strip.x = m_stem.x + m_stem.width;
    strip.width = std::min(w, search.x + search.width - strip.x);
  }
  return TestSpaceBetweenNoteHeadAndStem(strip);
}

varnok::Rect NoteheadsLocalizer::LimitSearchRect(const varnok::Rect& search) {
  int left = search.x, right = search.x + search.width - 1;
  // A notehead touches its stem: an open side keeps one stem width.
  if (!TestStemAdjacentArea(search, true)) left = std::max(left, m_stem.x - m_stem.width);
  // The right limit is an inclusive column. With the stem at 100 to 102 and d = 20, an open right
  // side ends the range at 105. If both sides are open, 97 to 105 leaves 9 columns, too few for a
  // frame, and the height is given up.
  if (!TestStemAdjacentArea(search, false)) right = std::min(right, m_stem.x + 2 * m_stem.width - 1);
  return varnok::Rect(left, search.y, right - left + 1, search.height);
}

// Slides a window over the profile with a running sum. Among equally black windows the leftmost
// wins; a profile shorter than the window gives start 0 and sum 0.
int FindMostBlackFrame(const short* profile, int n, int width, int* sum) {
  int best = -1, start = 0, run = 0;
  for (int i = 0; i < n; ++i) {
    run += profile[i];
    if (i >= width) run -= profile[i - width];
    if (i >= width - 1 && run > best) {
      best = run;
      start = i - width + 1;
    }
  }
  *sum = std::max(best, 0);
  return start;
}

varnok::Rect NoteheadsLocalizer::FindBestFrame(const varnok::Rect& range, const short* profile, int* blackSum) const {
  const int d = m_params.GetLineDistance();
  *blackSum = 0;
  if (d <= 0 || d > range.width) return varnok::Rect(0, 0, 0, 0);
  const int start = FindMostBlackFrame(profile, range.width, d, blackSum);
  return varnok::Rect(range.x + start, range.y, d, range.height);
}

// Finds a light column that splits the frame into two dark parts, a sign that it straddles the
// notehead and some other ink. Returns the page column of the split, or -1.
int NoteheadsLocalizer::FindSuspiciousMinimum(const varnok::Rect& frame, const short* first,
                                              const short* last) const {
  const int n = int(last - first);
  const int k = std::max((2 * n + 7) / 14, 1);
  if (n < k || frame.height <= 0) return -1;
  auto windowSum = [&](int s) {
    int sum = 0;
    for (int i = s; i < s + k; ++i) sum += first[i];
    return sum;
  };
  int minStart = 0, minSum = windowSum(0);
  for (int s = 1; s <= n - k; ++s) {
    const int v = windowSum(s);
    if (v < minSum) {
      minSum = v;
      minStart = s;
    }
  }
  // The middle of the lightest window. For a 20-column frame k is 3, so a window starting at 8
  // gives m = 9.
  const int m = minStart + k / 2;
  const int minFill = minSum * 1000 / (k * frame.height);
  // The fullest window of each part [from, to).
  auto partFill = [&](int from, int to) {
    if (to - from < k) return -1;
    int best = 0;
    for (int s = from; s + k <= to; ++s) best = std::max(best, windowSum(s));
    return best * 1000 / (k * frame.height);
  };
  const int leftFill = partFill(0, m), rightFill = partFill(m, n);
  // Both parts need a window at least half black. A part narrower than k yields -1 and fails here,
  // so a minimum at the frame's very edge is no split.
  if (leftFill < 500 || rightFill < 500) return -1;
  const int stemCentre = (2 * m_stem.x + m_stem.width - 1) / 2;
  const int frameCentre = (2 * frame.x + frame.width - 1) / 2;
  // The part away from the stem must be at least 250 per mille fuller than the minimum: 700
  // against 400 splits the frame, 600 against 400 does not.
  const int far = stemCentre > frameCentre ? leftFill : rightFill;
  return far - minFill > 249 ? frame.x + m : -1;
}

// Checks the middle half of the frame, so that ink only around the rim does not pass. A 20 by 20
// frame has a 10 by 10 box, which needs 70 black pixels.
bool NoteheadsLocalizer::TestFrameCenter(const varnok::Rect& f) {
  const int qx = (f.width + 2) / 4, qy = (f.height + 2) / 4;
  const varnok::Rect box(f.x + qx, f.y + qy, 2 * qx, 2 * qy);
  if (box.width <= 0 || box.height <= 0) return false;
  const int black = m_page.GetRLE()->GetProjectionBlackSum(box, m_params.GetTrBuf(4));
  return black * 1000 / (box.width * box.height) > 699;
}

varnok::Rect NoteheadsLocalizer::LocalizePitchBestNotehead(const QvfHeight& h, int& blackSum) {
  const varnok::Rect none(0, 0, 0, 0);
  blackSum = 0;
  const int d = m_params.GetLineDistance();
  const varnok::Rect search = CreateSearchRect(h);
  // The projection takes one buffer entry per column, so the width is checked first.
  // LimitSearchRect can only narrow the rectangle, so the checks hold for range too.
  if (d <= 0 || !m_page.IsWithinPageBoundaries(search) || search.width > Room()) return none;
  const varnok::Rect range = LimitSearchRect(search);
  // Must follow LimitSearchRect, whose side tests overwrite the same buffer.
  MakeVerticalProjection(range);
  const short* profile = m_params.GetTrBuf(4);
  varnok::Rect frame = FindBestFrame(range, profile, &blackSum);
  if (frame.width <= 0) return none;
  const short* first = profile + (frame.x - range.x);
  const int m = FindSuspiciousMinimum(frame, first, first + frame.width);
  if (m >= 0) {
    int from = range.x, to = range.x + range.width - 1;
    // Cuts off what lies beyond the split as seen from the stem; a split within the stem's own
    // columns changes nothing.
    if (m < m_stem.x) from = m;
    else if (m > m_stem.x + m_stem.width - 1) to = m;
    // The search is repeated only if a whole frame still fits. With d = 20, a split at 89 and a
    // range ending at 123 leave 35 columns; ending at 105 they leave 17, and the first frame
    // stays.
    if (to - from + 1 >= d && (from != range.x || to != range.x + range.width - 1)) {
      int sum = 0;
      const int start = FindMostBlackFrame(profile + (from - range.x), to - from + 1, d, &sum);
      frame = varnok::Rect(from + start, range.y, d, range.height);
      blackSum = sum;
    }
  }
  // Comes last because the count works in buffer 4, where profile points.
  if (!TestFrameCenter(frame)) {
    blackSum = 0;
    return none;
  }
  return frame;
}

// True when the overlap covers at least 150 per mille of a. The measure is relative to a, but the
// frames compared here are all d by d, so the order does not matter. For d = 20, two frames in the
// same columns overlap much from 3 shared rows on (60 of 400 pixels).
bool IntersectMuch(const CRect& a, const CRect& b) {
  const long area = long(a.Width()) * a.Height();
  if (area <= 0) return false;
  const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  if (w <= 0 || h <= 0) return false;
  return long(w) * h * 1000 / area > 149;
}

int AverageRatio(const Array<const CLocNote*, 100>& notes) {
  if (notes.empty()) return 0;
  long sum = 0;
  for (const CLocNote* n : notes) sum += n->m_fillRatio;
  return int(sum / notes.size());
}

// True when b should replace a. A best fill more than 100 higher decides first, then the larger
// set if its fills lie close together, then the higher average; a tie keeps a. For example {850,
// 820} replaces {900}: the best fills differ by only 50, and the larger set spreads by 30.
bool Compare(const Array<const CLocNote*, 100>& a, const Array<const CLocNote*, 100>& b) {
  if (a.empty()) return !b.empty();
  if (b.empty()) return false;
  auto range = [](const Array<const CLocNote*, 100>& s, int& lo, int& hi) {
    lo = hi = s[0]->m_fillRatio;
    for (const CLocNote* n : s) {
      lo = std::min(lo, n->m_fillRatio);
      hi = std::max(hi, n->m_fillRatio);
    }
  };
  int loA, hiA, loB, hiB;
  range(a, loA, hiA);
  range(b, loB, hiB);
  if (hiA - hiB > 100) return false;
  if (hiB - hiA > 100) return true;
  if (a.size() > b.size() && hiA - loA < 100) return false;
  if (b.size() > a.size() && hiB - loB <= 99) return true;
  return AverageRatio(b) > AverageRatio(a);
}

void NoteheadsLocalizer::LocalizePotentialNoteheads() {
  m_notes.clear();
  const int stemCentre = (2 * m_stem.x + m_stem.width - 1) / 2;
  for (const QvfHeight& h : m_heights) {
    int black = 0;
    const varnok::Rect f = LocalizePitchBestNotehead(h, black);
    if (f.width <= 0 || f.height <= 0 || m_notes.full()) continue;
    CLocNote note;
    note.m_notehead = CRect(f.x, f.y, f.x + f.width, f.y + f.height);
    // Black pixels per mille of the frame: 300 in a 20 by 20 frame give 750.
    note.m_fillRatio = black * 1000 / (f.width * f.height);
    note.m_left = (2 * f.x + f.width - 1) / 2 <= stemCentre ? 1 : 0;
    note.m_step = h.staffPosition;
    m_notes.push_back(note);
  }

  // Notes before settled are final. Each round settles at least one note, since a single note is
  // always a valid set, so the loop ends.
  int settled = 0;
  while (settled < m_notes.size()) {
    // The cluster of notes overlapping the first unsettled one, in index order.
    Array<int, 100> cluster;
    cluster.push_back(settled);
    // The scan restarts after each addition, because a new member may overlap a note already
    // passed over. Two members may thus be linked only through others.
    for (bool grown = true; grown;) {
      grown = false;
      for (int i = settled + 1; i < m_notes.size() && !grown; ++i) {
        if (std::find(cluster.begin(), cluster.end(), i) != cluster.end()) continue;
        for (int member : cluster)
          if (IntersectMuch(m_notes[i].m_notehead, m_notes[member].m_notehead)) {
            cluster.push_back(i);
            grown = true;
            break;
          }
      }
    }
    std::sort(cluster.begin(), cluster.end());

    // The best set of members that do not overlap much, of at most four.
    const int c = cluster.size();
    // A cluster of two or more holds an overlapping pair, so the whole of it is not tried.
    const int most = std::max(1, std::min(c - 1, 4));
    // These pointers go into m_notes, so no note may move until the choice is made; after that
    // only bestIndexes is used.
    Array<const CLocNote*, 100> best;
    Array<int, 100> bestIndexes;
    int sizesLeft = -1;
    for (int s = most; s >= 1 && sizesLeft != 0; --s) {
      bool valid = false;
      int pick[4];
      for (int i = 0; i < s; ++i) pick[i] = i;
      for (;;) {
        bool apart = true;
        for (int i = 0; i < s && apart; ++i)
          for (int j = i + 1; j < s && apart; ++j)
            apart = !IntersectMuch(m_notes[cluster[pick[i]]].m_notehead, m_notes[cluster[pick[j]]].m_notehead);
        if (apart) {
          valid = true;
          Array<const CLocNote*, 100> set;
          for (int i = 0; i < s; ++i) set.push_back(&m_notes[cluster[pick[i]]]);
          if (Compare(best, set)) {
            best = set;
            bestIndexes.clear();
            for (int i = 0; i < s; ++i) bestIndexes.push_back(cluster[pick[i]]);
          }
        }
        if (!varnok::detail::next_combination(pick, s, c)) break;
      }
      // After the largest size with a valid set, one size smaller is also tried, then the search
      // stops. If triples are the first to fit, pairs still compete but single notes do not.
      if (sizesLeft > 0) --sizesLeft;
      else if (valid && sizesLeft < 0) sizesLeft = 1;
    }

    // Settle: the chosen notes move to the front in index order, the other
    // members go.
    for (int member : cluster)
      if (std::find(bestIndexes.begin(), bestIndexes.end(), member) == bestIndexes.end())
        m_notes[member].m_fillRatio = -1;
    // Relies on ascending indexes: a swap then cannot displace a chosen note that is still to be
    // moved. The -1 marks travel with the rejected notes.
    for (int t = 0; t < bestIndexes.size(); ++t) std::swap(m_notes[settled + t], m_notes[bestIndexes[t]]);
    settled += bestIndexes.size();
    // The swaps may have scattered the rejected notes, so everything behind the settled ones is
    // swept. A real fill ratio is not negative, so -1 cannot hit a note of another cluster.
    for (int i = settled; i < m_notes.size();)
      if (m_notes[i].m_fillRatio == -1)
        m_notes.erase(&m_notes[i]);
      else
        ++i;
  }
}
