/*
 * Finds sharp key signatures by treating a sharp as two upright sticks of ink round an expected
 * level. The treble and bass searches share one left-to-right scan, fed by the clef's fixed
 * profiles and levels; the C clef search replaces it and builds a profile for each level of the
 * pattern in m_pattern. Both confirm the first two sharps strictly, then add further ones until
 * one fails. Candidates are written straight into table[n], and n grows only once the first two
 * sharps are accepted, so a rejected slot is reused.
 */
#include "recognition/recognizers/SharpSignatureRecognizer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/localizers/CLocStave.h"

namespace {
using Profile = KeySignatureRecognizer::BlacknessParams;

struct Band {
  int level, threshold;
  bool atLeast;
};
// kMin marks a band that must hold ink, kMax one that must stay nearly white.
constexpr bool kMin = true, kMax = false;

Profile MakeProfile(std::initializer_list<Band> bands) {
  Profile p;
  for (const Band& b : bands) p.InsertLevel(b.level, b.threshold, b.atLeast);
  return p;
}
}  // namespace

// The base class supplies neither profiles nor levels; the treble and bass classes override both
// fills, and the C clef search does not call them.
void SharpSignatureRecognizer::FillBlacknessParams(BlacknessParams (&)[KeySignature::kMaxRects]) {}

void SharpSignatureRecognizer::FillLevels(int (&)[KeySignature::kMaxRects]) {}

bool SharpSignatureRecognizer::ExtraSticksTests(const CLocStave&, const StickPair&, const StickPair&) const {
  return true;
}

int SharpSignatureRecognizer::FindInStave(CLocStave& stave, KeySignature* table, int n) {
  // The fills run before the scan because m_profiles[k] and m_levels[k] are read together for
  // sharp k.
  FillBlacknessParams(m_profiles);
  FillLevels(m_levels);
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  const int d = LineDistance(stave);
  const int end = descr->w[StaveDescr::kRightX] - 10;
  int x = descr->w[StaveDescr::kLeftX] + 10;
  while (x <= end) {
    const int x1 = FindBlackness(stave, x, end, m_profiles[0]);
    if (x1 < 0) break;
    const int c1 = FindMaximumProjectionInAdjacentArea(stave, x1, m_levels[0]);
    int c2 = -1;
    if (c1 + 2 <= end) {
      const int x2 = FindBlackness(stave, c1 + 2, end, m_profiles[1]);
      if (x2 >= 0) c2 = FindMaximumProjectionInAdjacentArea(stave, x2, m_levels[1]);
    }
    // For d = 20 the second stick must lie 15 to 30 columns right of the first. A failed pair
    // restarts just past x1 and not past c2, since c2 may itself be the first sharp of a
    // signature.
    if (c2 < 0 || c2 > c1 + (3 * d + 1) / 2 || c2 - c1 < (3 * d + 2) / 4) {
      x = x1 + 2;
      continue;
    }
    // The capacity is tested before table[n] is touched, so a full table ends the search with its
    // entries intact.
    if (n >= m_capacity) return n;
    // Every later retry moves right, also when the plateau lay left of x.
    const int retry = std::max(c2 + 2, x + 1);
    KeySignature& entry = table[n];
    entry.stave = stave.GetIndex();
    InitKeySignatureStruct(entry);
    StickPair first, second;
    // The order matters: the later tests read the sticks that the two FindSticks calls fill in,
    // and these run only when both succeed.
    if (!FindSticks(stave, c1, m_levels[0], first) || !FindSticks(stave, c2, m_levels[1], second) ||
        !SticksTest(stave, first.a, first.b) || !SticksTest(stave, second.a, second.b) ||
        !ExtraSticksTests(stave, first, second)) {
      x = retry;
      continue;
    }
    const varnok::Rect r1 = RecognizeSharp(stave, first.a, first.b, m_levels[0]);
    const varnok::Rect r2 = r1.width > 0 ? RecognizeSharp(stave, second.a, second.b, m_levels[1])
                                         : varnok::Rect(0, 0, 0, 0);
    if (r1.width <= 0 || r2.width <= 0) {
      x = retry;
      continue;
    }
    entry.rects[0] = r1;
    entry.rects[1] = r2;
    entry.count = 2;
    // The span runs from the first sharp's left stick to the end of the second's right stick. With
    // sticks at 100 and 130, each two wide, it is 32, and the third sharp is sought in columns 134
    // to 165.
    RecognizeRemainingSharps(stave, entry, second, second.b.x + second.b.width - first.a.x);
    ++n;
    const varnok::Rect& last = entry.rects[entry.count - 1];
    x = std::max(last.x + last.width + 4, x + 1);
  }
  return n;
}

