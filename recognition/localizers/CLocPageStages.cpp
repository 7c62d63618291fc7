// The page stages that the stage sequence runs on the page model.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocMultimeasureRest.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/driver/RecogPageInfo.h"
#include "services/CProgressInterface.h"
#include "varnok/Image.h"

// Turns sticks found on the page into stems, settles which stave owns them, then erases the
// recognised symbols, scans the ink that is left and hands the results to the score creator. The
// stages share m_staves, whose slots may be null and whose stem lists grow and shrink while loops
// walk them by index. Stems close to a neighbouring stave are first copied there as duplicates,
// and once notes are known the copies are reduced again. The clean-up keeps a bitmap from before
// the erasing, which the arc stage swaps in for its own run. Many stages swallow CLocExc, so a
// failure shortens a stage instead of stopping the page.
int CLocPage::CalculateLinesProjectionSumMedian(int stave, const StaveDescr* descr, int16_t* buffer) const {
  (void)stave;
  const int d = descr->w[StaveDescr::kSpacing];
  if (d <= 0 || descr->w[StaveDescr::kCutCount] < 1) return 0;
  // A third of the line spacing, rounded to the nearest whole: d = 20 gives 43 / 6 = 7, d = 10
  // gives 23 / 6 = 3.
  const int e = (2 * d + 3) / 6;
  const int lines = std::clamp<int>(descr->cut[0].lineCount, 0, kMaxCutLines);
  const varnok::Rect page(0, 0, GetWidth(), GetHeight());
  std::vector<int> samples;
  // Steps along the stave one spacing at a time and stops before a patch could pass the right end.
  // A stave shorter than one spacing yields no samples.
  for (int x = descr->w[StaveDescr::kLeftX]; x < descr->w[StaveDescr::kRightX] - d; x += d) {
    StaveVCut cut{};
    // The lines are read at the middle of the patch, so the samples follow a stave that slants or
    // bends.
    cut.x = x + d / 2;
    m_cuts->GetStaveCutForDescr(cut, *descr);
    for (int j = 0; j < lines && j < cut.lineCount; ++j) {
      // The patch is centred on the line: with e = 7 it starts 3 rows above the line and ends 3
      // rows below it.
      const varnok::Rect square(x, cut.y[j] - (e - 1) / 2, d, e);
      // Patches at or over the page edge are dropped whole, since a clipped one would hold less
      // black and pull the median down.
      if (square.x >= 0 && square.y >= 0 && square.right() < page.width && square.bottom() < page.height)
        samples.push_back(m_rle->GetProjectionBlackSum(square, buffer));
    }
  }
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  // With an even number of samples this is the upper of the two middle ones: of 4 samples, the
  // third smallest.
  return samples[samples.size() / 2];
}

namespace {
// The hidden setting that asks for the fret numbers of tablature staves.
constexpr int kTabNumbersSetting = 531;

// The top and the bottom line of the stave over all its cuts.
void StaveExtent(const StaveDescr& d, int& top, int& bottom) {
  // At least one cut and one line are read even if the descriptor counts none, so the start values
  // of top and bottom do not reach the callers.
  const int cuts = std::clamp<int>(d.w[StaveDescr::kCutCount], 1, kMaxCuts);
  top = 1 << 30;
  bottom = -(1 << 30);
  for (int k = 0; k < cuts; ++k) {
    const int n = std::clamp<int>(d.cut[k].lineCount, 1, kMaxCutLines);
    top = std::min<int>(top, d.cut[k].y[0]);
    bottom = std::max<int>(bottom, d.cut[k].y[n - 1]);
  }
}

// The kind is meaningful only while the stem has flags; setting m_nFlags to 0 is enough to take a
// stem out of the count.
bool HasFlag(const CLocStem& s, int kind) { return s.m_nFlags > 0 && s.m_nFlagKind == kind; }
}  // namespace

// Searches the same rectangles twice, once with the thin finder and once with the thick one, so a
// stroke may be reported by both until JoinSticks and StoreStems bring them together. Both finders
// are told the stave and the guitar and clef managers before the search. Without a current stave
// nothing is searched.
void CLocPage::FindSteams(StaveDescr** (*staves)[3], int16_t* (*traces)[11], QZRECT* rects, short stave) {
  const StaveDescr* current = (*staves)[1] ? *(*staves)[1] : nullptr;
  if (!current) return;
  const int t = current->w[StaveDescr::kLineThickness];
  m_stickThin.SetNewStave(stave);
  m_stickThin.SetGuitarManager(&m_mgrGuitar);
  m_stickThin.SetClefManager(&m_mgrClef);
  m_stickThin.FindSticks(staves, traces, rects, -1);
  // The width grows with the line thickness but does not fall below 8: t = 10 gives int(5.2) = 5
  // and so 8, t = 20 gives int(7.8) = 7 and so 9.
  const int w = int((t / 5 + 2) * 1.3);
  m_stickThick.SetNewStave(stave);
  m_stickThick.SetGuitarManager(&m_mgrGuitar);
  m_stickThick.SetClefManager(&m_mgrClef);
  m_stickThick.FindSticks(staves, traces, rects, w > 5 ? w + 2 : 8);
}

