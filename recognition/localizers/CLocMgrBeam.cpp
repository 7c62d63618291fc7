// The page's beam manager; see CLocMgrBeam.h.
#include "recognition/localizers/CLocMgrBeam.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRemover.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"

namespace {

using Dir = CLocStem::TVertDirection;

Dir Opposite(Dir d) { return d == CLocStem::kUp ? CLocStem::kDown : CLocStem::kUp; }

// The right and bottom edges come out exclusive: x = 10 with width 3 gives right = 13, so Width()
// gives back 3.
CRect BeamRectOf(const varnok::Rect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }

// Each side is clamped at zero before multiplying; otherwise a rectangle inverted on both axes
// would yield a positive area from two negative sides.
int BeamArea(const CRect& r) { return std::max(0, int(r.Width())) * std::max(0, int(r.Height())); }

}  // namespace

// ------------------------------------------------------------ the array

void CLocMgrBeam::Clear() { m_beams.RemoveAll(); }

// Staves are counted from 0 up to the first empty slot, so a stave behind a gap is not reached by
// the loops that use this limit.
int CLocMgrBeam::StaveLimit() const {
  int n = 0;
  while (n < CLocPage::kMaxStaves && Page().GetLocStave(n)) ++n;
  return n;
}

// Throws for a missing stave instead of returning null, which is why callers here dereference the
// result straight away.
CLocStave* CLocMgrBeam::GetLocStave(int s) {
  if (!Page().GetLocStave(s)) throw CLocExc_BadNumStave(s);
  return m_locPage.GetLocStave(s);
}

CLocStem& CLocMgrBeam::GetLocStem(int stave, int stem) { return m_locPage.GetLocStem(stave, stem); }
const CLocStem& CLocMgrBeam::GetLocStem(int stave, int stem) const { return Page().GetLocStem(stave, stem); }

// The stave of the beam's first stem entry decides the parameters. If that lookup throws a
// CLocExc, stave 0 stands in; should stave 0 be missing too, the exception reaches the caller.
CLocStaveParams& CLocMgrBeam::GetLocStaveParams(int i) {
  try {
    return GetLocStave(m_beams[i].GetStemInfo(0).stave)->GetParams();
  } catch (const CLocExc&) {
    return GetLocStave(0)->GetParams();
  }
}

// Returns 0 on success; an index out of range gives -1 and leaves p untouched. GetBeamEnd follows
// the same convention.
int CLocMgrBeam::GetBeamStart(int i, CPoint& p) const {
  if (i < 0 || i >= GetSize()) return -1;
  p = m_beams[i].m_ptLeft;
  return 0;
}

int CLocMgrBeam::GetBeamEnd(int i, CPoint& p) const {
  if (i < 0 || i >= GetSize()) return -1;
  p = m_beams[i].m_ptRight;
  return 0;
}

int CLocMgrBeam::GetBeamStave(int i) const {
  if (i < 0 || i >= GetSize()) return -1;
  int stave;
  Dir d;
  m_beams[i].GetBeamInfo(stave, d);
  return stave;
}

// Unlike GetBeamStart, success returns the stave number, not 0. On -1 the direction has not been
// written.
int CLocMgrBeam::GetBeamDir(int i, Dir& dir) const {
  if (i < 0 || i >= GetSize()) return -1;
  int stave;
  m_beams[i].GetBeamInfo(stave, dir);
  return stave;
}

int CLocMgrBeam::GetStemNumber(int i) const { return i < 0 || i >= GetSize() ? -1 : m_beams[i].GetStemCount(); }

// Moves one beam to its place by left x, assuming the others are already ordered. With left ends
// 10, 30, 50, 20 and i = 3, the result is 10, 20, 30, 50. The early breaks in AddBeam,
// FindStemsForBeams and JoinBeams depend on this order. Afterwards index i may denote a different
// beam.
void CLocMgrBeam::SortBeam(int i) {
  const int n = GetSize();
  if (i < 0 || i >= n) return;
  // A copy is needed because the shifting below overwrites slot i.
  CLocBeamPage moved = m_beams[i];
  int at = i;
  while (at > 0 && m_beams[at - 1].m_ptLeft.x > moved.m_ptLeft.x) {
    m_beams[at] = m_beams[at - 1];
    --at;
  }
  // The move to the right is tried only if the beam did not move left. Both comparisons are
  // strict, so beams with equal left ends are not passed.
  if (at == i)
    while (at + 1 < n && m_beams[at + 1].m_ptLeft.x < moved.m_ptLeft.x) {
      m_beams[at] = m_beams[at + 1];
      ++at;
    }
  m_beams[at] = moved;
}

void CLocMgrBeam::InsertBeam(const CLocBeam& first, int stave, int stem, Dir dir) {
  CLocBeamPage beam(&m_locPage);
  beam = first;
  // Set again after the assignment from the plain beam, so the page pointer holds whatever the
  // assignment did to it.
  beam.m_pPage = &m_locPage;
  beam.m_pScoreBeam = nullptr;
  beam.SetAllowVisiting(m_locPage.GetAllowVisiting(stave));
  beam.AddStem(stave, stem, dir);
  // Add appends at the end and returns that index, and SortBeam then carries the new beam to its
  // place.
  SortBeam(m_beams.Add(beam));
}

// Two and a half line distances, with halves rounded up: a distance of 7 gives 36 / 2 = 18. Throws
// when the stave does not exist.
int CLocMgrBeam::GetBeamMinimalLength(int stave) const {
  const CLocStave* s = Page().GetLocStave(stave);
  if (!s) throw CLocExc_BadNumStave(stave);
  return (5 * s->GetParams().GetLineDistance() + 1) / 2;
}

// The stave's thickness counts twice and the beam's own once, rounded to the nearest integer: 5
// and 8 give (5 + 1 + 16) / 3 = 7.
int CLocMgrBeam::GetAverageThickness(const CLocBeam& beam, const CLocStaveParams& params) {
  return (beam.m_nThickness + 1 + 2 * params.GetBeamThickness()) / 3;
}

// ------------------------------------------------------------ the pipeline

void CLocMgrBeam::Manage() {
  // Every stem with a recognized first beam seeds the array. Beams already in it are not cleared
  // here, so Clear has to be called first when a fresh start is wanted.
  for (int s = 0; s < StaveLimit(); ++s) {
    CLocStave* stave = GetLocStave(s);
    for (int i = 0; i < stave->GetStemCount(); ++i) {
      const CLocStem& stem = stave->GetLocStem(i);
      if (stem.IsAnyFirstBeamRecognized()) AddBeam(stem, stave->GetParams(), s, i);
    }
  }
  if (GetSize() == 0) return;
  // The order matters from here on. Stems are gathered before lengths are clipped to them, bad
  // beams are dropped by their clipped length, and the common thickness is set before the two
  // steps that read it from the stave parameters.
  FindStemsForBeams();
  ExtendNoNotesBeamsStems();
  JoinBeams();
  CorrectBeamsLength();
  RemoveBadBeams();
  UnifyBeamsThickness();
  CorrectNumBeams();
  SetBeamsInStems();
}

