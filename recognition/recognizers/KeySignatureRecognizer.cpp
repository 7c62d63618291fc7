/*
 * Walks the staves of a page and collects key-signature candidates, leaving the pattern itself to
 * overridable steps. For each candidate FindInStave prepares an entry, asks for the first two
 * accidentals, lets the rest be added and resumes to the right of the last one. The remaining
 * methods are measurements for those steps: Cut and Row turn levels into pixel rows at a column,
 * Ink counts black in a rectangle, and the stick and blackness tests build on both. A stave
 * without a description is skipped.
 */
#include "recognition/recognizers/KeySignatureRecognizer.h"

#include <algorithm>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/recognizers/StaveCutGeometry.h"
#include "varnok/Varnok.h"

void KeySignatureRecognizer::BlacknessParams::InsertLevel(int l, int threshold, bool atLeast) {
  if (count >= kMaxLevels) return;
  levels[count++] = LevelBlackness{l, threshold, atLeast};
}

int KeySignatureRecognizer::Recognize(KeySignature* table, int capacity) {
  m_capacity = std::clamp(capacity, 0, kMaxCandidates);
  const CLocPage& page = m_page;
  int n = 0;
  for (int s = 0; s < CLocPage::kMaxStaves && page.GetLocStave(s); ++s) {
    CLocStave* stave = m_page.GetLocStave(s);
    if (!stave->GetParams().GetStaveDescr()) continue;
    // The limit also holds the count within the capacity when an override of FindInStave returns
    // more.
    n = std::min(FindInStave(*stave, table, n), m_capacity);
  }
  return n;
}

// The entry at index n is filled in place and counts as a candidate once n is raised. A failed
// last attempt therefore leaves a partly written entry just past the returned count.
int KeySignatureRecognizer::FindInStave(CLocStave& stave, KeySignature* table, int n) {
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  int x = descr->w[StaveDescr::kLeftX] + 10;
  // The table holds at most its capacity: a stave full of false starts
  // stops there.
  while (n < m_capacity) {
    KeySignature& entry = table[n];
    entry.stave = stave.GetIndex();
    InitKeySignatureStruct(entry);
    if (FindFirstTwoAccidentals(stave, x, entry) == -1) break;
    FindRemainingAccidentals(stave, entry);
    ++n;
    // The clamp keeps the index valid: a count of 0 reads the first rectangle and too large a
    // count reads the last.
    const varnok::Rect& last = entry.rects[std::clamp(entry.count, 1, KeySignature::kMaxRects) - 1];
    // Advancing by at least one column guarantees progress even if the last rectangle is empty or
    // lies left of x.
    x = std::max(last.x + last.width + 4, x + 1);
  }
  return n;
}

void KeySignatureRecognizer::InitKeySignatureStruct(KeySignature&) {}

// The base finds nothing, so FindInStave ends at once unless a derived class overrides this step.
int KeySignatureRecognizer::FindFirstTwoAccidentals(CLocStave&, int, KeySignature&) { return -1; }

void KeySignatureRecognizer::FindRemainingAccidentals(CLocStave&, KeySignature&) {}

int KeySignatureRecognizer::LineDistance(const CLocStave& stave) { return stave.GetParams().GetLineDistance(); }

// Without a stave description the cut stays zeroed apart from its column and line count.
StaveVCut KeySignatureRecognizer::Cut(const CLocStave& stave, int x) const {
  StaveVCut cut{};
  cut.x = x;
  cut.lineCount = 5;
  if (const StaveDescr* descr = stave.GetParams().GetStaveDescr()) m_page.GetStaffCuts()->GetStaveCutForDescr(cut, *descr);
  return cut;
}

int KeySignatureRecognizer::Row(const StaveVCut& cut, int level) { return stavecut::GetLevel(cut, level); }

int KeySignatureRecognizer::Ink(const CLocStave& stave, int x, int width, int top, int bottom) const {
  if (width <= 0 || bottom <= top) return 0;
  int16_t* buffer = stave.GetParams().GetTrBuf(4);
  // The projection works in the stave's trace buffer, so an area wider than its entries is refused
  // and counts as no ink.
  if (width > stave.GetParams().GetTrBufEntries()) return 0;
  return m_page.GetRLE()->GetVerticalProjection(varnok::Rect(x, top, width, bottom - top), buffer);
}