// Returns the leftmost column that was searched, or 100000 if nothing was, for example for a stave
// index out of range.
int CLocPage::FindSticksOfStave(PageDescr* page, int s, BarlineRow* staveBars, int16_t* (*traces)[11]) {
  const int count = std::min<int>(page->staveCount, kMaxStaves);
  int border = 100000;
  if (s < 0 || s >= count) return border;
  // A missing neighbour is a null entry, not a missing one, so the middle entry remains the stave
  // being searched. The table points into this frame and is valid only during the call.
  StaveDescr* ptrs[3] = {s > 0 ? &page->stave[s - 1] : nullptr, &page->stave[s],
                         s + 1 < count ? &page->stave[s + 1] : nullptr};
  StaveDescr** table[3] = {&ptrs[0], &ptrs[1], &ptrs[2]};
  const StaveDescr& d = page->stave[s];
  const int spacing = std::max<int>(d.w[StaveDescr::kSpacing], 1);
  int top, bottom;
  StaveExtent(d, top, bottom);
  // The search reaches six spacings beyond the stave, but not past the middle of the gap to a
  // neighbour. With top 300, spacing 20 and the upper stave ending at 200, the limit moves from
  // 180 to 250.
  int above = top - 6 * spacing, below = bottom + 6 * spacing;
  if (ptrs[0]) {
    int pt, pb;
    StaveExtent(*ptrs[0], pt, pb);
    above = std::max(above, (pb + top) / 2);
  }
  if (ptrs[2]) {
    int nt, nb;
    StaveExtent(*ptrs[2], nt, nb);
    below = std::min(below, (bottom + nt) / 2);
  }
  above = std::max(above, 0);
  below = std::min(below, GetHeight());
  // The stretches between barlines, barlines themselves left out. Only an
  // entry that crosses the whole stave bounds a measure: a shorter one may
  // be a stem taken for a barline, and is searched.
  std::vector<std::pair<int, int>> stretches;
  const int left = d.w[StaveDescr::kLeftX], right = d.w[StaveDescr::kRightX];
  // Entry 0 of a row holds the number of entries, itself included, so barlines start at index 1
  // and a count of 1 means there are none.
  const int bars = staveBars ? std::clamp<int>(staveBars[s][0][0], 1, kBarEntries) : 1;
  int from = left;
  for (int k = 1; k < bars; ++k) {
    const int16_t* e = staveBars[s][k];
    // Half a spacing of slack at both ends: for a stave from 100 to 180 with spacing 20, the entry
    // must start at 110 or higher and reach 170 or lower.
    if (e[1] > top + spacing / 2 || e[3] < bottom - spacing / 2) continue;
    stretches.emplace_back(from, e[0]);
    from = e[2];
  }
  // The part after the last accepted barline; with no accepted barline this is the whole stave.
  stretches.emplace_back(from, right);
  for (const auto& [x0, x1] : stretches) {
    const int a = std::max(x0, 0), b = std::min(x1, GetWidth());
    if (b <= a) continue;
    border = std::min(border, a);
    // Index 0 is left empty; 1 is the area above the stave, 2 the stave itself and 3 the area
    // below. The bottom line's row belongs to the stave because the bounds end one past it.
    QZRECT rects[4] = {{}, {int16_t(a), int16_t(above), int16_t(b), int16_t(top)},
                       {int16_t(a), int16_t(top), int16_t(b), int16_t(bottom + 1)},
                       {int16_t(a), int16_t(bottom + 1), int16_t(b), int16_t(below)}};
    FindSteams(&table, traces, rects, short(s));
  }
  return border;
}

void CLocPage::StoreStemsOnStave(int stave, int16_t* (*traces)[11]) {
  // Sticks found for another stave are never stored here.
  m_stickThin.SetNewStave(short(stave));
  m_stickThick.SetNewStave(short(stave));
  // Joining has to come before storing, as StoreStems takes its sticks from both finders. If
  // either join throws, nothing is stored for this stave.
  try {
    m_stickThin.JoinSticks();
    m_stickThick.JoinSticks();
    GetLocStave(stave)->StoreStems(traces, m_stickThin, m_stickThick);
  } catch (const CLocExc&) {
  }
}

void CLocPage::ChooseSticksWidth() {
  for (int s = 0; s < kMaxStaves; ++s)
    if (m_staves[s]) m_staves[s]->StoreSticksWidth();
}

// Returns null for an index out of range, an empty slot or a stave without parameters. The stave
// helpers below rely on this and can be called with such an index.
const StaveDescr* CLocPage::StaveDescrOf(int s) const {
  if (s < 0 || s >= kMaxStaves || !m_staves[s] || !m_staves[s]->GetParams().IsSet()) return nullptr;
  return m_staves[s]->GetParams().GetStaveDescr();
}

bool CLocPage::IsOssiaStave(int s) const {
  const StaveDescr* d = StaveDescrOf(s);
  return d && d->w[StaveDescr::kOssia] != 0;
}

// A bit set; a stave without a descriptor gives 0 and so counts as not joined to its neighbours.
int CLocPage::StaveFlags(int s) const {
  const StaveDescr* d = StaveDescrOf(s);
  return d ? d->w[StaveDescr::kConnection] : 0;
}

// Climbs from a stave to the top of its joined group. Bit 4 lets the climb begin, and bit 1 means
// one more step up: with flags 5 on stave 3 and 4 on stave 2, the result for 3 is 2. A chain that
// would run past stave 0 gives -1, and a negative index comes back unchanged.
int CLocPage::FollowJoinedUp(int u) const {
  if (u < 0 || !(StaveFlags(u) & 4)) return u;
  while (StaveFlags(u) & 1) {
    if (u == 0) return -1;
    --u;
  }
  return u;
}

// An ossia skips the ossias above it, while an ordinary stave takes the stave directly above even
// if that is an ossia. Returns -1 when no stave is left above.
int CLocPage::UpperPartner(int s) const {
  int u = s - 1;
  if (IsOssiaStave(s))
    while (u >= 0 && IsOssiaStave(u)) --u;
  return u < 0 ? -1 : FollowJoinedUp(u);
}