// Handles both directions of one stem. Each recognized first beam is either merged into a beam
// already in the array or inserted as a new one. An exception abandons the rest of this stem only.
void CLocMgrBeam::AddBeam(const CLocStem& stem, CLocStaveParams& params, int stave, int stemNo) {
  try {
    for (Dir dir : {CLocStem::kUp, CLocStem::kDown}) {
      CLocBeam first = stem.GetFirstBeam(dir);
      if (!first.m_bRecognized) continue;
      const int tolerance = params.GetStaveHeight() / 6;
      // The farthest x at which a matching beam may start: the right end of the first beam or of
      // the stem, whichever is larger, plus a sixth of the stave height, kept inside the page.
      const int limit =
          std::min(std::max<int>(first.m_ptRight.x, stem.m_rcStem.right) + tolerance, m_locPage.GetWidth() - 1);
      bool placed = false;
      for (int i = 0; i < GetSize(); ++i) {
        CLocBeamPage& beam = m_beams[i];
        // Beams are ordered by left end, so once one starts beyond the limit the later ones do
        // too. A beam that already holds this stem also ends the search, and the first beam then
        // gets its own entry; this keeps a stem's up and down beams apart.
        if (beam.m_ptLeft.x > limit || beam.ContainsStem(stave, stemNo)) break;
        if (beam.JoinIfTheSame(first, tolerance, params) && beam.AddStem(stave, stemNo, dir) >= 0) {
          // Restores the left-to-right order in case the merge moved the beam's left end.
          SortBeam(i);
          placed = true;
          break;
        }
      }
      if (!placed) InsertBeam(first, stave, stemNo, dir);
    }
  } catch (const CLocExc&) {
  }
}

void CLocMgrBeam::FindStemsForBeams() {
  // Remembers how many stems brought the beam in through their own first beam, before stems are
  // added by position alone. RemoveBadBeams is more lenient when this count exceeds one.
  for (int i = 0; i < GetSize(); ++i) m_beams[i].SetFirstBeamStemCount(m_beams[i].GetStemCount());
  const int beams = GetSize();
  for (int s = 0; s < StaveLimit(); ++s) {
    CLocStave* stave = GetLocStave(s);
    CLocStaveParams& params = stave->GetParams();
    const int tolerance = params.GetStaveHeight() / 4;
    for (int k = 0; k < stave->GetStemCount(); ++k) {
      const CRect r = stave->GetLocStem(k).m_rcStem;
      for (int b = 0; b < beams && b < GetSize(); ++b) {
        CLocBeamPage& beam = m_beams[b];
        // Later beams start at the same x or further right, so none of them can reach this stem
        // either. With a stave height of 48 the tolerance is 12: a stem ending at 87 stops at a
        // beam starting at 100.
        if (r.right < beam.m_ptLeft.x - tolerance) break;
        if (beam.ContainsStem(s, k)) continue;
        Dir dir = CLocStem::kUp;
        if (beam.CanBeStem(r, tolerance, dir, params)) beam.AddStem(s, k, dir);
      }
    }
  }
}

// Tests whether b is a piece of the longer beam a. It must lie within a horizontally, stay within
// the summed thickness of a's line at both ends, and have one of a's stems near it. The test is
// not symmetric: swapping a and b can change the answer.
bool CLocMgrBeam::AreOneBeamTwoParts(const CLocBeamPage& a, const CLocBeamPage& b) {
  const int T = a.m_nThickness + b.m_nThickness;
  if (!(a.m_ptLeft.x <= b.m_ptLeft.x && b.m_ptRight.x <= a.m_ptRight.x)) return false;
  if (!(std::min(a.m_ptLeft.y, a.m_ptRight.y) <= std::max(b.m_ptLeft.y, b.m_ptRight.y) + T &&
        std::min(b.m_ptLeft.y, b.m_ptRight.y) <= std::max(a.m_ptLeft.y, a.m_ptRight.y) + T))
    return false;
  CPoint origin = a.m_ptLeft, p1 = b.m_ptLeft, p2 = b.m_ptRight;
  if (CLocBeam::YDistFromLine(p1, origin, a.m_dSlope) > T || CLocBeam::YDistFromLine(p2, origin, a.m_dSlope) > T)
    return false;
  if (b.GetStemCount() == 0) return false;
  const CLocStave* stave = Page().GetLocStave(b.GetStemInfo(0).stave);
  if (!stave) return false;
  // A quarter of the stave height, rounded to nearest, is the slack allowed between b's ends and a
  // stem of a: 41 gives 43 / 4 = 10.
  const int q = (stave->GetParams().GetStaveHeight() + 2) / 4;
  for (int i = 0; i < a.GetStemCount(); ++i) {
    const CRect& r = a.GetLocStem(i).m_rcStem;
    if (r.left < b.m_ptRight.x + q && r.right > b.m_ptLeft.x - q) return true;
  }
  return false;
}

// After a join i stays put, because the enlarged beam may now match one it was compared with
// before. Each join removes a beam, so the loop ends. A pair that throws is skipped and the next j
// is tried.
void CLocMgrBeam::JoinBeams() {
  int i = 0;
  while (i < GetSize() - 1) {
    bool joined = false;
    for (int j = i + 1; j < GetSize(); ++j) {
      try {
        CLocBeamPage& a = m_beams[i];
        CLocStaveParams& params = GetLocStaveParams(i);
        const int tolerance = (3 * a.m_nThickness + 1) / 2;
        // The tolerance is one and a half thicknesses. With thickness 5 it is 8, so a beam ending
        // at 100 stops looking at one that starts at 108. This relies on the order by left end.
        if (a.m_ptRight.x + tolerance <= m_beams[j].m_ptLeft.x) break;
        if (a.JoinIfTheSame(m_beams[j], tolerance, params) || AreOneBeamTwoParts(a, m_beams[j])) {
          a.AddStemsFromBeam(m_beams[j]);
          RemoveBeam(j);
          joined = true;
          break;
        }
      } catch (const CLocExc&) {
      }
    }
    if (!joined) ++i;
  }
}