void SharpSignatureRecognizer::RecognizeRemainingSharps(const CLocStave& stave, KeySignature& entry, StickPair last,
                                                        int span) {
  // Sharp k uses profile k and level k, so the first one missing ends the signature; the sharps
  // already accepted stay. Each round either returns or adds one rectangle, which keeps
  // entry.count equal to k.
  for (int k = 2; k < KeySignature::kMaxRects; ++k) {
    const int from = last.b.x + last.b.width + 2, to = from + span - 1;
    if (to < from) return;
    const int xk = FindBlackness(stave, from, to, m_profiles[k]);
    if (xk < 0) return;
    const int ck = FindMaximumProjectionInAdjacentArea(stave, xk, m_levels[k]);
    // The maximum is taken in an area round xk and may fall outside the window, so it is checked
    // again.
    if (ck < from || ck > to) return;
    StickPair sticks;
    if (!FindSticks(stave, ck, m_levels[k], sticks)) return;
    const varnok::Rect r = StickRect(stave, sticks.a, sticks.b, m_levels[k], varnok::AccSharp);
    // The mean step between the accepted sharps bounds the next one. With left edges at 100 and
    // 120 the mean is 20, and a sharp starting 30 or more columns after the last is refused. The
    // count is at least 2 here, so the divisor is not zero.
    const int mean = (entry.rects[entry.count - 1].x - entry.rects[0].x) / (entry.count - 1);
    if (r.x - entry.rects[entry.count - 1].x >= (3 * mean + 1) / 2) return;
    if (!IsSymbol(r, varnok::AccSharp)) return;
    entry.rects[entry.count++] = r;
    last = sticks;
  }
}

// For d = 20 the strips start at c + 7 to c + 19, each two columns wide. All are measured over the
// same rows, three levels either side of the sharp's, taken from the cut at s0. Even a blank span
// gives a strip, its first, so judging the ink is left to SticksTest and the recognition.
int SharpSignatureRecognizer::FindSecondStick(const CLocStave& stave, int c, int level) const {
  const int d = LineDistance(stave);
  const int s0 = c + (d + 1) / 3, s1 = c + d - 1;
  if (s1 < s0 || s1 - s0 + 1 > 300) return -1;
  const StaveVCut cut = Cut(stave, s0);
  const int top = Row(cut, level - 3), bottom = Row(cut, level + 3);
  int best = -1, most = -1;
  for (int s = s0; s <= s1; ++s) {
    const int ink = Ink(stave, s, 2, top, bottom);
    if (ink > most) most = ink, best = s;
  }
  return best;
}

bool SharpSignatureRecognizer::FindSticks(const CLocStave& stave, int c, int level, StickPair& out) const {
  const int s = FindSecondStick(stave, c, level);
  if (s < 0) return false;
  // The rows are taken at column c / 2 + s.
  const StaveVCut cut = Cut(stave, c / 2 + s);
  const int top = Row(cut, level - 3), h = Row(cut, level + 3) - top;
  out.a = varnok::Rect(c, top, 2, h);
  out.b = varnok::Rect(s, top, 2, h);
  return true;
}

// Takes the highest value, walks out on both sides until the values have dropped by rise, and
// searches what lies beyond in the same way. For {0, 5, 0, 0, 6, 0} and rise 2 it takes index 4
// first, then finds index 1 in the left part, and writes 1, 4. A range of fewer than three values
// cannot hold a peak with both its sides.
void SharpSignatureRecognizer::FindMaxima(const int* values, int from, int to, int rise, int* out, int& count) {
  if (to - from < 3 || count >= 100) return;
  int m = from;
  for (int i = from + 1; i < to; ++i)
    if (values[i] > values[m]) m = i;
  int l = m - 1, r = m + 1;
  while (l >= from && values[l] > values[m] - rise) --l;
  while (r < to && values[r] > values[m] - rise) ++r;
  // Going left, middle, right keeps the indexes ascending, which FindSharpSticks relies on to name
  // the left stick a. A peak that meets the end of its range before dropping is not recorded.
  if (l >= from) FindMaxima(values, from, l, rise, out, count);
  if (l >= from && r < to && count < 100) out[count++] = m;
  if (r < to) FindMaxima(values, r + 1, to, rise, out, count);
}