void CLocPage::CorrectStemsAssignment() {
  // Index of the last stave in the unbroken run from slot 0; staves after an empty slot are not
  // visited.
  int last = -1;
  while (last + 1 < kMaxStaves && m_staves[last + 1]) ++last;
  for (int s = 0; s <= last; ++s) {
    CLocStave& stave = *m_staves[s];
    if (!stave.GetParams().IsSet()) continue;
    const int hs = stave.GetParams().GetStaveHeight() / 2;
    const bool ossia = IsOssiaStave(s);
    // Stems inserted into this stave from its neighbours come later in the
    // walk as duplicates and are passed over.
    for (int i = 0; i < stave.GetStemCount(); ++i) {
      CLocStem& stem = stave.GetLocStem(i);
      if (stem.m_bDuplicated) continue;
      const int l = stem.m_rcStem.left, r = stem.m_rcStem.right, t = stem.m_rcStem.top, b = stem.m_rcStem.bottom;
      int ts, bs;
      // The stave's top and bottom are taken at the stem's own column, so a slanting stave does
      // not distort the distances below.
      stave.GetCrossSection(l, ts, bs);
      // An ossia takes a copy only of a stem within its columns.
      auto within = [&](int x) {
        const StaveDescr* d = StaveDescrOf(x);
        return d && l >= d->w[StaveDescr::kLeftX] && r <= d->w[StaveDescr::kRightX];
      };
      // The stem must rise past the middle of the gap, and must also either end within half a
      // stave height inside this stave or begin above the middle of the upper one. With the upper
      // stave ending at 100, this one starting at 240 and heights of 80, the middle is 170: a stem
      // from 160 to 270 is copied, one from 160 to 300 is not.
      auto reachesUp = [&](int u) {
        int tu, bu;
        if (!StaveDescrOf(u) || !m_staves[u]->GetCrossSection(l, tu, bu)) return false;
        return t < (bu + 1 + ts) / 2 && (b < ts + hs || t < bu + m_staves[u]->GetParams().GetStaveHeight() / 2);
      };
      // Downwards three tenths of the gap are enough, where upwards half is needed. With this
      // stave ending at 180 and the next starting at 280, the stem must pass 210. The second
      // condition mirrors the one for the upward case.
      auto reachesDown = [&](int d) {
        int td, bd;
        if (!StaveDescrOf(d) || !m_staves[d]->GetCrossSection(l, td, bd)) return false;
        return b > bs + ((td - bs) * 3 + 5) / 10 && (t > bs - hs || b > td - m_staves[d]->GetParams().GetStaveHeight() / 2);
      };
      if (s > 0) {
        if (ossia) {
          // The nearest stave above that is no ossia.
          int u = s - 1;
          while (u > 0 && IsOssiaStave(u)) --u;
          u = FollowJoinedUp(u);
          // The walk stops at stave 0 whether or not that is an ossia, and the climb through
          // joined staves may give -1, so both are tested again before the copy.
          if (u >= 0 && !IsOssiaStave(u) && reachesUp(u)) m_staves[u]->InsertStemAsDuplication(stem);
        } else {
          // The stave above, and the ossias above it up to the first stave
          // that is none.
          for (int u = FollowJoinedUp(s - 1); u >= 0; --u) {
            const bool candidateOssia = IsOssiaStave(u);
            if ((!candidateOssia || within(u)) && reachesUp(u)) m_staves[u]->InsertStemAsDuplication(stem);
            if (!candidateOssia) break;
          }
        }
      }
      if (s < last) {
        if (ossia) {
          int d = s + 1;
          while (d < last && IsOssiaStave(d)) ++d;
          // When the last stave has bits 1 and 4 both set, an ossia above it passes no stems down
          // to it.
          const bool closed = d == last && (StaveFlags(d) & 5) == 5;
          if (!closed && !IsOssiaStave(d) && reachesDown(d)) m_staves[d]->InsertStemAsDuplication(stem);
        } else if (!(s + 1 == last && (StaveFlags(s + 1) & 5) == 5)) {
          // Goes down through the ossias and ends with the first ordinary stave. Unlike the ossia
          // branch, it also honours bit 32, which keeps copies from above out of a stave without
          // ending the walk.
          for (int d = s + 1; d <= last; ++d) {
            const bool candidateOssia = IsOssiaStave(d);
            if ((!candidateOssia || within(d)) && reachesDown(d) && !(StaveFlags(d) & 32))
              m_staves[d]->InsertStemAsDuplication(stem);
            if (!candidateOssia) break;
          }
        }
      }
    }
  }
}

// A CLocExc ends this stage only; the caller gets no sign of it and the following stages still
// run. The other stages with an empty handler behave the same way.
void CLocPage::RecognizeKeySignatures() {
  try {
    m_mgrKeySign.Recognize();
  } catch (const CLocExc&) {
  }
}

void CLocPage::RecognizeTimeSignAndRemoveCollidingStems() {
  try {
    // Recognition has to come first, because the removal works from the signatures it found. If it
    // throws, the stems are left as they are.
    m_mgrTimeSign.Recognize();
    m_mgrTimeSign.RemoveCollidingStems(*this);
  } catch (const CLocExc&) {
  }
}

// Runs again from RecognizeOtherSymbols after the key signatures have been sorted, so it has to
// stand being called more than once.
void CLocPage::CorrectCollisionsKeySignStems() {
  try {
    m_mgrKeySign.RemoveKeySignStems();
  } catch (const CLocExc&) {
  }
}

void CLocPage::RemoveKeySignThatAreAccidentals() {
  try {
    m_mgrKeySign.RemoveKeySignThatAreAccidentals();
  } catch (const CLocExc&) {
  }
}

// Drops stems that start left of their stave's border; one exactly on the border stays. The
// borders array must hold n values. The index advances only when nothing was removed, since a
// removal moves the next stem into the same place.
void CLocPage::RemoveStemsOutsideBorders(int* borders, int n) {
  for (int s = 0; s < n && s < kMaxStaves; ++s) {
    if (!m_staves[s]) continue;
    for (int i = 0; i < m_staves[s]->GetStemCount();) {
      if (m_staves[s]->GetLocStem(i).m_rcStem.left < borders[s]) RemoveStem(s, i);
      else ++i;
    }
  }
}

void CLocPage::RecognizeFirstBeams() {
  // The handler surrounds the whole loop, so a throw on one stave leaves the later staves without
  // this stage.
  try {
    for (int s = 0; s < kMaxStaves; ++s)
      if (m_staves[s]) m_staves[s]->RecognizeFirstBeams(true);
  } catch (const CLocExc&) {
  }
}

void CLocPage::RecognizeNoteheads() {
  try {
    for (int s = 0; s < kMaxStaves; ++s)
      if (m_staves[s]) m_staves[s]->RecognizeNoteheads();
  } catch (const CLocExc&) {
  }
}

void CLocPage::RemoveNoteheadsThatLieOnBeams() {
  for (int s = 0; s < kMaxStaves; ++s)
    if (m_staves[s]) m_staves[s]->RemoveNoteheadsThatLieOnBeams();
}

void CLocPage::ManageBeams() {
  try {
    m_mgrBeam.Manage();
  } catch (const CLocExc&) {
  }
}

void CLocPage::JoinBrokenStemsWithNoteheads() {
  for (int s = 0; s < kMaxStaves; ++s)
    if (m_staves[s]) m_staves[s]->JoinBrokenStemsWithNoteheads(s);
}

// A stem wider than 2 pixels counts as thick. The page is marked as thin-stemmed when thin stems
// number at least half the thick ones: 20 against 40 gives 500 and sets the mark, 19 gives 475 and
// does not. A page with no thick stems, or with no stems, is marked too. The mark is not cleared
// here.
void CLocPage::DecideIfThinStems() {
  int thick = 0, thin = 0;
  for (int s = 0; s < kMaxStaves; ++s)
    for (int i = 0; m_staves[s] && i < m_staves[s]->GetStemCount(); ++i)
      (m_staves[s]->GetLocStem(i).m_rcStem.Width() > 2 ? thick : thin) += 1;
  if (thick == 0 || thin * 1000 / thick >= 500) m_thinStems = true;
}

void CLocPage::RecognizeStems() {
  try {
    for (int s = 0; s < kMaxStaves; ++s)
      if (m_staves[s]) m_staves[s]->RecognizeStems();
  } catch (const CLocExc&) {
  }
}