// Each band may match at its own offset of 0 to 2 columns, which tolerates slightly slanted
// sticks. A profile without bands matches at the first column.
int KeySignatureRecognizer::FindBlackness(const CLocStave& stave, int from, int to,
                                          const BlacknessParams& profile) const {
  for (int x = from; x <= to; ++x) {
    const StaveVCut cut = Cut(stave, x);
    int used[3] = {};
    bool all = true;
    for (int e = 0; e < profile.count && all; ++e) {
      const LevelBlackness& band = profile.levels[e];
      const int top = Row(cut, band.level - 1), h = Row(cut, band.level + 1) - top;
      int found = -1;
      for (int k = 0; k < 3 && found < 0 && 2 * h >= 1; ++k) {
        // The strip is two columns wide, so its area is 2 * h: 30 black pixels in a band 20 rows
        // high give 750. The loop condition keeps a band without height from dividing by zero;
        // such a band fails the column.
        const int ratio = Ink(stave, x + k, 2, top, top + h) * 1000 / (2 * h);
        if (band.atLeast ? ratio >= band.threshold : ratio <= band.threshold) found = k;
      }
      if (found < 0) all = false;
      else ++used[found];
    }
    if (!all) continue;
    // Ties go to the smaller offset: with 2, 3 and 1 bands at offsets 0, 1 and 2 the result is x +
    // 1.
    int best = 0;
    for (int k = 1; k < 3; ++k)
      if (used[k] > used[best]) best = k;
    return x + best;
  }
  return -1;
}

// Measures 15 strips from x - 7 to x + 7, index 7 being x itself, so the result stays within seven
// columns of x.
int KeySignatureRecognizer::FindMaximumProjectionInAdjacentArea(const CLocStave& stave, int x, int level) const {
  const StaveVCut cut = Cut(stave, x);
  const int top = Row(cut, level - 3), bottom = Row(cut, level + 3);
  int counts[15];
  for (int i = 0; i < 15; ++i) counts[i] = Ink(stave, x - 7 + i, 2, top, bottom);
  // Climb to the largest count within three strips, then take the middle of
  // the plateau of that count.
  int at = 7;
  for (int step = 0; step < 15 * 15; ++step) {
    int best = std::max(0, at - 3);
    for (int i = best + 1; i <= std::min(14, at + 3); ++i)
      if (counts[i] > counts[best]) best = i;
    if (best == at) break;
    at = best;
  }
  int left = at, right = at;
  while (left > 0 && counts[left - 1] == counts[at]) --left;
  while (right < 14 && counts[right + 1] == counts[at]) ++right;
  // The middle rounds to the right: a plateau over indexes 6 to 9 gives index 8, which is column x
  // + 1.
  return x - 7 + (left + right + 1) / 2;
}

bool KeySignatureRecognizer::TouchesLevelCenter(const CLocStave& stave, const varnok::Rect& r, int level) const {
  if (r.width <= 0) return false;
  const int y = Row(Cut(stave, (2 * r.x + r.width - 1) / 2), level);
  return r.y <= y && y < r.y + r.height;
}

// The overlap must exceed 350 per mille of the space, both border rows included: of 21 rows, 8
// covered rows give 380 and pass, 7 give 333 and fail.
bool KeySignatureRecognizer::IntersectsSpace(const CLocStave& stave, const varnok::Rect& r, int level) const {
  const StaveVCut cut = Cut(stave, (2 * r.x + r.width - 1) / 2);
  const int top = Row(cut, level - 1), bottom = Row(cut, level + 1);
  const int h = bottom - top + 1;
  if (h <= 0) return false;
  const int covered = std::min(bottom, r.y + r.height - 1) - std::max(top, r.y) + 1;
  return covered > 0 && covered * 1000 / h > 350;
}

int KeySignatureRecognizer::GetFlatWidth(const CLocStave& stave) { return LineDistance(stave) + 1; }

// Without a library or with an empty rectangle the answer is false, so no accidental can be
// confirmed.
bool KeySignatureRecognizer::IsSymbol(const varnok::Rect& r, varnok::SymbolType type) const {
  const varnok::Varnok* library = m_page.GetVarnok();
  if (!library || r.width <= 0 || r.height <= 0) return false;
  return library->recognizeSymbol(r)->type == type;
}