// Clips a beam to the outermost edges of its stems and never lengthens it. A beam from 100 to 200
// with stems at 110..113 and 180..183 becomes 110 to 183; a stem at 90 would leave the left end at
// 100.
void CLocMgrBeam::CorrectBeamsLength() {
  for (int i = 0; i < GetSize(); ++i) {
    try {
      CLocBeamPage& b = m_beams[i];
      if (b.GetStemCount() == 0) continue;
      // Starts with the ends swapped, so that the first stem can pull both values to its own
      // edges.
      int L = b.m_ptRight.x, R = b.m_ptLeft.x;
      for (int k = 0; k < b.GetStemCount(); ++k) {
        const CRect& r = b.GetLocStem(k).m_rcStem;
        L = std::min<int>(L, r.left);
        R = std::max<int>(R, r.right);
      }
      const int left = std::max<int>(L, b.m_ptLeft.x), right = std::min<int>(R, b.m_ptRight.x);
      if (left != b.m_ptLeft.x || right != b.m_ptRight.x) b.CorrectLength(left, right);
    } catch (const CLocExc&) {
    }
  }
}

// The counterpart of CorrectBeamsLength: it only lengthens, moving an end out to the outermost
// stem and taking the new y from the beam's own line. With fewer than two stems nothing changes.
void CLocMgrBeam::CorrectBeamEndings(CLocBeamPage& beam) {
  if (beam.GetStemCount() < 2) return;
  int L = beam.GetLocStem(0).m_rcStem.left, R = beam.GetLocStem(0).m_rcStem.right;
  for (int k = 1; k < beam.GetStemCount(); ++k) {
    L = std::min<int>(L, beam.GetLocStem(k).m_rcStem.left);
    R = std::max<int>(R, beam.GetLocStem(k).m_rcStem.right);
  }
  if (L < beam.m_ptLeft.x) beam.m_ptLeft = CPoint(L, beam.YFromBeam(L));
  if (R > beam.m_ptRight.x) beam.m_ptRight = CPoint(R, beam.YFromBeam(R));
}

// Finds beams that share at least one entry with equal stave, stem and direction, and picks the
// one to keep. When which is true, b is kept and the caller drops a; otherwise a is kept. The kept
// beam may be changed here, before the other is removed.
bool CLocMgrBeam::TheSameStemsInBeams(CLocBeamPage& a, CLocBeamPage& b, bool& which) {
  int common = 0;
  for (int i = 0; i < a.GetStemCount(); ++i) {
    const CLocBeamPage::StemInfo& e = a.GetStemInfo(i);
    if (b.IsStem(e.stave, e.stem, e.direction) >= 0) ++common;
  }
  if (common == 0) return false;
  bool allUp = true;
  for (const CLocBeamPage* beam : {&a, &b})
    for (int i = 0; i < beam->GetStemCount(); ++i) allUp = allUp && beam->GetStemInfo(i).direction == CLocStem::kUp;
  // Both heights are taken at a's left end, so beams with different starts or slopes can be
  // compared. If all stems point up, the higher beam wins: a at y = 100 and b at 90 sets which. In
  // other cases the lower one wins, and on a tie a stays.
  const int yb = b.YFromBeam(a.m_ptLeft.x);
  which = allUp ? yb < a.m_ptLeft.y : yb > a.m_ptLeft.y;
  CLocBeamPage& outer = which ? b : a;
  CLocBeamPage& inner = which ? a : b;
  bool allShared = true;
  for (int i = 0; i < inner.GetStemCount(); ++i) {
    const CLocBeamPage::StemInfo& e = inner.GetStemInfo(i);
    allShared = allShared && outer.IsStem(e.stave, e.stem, e.direction) >= 0;
  }
  // The losing beam has stems the kept one lacks. They are taken over together with the slope, and
  // the ends are then stretched to reach them; otherwise they would vanish with the removed beam.
  if (!allShared) {
    outer.JoinSlope(inner);
    outer.AddStemsFromBeam(inner);
    CorrectBeamEndings(outer);
  }
  return true;
}

void CLocMgrBeam::RemoveBadBeams() {
  // First pass: drops beams with fewer than two stems or too little length. The index stands still
  // after a removal because the next beam slides into slot i.
  for (int i = 0; i < GetSize();) {
    CLocBeamPage& b = m_beams[i];
    if (b.GetStemCount() < 2) {
      RemoveBeam(i);
      continue;
    }
    bool remove = false;
    try {
      const int H = GetLocStaveParams(i).GetStaveHeight();
      // The shortest length allowed is about a third of the stave height if two or more stems had
      // recognized the beam themselves, and about half otherwise. For a height of 40 these are 14
      // and 20, and a beam of exactly that length is removed. If the parameters cannot be read,
      // the beam stays.
      const int m = b.GetFirstBeamStemCount() > 1 ? (H + 2) / 3 : (H + 1) / 2;
      remove = b.m_ptRight.x - b.m_ptLeft.x <= m;
    } catch (const CLocExc&) {
    }
    if (remove) RemoveBeam(i);
    else ++i;
  }
  // Second pass: compares each beam with those after it and keeps one of every two that share
  // stems.
  for (int i = 0; i < GetSize(); ++i) {
    for (int j = i + 1; j < GetSize();) {
      bool removedA = false, removedB = false;
      try {
        CLocBeamPage& a = m_beams[i];
        CLocBeamPage& b = m_beams[j];
        // Stops once b starts two thicknesses or more past a's right end: with a ending at 100 and
        // thickness 5, at b's left = 110.
        if (a.m_ptRight.x <= b.m_ptLeft.x - 2 * b.m_nThickness) break;
        bool which = false;
        if (TheSameStemsInBeams(a, b, which)) {
          if (which) {
            RemoveBeam(i);
            removedA = true;
          } else {
            RemoveBeam(j);
            removedB = true;
          }
        }
      } catch (const CLocExc&) {
      }
      // Slot i now holds the beam that followed a, so its comparisons start again from i + 1.
      if (removedA) {
        j = i + 1;
        if (i >= GetSize()) break;
        continue;
      }
      if (!removedB) ++j;
    }
  }
}

// Gives all staves one beam thickness, but only when every stave is close in height to stave 0.
// One stave out of range leaves all the thicknesses as they were.
void CLocMgrBeam::UnifyBeamsThickness() {
  const int staves = StaveLimit();
  if (staves == 0) return;
  const int H0 = GetLocStave(0)->GetParams().GetStaveHeight();
  for (int s = 1; s < staves; ++s) {
    const int h = GetLocStave(s)->GetParams().GetStaveHeight();
    // The heights must agree within roughly a sixth, tested from both sides. With H0 = 48, heights
    // from 42 to 55 pass; 41 fails because (7 * 41 + 3) / 6 is 48, which is not above H0.
    if (!((5 * H0 + 3) / 6 < h && h < (7 * H0 + 3) / 6 && (5 * h + 3) / 6 < H0 && H0 < (7 * h + 3) / 6)) return;
  }
  int sum = 0, n = 0;
  for (int s = 0; s < staves; ++s) {
    const CLocStaveParams& p = GetLocStave(s)->GetParams();
    // Only staves whose thickness has a weight of at least 2 contribute to the mean, yet the
    // result is written to the others as well.
    if (p.GetBeamThicknessWeight() >= 2) {
      sum += p.GetBeamThickness();
      ++n;
    }
  }
  if (n == 0) return;
  // Rounded to nearest: 5, 6 and 6 give (17 + 1) / 3 = 6.
  const int t = (sum + n / 2) / n;
  for (int s = 0; s < staves; ++s) GetLocStave(s)->GetParams().SetBeamThickness(t);
}