bool SharpSignatureRecognizer::FindSharpSticks(const varnok::Rect& r, const CLocStave& stave, StickPair& out) const {
  if (r.width > 1000 || r.width < 2) return false;
  std::vector<int> counts(size_t(r.width - 1));
  // Entry i is the ink of the two-column strip starting at r.x + i, so a rectangle 20 wide gives
  // 19 strips. A stick on the very edge has no lower strip beside it and does not count as a
  // maximum.
  for (int i = 0; i + 1 < r.width; ++i) counts[size_t(i)] = Ink(stave, r.x + i, 2, r.y, r.y + r.height);
  int maxima[100], found = 0;
  FindMaxima(counts.data(), 0, int(counts.size()), (LineDistance(stave) + 2) / 5, maxima, found);
  if (found != 2) return false;
  out.a = varnok::Rect(r.x + maxima[0], r.y, 2, r.height);
  out.b = varnok::Rect(r.x + maxima[1], r.y, 2, r.height);
  return true;
}

// Treble and bass clefs.

void TrebleSharpSignatureRecognizer::InitKeySignatureStruct(KeySignature& entry) {
  entry.clef = KeySignature::Treble;
  entry.kind = KeySignature::Sharps;
  entry.count = 2;
  entry.reserved = 0;
}

// The levels follow the order in which sharps are added, and entry k must belong to the same sharp
// as profile k.
void TrebleSharpSignatureRecognizer::FillLevels(int (&levels)[KeySignature::kMaxRects]) {
  const int kLevels[KeySignature::kMaxRects] = {0, 3, -1, 2, 5, 1, 4};
  std::copy(kLevels, kLevels + KeySignature::kMaxRects, levels);
}

// Each profile wants ink round its own level and white further off. A sharp on an even level has
// two ink bands, at level - 1 and level + 1; one on an odd level has three, at level - 2, level
// and level + 2. A changed level therefore needs its profile moved too.
void TrebleSharpSignatureRecognizer::FillBlacknessParams(BlacknessParams (&p)[KeySignature::kMaxRects]) {
  p[0] = MakeProfile({{-3, 600, kMax}, {-1, 750, kMin}, {1, 750, kMin}, {3, 900, kMax}, {5, 300, kMax}});
  p[1] = MakeProfile({{-1, 400, kMax}, {1, 400, kMin}, {3, 700, kMin}, {5, 400, kMin}, {7, 400, kMax}});
  p[2] = MakeProfile({{-3, 300, kMin}, {-1, 600, kMin}, {1, 500, kMin}, {3, 500, kMax}, {5, 400, kMax}, {7, 400, kMax}});
  p[3] = MakeProfile({{-1, 600, kMax}, {1, 700, kMin}, {3, 700, kMin}, {5, 900, kMax}, {7, 400, kMax}});
  p[4] = MakeProfile({{-1, 300, kMax}, {1, 600, kMax}, {3, 450, kMin}, {5, 600, kMin}, {7, 450, kMin}, {9, 400, kMax}});
  p[5] = MakeProfile({{-1, 400, kMin}, {1, 600, kMin}, {3, 400, kMin}, {5, 400, kMax}, {7, 400, kMax}});
  p[6] = MakeProfile({{-1, 400, kMax}, {1, 900, kMax}, {3, 500, kMin}, {5, 500, kMin}, {7, 900, kMax}});
}

// Level 7 is four levels from the lower of the two sharps, at 3, and so beyond the three levels
// over which sticks are measured.
bool TrebleSharpSignatureRecognizer::ExtraSticksTests(const CLocStave& stave, const StickPair& first,
                                                      const StickPair& second) const {
  return EmptySpace(stave, first.a, second.b, 7, 600, 0);
}

void BassSharpSignatureRecognizer::InitKeySignatureStruct(KeySignature& entry) {
  entry.clef = KeySignature::Bass;
  entry.kind = KeySignature::Sharps;
  entry.count = 2;
  entry.reserved = 0;
}

void BassSharpSignatureRecognizer::FillLevels(int (&levels)[KeySignature::kMaxRects]) {
  // The treble clef's positions a line lower.
  const int kLevels[KeySignature::kMaxRects] = {2, 5, 1, 4, 7, 3, 6};
  std::copy(kLevels, kLevels + KeySignature::kMaxRects, levels);
}