// Also true when the band has no height or the margin leaves no columns to check.
bool KeySignatureRecognizer::EmptySpace(const CLocStave& stave, const varnok::Rect& left, const varnok::Rect& right,
                                        int level, int threshold, int margin) const {
  const StaveVCut cut = Cut(stave, (left.x + right.x + 1) / 2);
  const int top = Row(cut, level - 1), h = Row(cut, level + 1) - top;
  if (h <= 0) return true;
  for (int x = left.x + margin; x <= right.x + right.width - 1 - margin; ++x)
    if (Ink(stave, x, 2, top, top + h) * 1000 / (2 * h) > threshold) return false;
  return true;
}

bool KeySignatureRecognizer::SticksTest(const CLocStave& stave, const varnok::Rect& a, const varnok::Rect& b) const {
  const int ia = Ink(stave, a.x, a.width, a.y, a.y + a.height);
  const int ib = Ink(stave, b.x, b.width, b.y, b.y + b.height);
  const int most = std::max(ia, ib);
  // Ink of 30 against 40 gives 750 and passes; 29 gives 725 and fails. Two empty sticks fail
  // before the division.
  return most > 0 && std::min(ia, ib) * 1000 / most > 749;
}

varnok::Rect KeySignatureRecognizer::RecognizeOnSticks(const CLocStave& stave, const varnok::Rect& a,
                                                       const varnok::Rect& b, int level,
                                                       varnok::SymbolType type) const {
  const varnok::Rect r = StickRect(stave, a, b, level, type);
  return IsSymbol(r, type) ? r : varnok::Rect(0, 0, 0, 0);
}

varnok::Rect KeySignatureRecognizer::StickRect(const CLocStave& stave, const varnok::Rect& a, const varnok::Rect& b,
                                               int level, varnok::SymbolType type) const {
  // A third of the line distance, rounded to nearest: a distance of 20 gives 7.
  const int t = (LineDistance(stave) + 1) / 3;
  const StaveVCut cut = Cut(stave, (b.x + b.width - 1 + a.x) / 2);
  int top, bottom;
  if (type == varnok::AccNatural) {
    // Averaging the rows of levels 3 and 4 away gives the half level by which a natural reaches
    // further than a sharp.
    top = (Row(cut, level - 4) + Row(cut, level - 3)) / 2;
    bottom = (Row(cut, level + 3) + Row(cut, level + 4)) / 2;
  } else {
    top = Row(cut, level - 3);
    bottom = Row(cut, level + 3);
  }
  const int left = std::min(a.x, b.x) - t;
  const int right = std::max(a.x + a.width - 1, b.x + b.width - 1);
  return varnok::Rect(left, top, right + t - left, bottom - top);
}

// On 0 the left stick in out.a is already valid, while out.b is left as it was; on -1 neither is
// written.
int KeySignatureRecognizer::FindStickPair(const CLocStave& stave, int from, int to, const BlacknessParams& left,
                                          const BlacknessParams& right, StickPair& out) const {
  if (to < from) return -1;
  const int xa = FindBlackness(stave, from, to, left);
  if (xa < 0) return -1;
  const int d = LineDistance(stave);
  const StaveVCut cut = Cut(stave, from);
  const int top = Row(cut, left.level - 3);
  out.a = varnok::Rect(FindMaximumProjectionInAdjacentArea(stave, xa, left.level), top, 2,
                       Row(cut, left.level + 3) - top);
  // The right stick is sought from about two fifths of a line distance to just under a whole one:
  // for a distance of 20, 8 to 19 columns right of the left stick.
  const int bFrom = out.a.x + (2 * d + 2) / 5, bTo = out.a.x + d - 1;
  if (bTo < bFrom) return 0;
  const int xb = FindBlackness(stave, bFrom, bTo, right);
  if (xb < 0) return 0;
  const int cb = FindMaximumProjectionInAdjacentArea(stave, xb, right.level);
  // Centring can move the stick up to seven columns, so it may have left the window or slid back
  // onto the left stick.
  if (cb < bFrom || cb > bTo) return 0;
  const StaveVCut cutB = Cut(stave, bFrom);
  const int topB = Row(cutB, right.level - 3);
  out.b = varnok::Rect(cb, topB, 2, Row(cutB, right.level + 3) - topB);
  return 1;
}