void CLocMgrBeam::CorrectNumBeams() {
  for (int i = 0; i < GetSize(); ++i) {
    CLocBeamPage& b = m_beams[i];
    for (int k = 0; k < b.GetStemCount(); ++k) {
      // The try block covers a single entry, so a stem that throws does not keep the rest of the
      // beam from being corrected.
      try {
        const CLocBeamPage::StemInfo& e = b.GetStemInfo(k);
        GetLocStem(e.stave, e.stem).CorrectNumBeams(GetLocStave(e.stave)->GetParams(), e.direction);
      } catch (const CLocExc&) {
      }
    }
  }
}

// Writes the final line of each beam into its stems. Sorting and slope correction come first
// because YFromBeam and m_dSlope feed every SetBeam call below.
void CLocMgrBeam::SetBeamsInStems() {
  for (int i = 0; i < GetSize();) {
    CLocBeamPage& b = m_beams[i];
    b.SortStems();
    b.CorrectSlope();
    for (int k = 0; k < b.GetStemCount();) {
      bool keep = true;
      try {
        const CLocBeamPage::StemInfo& e = b.GetStemInfo(k);
        CLocStem& stem = GetLocStem(e.stave, e.stem);
        const CLocStaveParams& params = GetLocStave(e.stave)->GetParams();
        const int y = b.YFromBeam((stem.m_rcStem.left + stem.m_rcStem.right) / 2);
        // An entry is dropped when SetBeam returns 0; one that throws is kept. A beam left without
        // entries is removed after the loop.
        keep = stem.SetBeam(y, b.m_ptLeft.x, b.m_ptRight.x, GetAverageThickness(b, params), b.m_dSlope,
                            e.direction) != 0;
      } catch (const CLocExc&) {
      }
      if (keep) ++k;
      else b.RemoveStem(k);
    }
    if (b.GetStemCount() == 0) RemoveBeam(i);
    else ++i;
  }
}

// Only stems pointing against the beam's overall direction are handled. An exception skips the
// remaining stems of that beam.
void CLocMgrBeam::CorrectFlippedStemsWithBeams() {
  for (int i = 0; i < GetSize(); ++i) {
    try {
      CLocBeamPage& b = m_beams[i];
      int stave;
      Dir d;
      b.GetBeamInfo(stave, d);
      for (int k = 0; k < b.GetStemCount(); ++k) {
        const CLocBeamPage::StemInfo& e = b.GetStemInfo(k);
        if (e.direction != d)
          GetLocStem(e.stave, e.stem).RecognizeRestBeamsInFlippedStem(e.direction, GetLocStave(e.stave)->GetParams());
      }
    } catch (const CLocExc&) {
    }
  }
}

void CLocMgrBeam::InsertToEMF(CLocScoreCreator& creator, int ctx) {
  for (int i = 0; i < GetSize();) {
    bool removed = false;
    try {
      CLocBeamPage& b = m_beams[i];
      int s;
      Dir d;
      b.GetBeamInfo(s, d);
      // A failure to select the stave ends the whole export, not just this beam.
      if (!creator.SetStaveWithNumber(ctx, s)) return;
      // Entries whose stem has no recognized beam left are dropped before counting, so the test
      // for two stems sees usable ones only.
      for (int k = 0; k < b.GetStemCount();) {
        if (b.GetLocStem(k).IsAnyBeamRecognized()) ++k;
        else b.RemoveStem(k);
      }
      if (b.GetStemCount() < 2) {
        // A single remaining stem must lose its beam in this direction too, or it would still
        // claim one after the beam has gone from the array.
        for (int k = 0; k < b.GetStemCount(); ++k) {
          const CLocBeamPage::StemInfo& e = b.GetStemInfo(k);
          GetLocStem(e.stave, e.stem).RemoveBeam(e.direction);
        }
        RemoveBeam(i);
        removed = true;
      } else {
        // The score beam has to exist before the stems go in, since each receives a pointer to b.
        // For them e.stave - s is the stave relative to the beam's: a stem on stave 2 under a beam
        // on stave 1 passes 1.
        b.m_pScoreBeam = creator.CreateBeamInCurrentStaff(ctx, b.m_ptLeft.y, b.m_ptRight.y);
        CLocStaveParams& params = GetLocStave(s)->GetParams();
        for (int k = 0; k < b.GetStemCount(); ++k) {
          const CLocBeamPage::StemInfo& e = b.GetStemInfo(k);
          GetLocStem(e.stave, e.stem).InsertToEMF(creator, ctx, params, e.stave - s, i, d, e.direction, &b);
        }
      }
    } catch (const CLocExc&) {
    }
    if (!removed) ++i;
  }
}

namespace {
// Widens the band to the stick's end at the beam side and never narrows it. An up stem with top 50
// turns the band 54..60 into 50..60. The bottom edge is exclusive, hence the - 1.
void BandToStickEnd(const CLocStem& stem, CLocStem::TVertDirection dir, int& top, int& bottom) {
  const int end = dir == CLocStem::kDown ? stem.m_rcStem.bottom - 1 : stem.m_rcStem.top;
  top = std::min(top, end);
  bottom = std::max(bottom, end);
}
}  // namespace