// The order matters. Stems without notes go first, so the later steps compare stems that carry
// notes. Copies are matched by equal rectangles and note counts, which must happen before division
// changes a stem. The flag kind is settled before the collision steps that look at flags, and the
// final correction sees the stems that survived.
void CLocPage::ManageStems() {
  RemoveStemsNoNotes();
  RemoveDuplicatedStems();
  DivideStems();
  ChooseFlagsType();
  CorrectStemsCollisionsOnStave();
  if (m_staveCount > 1) CorrectStemsCollisionsBetweenStaves();
  m_mgrBeam.CorrectFlippedStemsWithBeams();
  CorrectStems();
}

void CLocPage::RemoveStemsNoNotes() {
  for (int s = 0; s < kMaxStaves; ++s) {
    for (int i = 0; m_staves[s] && i < m_staves[s]->GetStemCount();) {
      try {
        const CLocStem& stem = m_staves[s]->GetLocStem(i);
        if (stem.GetNoteCount() > 0) {
          ++i;
          continue;
        }
        // A stick without notes may be part of a barline.
        if (!IsAccidental(stem.m_rcStem) && !IsNotehead(stem.m_rcStem)) m_mgrBarline.AddStick(ToVarnokRect(stem.m_rcStem));
        // Removal comes last because stem is a reference into the stave's list and is still read
        // for the barline manager. The index stays, as the next stem has moved into this place.
        RemoveStem(s, i);
      } catch (const CLocExc&) {
        // A stem that cannot be judged is kept, and the index must move on or the loop would meet
        // it again without end.
        ++i;
      }
    }
  }
}

// Returns the index of the stave whose copy should go, or -1 if the two are not copies of one
// stem: both must be marked, with the same line rectangle and the same number of notes.
int CLocPage::DecideWhichDuplicationToRemove(int a, const CLocStem& A, int b, const CLocStem& B) const {
  if (!A.m_bDuplicated || !B.m_bDuplicated || !(A.m_rcStem == B.m_rcStem) || A.GetNoteCount() != B.GetNoteCount())
    return -1;
  const CLocStave* sa = m_staves[a];
  const CLocStave* sb = m_staves[b];
  if (!sa || !sb) return -1;
  // A single notehead that touches its own copy's stave settles the matter, and the other copy
  // goes. The upper stave is asked first.
  if (A.GetNoteCount() == 1 && sa->Intersects(ToVarnokRect(A.GetLocNote(0).m_notehead))) return b;
  if (B.GetNoteCount() == 1 && sb->Intersects(ToVarnokRect(B.GetLocNote(0).m_notehead))) return a;
  const varnok::Rect areaA = ToVarnokRect(A.m_rcNotesExt), areaB = ToVarnokRect(B.m_rcNotesExt);
  // If the notes' areas meet just one of the two staves, the copy on the other stave goes. When
  // both or neither are met, the heads are compared one by one.
  if (!A.m_rcNotesExt.IsRectEmpty() && !B.m_rcNotesExt.IsRectEmpty()) {
    const bool bMeetsA = sb->Intersects(areaA), aMeetsB = sa->Intersects(areaB);
    if (bMeetsA && !aMeetsB) return a;
    if (!bMeetsA && aMeetsB) return b;
  }
  int below = 0, above = 0;
  for (int k = 0; k < A.GetNoteCount(); ++k) {
    const varnok::Rect ha = ToVarnokRect(A.GetLocNote(k).m_notehead);
    const varnok::Rect hb = ToVarnokRect(B.GetLocNote(k).m_notehead);
    const long long smaller = std::min<long long>(ha.area(), hb.area());
    // A notehead without area overlaps nothing.
    const long long overlap = smaller > 0 ? (long long)ha.intersectionArea(hb) * 1000 / smaller : 0;
    // The overlap is in thousandths of the smaller head: 140 shared pixels of 200 give 700, so the
    // copies hold different heads. Then the copy whose notes lie nearer to its own stave stays,
    // and a tie keeps the one on stave a.
    if (overlap < 750) return sa->VerticalDistance(areaA) <= sb->VerticalDistance(areaB) ? b : a;
    const int centre = (2 * ha.y + ha.height - 1) / 2;
    (centre > GetStavesBoundary(a, A.m_rcStem.left) ? below : above) += 1;
  }
  // With matching heads, the side of the boundary that holds more head centres decides. A tie
  // removes the copy on stave a and keeps the one on b.
  return below >= above ? a : b;
}

// Compares each stave with the one directly below and stops at the first empty slot. Matching
// copies are found by rectangle, so the order of the stems does not matter here.
void CLocPage::RemoveDuplicatedStems() {
  for (int s = 0; s + 1 < kMaxStaves && m_staves[s] && m_staves[s + 1]; ++s) {
    CLocStave& sa = *m_staves[s];
    CLocStave& sb = *m_staves[s + 1];
    for (int i = 0; i < sa.GetStemCount();) {
      bool removedA = false;
      if (sa.GetLocStem(i).m_bDuplicated) {
        for (int j = 0; j < sb.GetStemCount();) {
          const int which = DecideWhichDuplicationToRemove(s, sa.GetLocStem(i), s + 1, sb.GetLocStem(j));
          // Once the upper copy is gone, index i names another stem, so the inner walk must end
          // and i must not advance. When the lower copy goes instead, the walk continues with the
          // stem that moved into j.
          if (which == s) {
            RemoveStem(s, i);
            removedA = true;
            break;
          }
          if (which == s + 1) RemoveStem(s + 1, j);
          else ++j;
        }
      }
      if (!removedA) ++i;
    }
  }
}

void CLocPage::DivideStems() {
  for (int s = 0; s < kMaxStaves; ++s) {
    CLocStave* stave = m_staves[s];
    for (int i = 0; stave && i < stave->GetStemCount(); ++i) {
      try {
        CLocStem& stem = stave->GetLocStem(i);
        if (!stem.IsToDivide(stave->GetParams())) continue;
        CLocStem lower(this, true);
        // The split fills lower before it is inserted after the current stem. If Divide throws,
        // nothing is inserted and the loop goes on with the next stem.
        stem.Divide(lower);
        InsertStemFromDivided(s, i, lower);
        ++i;  // the new stem is not examined again
      } catch (const CLocExc&) {
      }
    }
  }
}