void BassSharpSignatureRecognizer::FillBlacknessParams(BlacknessParams (&p)[KeySignature::kMaxRects]) {
  p[0] = MakeProfile({{-1, 400, kMax}, {1, 750, kMin}, {3, 750, kMin}, {5, 900, kMax}, {7, 400, kMax}});
  p[1] = MakeProfile({{-1, 300, kMax}, {1, 400, kMax}, {3, 500, kMin}, {5, 750, kMin}, {7, 500, kMin}, {9, 300, kMax}});
  p[2] = MakeProfile({{-1, 300, kMin}, {1, 700, kMin}, {3, 400, kMin}, {5, 400, kMax}, {7, 350, kMax}});
  p[3] = MakeProfile({{-1, 400, kMax}, {1, 900, kMax}, {3, 700, kMin}, {5, 700, kMin}, {7, 900, kMax}});
  // The fifth to seventh sharps (A, E, B) stand a line lower than on a
  // treble stave and are measured as the treble's are, two levels down.
  p[4] = MakeProfile({{1, 300, kMax}, {3, 600, kMax}, {5, 450, kMin}, {7, 600, kMin}, {9, 450, kMin}, {11, 400, kMax}});
  p[5] = MakeProfile({{1, 400, kMin}, {3, 600, kMin}, {5, 400, kMin}, {7, 400, kMax}, {9, 400, kMax}});
  p[6] = MakeProfile({{1, 400, kMax}, {3, 900, kMax}, {5, 500, kMin}, {7, 500, kMin}, {9, 900, kMax}});
}

// The sharps stand at levels 2 and 5, so each is tested by itself: level 7 is clear of the first
// but close to the second, and level 1 the other way round.
bool BassSharpSignatureRecognizer::ExtraSticksTests(const CLocStave& stave, const StickPair& first,
                                                    const StickPair& second) const {
  return EmptySpace(stave, first.a, first.b, 7, 600, 0) && EmptySpace(stave, second.a, second.b, 1, 500, 2);
}

// C clefs.

KeySignatureRecognizer::BlacknessParams CClefSharpSignatureRecognizer::CreateSharpBlacknessParams(int level) {
  BlacknessParams p;
  p.level = level;
  // Level 2 asks for ink at 1 and 3 and white at 7 and 9. Level 5 asks for ink at 5 and white at
  // -1, 1 and 9, with the looser limit of 400 at 1 and 9, which are just four levels away. Bands
  // in between are not tested, as the sharp's own ends may reach them.
  if (level % 2 == 0) {
    p.InsertLevel(level - 1, 600, kMin);
    p.InsertLevel(level + 1, 600, kMin);
    for (int l = -1; l <= 9; l += 2)
      if (l < level - 4 || l > level + 4) p.InsertLevel(l, 350, kMax);
  } else {
    p.InsertLevel(level, 750, kMin);
    for (int l = -1; l <= 9; l += 2) {
      const int away = std::abs(l - level);
      if (away > 3) p.InsertLevel(l, away == 4 ? 400 : 350, kMax);
    }
  }
  return p;
}

int CClefSharpSignatureRecognizer::FindPotencialSharp(const CLocStave& stave, int from, int to,
                                                      const BlacknessParams& left, const BlacknessParams& right,
                                                      StickPair& out) const {
  return FindStickPair(stave, from, to, left, right, out);
}

// Measures all four sticks over a window of six levels, then over the same window moved one level
// up and one down. Sharps at another pitch gain ink when the window moves towards them. The sums
// cover both sharps together, and a tie passes.
bool CClefSharpSignatureRecognizer::PitchTest(const CLocStave& stave, const StickPair (&sharps)[2],
                                              const int (&levels)[2]) const {
  long expected = 0, higher = 0, lower = 0;
  for (int k = 0; k < 2; ++k) {
    const StaveVCut cut = Cut(stave, (sharps[k].a.x + sharps[k].b.x) / 2);
    const int L = levels[k];
    for (const varnok::Rect* stick : {&sharps[k].a, &sharps[k].b}) {
      expected += Ink(stave, stick->x, 2, Row(cut, L - 3), Row(cut, L + 3));
      higher += Ink(stave, stick->x, 2, Row(cut, L - 4), Row(cut, L + 2));
      lower += Ink(stave, stick->x, 2, Row(cut, L - 2), Row(cut, L + 4));
    }
  }
  return expected >= higher && expected >= lower;
}

// The bands tested lie five or six levels from the sharp's own level, where its sticks do not
// reach. A pattern that starts with any other pair of levels is refused.
bool CClefSharpSignatureRecognizer::ExtraSticksTests(const CLocStave& stave, const StickPair& first,
                                                     const StickPair& second) const {
  if (!m_pattern) return false;
  const int l1 = m_pattern[0], l2 = m_pattern[1];
  if (l1 == 6 && l2 == 2)
    return EmptySpace(stave, first.a, first.b, 1, 600, 2) && EmptySpace(stave, second.a, second.b, 7, 600, 2);
  if (l1 == 1 && l2 == 4)
    return EmptySpace(stave, first.a, first.b, 7, 600, 0) && EmptySpace(stave, second.a, second.b, -1, 600, 0);
  if (l1 == 5 && l2 == 1)
    return EmptySpace(stave, first.a, first.b, -1, 600, 0) && EmptySpace(stave, second.a, second.b, 7, 600, 0);
  return false;
}