// Erases each beam as a chain of skewed bands, one between every two neighbouring stems. The
// entries are first put in order of their stems' left edges, which also changes the order stored
// in the beam.
void CLocMgrBeam::RemoveFromImage(CLocRemover& remover) {
  for (int i = 0; i < GetSize(); ++i) {
    try {
      CLocBeamPage& b = m_beams[i];
      if (b.GetStemCount() == 0) continue;
      const int e = GetLocStaveParams(i).GetBeamThickness() / 3;
      const int n = b.GetStemCount();
      for (int k = 0; k + 1 < n; ++k) {
        int best = k;
        for (int m = k + 1; m < n; ++m)
          if (b.GetLocStem(m).m_rcStem.left < b.GetLocStem(best).m_rcStem.left) best = m;
        if (best != k) {
          // Both entries are held by value; with references, the first SetStemInfo would overwrite
          // data the second still needs.
          const CLocBeamPage::StemInfo a = b.GetStemInfo(k), c = b.GetStemInfo(best);
          b.SetStemInfo(k, c.stave, c.stem, c.direction);
          b.SetStemInfo(best, a.stave, a.stem, a.direction);
        }
      }
      for (int k = 0; k + 1 < n; ++k) {
        const CLocBeamPage::StemInfo& p = b.GetStemInfo(k);
        const CLocBeamPage::StemInfo& q = b.GetStemInfo(k + 1);
        int x0, t0, b0, x1, t1, b1;
        const CLocStem& s0 = b.GetLocStem(k);
        const CLocStem& s1 = b.GetLocStem(k + 1);
        // The band runs from the right side of the left stem to the left side of the right one. If
        // either has no beam information there, only this gap is left in the image.
        if (s0.GetBeamInfo(p.direction, CLocStem::kRight, x0, t0, b0) &&
            s1.GetBeamInfo(q.direction, CLocStem::kLeft, x1, t1, b1)) {
          // The stick ends at the beam's outer edge; the band reaches out to
          // it wherever the first-beam row lies inside the beam (a row
          // registered halfway between the beam's edge and the stick's end).
          BandToStickEnd(s0, p.direction, t0, b0);
          BandToStickEnd(s1, q.direction, t1, b1);
          // A third of the beam thickness is added above and below: thickness 8 gives 2, so a band
          // 50..60 is erased as 48..62.
          remover.RemoveSkew(x0, t0 - e, b0 + e, x1, t1 - e, b1 + e);
        }
      }
    } catch (const CLocExc&) {
    }
  }
}

// ------------------------------------------------------------ stem numbers

void CLocMgrBeam::RemoveStem(int stave, int stem) {
  // Keeps the beams' stem numbers in step with the stave when one stem goes away; beams left with
  // no stems are removed.
  for (int i = 0; i < GetSize();) {
    CLocBeamPage& b = m_beams[i];
    for (int k = 0; k < b.GetStemCount();) {
      const CLocBeamPage::StemInfo& e = b.GetStemInfo(k);
      if (e.stave == stave && e.stem == stem) b.RemoveStem(k);
      else ++k;
    }
    // Renumbering must follow the deletion. When stem 4 goes, 5 becomes 4, and shifting first
    // would make the loop above delete that entry as well.
    b.UpdateStemIds(stave, stem + 1, -1);
    if (b.GetStemCount() == 0) RemoveBeam(i);
    else ++i;
  }
}

void CLocMgrBeam::UpdateStemIds(int stave, int from, int delta) {
  for (int i = 0; i < GetSize(); ++i) m_beams[i].UpdateStemIds(stave, from, delta);
}

// Shifts the stored numbers after a stem was inserted at position at. When a stem was divided, its
// up entries keep the number and its down entries move to at + 1; with at = 3, an up entry stays 3
// and a down entry becomes 4.
void CLocMgrBeam::CorrectAfterStemInsert(int stave, int at, int divided) {
  for (int i = 0; i < GetSize(); ++i) {
    CLocBeamPage& b = m_beams[i];
    for (int k = 0; k < b.GetStemCount(); ++k) {
      const CLocBeamPage::StemInfo& e = b.GetStemInfo(k);
      if (e.stave != stave || e.stem < at) continue;
      if (divided && e.stem == at && e.direction == CLocStem::kUp) continue;
      b.SetStemInfo(k, e.stave, e.stem + 1, e.direction);
    }
  }
}

// ------------------------------------------------------------ stem repair

bool CLocMgrBeam::HasNoteFromGoodSide(Dir d, const CLocStem& stem, const CLocStave& stave) {
  // An up stem needs a solid note with m_left set, a down stem one without it. Noteheads that pass
  // as a beam or its surroundings do not count, as a piece of beam could otherwise pose as the
  // note.
  const int minLength = GetBeamMinimalLength(stave.GetIndex());
  for (int i = 0; i < stem.GetNoteCount(); ++i) {
    const CLocNote& note = stem.GetLocNote(i);
    if (!note.m_solid) continue;
    if (d == CLocStem::kUp ? !note.m_left : note.m_left) continue;
    // IsBeam works on a copy, so the neighbourhood test gets the notehead unchanged.
    CRect copy = note.m_notehead;
    if (m_locPage.IsBeam(copy, minLength) || m_locPage.IsBeamNeighbourhood(note.m_notehead, minLength)) continue;
    return true;
  }
  return false;
}

// Looks for a notehead beyond the stem's end in the given direction and returns the stem's
// rectangle stretched to it, or an empty rectangle if there is none. The stem itself is not
// modified.
varnok::Rect CLocMgrBeam::FindExtendedStem(int s, int n, Dir look) {
  CLocStave* stave = GetLocStave(s);
  CLocStaveParams& params = stave->GetParams();
  const CLocStem& stem = stave->GetLocStem(n);
  const CRect r = stem.m_rcStem;
  int from, to;  // rows of the search region, inclusive
  if (look == CLocStem::kUp) {
    if (s == 0) {
      int top = 0, bottom = 0;
      stave->GetCrossSection(r.left, top, bottom);
      // One stave height above the top line, but not off the page: lines at 100 and 140 give 60.
      from = std::max(0, 2 * top - bottom);
    } else {
      // Between two staves the boundary limits the search, so a notehead of the neighbouring stave
      // is not picked up.
      from = m_locPage.GetStavesBoundary(s - 1, r.left);
    }
    to = r.bottom - 1;
  } else {
    from = r.top;
    if (s + 1 < StaveLimit()) {
      to = m_locPage.GetStavesBoundary(s, r.left);
    } else {
      // Below the last stave: one stave height beyond its bottom line,
      // within the page.
      int top = 0, bottom = 0;
      stave->GetCrossSection(r.left, top, bottom);
      to = std::min(m_locPage.GetHeight() - 1, 2 * bottom - top);
    }
  }
  if (to <= from) return varnok::Rect(0, 0, 0, 0);
  // Recognition runs on a copy stretched over the whole search region; the real stem keeps its
  // extent until the caller accepts the result.
  CLocStem copy = stem;
  copy.m_rcStem = copy.m_rcFull = CRect(r.left, from, r.right, to + 1);
  copy.RecognizeQuick(params);
  int found = -1;
  for (int i = 0; i < copy.GetNoteCount(); ++i) {
    const CLocNote& note = copy.GetLocNote(i);
    if (!note.m_solid) continue;
    CRect box = note.m_notehead;
    if (m_locPage.IsBeam(box, 0) || m_locPage.IsBeamNeighbourhood(note.m_notehead, 0)) continue;
    if (look == CLocStem::kUp) {
      if (note.m_left) continue;
      // Looking up, the lowest matching notehead wins; looking down, the highest. The stem is thus
      // stretched no further than needed.
      found = std::max<int>(found, note.m_notehead.top);
    } else {
      if (!note.m_left) continue;
      const int last = note.m_notehead.bottom - 1;
      if (found < 0 || last < found) found = last;
    }
  }
  if (found < 0) return varnok::Rect(0, 0, 0, 0);
  const varnok::Rect v = ToVarnokRect(r);
  // The bottom stays and the top moves to the notehead: y = 100, height 40 and found = 80 give y =
  // 80, height 60. Looking down, the top stays, and found = 170 gives height 71.
  if (look == CLocStem::kUp) return varnok::Rect(v.x, found, v.width, v.y + v.height - found);
  return varnok::Rect(v.x, v.y, v.width, found - v.y + 1);
}