// One flag kind is kept for the whole page. With 12 stems of kind 0 and 3 of kind 1, those three
// lose their flags; on a tie kind 0 loses. If just one kind occurs, nothing changes.
void CLocPage::ChooseFlagsType() {
  int kinds[2] = {0, 0};
  for (int s = 0; s < kMaxStaves; ++s)
    for (int i = 0; m_staves[s] && i < m_staves[s]->GetStemCount(); ++i)
      for (int k = 0; k < 2; ++k) kinds[k] += HasFlag(m_staves[s]->GetLocStem(i), k);
  if (kinds[0] == 0 || kinds[1] == 0) return;
  const int loser = kinds[1] < kinds[0] ? 1 : 0;
  for (int s = 0; s < kMaxStaves; ++s)
    for (int i = 0; m_staves[s] && i < m_staves[s]->GetStemCount(); ++i) {
      CLocStem& stem = m_staves[s]->GetLocStem(i);
      if (!HasFlag(stem, loser)) continue;
      stem.m_nFlags = 0;
      stem.m_rcFlag.SetRectEmpty();
    }
}
// The barline table must be set before Manage runs. Sticks that RemoveStemsNoNotes gave up have
// gone to this same manager.
void CLocPage::ManageBarlines(BarlineRow* staveBars) {
  m_mgrBarline.SetBarlineTable(staveBars);
  m_mgrBarline.Manage();
}
void CLocPage::RecognizeOttavas(PageDescr* page, CProgressInterface* progress) {
  m_ottava->Localize(page, progress);
}

bool CLocPage::IsAll8(const CRect& r) const { return m_ottava->IsAll8(r); }

// Tries the measures of a five-line stave that end at a barline. With a count of 3 these are start
// to barline 1 and barline 1 to barline 2; what follows the last barline is not tried.
void CLocPage::RecognizeMultiMeasureRests(PageDescr* page, int stave, const BarlineRow* staveBars) {
  if (!page || !staveBars || !m_rle || stave < 0 || stave >= std::min<int>(page->staveCount, kMaxStaves)) return;
  const StaveDescr& descr = page->stave[stave];
  const StaveVCut& cut = descr.cut[0];
  if (cut.lineCount != 5) return;
  const int H = cut.y[4] - cut.y[0];
  const BarlineRow& row = staveBars[stave];
  const int count = std::clamp<int>(row[0][0], 1, kBarEntries);
  CLocMultimeasureRest rest(*m_rle, descr, m_textReader, GetTupletNumberReader());
  // The stretch from the stave's start to its first barline is a measure too.
  for (int k = 0; k + 1 < count; ++k) {
    const int left = k == 0 ? descr.w[StaveDescr::kLeftX] : row[k][2];
    // The area reaches one stave height above the stave: with lines from 200 to 280, it spans 120
    // to 280. The top is held at 0 near the page edge.
    const CRect measure(left, std::max(cut.y[0] - H, 0), row[k + 1][0], cut.y[4]);
    if (measure.Width() <= 0) continue;
    // The recogniser is reused for the next measure, so its rectangle and count are stored right
    // after a success.
    if (rest.Recognize(measure)) m_mgrMultiMeasureRests.Add(stave, rest.GetRect(), rest.GetMeasureCount());
  }
}
void CLocPage::RecognizeTABNumbers(RECOGNIZED_PAGE_INFO* info, PageDescr* page, BarlineRow* staveBars,
                                   CProgressInterface* progress) {
  // Hidden setting 531 asks for the fret numbers of tablature staves.
  const CLocScoreCreator* creator = m_owner ? m_owner->m_pCreator : nullptr;
  // Without an owner, creator or host the setting cannot be read, and the stage is skipped as if
  // it were off.
  if (!creator || !creator->m_pHost || !creator->m_pHost->GetHiddenPropertyValue_bool(kTabNumbersSetting)) return;
  m_tabRecognizer.Recognize(info, page, staveBars, progress);
}
void CLocPage::RemoveFromImage(RECOGNIZED_PAGE_INFO* info, PageDescr* page) {
  m_remover.Init(info, page, 3);
  ClearStoredBmp();
  // The copy is taken before the first erasing, because RecognizeArches later needs the page with
  // its symbols still on it. The previous copy is cleared first.
  m_storedBitmap = m_remover.CloneBitmap();
  m_remover.RemoveStaves(true);
  RemoveStemsFromImage(m_remover, 0);
  // The managers' symbols; the rarest dynamics (pppp, ppp, fff, ffff) stay.
  m_mgrGuitar.RemoveFromImage(m_remover);
  m_mgrBeam.RemoveFromImage(m_remover);
  m_mgrClef.RemoveFromImage(m_remover);
  m_mgrKeySign.RemoveFromImage(m_remover);
  m_mgrTimeSign.RemoveFromImage(m_remover);  // the time signatures' occurrences
  m_mgrBarline.RemoveFromImage(m_remover);
  m_mgrRest.RemoveFromImage(m_remover);
  m_mgrTrill.RemoveFromImage(m_remover);
  m_pedalPed.RemoveFromImage(m_remover);
  m_pedalStar.RemoveFromImage(m_remover);
  for (const CSymbol* mark : {static_cast<CSymbol*>(&m_dynPP), static_cast<CSymbol*>(&m_dynP),
                              static_cast<CSymbol*>(&m_dynMP), static_cast<CSymbol*>(&m_dynFP),
                              static_cast<CSymbol*>(&m_dynMF), static_cast<CSymbol*>(&m_dynF),
                              static_cast<CSymbol*>(&m_dynFF), static_cast<CSymbol*>(&m_dynSF),
                              static_cast<CSymbol*>(&m_dynSFZ)})
    mark->RemoveFromImage(m_remover);
  // Erasing symbols also breaks the staff lines, so they are redrawn before the runs are rebuilt.
  // The accidentals are then searched on those new runs, which is why GenerateRLE cannot wait
  // until the end.
  m_remover.RedrawLines();
  m_remover.GenerateRLE();
  // The accidentals found again on the cleaned page, and their marks
  // erased; a stave the re-recognition cannot handle ends it there.
  try {
    // With no accidental found, the page stays as the first pass left it, and the second erasing
    // and rebuilding are skipped.
    if (ReRecognizeAccidentals() < 1) return;
    CorrectCollisionsAccAcc();
  } catch (const CLocExc&) {
    return;
  }
  // The second pass uses mode 1 and has to follow the collision step, so it works with the
  // accidentals that step has settled.
  RemoveStemsFromImage(m_remover, 1);
  m_remover.RedrawLines();
  m_remover.GenerateRLE();
}

// Does the clean-up and then, if symbols is given, draws the remaining ink into a new image. The
// early returns in the clean-up do not prevent this. The pointer is set to null if no image can be
// made.
void CLocPage::RemoveFromImage(RECOGNIZED_PAGE_INFO* info, PageDescr* page,
                               std::unique_ptr<varnok::Image>* symbols) {
  RemoveFromImage(info, page);
  if (!symbols) return;
  *symbols = m_rle ? ImageFromRLE(*m_rle, GetWidth(), GetHeight()) : nullptr;
  if (!*symbols) return;
  // The clean-up drew the staff lines back as solid pieces: they go again.
  varnok::Image& image = **symbols;
  for (int i = 0; i < m_remover.GetPieceCount(); ++i) {
    const CLocRemover::TLinePiece& p = m_remover.GetPiece(i);
    const int x0 = std::max(p.left, 0), x1 = std::min(p.right, image.getWidth());
    // A piece's bottom row is part of it while its right column is not, hence the added 1 for rows
    // alone. The bounds are cut to the image before pixels are written.
    const int y0 = std::max(p.top, 0), y1 = std::min(p.bottom + 1, image.getHeight());
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) *image.data(x, y, 0) = 255;
  }
}

