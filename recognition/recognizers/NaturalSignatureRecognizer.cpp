/*
 * Searches a stave for runs of naturals by looking for pairs of vertical sticks at the heights a
 * key pattern prescribes. For each pattern FindInStave walks from left to right:
 * FindFirstTwoNaturals has to anchor a run with two naturals, then FindRemainingNaturals extends
 * it until a position fails. Stick geometry and ink are tested first, and the library is asked
 * only about pairs that pass. Finished runs go into the caller's table; as several patterns can
 * match the same ink, ResolveConflicts thins out this stave's entries at the end.
 */
#include "recognition/recognizers/NaturalSignatureRecognizer.h"

#include <algorithm>

#include "recognition/localizers/CLocStave.h"

// Levels are half line spacings counted downward from the top line, so even ones are lines and -1
// is the space above the stave. Treble sharps thus begin on the top line (0) and go on in the
// second space (3).
void NaturalSignatureRecognizer::FillLevels(int (&levels)[kPatterns][KeySignature::kMaxRects]) {
  static const int kLevels[kPatterns][KeySignature::kMaxRects] = {
      {0, 3, -1, 2, 5, 1, 4},  // treble sharps
      {4, 1, 5, 2, 6, 3, 7},   // treble flats
      {2, 5, 1, 4, 7, 3, 6},   // bass sharps
      {6, 3, 7, 4, 8, 5, 10},  // bass flats
      {6, 2, 5, 1, 4, 0, 3},   // tenor sharps
      {3, 0, 4, 1, 5, 2, 6},   // tenor flats
      {1, 4, 0, 3, 6, 2, 5},   // alto sharps
      {5, 2, 6, 3, 7, 4, 8},   // alto flats
  };
  for (int p = 0; p < kPatterns; ++p) std::copy(kLevels[p], kLevels[p] + KeySignature::kMaxRects, levels[p]);
}

KeySignatureRecognizer::BlacknessParams NaturalSignatureRecognizer::CreateNaturalBlacknessParams(int level,
                                                                                                 bool leftStick,
                                                                                                 bool restricted) {
  const BlacknessParams all = CClefSharpSignatureRecognizer::CreateSharpBlacknessParams(level);
  if (!restricted) return all;
  BlacknessParams p;
  p.level = level;
  // The first entries are the bands next to the level (two for a line, one
  // for a space); the rest are the far white ones.
  const int near = level % 2 == 0 ? 2 : 1;
  for (int e = 0; e < all.count; ++e) {
    const LevelBlackness& b = all.levels[e];
    // A restricted stick ignores the side where the adjoining natural may have ink: below for a
    // left stick, above for a right one. The bands next to the level are kept in either case.
    if (e < near || (leftStick ? b.level <= level : b.level >= level)) p.InsertLevel(b.level, b.threshold, b.atLeast);
  }
  return p;
}

int NaturalSignatureRecognizer::FindPotencialNatural(const CLocStave& stave, int from, int to,
                                                     const BlacknessParams& left, const BlacknessParams& right,
                                                     Natural& out) const {
  return FindStickPair(stave, from, to, left, right, out);
}

bool NaturalSignatureRecognizer::PitchTest(const CLocStave& stave, const Natural (&naturals)[2],
                                           const int (&levels)[2]) const {
  int votes = 0;
  // The spans are mirror images. With levels 10 rows apart and L on row 140, the left stick is
  // measured from row 105 to 161 and the right one from 120 to 175, so a shift by one level loses
  // ink at one end.
  for (int k = 0; k < 2; ++k) {
    const StaveVCut cut = Cut(stave, (naturals[k].a.x + naturals[k].b.x) / 2);
    // The left stick reaches up, the right one down.
    auto leftSpan = [&](int L, int& top, int& end) {
      top = (Row(cut, L - 4) + Row(cut, L - 3)) / 2;
      end = Row(cut, L + 2) + 1;
    };
    auto rightSpan = [&](int L, int& top, int& end) {
      top = Row(cut, L - 2);
      end = (Row(cut, L + 3) + 1 + Row(cut, L + 4)) / 2;
    };
    for (int s = 0; s < 2; ++s) {
      const varnok::Rect& stick = s == 0 ? naturals[k].a : naturals[k].b;
      int ink[3];
      for (int o = 0; o < 3; ++o) {
        const int L = levels[k] + (o == 0 ? 0 : o == 1 ? -1 : 1);
        int top, end;
        if (s == 0) leftSpan(L, top, end);
        else rightSpan(L, top, end);
        ink[o] = Ink(stave, stick.x, 3, top, end);
      }
      // A tie counts for the natural's own level.
      if (ink[0] >= ink[1] && ink[0] >= ink[2]) ++votes;
    }
  }
  return votes >= 3;
}