// Collects stems that share a column with r, ignoring their vertical position. The column grows
// with each hit, so a stem may qualify through an earlier one. The ids array needs room for 15
// entries, and further hits are not stored. The stem being worked on can be among them, so callers
// skip it.
int CLocMgrBeam::FindColumnStems(const CRect& r, int s, int* ids) const {
  const CLocStave* stave = Page().GetLocStave(s);
  if (!stave) throw CLocExc_BadNumStave(s);
  CRect column = r;
  int count = 0;
  for (int i = 0; i < stave->GetStemCount(); ++i) {
    const CRect& sr = stave->GetLocStem(i).m_rcStem;
    // Two pixels of slack on each side: for r at 100..103, a stem at 104..107 counts as 102..109
    // and is accepted.
    const CRect widened(sr.left - 2, sr.top, sr.right + 2, sr.bottom);
    if (widened.left < column.right && column.left < widened.right) {
      column = CRect(std::min(column.left, widened.left), std::min(column.top, widened.top),
                     std::max(column.right, widened.right), std::max(column.bottom, widened.bottom));
      if (count < 15) ids[count++] = i;
    }
  }
  return count;
}

// Merges the new rectangle with other stems in its column, stores it in stem n and deletes the
// merged ones. Returns true if any were deleted, which means stem numbers have changed and the
// caller must start over.
bool CLocMgrBeam::CorrectStemAndRemoveOther(int s, int n, varnok::Rect& r, Dir d) {
  int ids[15];
  const int count = FindColumnStems(BeamRectOf(r), s, ids);
  std::vector<int> marked;
  for (int k = 0; k < count; ++k) {
    if (ids[k] == n) continue;
    const varnok::Rect sr = ToVarnokRect(GetLocStem(s, ids[k]).m_rcStem);
    const int overlap = r.intersectionArea(sr);
    const int smaller = std::min(r.area(), sr.area());
    // The overlap has to reach 40 percent of the smaller area: 60 of 150 gives 400 and passes. r
    // grows during the loop, so later candidates are measured against the enlarged rectangle.
    if (overlap <= 0 || smaller <= 0 || overlap * 1000 / smaller <= 399) continue;
    marked.push_back(ids[k]);
    if (d == CLocStem::kUp) {
      const int last = std::max(r.bottom(), sr.bottom());
      r.height = last - r.y + 1;
    } else {
      const int last = r.bottom();
      r.y = std::min(r.y, sr.y);
      r.height = last - r.y + 1;
    }
  }
  CLocStem& stem = GetLocStem(s, n);
  // Stored before the removals, while n is still the right number for this stem.
  stem.m_rcStem = stem.m_rcFull = BeamRectOf(r);
  // The highest number goes first, because each removal shifts the numbers above it and would make
  // the remaining ids point at other stems.
  std::sort(marked.begin(), marked.end(), [](int a, int b) { return a > b; });
  for (int id : marked) m_locPage.RemoveStem(s, id);
  return !marked.empty();
}

void CLocMgrBeam::ExtendNoNotesBeamsStems() {
  // Repairs beam stems that have no note at the expected side by stretching them away from the
  // beam until a notehead is met.
  for (int bi = 0; bi < GetSize(); ++bi) {
    bool again = true;
    while (again && bi < GetSize()) {
      again = false;
      CLocBeamPage& beam = m_beams[bi];
      for (int k = 0; k < beam.GetStemCount(); ++k) {
        // Held by value, since the stem removals further down can change the beam's entries.
        const CLocBeamPage::StemInfo e = beam.GetStemInfo(k);
        const CLocStem& stem = GetLocStem(e.stave, e.stem);
        if (!stem.IsAnyFirstBeamRecognized()) continue;
        if (e.stave != beam.DecideWhichStaveBelongsTo()) continue;
        if (beam.m_ptRight.x - beam.m_ptLeft.x + 1 < GetBeamMinimalLength(e.stave)) continue;
        CLocStave* stave = GetLocStave(e.stave);
        CLocStaveParams& params = stave->GetParams();
        CLocStem copy = stem;
        const int y = beam.YFromBeam((stem.m_rcStem.left + stem.m_rcStem.right) / 2);
        // The beam is tried on a copy. A stem that refuses it, or is left with an empty rectangle,
        // is passed over without having been changed.
        if (!copy.SetBeam(y, beam.m_ptLeft.x, beam.m_ptRight.x, GetAverageThickness(beam, params), beam.m_dSlope,
                          e.direction) ||
            copy.m_rcStem.IsRectEmpty())
          continue;
        copy.RecognizeQuick(params);
        if (HasNoteFromGoodSide(e.direction, copy, *stave)) continue;
        varnok::Rect r = FindExtendedStem(e.stave, e.stem, Opposite(e.direction));
        if (r.width == 0 || r.height == 0) continue;
        // Merged stems were deleted, so entries and numbers are stale and the beam is scanned
        // again from its first stem. The beam itself may be gone, hence the size check in the
        // while condition.
        if (CorrectStemAndRemoveOther(e.stave, e.stem, r, e.direction)) {
          again = true;
          break;
        }
      }
    }
  }
}

// Appends the stems of the column whose vertical overlap with rect exceeds 80 percent of the
// shorter one: for heights 100 and 40, 33 rows pass and 32 do not. The count is not reset here, so
// the caller starts it at 0.
void CLocMgrBeam::FindSticksToRemove(const CRect& rect, int s, Dir, int except, int* ids, int& count) const {
  int column[15];
  const int n = FindColumnStems(rect, s, column);
  for (int k = 0; k < n; ++k) {
    if (column[k] == except) continue;
    const CRect& sr = GetLocStem(s, column[k]).m_rcStem;
    const int overlap = std::min(rect.bottom, sr.bottom) - std::max(rect.top, sr.top);
    const int smaller = std::min(rect.Height(), sr.Height());
    if (smaller > 0 && overlap * 1000 > 800 * smaller) ids[count++] = column[k];
  }
}