// Paints black runs on white, one byte per pixel. A row without a record stays white, and a bad
// size or a missing row buffer gives null.
std::unique_ptr<varnok::Image> CLocPage::ImageFromRLE(const CRLE& rle, int w, int h) {
  if (w <= 0 || h <= 0 || !rle.RowBuffer()) return nullptr;
  auto image = std::make_unique<varnok::Image>(w, h, varnok::Image::Grayscale8);
  for (int y = 0; y < h; ++y) {
    unsigned char* out = image->data(0, y, 0);
    std::memset(out, 255, size_t(w));
    const int16_t* rec = rle.GetRowPointer(y);
    if (!rec) continue;
    // The first word is the record's length in words, including 8 before the runs: 14 means 3
    // pairs, in words 8 to 13. It is read unsigned so that a length above 32767 does not turn
    // negative, and a length below 8 gives no runs.
    const int pairs = (int(uint16_t(rec[0])) - 8) / 2;
    for (int i = 0; i < pairs; ++i) {
      // A run covers its start column but not its end column. Clamping keeps writes inside the
      // row, and a run left empty by it is skipped.
      const int from = std::clamp<int>(rec[8 + 2 * i], 0, w), to = std::clamp<int>(rec[9 + 2 * i], 0, w);
      if (to > from) std::memset(out + from, 0, size_t(to - from));
    }
  }
  return image;
}

// The handler sits inside the loop, so a stem that throws does not keep the others from being
// erased. The mode goes to the stems unchanged.
void CLocPage::RemoveStemsFromImage(CLocRemover& remover, int mode) const {
  for (int s = 0; s < kMaxStaves; ++s) {
    const CLocStave* stave = m_staves[s];
    for (int i = 0; stave && i < stave->GetStemCount(); ++i) {
      try {
        stave->GetLocStem(i).RemoveFromImage(remover, mode, stave->GetParams());
      } catch (const CLocExc&) {
      }
    }
  }
}

bool CLocPage::IsTimeSignature(const CRect& r) const {
  for (int i = 0; i < m_mgrTimeSign.GetSize(); ++i)
    if (m_mgrTimeSign.Get(i)->AnySymbolIntersects(r)) return true;
  return false;
}

void CLocPage::InsertStemsToEMF(CLocScoreCreator& creator, int ctx) {
  for (int s = 0; s < kMaxStaves; ++s) {
    CLocStave* stave = m_staves[s];
    // The creator must accept the stave as the current one before its stems go in; if it refuses,
    // both the stave's own and its external stems are skipped.
    if (!stave || !creator.SetStaveWithNumber(ctx, s)) continue;
    for (int i = 0; i < stave->GetStemCount(); ++i) {
      CLocStem& stem = stave->GetLocStem(i);
      // A stem line on a time signature is a stroke of its digits. Its
      // line, not its whole area: the heads and accidentals of the first
      // note after a signature may touch the signature's box.
      if (stem.m_bInserted || IsTimeSignature(stem.m_rcStem)) continue;
      try {
        stem.InsertToEMF(creator, ctx, stave->GetParams(), 0, -1, CLocStem::kUp, CLocStem::kUp, nullptr);
      } catch (const CLocExc&) {
      }
    }
    // External stems follow the stave's own. They are checked for earlier insertion but not
    // against the time signatures.
    for (int i = 0; i < stave->GetExternalStemCount(); ++i) {
      CLocStem& stem = stave->GetExternalStem(i);
      if (stem.m_bInserted) continue;
      try {
        stem.InsertToEMF(creator, ctx, stave->GetParams(), 0, -1, CLocStem::kUp, CLocStem::kUp, nullptr);
      } catch (const CLocExc&) {
      }
    }
  }
}
void CLocPage::RecognizeOtherSymbols(RECOGNIZED_PAGE_INFO* info, PageDescr* page, std::vector<varnok::Rect>* found,
                                     CProgressInterface* progress) {
  // The ink left after the structured stages: rests, whole notes, arpeggios,
  // measure repeats, trills and digits (the page's own scan unless another
  // is installed).
  const LeftoverLocalizerMaker maker = m_leftoverMaker ? m_leftoverMaker : &MakeLeftoverLocalizer;
  {
    // The two steps announced here are the scan and the corrections after it. The calls are paired
    // with EndSubproces at the end, and progress may be null throughout.
    if (progress) progress->BeginSubproces(2);
    std::unique_ptr<ILeftoverLocalizer> leftovers = maker(*this, info, page, true);
    if (leftovers) {
      // Clears one option bit and leaves the others as the maker set them; this has to happen
      // before recognition starts.
      leftovers->SetOptions(leftovers->GetOptions() & ~ILeftoverLocalizer::kLeftoverPassCleared);
      leftovers->StartRecognition(progress);
      if (found) leftovers->FillWithFoundRects(*found);
      // Its single digits: tuplet numbers or fingerings, told apart later.
      std::vector<ITupletNumberReader::TDigit> digits;
      leftovers->GetSingleDigits(digits);
      // Digits are appended, so those kept from earlier calls remain.
      m_keptDigits.insert(m_keptDigits.end(), digits.begin(), digits.end());
    }
    if (progress) progress->Step(1);
  }
  // Sorting waits until the scan has finished and its localizer is gone, and comes before the
  // collision steps so that they meet the lists in order.
  m_mgrRest.Sort();
  m_mgrKeySign.Sort();
  m_mgrClef.Sort();
  CorrectCollisionsRestDot();
  CorrectCollisionsStaccatoDot();
  CorrectCollisionsKeySignStems();
  CorrectCollisionsKeySignAccidental();
  CorrectArticulation();
  CorrectArticulationBetweenStaves();
  if (progress) {
    progress->Step(1);
    progress->EndSubproces();
  }
}
void CLocPage::RecognizeArches(RECOGNIZED_PAGE_INFO* info, PageDescr* page, int16_t* (*traces)[11]) {
  // The arcs are traced on the page as it was before the clean-up.
  struct Swap {
    CLocPage& p;
    bool swapped = false;
    // Puts the cleaned page back on each way out, including a throw from Localize. The runs are
    // derived from the bitmap, so they are rebuilt after the swap.
    ~Swap() {
      if (!swapped) return;
      p.SwapDIBWithStoredAndUpdateLocRemover();
      p.m_remover.GenerateRLE();
    }
  } swap{*this};
  // Without a stored bitmap, a page image or an initialised remover, the arcs are traced on the
  // page as it stands.
  if (m_storedBitmap && info && info->pageImage && m_remover.IsInitialized()) {
    SwapDIBWithStoredAndUpdateLocRemover();
    // Set right after the swap and before the runs are rebuilt, so a throw from the rebuild still
    // swaps the page back.
    swap.swapped = true;
    m_remover.GenerateRLE();
  }
  m_arches->Localize(info, page, traces);
}
void CLocPage::InsertToEMF(CLocScoreCreator& creator, int ctx) {
  m_mgrBarline.InsertToEMF(creator, ctx);
  m_mgrKeySign.InsertToEMF(creator, ctx);
  m_mgrTimeSign.InsertToEMF(creator, ctx);  // time signatures follow the keys
  // The clefs follow the keys and time signatures.
  m_mgrClef.InsertToEMF(creator, ctx);
  // Beams go in before the loose stems; InsertStemsToEMF passes over stems already marked as
  // inserted.
  m_mgrBeam.InsertToEMF(creator, ctx);
  InsertStemsToEMF(creator, ctx);
  m_mgrRest.InsertToEMF(creator, ctx);
  m_arpeggio.InsertToQVF(creator, ctx);
  m_pedalPed.InsertToEMF(creator, ctx);
  m_pedalStar.InsertToEMF(creator, ctx);
  // The rarest dynamics and sf, sfz are recognised but not put in.
  for (CSymbol* mark : {static_cast<CSymbol*>(&m_dynPP), static_cast<CSymbol*>(&m_dynP),
                        static_cast<CSymbol*>(&m_dynMP), static_cast<CSymbol*>(&m_dynFP),
                        static_cast<CSymbol*>(&m_dynMF), static_cast<CSymbol*>(&m_dynF),
                        static_cast<CSymbol*>(&m_dynFF)})
    mark->InsertToEMF(creator, ctx);
  // Ties and slurs attach to notes: they follow the stems.
  m_arches->InsertToEMF(creator, ctx, this);
  m_mgrJumps.InsertToEMF(creator, ctx);
  m_mgrMultiMeasureRests.InsertToEMF(creator, ctx);
  m_mgrGraceNotes.InsertToEMF(creator, ctx);
  m_mgrMeasureRepeat.InsertToEMF(creator, ctx);
  m_mgrLongPedal.InsertToEMF(creator, ctx);
  m_ottava->InsertToEMF(creator, ctx);
  m_mgrTrill.InsertToEMF(creator, ctx);
  m_tabRecognizer.InsertToQVF(&creator, ctx);
  m_mgrFingering.InsertToEMF(creator, ctx);
}