// Needs m_pattern set, with its first two levels valid. Returns 0 with two rectangles in the
// entry, or -1 when no left stick remains up to the end of the stave.
int CClefSharpSignatureRecognizer::FindFirstTwoAccidentals(CLocStave& stave, int x, KeySignature& entry) {
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  const int d = LineDistance(stave);
  const int end = descr->w[StaveDescr::kRightX] - 10;
  const int levels[2] = {m_pattern[0], m_pattern[1]};
  const BlacknessParams p1 = CreateSharpBlacknessParams(levels[0]);
  const BlacknessParams p2 = CreateSharpBlacknessParams(levels[1]);
  for (int start = x; start <= end;) {
    StickPair pairs[2];
    const int first = FindPotencialSharp(stave, start, end, p1, p1, pairs[0]);
    if (first < 0) return -1;
    bool ok = first == 1;
    if (ok) {
      const int from = pairs[0].b.x + pairs[0].b.width;
      // The second sharp must show both sticks within one and a half line distances after the
      // first: 30 columns for d = 20.
      ok = FindPotencialSharp(stave, from, from + (3 * d + 1) / 2 - 1, p2, p2, pairs[1]) == 1;
    }
    ok = ok && PitchTest(stave, pairs, levels) && SticksTest(stave, pairs[0].a, pairs[0].b) &&
         SticksTest(stave, pairs[1].a, pairs[1].b) && ExtraSticksTests(stave, pairs[0], pairs[1]);
    if (ok) {
      entry.rects[0] = RecognizeSharp(stave, pairs[0].a, pairs[0].b, levels[0]);
      ok = entry.rects[0].width > 0;
    }
    if (ok) {
      entry.rects[1] = RecognizeSharp(stave, pairs[1].a, pairs[1].b, levels[1]);
      ok = entry.rects[1].width > 0;
    }
    if (ok) {
      entry.count = 2;
      m_lastPair = pairs[1];
      return 0;
    }
    // Moves one column past the failed left stick, or two columns on when that would not advance,
    // so the loop ends.
    start = pairs[0].a.x + 1 > start ? pairs[0].a.x + 1 : start + 2;
  }
  return -1;
}

void CClefSharpSignatureRecognizer::FindRemainingAccidentals(CLocStave& stave, KeySignature& entry) {
  const int d = LineDistance(stave);
  for (int k = 2; k < KeySignature::kMaxRects && m_pattern[k] != -1; ++k) {
    const varnok::Rect& previous = entry.rects[k - 1];
    // For d = 20 the window begins 8 columns before the previous rectangle's right edge and is 20
    // columns wide, so a sharp that slightly overlaps its neighbour can still be found.
    const int from = previous.right() - (2 * d + 2) / 5;
    const BlacknessParams p = CreateSharpBlacknessParams(m_pattern[k]);
    StickPair pair;
    if (FindPotencialSharp(stave, from, from + d - 1, p, p, pair) != 1) return;
    const varnok::Rect r = RecognizeSharp(stave, pair.a, pair.b, m_pattern[k]);
    if (r.width <= 0) return;
    entry.rects[entry.count++] = r;
  }
}

int CClefSharpSignatureRecognizer::FindInStave(CLocStave& stave, KeySignature* table, int n) {
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  const KeySignature::CLEF patterns[] = {KeySignature::Tenor, KeySignature::Alto, KeySignature::NoPositions,
                                         KeySignature::Soprano};
  // Each pattern scans the stave anew from the left margin and appends to the same table.
  for (KeySignature::CLEF clef : patterns) {
    int levels[KeySignature::kMaxRects];
    KeySignature::FillPositionLevels(KeySignature::Sharps, clef, levels);
    if (levels[0] == -1 || levels[1] == -1) continue;
    // m_pattern points into this round's local array and is reset before the array goes out of
    // scope.
    m_pattern = levels;
    int x = descr->w[StaveDescr::kLeftX] + 10;
    // The table holds at most its capacity.
    while (n < m_capacity) {
      KeySignature& entry = table[n];
      entry = KeySignature(stave.GetIndex(), KeySignature::Tenor, KeySignature::Sharps, 0);
      if (FindFirstTwoAccidentals(stave, x, entry) == -1) break;
      FindRemainingAccidentals(stave, entry);
      ++n;
      const varnok::Rect& last = entry.rects[entry.count - 1];
      x = std::max(last.x + last.width - 1, x + 1);
    }
    m_pattern = nullptr;
  }
  return n;
}