// Connects a stem that has a solid note but no first beam to a beam it fails to reach. Returns
// true if the stem was extended; restart is set when other stems were deleted on the way.
bool CLocMgrBeam::ExtendBrokenStem(int s, int j, int beamIndex, int& restart) {
  CLocBeamPage& beam = m_beams[beamIndex];
  CLocStave* stave = GetLocStave(s);
  CLocStaveParams& params = stave->GetParams();
  CRect r = stave->GetLocStem(j).m_rcStem;
  if (!(beam.m_ptLeft.x - 4 <= r.right && r.left <= beam.m_ptRight.x + 4)) return false;
  restart = 0;
  CLocStem copy = stave->GetLocStem(j);
  copy.RecognizeQuick(params);
  if (!(copy.HasLeftSolidNote() || copy.HasRightSolidNote()) || copy.IsAnyFirstBeamRecognized()) return false;
  const int yb = beam.YFromBeam(r.left);
  Dir dir;
  // A beam above the stem together with a note on the left makes an up stem; a beam below with a
  // note on the right makes a down stem. A beam height within the stem's own rows needs no
  // extension and returns false.
  if (yb < r.top && copy.GetNumNotes(CLocStem::kLeft) > 0) {
    r.top = yb;
    dir = CLocStem::kUp;
  } else {
    if (yb <= r.bottom || copy.GetNumNotes(CLocStem::kRight) == 0) return false;
    r.bottom = yb + beam.m_nThickness;
    dir = CLocStem::kDown;
  }
  int ids[15], count = 0;
  // Uses the extended rectangle, so stick fragments lying in the bridged gap are found as well.
  FindSticksToRemove(r, s, dir, j, ids, count);
  CLocStem& stem = stave->GetLocStem(j);
  stem.m_rcStem = stem.m_rcFull = r;
  stem.RecognizeFirstBeams(params, false);
  // Added before the removals, while j is still this stem's number.
  if (!beam.ContainsStem(s, j)) beam.AddStem(s, j, dir);
  std::sort(ids, ids + count, [](int a, int b) { return a > b; });
  for (int k = 0; k < count; ++k) m_locPage.RemoveStem(s, ids[k]);
  restart = count > 0;
  return true;
}

void CLocMgrBeam::FindBrokenStemsForBeams() {
  for (int s = 0; s < StaveLimit(); ++s) {
    for (int b = 0; b < GetSize(); ++b) {
      if (m_beams[b].DecideWhichStaveBelongsTo() != s) continue;
      bool scan = true;
      // After a removal the stems are scanned again from 0, as their numbers have shifted. The
      // beam may have been dropped as well, so b is checked against the size first.
      while (scan && b < GetSize()) {
        scan = false;
        for (int j = 0; j < GetLocStave(s)->GetStemCount(); ++j) {
          int restart = 0;
          if (ExtendBrokenStem(s, j, b, restart) && restart) {
            scan = true;
            break;
          }
        }
      }
    }
  }
}

// Removes one of two stems whose rectangles intersect and returns true; false means they do not
// touch and nothing changed.
bool CLocMgrBeam::RemoveIntersectedStem(int stave1, int stem1, int stave2, int stem2, int beamStave) {
  const CRect a = GetLocStem(stave1, stem1).m_rcStem, b = GetLocStem(stave2, stem2).m_rcStem;
  CRect overlap;
  if (!overlap.IntersectRect(&a, &b)) return false;
  const int smaller = std::min(BeamArea(a), BeamArea(b));
  // For stems on different staves that share more than half of the smaller area, the one on the
  // beam's stave is kept. Areas 90 and 120 with 50 in common give 555, above the 500 limit.
  if (stave1 != stave2 && smaller > 0 && BeamArea(overlap) * 1000 / smaller > 500) {
    if (stave1 == beamStave) {
      m_locPage.RemoveStem(stave2, stem2);
      return true;
    }
    if (stave2 == beamStave) {
      m_locPage.RemoveStem(stave1, stem1);
      return true;
    }
  }
  // In the remaining cases the taller stem survives; at equal height the first one is removed.
  if (a.Height() > b.Height()) m_locPage.RemoveStem(stave2, stem2);
  else m_locPage.RemoveStem(stave1, stem1);
  return true;
}

// Only pairs with at least one flagged entry are resolved. Every removal restarts the beam,
// because the copied entries may then hold outdated stem numbers.
void CLocMgrBeam::ResolveOverlappingStems() {
  for (int bi = 0; bi < GetSize(); ++bi) {
    bool again = true;
    while (again && bi < GetSize()) {
      again = false;
      CLocBeamPage& beam = m_beams[bi];
      const int s = beam.DecideWhichStaveBelongsTo();
      for (int k = 0; k < beam.GetStemCount() && !again; ++k) {
        const CLocBeamPage::StemInfo ek = beam.GetStemInfo(k);
        if (ek.flag) {
          // A flagged stem is compared with all stems of its stave, including those that belong to
          // no beam.
          for (int j = 0; j < GetLocStave(ek.stave)->GetStemCount(); ++j)
            if (j != ek.stem && RemoveIntersectedStem(ek.stave, ek.stem, ek.stave, j, s)) {
              again = true;
              break;
            }
        }
        for (int m = 0; m < beam.GetStemCount() && !again; ++m) {
          if (m == k) continue;
          const CLocBeamPage::StemInfo em = beam.GetStemInfo(m);
          if ((ek.flag || em.flag) && RemoveIntersectedStem(ek.stave, ek.stem, em.stave, em.stem, s)) again = true;
        }
      }
    }
  }
}

// Sets the end away from the beam to the edge of the outermost notehead: the last listed one for
// an up stem, the first for a down stem. This relies on the entry's noteheads being listed from
// top to bottom.
void CLocMgrBeam::ShortenStemToFarthestNotehead(int b, int entry) {
  const CLocBeamPage::StemInfo& e = m_beams[b].GetStemInfo(entry);
  if (e.noteheadCount == 0) return;
  const std::vector<varnok::Rect>& heads = GetLocStave(e.stave)->GetNoteheads();
  const int first = e.noteheads[0], last = e.noteheads[e.noteheadCount - 1];
  // Notehead numbers outside the stave's list leave the stem as it is.
  if (first < 0 || last < 0 || size_t(first) >= heads.size() || size_t(last) >= heads.size()) return;
  CLocStem& stem = GetLocStem(e.stave, e.stem);
  if (e.direction == CLocStem::kUp) stem.m_rcStem.bottom = stem.m_rcFull.bottom = heads[size_t(last)].bottom();
  else stem.m_rcStem.top = stem.m_rcFull.top = heads[size_t(first)].y;
}