// Compares stem i with the stems after it on the same stave. A collision test that returns true
// also sets which: 0 means the later stem loses, another value means the earlier one does.
void CLocPage::CorrectStemsCollisionsOnStave() {
  for (int s = 0; s < kMaxStaves; ++s) {
    CLocStave* stave = m_staves[s];
    if (!stave) continue;
    CLocStaveParams& params = stave->GetParams();
    const int h = params.GetStaveHeight();
    int which = 0;
    for (int i = 0; i < stave->GetStemCount(); ++i) {
      try {
        for (int j = i + 1; j < stave->GetStemCount();) {
          // Both references are fetched anew in each round, because RemoveStem may have changed
          // the list in the round before.
          CLocStem& a = stave->GetLocStem(i);
          CLocStem& b = stave->GetLocStem(j);
          // Ends the search once a stem lies more than a stave height to the left of this one.
          if (b.m_rcFull.right < a.m_rcFull.left - h) break;
          if ((a.m_nArticulation & CLocStem::kPortatoBits) && b.m_nLedgerLines > 0)
            a.CorrectPortatoLedgerCollision(b.m_rcLedgerLines, params);
          if ((b.m_nArticulation & CLocStem::kPortatoBits) && a.m_nLedgerLines > 0)
            b.CorrectPortatoLedgerCollision(a.m_rcLedgerLines, params);
          CRect common;
          if (!common.IntersectRect(&a.m_rcFull, &b.m_rcFull)) {
            ++j;
            continue;
          }
          // The tests run in this order and the first that reports a collision decides; the ones
          // after it are not tried for this pair.
          if (a.CorrectNoteAccCollision(b, which, params) || a.CorrectNoteFlagCollision(b, which, params) ||
              a.CorrectNoteNoteCollision(b, which, params)) {
            if (which == 0) {
              RemoveStem(s, j);
              // The next stem has moved into j, so j is not advanced.
              continue;
            }
            RemoveStem(s, i);
            j = i + 1;  // the stem now at i is looked at from the start
            if (i >= stave->GetStemCount()) break;
            continue;
          }
          // Reached when neither stem has to go; this call's result removes no stem, and the walk
          // moves on.
          a.CorrectAccAccCollision(b, params);
          ++j;
        }
      } catch (const CLocExc&) {
      }
    }
  }
}