int NaturalSignatureRecognizer::FindFirstTwoNaturals(const CLocStave& stave, int x, const int* levels,
                                                     KeySignature& entry, Natural& last) {
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  const int d = LineDistance(stave);
  const int end = descr->w[StaveDescr::kRightX] - 10;
  const int pair[2] = {levels[0], levels[1]};
  const bool lower = levels[1] > levels[0];
  const BlacknessParams left1 = CreateNaturalBlacknessParams(levels[0], true, false);
  const BlacknessParams right1 = CreateNaturalBlacknessParams(levels[0], false, true);
  const BlacknessParams left2 = CreateNaturalBlacknessParams(levels[1], true, true);
  const BlacknessParams right2 = CreateNaturalBlacknessParams(levels[1], false, false);
  for (int start = x; start <= end;) {
    Natural naturals[2];
    const int first = FindPotencialNatural(stave, start, end, left1, right1, naturals[0]);
    if (first < 0) return -1;
    bool ok = first == 1;
    if (ok) {
      const Natural& n1 = naturals[0];
      // A lower second natural is sought only past the first one's right stick, while a higher one
      // may begin above it, so that search starts just after the left stick: 4 columns on for a
      // line distance of 20.
      const int from = lower ? n1.b.x + n1.b.width : n1.a.x + (d + 2) / 5;
      ok = FindPotencialNatural(stave, from, n1.b.x + (2 * d + 1) / 3 - 1, left2, right2, naturals[1]) == 1;
      // A lower second natural stands clear of the first one's right stick.
      if (ok && lower) ok = !naturals[1].a.intersects(n1.b);
    }
    ok = ok && PitchTest(stave, naturals, pair);
    if (ok) {
      entry.rects[0] = RecognizeNatural(stave, naturals[0], levels[0]);
      ok = entry.rects[0].width > 0;
    }
    if (ok) {
      entry.rects[1] = RecognizeNatural(stave, naturals[1], levels[1]);
      ok = entry.rects[1].width > 0;
    }
    if (ok) {
      entry.count = 2;
      last = naturals[1];
      return naturals[1].a.x + naturals[1].a.width - 1;
    }
    // Resumes one column past the rejected left stick, or two past start when that would not
    // advance. From 50, a stick at 60 gives 61 and one at 49 gives 52, so the loop always moves
    // on.
    start = naturals[0].a.x + 1 > start ? naturals[0].a.x + 1 : start + 2;
  }
  return -1;
}

void NaturalSignatureRecognizer::FindRemainingNaturals(const CLocStave& stave, const int* levels, KeySignature& entry,
                                                       Natural last) {
  const int d = LineDistance(stave);
  for (int k = 2; k < KeySignature::kMaxRects; ++k) {
    const int from = (k == 2 ? last.a.x + last.a.width : last.a.x) + (2 * d + 2) / 5;
    // A natural higher than its predecessor has that one's ink below its left stick; likewise a
    // higher successor has ink above this one's right stick. White is not demanded there.
    const bool leftRestricted = levels[k] < levels[k - 1];
    const bool rightRestricted = k + 1 < KeySignature::kMaxRects && levels[k + 1] < levels[k];
    Natural pair;
    if (FindPotencialNatural(stave, from, from + d - 1, CreateNaturalBlacknessParams(levels[k], true, leftRestricted),
                             CreateNaturalBlacknessParams(levels[k], false, rightRestricted), pair) != 1)
      return;
    const varnok::Rect r = RecognizeNatural(stave, pair, levels[k]);
    if (r.width <= 0) return;
    // The first failure ends the run, so count equals k here and the rectangles have no gaps.
    entry.rects[entry.count++] = r;
    last = pair;
  }
}

int NaturalSignatureRecognizer::ResolveConflicts(KeySignature* table, int from, int n) {
  for (int i = from; i < n;) {
    bool iRemoved = false;
    for (int j = i + 1; j < n;) {
      // Taken anew on each pass, since a removal shifts other entries into these places. Touching
      // is not yet a conflict: for widths 40 and 60 the two must share at least 6 columns.
      const varnok::Rect ui = table[i].getUnionRect(), uj = table[j].getUnionRect();
      const bool overlap =
          ui.intersects(uj) && ui.horizontalIntersection(uj) * 1000 >= 150 * std::min(ui.width, uj.width);
      if (!overlap) {
        ++j;
        continue;
      }
      const int gone = table[i].count < table[j].count ? i : j;
      std::copy(table + gone + 1, table + n, table + gone);
      --n;
      if (gone == i) {
        // Another entry now stands at i, so it is compared afresh with all that follow instead of
        // being skipped.
        iRemoved = true;
        break;
      }
    }
    if (!iRemoved) ++i;
  }
  return n;
}

int NaturalSignatureRecognizer::FindInStave(CLocStave& stave, KeySignature* table, int n) {
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  int levels[kPatterns][KeySignature::kMaxRects];
  FillLevels(levels);
  // Entries before this index were in the table already and take no part in resolving conflicts.
  const int first = n;
  for (int p = 0; p < kPatterns; ++p) {
    int x = descr->w[StaveDescr::kLeftX] + 10;
    // The table holds at most its capacity.
    while (n < m_capacity) {
      // Filled in place but counted only after the first two naturals are found; a failed attempt
      // stays beyond n.
      KeySignature& entry = table[n];
      entry = KeySignature(stave.GetIndex(), KeySignature::Treble, KeySignature::Naturals, 0);
      entry.count = 2;
      Natural last;
      if (FindFirstTwoNaturals(stave, x, levels[p], entry, last) < 0) break;
      FindRemainingNaturals(stave, levels[p], entry, last);
      ++n;
      const varnok::Rect& r = entry.rects[entry.count - 1];
      // Goes on behind the run just found, so the same pattern can match again further right.
      x = std::max(r.x + r.width + 4, x + 1);
    }
  }
  return ResolveConflicts(table, first, n);
}