// ------------------------------------------------------------ shared noteheads

void CLocMgrBeam::CommonNoteheads::sortNoteheads(const CLocStave& s) {
  const std::vector<varnok::Rect>& heads = s.GetNoteheads();
  // The comparator uses the ids to look into heads, so one id out of range cancels the sort and
  // leaves the order alone.
  for (int id : noteIds)
    if (id < 0 || size_t(id) >= heads.size()) return;
  std::stable_sort(noteIds.begin(), noteIds.end(), NoteIdVerticalComparator{&heads});
}

// Checks stave and stem against the capacity limits before any lookup and reports a bad number by
// exception, so the caller never gets an invalid reference.
const CLocStem& CLocMgrBeam::GetLocStemByNo(int beam, int entry) const {
  const CLocBeamPage::StemInfo& e = m_beams[beam].GetStemInfo(entry);
  if (e.stave < 0 || e.stave >= CLocPage::kMaxStaves) throw CLocExc_BadNumStave(e.stave);
  const CLocStave* stave = Page().GetLocStave(e.stave);
  if (!stave) throw CLocExc_BadNumStave(e.stave);
  if (e.stem < 0 || e.stem >= CLocStave::kMaxStems) throw CLocExc_BadNumStem(e.stem);
  return stave->GetLocStem(e.stem);
}

void CLocMgrBeam::FindStemsThatContainsNoteheads(CommonNoteheads& g) const {
  for (int b = 0; b < GetSize(); ++b) {
    const CLocBeamPage& beam = m_beams[b];
    if (beam.GetBeamStave() != g.stave) continue;
    for (int k = 0; k < beam.GetStemCount(); ++k) {
      const CLocBeamPage::StemInfo& e = beam.GetStemInfo(k);
      // One shared notehead is enough, and the break keeps an entry from being listed once per
      // notehead.
      for (int id : g.noteIds)
        if (e.ContainsNote(id)) {
          g.stems.push_back({b, k, 0});
          break;
        }
    }
  }
}

// Keeps the noteheads that at least one collected stem holds, in their old order. The group's
// stems must have been collected first, otherwise every notehead would be dropped.
void CLocMgrBeam::RemoveEmptyNotes(CommonNoteheads& g) const {
  std::vector<int> kept;
  for (int id : g.noteIds)
    for (const CommonNoteheads::Stem& s : g.stems)
      if (m_beams[s.beam].GetStemInfo(s.entry).ContainsNote(id)) {
        kept.push_back(id);
        break;
      }
  g.noteIds = kept;
}

// Every stem is compared with the first one only. An empty group, or one with a single stem, gives
// false.
bool CLocMgrBeam::ContainsNotOverlappingStems(CommonNoteheads& g) const {
  if (g.stems.empty()) return false;
  const CRect first = GetLocStemByNo(g.stems[0].beam, g.stems[0].entry).m_rcStem;
  for (size_t i = 1; i < g.stems.size(); ++i) {
    const CRect r = GetLocStemByNo(g.stems[i].beam, g.stems[i].entry).m_rcStem;
    CRect overlap;
    if (!overlap.IntersectRect(&first, &r)) return true;
  }
  return false;
}

bool CLocMgrBeam::AllNotesWithAllStems(CommonNoteheads& g) const {
  for (const CommonNoteheads::Stem& s : g.stems)
    for (int id : g.noteIds)
      if (!m_beams[s.beam].GetStemInfo(s.entry).ContainsNote(id)) return false;
  return true;
}

// Gathers the stems into two growing rectangles. The first stem opens A, and the first that does
// not touch A opens B. A stem touching both means the columns cannot be told apart and gives
// false, as does a group that never opens B.
bool CLocMgrBeam::AllStemsInTwoStickColumns(CommonNoteheads& g) const {
  CRect A(0, 0, 0, 0), B(0, 0, 0, 0);
  const auto meets = [](const CRect& a, const CRect& b) {
    CRect o;
    return o.IntersectRect(&a, &b) != 0;
  };
  const auto join = [](CRect& a, const CRect& b) {
    a = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom));
  };
  for (const CommonNoteheads::Stem& s : g.stems) {
    const CRect r = GetLocStemByNo(s.beam, s.entry).m_rcStem;
    if (A.IsRectEmpty()) {
      if (!B.IsRectEmpty() && meets(B, r)) join(B, r);
      else A = r;
    } else if (B.IsRectEmpty()) {
      if (meets(A, r)) join(A, r);
      else B = r;
    } else {
      const bool a = meets(A, r), b = meets(B, r);
      if (a && b) return false;
      if (a) join(A, r);
      else join(B, r);
    }
  }
  return !A.IsRectEmpty() && !B.IsRectEmpty();
}

void CLocMgrBeam::Distribute(CommonNoteheads& g) {
  if (AllNotesWithAllStems(g) && AllStemsInTwoStickColumns(g)) g.sortNoteheads(*GetLocStave(g.stave));
}

void CLocMgrBeam::DistributeCommonNoteheads() {
  for (int s = 0; s < StaveLimit(); ++s) {
    const std::vector<varnok::Rect>& heads = GetLocStave(s)->GetNoteheads();
    std::vector<bool> grouped(heads.size(), false);
    // Each notehead not yet grouped starts a group and collects later ones above or below it, so a
    // notehead ends up in one group only.
    for (size_t i = 0; i < heads.size(); ++i) {
      if (grouped[i]) continue;
      grouped[i] = true;
      CommonNoteheads g;
      g.stave = s;
      g.noteIds.push_back(int(i));
      varnok::Rect box = heads[i];
      for (size_t k = i + 1; k < heads.size(); ++k) {
        if (grouped[k]) continue;
        const int overlap = box.horizontalIntersection(heads[k]);
        const int smaller = std::min(box.width, heads[k].width);
        // At least 70 percent of the narrower width must be shared: for widths 10 and 12, an
        // overlap of 7 is enough. The box grows with each member, so later noteheads are measured
        // against the whole group.
        if (smaller > 0 && overlap * 1000 >= 700 * smaller) {
          grouped[k] = true;
          g.noteIds.push_back(int(k));
          box = box + heads[k];
        }
      }
      if (g.noteIds.size() < 2) continue;
      FindStemsThatContainsNoteheads(g);
      RemoveEmptyNotes(g);
      // The size is tested again because RemoveEmptyNotes may have taken noteheads out since the
      // first check.
      if (ContainsNotOverlappingStems(g) && g.noteIds.size() >= 2) Distribute(g);
    }
  }
}