namespace {
// Which copy of a stem standing on two staves to keep: true for the copy
// in the lower stave s (A), false for the one in the upper stave u (B).
bool KeepLowerCopy(const CLocStave& s, const CLocStave& u, const CLocStem& A, const CLocStem& B) {
  // Where the stem leaves the gap between the staves, the larger overhang decides. With the gap
  // from 100 to 180, a stem from 90 to 230 sticks out 10 above and 50 below, so the lower copy
  // stays.
  const int c = (A.m_rcFull.left + A.m_rcFull.right) / 2;
  int tu, bc, tc, bs;
  u.GetCrossSection(c, tu, bc);
  s.GetCrossSection(c, tc, bs);
  if (!(A.m_rcFull.top >= bc && A.m_rcFull.bottom <= tc)) return bc - A.m_rcFull.top < A.m_rcFull.bottom - tc;
  const int l = A.m_rcStem.left;
  int t0, bu, ts, b0;
  u.GetCrossSection(l, t0, bu);
  s.GetCrossSection(l, ts, b0);
  const int g = ts - bu, q = g / 4, m = (bu + 1 + ts) / 2;
  const int y = (A.m_rcNotes.top + A.m_rcNotes.bottom) / 2;
  if (y < bu + q || y >= ts - q) return true;
  // Ledger lines on just one copy speak for that copy. With none on either, notes below the middle
  // of the gap keep the lower copy, and notes on or above it the upper one.
  if (A.m_nLedgerLines == 0) return !(B.m_nLedgerLines > 0 || y <= m);
  if (B.m_nLedgerLines == 0) return true;
  CRect L;
  L.UnionRect(&A.m_rcLedgerLines, &B.m_rcLedgerLines);
  const int hh = s.GetParams().GetStaveHeight() / 2;
  // Ledger lines that all end more than half a stave height above the lower stave belong to the
  // upper one, and the reverse for lines that all start that far below the upper stave.
  if (L.bottom < ts - hh) return false;
  if (L.top > bu + hh) return true;
  // The distances from each stave to the near edge of its own copy's ledger lines. A clear
  // difference decides for the closer stave: with hh = 40, d1 = 45 and d2 = 20 keep the lower
  // copy, d1 = 10 and d2 = 35 the upper.
  const int d1 = B.m_rcLedgerLines.top - bu, d2 = ts - A.m_rcLedgerLines.bottom;
  if (d1 - hh / 2 >= d2) return true;
  if (d1 <= d2 - hh / 2) return false;
  // Next the stem line itself: one that ends in the upper half of the gap keeps the upper copy,
  // one that starts in the lower half keeps the lower.
  if (A.m_rcStem.bottom < bu + (g + 1) / 2) return false;
  if (A.m_rcStem.top > ts - (g + 1) / 2) return true;
  if (A.m_rcLedgerLines.bottom > B.m_rcLedgerLines.bottom + hh / 4 && y > m) return true;
  if (B.m_rcLedgerLines.top < A.m_rcLedgerLines.top - hh / 4 && y < m) return false;
  // A single ledger line on the lower copy loses against several on the upper. One on each leaves
  // it to the notes, and equal distances keep the lower copy.
  if (A.m_nLedgerLines == 1)
    return B.m_nLedgerLines == 1 && A.m_rcNotes.top - bu >= ts - A.m_rcNotes.bottom;
  // With several lines on both copies, the closer-set ones win: a height of 40 over 3 lines gives
  // 20, 36 over 2 gives 36, so the first is kept. The divisor is held at 1 or more.
  if (B.m_nLedgerLines != 1) {
    const int sa = A.m_rcLedgerLines.Height() / std::max(A.m_nLedgerLines - 1, 1);
    const int sb = B.m_rcLedgerLines.Height() / std::max(B.m_nLedgerLines - 1, 1);
    return sa < sb;
  }
  return true;
}
}  // namespace

void CLocPage::CorrectStemsCollisionsBetweenStaves() {
  for (int s = 1; s < kMaxStaves && m_staves[s]; ++s) {
    // The partner stave above: the nearest that is no ossia for an ossia,
    // past the staves joined to it.
    const int partner = UpperPartner(s);
    if (partner < 0 || !m_staves[partner]) continue;
    CLocStave& S = *m_staves[s];
    CLocStave& U = *m_staves[partner];
    CLocStaveParams& ps = S.GetParams();
    CLocStaveParams& pu = U.GetParams();
    // The handler covers both passes for this pair of staves; a throw moves on to the next stave,
    // with the removals made so far left in place.
    try {
      // Copies of one stem: one is kept, its notes on the other stave re-pitched.
      int start = 0;
      for (int i = 0; i < S.GetStemCount(); ++i) {
        CLocStem& A = S.GetLocStem(i);
        if (!A.m_bDuplicated) continue;
        const int l = A.m_rcStem.left;
        int j = std::max(start - 1, 0);
        bool removedA = false;
        for (; j < U.GetStemCount() && U.GetLocStem(j).m_rcStem.right >= l; ++j) {
          CLocStem& B = U.GetLocStem(j);
          CRect common;
          if (!B.m_bDuplicated || !common.IntersectRect(&A.m_rcStem, &B.m_rcStem)) continue;
          if ((A.m_nArticulation & CLocStem::kPortatoBits) && B.m_nLedgerLines > 0)
            A.CorrectPortatoLedgerCollision(B.m_rcLedgerLines, ps);
          if ((B.m_nArticulation & CLocStem::kPortatoBits) && A.m_nLedgerLines > 0)
            B.CorrectPortatoLedgerCollision(A.m_rcLedgerLines, pu);
          if (KeepLowerCopy(S, U, A, B)) {
            // The kept copy takes over from the other before that one is removed, since the
            // reference to it is no good afterwards.
            A.JoinWithDuplication(ps, B, pu, 1);
            RemoveStem(partner, j);
          } else {
            B.JoinWithDuplication(pu, A, ps, 0);
            RemoveStem(s, i);
            removedA = true;
          }
          // One stem has at most one copy settled here, so the search ends with the first match.
          break;
        }
        start = j;
        if (removedA) --i;
      }
      // Notes of one stave against stems of the other.
      start = 0;
      for (int i = 0; i < S.GetStemCount(); ++i) {
        bool removedA = false;
        int j = std::max(start - 2, 0);
        while (j < U.GetStemCount()) {
          CLocStem& A = S.GetLocStem(i);
          CLocStem& B = U.GetLocStem(j);
          if (B.m_rcFull.right < A.m_rcFull.left) break;
          int which = 0;
          if (A.CorrectNoteAccCollision(B, which, ps)) {
            // As on a single stave, 0 means the stem of the other stave goes. Index j then names
            // the next stem and is not advanced.
            if (which == 0) {
              RemoveStem(partner, j);
              continue;
            }
            RemoveStem(s, i);
            removedA = true;
            break;
          }
          CRect c;
          if (c.IntersectRect(&A.m_rcNotes, &B.m_rcNotes) || c.IntersectRect(&B.m_rcNotes, &A.m_rcStem) ||
              c.IntersectRect(&B.m_rcStem, &A.m_rcNotes)) {
            // For the remaining overlaps of notes with notes or with a stem line, it is the lower
            // stave's stem that goes.
            RemoveStem(s, i);
            removedA = true;
            break;
          }
          ++j;
        }
        start = j;
        // Cancels the loop's increment, because the next stem has moved into i.
        if (removedA) --i;
      }
    } catch (const CLocExc&) {
    }
  }
}

void CLocPage::CorrectStems() {
  for (int s = 0; s < kMaxStaves; ++s) {
    CLocStave* stave = m_staves[s];
    for (int i = 0; stave && i < stave->GetStemCount();) {
      try {
        // A true result asks for the stem's removal, and the index stays for the one that takes
        // its place. A throw counts as false: the stem is kept and the walk goes on.
        if (stave->GetLocStem(i).Correct(stave->GetParams())) {
          RemoveStem(s, i);
          continue;
        }
      } catch (const CLocExc&) {
      }
      ++i;
    }
  }
}
