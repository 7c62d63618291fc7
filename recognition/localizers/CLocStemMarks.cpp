// The marks that belong to a stem's notes: accidentals left of the heads,
// augmentation dots right of them, articulation marks above and below the
// note group (fermatas, bowings, accents, inverted accents, portato,
// staccato and mordents), and the stem of a grace note in front of it.
#include <algorithm>
#include <cmath>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CLocMordent.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CSymbolClassifiers.h"

namespace {

// The run-length routines work in 16-bit coordinates, so page positions have to fit that range.
QZRECT MarksToQZ(const CRect& r) { return QZRECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)}; }
CRect FromQZ(const QZRECT& r) { return CRect(r.left, r.top, r.right, r.bottom); }
varnok::Rect ToVarnok(const CRect& r) { return varnok::Rect(r.left, r.top, r.Width(), r.Height()); }
CRect FromVarnok(const varnok::Rect& r) { return CRect(r.x, r.y, r.xEnd(), r.yEnd()); }

// The hidden setting that lets the bowing signs be looked for.
constexpr unsigned kBowingSetting = 523;

// A missing page, owner, creator or host reads as the setting being off.
bool HiddenSetting(const CLocPage* page, unsigned id) {
  const CRecogRoutines* owner = page ? page->GetOwner() : nullptr;
  const CLocScoreCreator* creator = owner ? owner->m_pCreator : nullptr;
  return creator && creator->m_pHost && creator->m_pHost->GetHiddenPropertyValue_bool(int(id));
}

// The mean notehead width the dot searches measure by.
int HeadWidth(const CLocStem& stem, const CLocStaveParams& params) {
  // The choice follows the stem's own m_bSolid and not the single note, so one width serves all
  // its heads.
  return stem.m_bSolid ? params.GetQuarterNoteWidth() : params.GetHalfNoteWidth();
}

}  // namespace

// rects and codes serve both ways: they go in as head boxes and pitches and come back as
// accidental boxes and codes. Returns how many notes received an accidental.
int CLocStem::RecognizeNotesAccidentals(CLocStaveParams& params, int mark) {
  if (!m_pLocPage || !m_pLocPage->GetOwner() || m_nNotes <= 0) return 0;
  const CRecogRoutines& rr = *m_pLocPage->GetOwner();
  QZRECT rects[kMaxNotes];
  unsigned long codes[kMaxNotes];
  CLocNote* notes[kMaxNotes];
  const int count = std::min(m_nNotes, kMaxNotes);
  for (int i = 0; i < count; ++i) {
    notes[i] = m_apNotes[i] ? m_apNotes[i] : &m_aNotes[i];
    CRect r = notes[i]->m_notehead;
    // A head right of the stick has the stick between it and its accidental.
    if (!notes[i]->m_left) r.left = m_rcStem.left;
    rects[i] = MarksToQZ(r);
    codes[i] = (unsigned long)(notes[i]->m_step & 0xFFFF);
  }
  if (!rr.CheckForAccidentals(rects, codes, count, params.GetTrBuf(5), params.GetStaveDescr())) return 0;
  int found = 0;
  for (int i = 0; i < count; ++i) {
    // A code of 0 means that no accidental was found for this note.
    if (codes[i] == 0) continue;
    notes[i]->SetAccidental(uint32_t(codes[i]), rects[i], mark);
    // The full box grows to take in the accidental. RecognizeGraceNote places its search box left
    // of m_rcFull, so accidentals have to be found before it for the box to clear them.
    m_rcFull.left = std::min<LONG>(m_rcFull.left, rects[i].left);
    m_rcFull.top = std::min<LONG>(m_rcFull.top, rects[i].top);
    m_rcFull.bottom = std::max<LONG>(m_rcFull.bottom, rects[i].bottom);
    ++found;
  }
  return found;
}

void CLocStem::RecognizeNotesDots(CLocStaveParams& params) {
  if (m_bQuick) return;
  // The order matters: the second search leaves out the dots stored by the first and gives new
  // ones to notes still without any.
  RecognizeNotesDots_old(params);
  RecognizeNotesDots_new(params);
}

// Looks for up to three dots per note in a strip right of the whole note group.
void CLocStem::RecognizeNotesDots_old(CLocStaveParams& params) {
  if (!m_pLocPage || !m_pLocPage->GetOwner() || m_nNotes <= 0) return;
  const CRecogRoutines& rr = *m_pLocPage->GetOwner();
  const int w = HeadWidth(*this, params), d = params.GetLineDistance();
  if (w <= 0) return;
  // At head width 20 the strip starts 4 columns past the group and is 30 wide, and dots may
  // measure from 4 to 13.
  const int dMin = w / 5, dMax = (3 * w) / 5 + 1, width = (3 * w) / 2;
  // No dot of a note on a line is sought above this row. It moves down to the bottom of the last
  // dots found, so that the next such note does not claim them again; this suits notes visited
  // from the top down.
  int floor = m_rcNotes.top - d;
  int16_t* proj = params.GetTrBuf(5);
  int16_t* edges = params.GetTrBuf(4);
  for (int i = 0; i < m_nNotes; ++i) {
    CLocNote& note = m_apNotes[i] ? *m_apNotes[i] : m_aNotes[i];
    const CRect& head = note.m_notehead;
    const int hh = head.Height(), centre = (head.top + head.bottom) / 2;
    int top, bottom;
    // Even steps lie on lines, since 128 is the bottom line and each step is a line or a space.
    if ((note.m_step & 1) == 0) {
      // On a line the dot stands in the space above.
      top = std::max(centre - hh, floor);
      bottom = std::max(centre + hh, floor);
    } else {
      top = head.top;
      bottom = head.bottom;
      // From the top space upwards, and below the bottom line, the search for a note in a space
      // reaches half a head further out.
      if (note.m_step > 134) top -= hh / 2;
      if (note.m_step < 128) bottom += hh / 2;
    }
    // The edge buffer holds six values per row.
    if (bottom <= top || (bottom - top) * 6 > params.GetTrBufEntries()) continue;
    // The strip starts from the right edge of the group and not of this head, so a neighbour
    // displaced to the right is not searched as a dot.
    QZRECT area{int16_t(m_rcNotes.right + dMin), int16_t(top), int16_t(m_rcNotes.right + dMin + width),
                int16_t(bottom)};
    int count = 0;
    CRect dots(0, 0, 0, 0);
    while (count < 3 && area.left < area.right) {
      QZRECT dot{};
      const int end = rr.IsDotInRect(&area, proj, edges, int16_t(dMin), int16_t(dMax), 0, &dot);
      if (end <= 0) break;
      const CRect r = FromQZ(dot);
      // A spot that fails the check ends the row, and the dots before it still count.
      if (!rr.DotVerify(ToVarnok(r), params.GetStaveHeight())) break;
      if (count == 0) dots = r;
      else dots.UnionRect(&dots, &r);
      ++count;
      // The next search starts just past the dot found, or the same dot would be counted again.
      area.left = int16_t(end + 1);
    }
    if (count > 0) {
      note.SetDots(count, dots);
      floor = dots.bottom;
    }
  }
}

// Looks for one dot in a band beside each head itself, so it reaches dots that the strip right of
// the whole group misses.
void CLocStem::RecognizeNotesDots_new(CLocStaveParams& params) {
  if (!m_pLocPage || !m_pLocPage->GetOwner() || m_nNotes <= 0) return;
  const CRecogRoutines& rr = *m_pLocPage->GetOwner();
  const int w = HeadWidth(*this, params);
  if (w <= 0) return;
  // At head width 20 the band starts about 2 columns past the head and is 142 / 4 = 35 wide.
  const int dx = w / 10, bandWidth = (7 * w + 2) / 4;
  for (int i = 0; i < m_nNotes; ++i) {
    const CLocNote& note = m_apNotes[i] ? *m_apNotes[i] : m_aNotes[i];
    const CRect& head = note.m_notehead;
    const int x = head.left, y = head.top, hw = head.Width(), hh = head.Height();
    int top, rows;
    if (note.m_step & 1) {
      top = y;
      rows = hh;
      if (note.m_step > 134) {
        top -= hh / 2;
        rows += hh / 2;
      }
      if (note.m_step < 128) rows += hh / 2;
    } else {
      // One head height either side of the head's middle row: y 100 and height 16 give row 107, so
      // the band covers 91 to 123.
      top = (2 * y + hh - 1) / 2 - hh;
      rows = 2 * hh + 1;
    }
    const varnok::Rect band(x + hw - 1 + dx, top, bandWidth, rows);
    varnok::Rect excluded[10];
    // Collected anew for each note, because a dot stored in an earlier pass must now be left out
    // too.
    const int n = ExcludedDots(band, excluded, 10, params);
    const varnok::Rect dot = rr.IsDotInRect(band, excluded, n, params);
    if (dot.width <= 0 || dot.height <= 0) continue;
    // The dot goes to the nearest undotted note, which need not be the one whose band showed it.
    if (CLocNote* best = FindBestNoteForDot(dot)) best->SetDots(1, FromVarnok(dot));
  }
}

// Picks the undotted note whose centre is nearest, by squared distance; the first of equals wins.
// Returns null if all notes have dots.
CLocNote* CLocStem::FindBestNoteForDot(const varnok::Rect& dot) {
  const varnok::Point m = dot.middlePoint();
  CLocNote* best = nullptr;
  long bestDistance = 0;
  for (int i = 0; i < m_nNotes; ++i) {
    CLocNote& note = m_apNotes[i] ? *m_apNotes[i] : m_aNotes[i];
    if (note.m_dots > 0) {
      // A spot touching the head of a dotted note is refused outright, even if a candidate was
      // already found.
      if (ToVarnok(note.m_notehead).intersects(dot)) return nullptr;
      continue;
    }
    const varnok::Point c = ToVarnok(note.m_notehead).middlePoint();
    const long distance = long(c.x - m.x) * (c.x - m.x) + long(c.y - m.y) * (c.y - m.y);
    if (!best || distance < bestDistance) {
      best = &note;
      bestDistance = distance;
    }
  }
  return best;
}

// Gathers the known dots that touch r, from this stem and the other stems of its stave, so that a
// neighbour's dot is not taken twice. Returns the number written, at most max.
int CLocStem::ExcludedDots(const varnok::Rect& r, varnok::Rect* out, int max, const CLocStaveParams& params) const {
  int n = 0;
  auto take = [&](const CLocNote& note) {
    if (n >= max || note.m_dots <= 0) return;
    const varnok::Rect d = ToVarnok(note.m_dotsRect);
    if (!d.intersects(r)) return;
    // Notes may hold the same dot box; repeats would use up the limited slots.
    for (int k = 0; k < n; ++k)
      if (out[k].x == d.x && out[k].y == d.y && out[k].width == d.width && out[k].height == d.height) return;
    out[n++] = d;
  };
  for (int i = 0; i < m_nNotes; ++i) take(m_aNotes[i]);
  const CLocStave* stave = m_pLocPage ? m_pLocPage->GetLocStave(params) : nullptr;
  if (stave)
    for (int s = 0; s < stave->GetStemCount(); ++s) {
      const CLocStem& stem = stave->GetLocStem(s);
      // This stem's notes were taken above, so its entry in the stave is passed over.
      if (&stem == this) continue;
      for (int i = 0; i < stem.GetNoteCount(); ++i) take(stem.GetLocNote(i));
    }
  return n;
}

// The stem has one dot count in the score, so its notes vote. On a tie the smaller count wins: two
// notes with one dot and two with none give 0.
void CLocStem::UnifyDots() {
  int votes[4] = {0, 0, 0, 0};
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_dots >= 0 && m_aNotes[i].m_dots <= 3) ++votes[m_aNotes[i].m_dots];
  int best = 0;
  for (int c = 1; c <= 3; ++c)
    if (votes[c] > votes[best]) best = c;
  m_nDots = best;
  if (best <= 0) return;
  // Only dots of notes that voted for the winning count widen the stem; a stray dot does not.
  m_xDotsRight = m_rcNotes.right;
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_dots == best) m_xDotsRight = std::max<int>(m_xDotsRight, m_aNotes[i].m_dotsRect.right);
  m_rcFull.right = std::max<LONG>(m_rcFull.right, m_xDotsRight);
}

// Runs one test per kind of mark around the box of stick and heads. m_nArticulation collects the
// bits, and m_arcArticulation holds the rectangle of bit 1 << slot at index slot.
int CLocStem::RecognizeArticulation(CLocStaveParams& params) {
  if (!m_pLocPage || !m_pLocPage->GetOwner()) return 0;
  const CRecogRoutines& rr = *m_pLocPage->GetOwner();
  const StaveDescr* stave = params.GetStaveDescr();
  if (!stave) return 0;
  CRect area;
  area.UnionRect(&m_rcStem, &m_rcNotes);
  const int mx = (area.left + area.right) / 2;
  const CPoint topLeft = params.GetTopLeft();
  const int staffTop = topLeft.y + int(params.GetSlope() * (mx - topLeft.x));
  const int staffBottom = params.GetBottom(mx);
  const int16_t T = int16_t(params.GetLineThickness()), w = int16_t(params.GetQuarterNoteWidth());
  // The tests share these work buffers with the accidental and dot searches, so nothing left in
  // them may be relied on afterwards.
  int16_t* buffers[11];
  for (int k = 0; k < 11; ++k) buffers[k] = params.GetTrBuf(k);

  // Each test answers its above and below bits with their rectangles.
  auto store = [&](int bits, int aboveBit, int belowBit, int aboveSlot, int belowSlot, const QZRECT& first,
                   const QZRECT& second) {
    if (bits & aboveBit) m_arcArticulation[aboveSlot] = FromQZ(first);
    if (bits & belowBit) m_arcArticulation[belowSlot] = FromQZ(second);
    // Masked to this test's two bits, so that other bits in an answer cannot set marks of another
    // kind.
    m_nArticulation |= bits & (aboveBit | belowBit);
  };
  QZRECT first{}, second{};
  QZRECT R = MarksToQZ(area);
  m_nArticulation = 0;
  int bits = rr.LookForFermata(&R, T, w, staffTop, staffBottom, &buffers, params.GetStaveHeight(), &first, &second);
  store(bits, 0x4, 0x8, 2, 3, first, second);
  if (HiddenSetting(m_pLocPage, kBowingSetting)) {
    // R is passed by address and a test may change it, so it is rebuilt before each one.
    R = MarksToQZ(area);
    bits = rr.LookForBowing(&R, T, w, staffTop, staffBottom, &buffers, &first, &second);
    // The bowing slots run the other way round: the first rectangle belongs to bit 0x2 and slot 1,
    // the second to bit 0x1 and slot 0.
    store(bits, 0x2, 0x1, 1, 0, first, second);
  }
  R = MarksToQZ(area);
  bits = rr.LookForAccent(&R, T, w, staffTop, staffBottom, &buffers, &first, &second);
  store(bits, 0x10, 0x20, 4, 5, first, second);
  R = MarksToQZ(area);
  bits = rr.LookForInvAccent(&R, T, w, staffTop, staffBottom, &buffers, &first, &second, m_eDir == kUp);
  store(bits, 0x40, 0x80, 6, 7, first, second);
  R = MarksToQZ(area);
  bits = rr.LookForPortato(&R, T, w, &buffers, &first, &second);
  store(bits, 0x100, 0x200, 8, 9, first, second);
  // A fermata contains a dot of its own, which could pass for a staccato dot, so that test is
  // skipped once a fermata is found. The fermata test must therefore run first.
  if (!(m_nArticulation & (0x4 | 0x8))) {
    R = MarksToQZ(area);
    bits = rr.LookForStaccato(&R, T, &buffers, &first, &second);
    store(bits, 0x400, 0x800, 10, 11, first, second);
  }

  const CRLE* rle = m_pLocPage->GetRLE();
  if (!rle) return 0;
  CLocMordent mordent(*rle, params);
  bool found;
  switch (int(m_eDir)) {
    case kUp: found = mordent.LookForMordent(area, m_rcStem, CLocMordent::kDirectionUp); break;
    case kDown: found = mordent.LookForMordent(area, m_rcStem, CLocMordent::kDirectionDown); break;
    default: found = mordent.LookForMordent(area, CLocMordent::kDirectionBoth, false); break;
  }
  if (found) {
    // Slots 12 and 13 are a mordent above and below, 14 and 15 an inverted one. An inverted
    // mordent below gets slot 15, bit 0x8000, as InsertToEMF expects.
    const int slot = (mordent.m_kind == CLocMordent::kInvertedMordent ? 14 : 12) + (mordent.m_above ? 0 : 1);
    m_nArticulation |= 1 << slot;
    m_arcArticulation[slot] = mordent.m_rect;
  }
  return m_nArticulation != 0;
}

// Tells whether r lies within a fermata found by RecognizeArticulation. The box is first grown by
// half its size on all sides, so one of 20 by 12 accepts marks inside 40 by 24.
bool CLocStem::IsFermata(CRect& r) {
  for (int slot : {2, 3}) {
    if (!(m_nArticulation & (1 << slot))) continue;
    CRect f = m_arcArticulation[slot];
    f.InflateRect(f.Width() / 2, f.Height() / 2);
    auto in = [&](LONG x, LONG y) { return x >= f.left && x <= f.right && y >= f.top && y <= f.bottom; };
    if (in(r.left, r.top) && in(r.right, r.bottom)) return true;
  }
  return false;
}

// Narrows a rough box to the stem of a possible grace note, hw wide around its most inked column.
// Returns 1 on success; on 0 the box may already have been clipped or lifted and should not be
// used.
int CLocStem::ImproveGraceNoteRect(CRect* r, CLocStaveParams& params) const {
  if (!r || !m_pLocPage || !m_pLocPage->GetRLE() || !params.GetTiff()) return 0;
  const CRLE& rle = *m_pLocPage->GetRLE();
  const int d = params.GetLineDistance(), hw = params.GetHalfNoteWidth();
  params.CorrectToTiff(*r);
  if (r->Width() <= 0 || r->Height() <= 0 || d <= 0) return 0;
  // Enough ink for a notehead; a stem reaching above the box lifts its top.
  long ink = 0;
  // Decided once from the starting height, so a tall box is not lifted further while the columns
  // are read.
  const bool mayGrow = r->Height() < 8 * d;
  for (int x = r->left; x < r->right; ++x) {
    int16_t y = int16_t(r->top), end = 0;
    while (y < r->bottom) {
      int16_t s = y;
      const int colour = rle.GetYSectionForPoint(x, &s, &end);
      // An empty section would leave y where it is and the loop would not end.
      if (end <= s) break;
      if (colour == 0) {
        ink += std::min<int>(end, r->bottom) - std::max<int>(s, r->top);
        if (s < r->top && mayGrow) r->top = s;
      }
      y = end;
    }
  }
  // The least ink is a square of the half-note width: 400 pixels for a width of 20.
  if (ink < long(hw) * hw) return 0;
  // The grace note's stem: the most inked column.
  if (r->Width() > params.GetTrBufEntries()) return 0;
  int16_t* proj = params.GetTrBuf(4);
  int16_t mn, mx, mean;
  int32_t total;
  const QZRECT q = MarksToQZ(*r);
  rle.GetVerticalProjection(&q, &mn, &mx, &mean, proj, rle.ColBuffer(), &total);
  // With line distance 16 the column needs at least 26 inked rows.
  if (mx < 1.6 * d) return 0;
  int sx = r->left;
  for (int i = 0; i < r->Width(); ++i)
    if (proj[i] == mx) {
      sx = r->left + i;
      break;
    }
  // The projection adds up separate pieces of ink, so the longest unbroken run in the column is
  // sought to get the real stem.
  int runTop = 0, runLength = 0;
  for (int16_t y = int16_t(r->top), end = 0; y < r->bottom; y = end) {
    int16_t s = y;
    const int colour = rle.GetYSectionForPoint(sx, &s, &end);
    if (end <= s) break;
    if (colour == 0) {
      const int top = std::max<int>(s, r->top), length = std::min<int>(end, r->bottom) - top;
      if (length > runLength) {
        runTop = top;
        runLength = length;
      }
    }
  }
  CRect g(sx - hw / 2, runTop, sx + hw / 2, runTop + runLength);
  // At line distance 16 the run must be 24 to 49 rows long: shorter is no stem, longer is that of
  // a regular note.
  if (g.Height() > 3.1 * d || g.Height() < 1.5 * d) return 0;
  QZRECT grown = MarksToQZ(g);
  rle.ImproveRectVerticalDown(grown, int(g.Width() * 0.2));
  g = FromQZ(grown);
  // The downward growth can lengthen the box, so the height is tested again with a little more
  // room.
  if (g.Height() > 3.5 * d) return 0;
  *r = g;
  return 1;
}

bool CLocStem::IsRegularNoteInGraceBox(const CLocStave& stave, const CRect& g, int hw) const {
  // Where notes stand close, the box in front of a stem reaches the stem of
  // the note before it, which passes every test of a grace note's stem; its
  // head is then taken for the grace note's and the regular note removed.
  // A recognised stem of the stave that runs through most of the box, or
  // beside it within half a head's width, and carries a head of full size
  // is that regular note, wherever the head lies: its flag hangs into the
  // box and passes for the grace note's stem. So is a note whose full-size
  // head reaches into the box by a third of its width or more. A grace note
  // read as a stem of its own keeps its small head, so it is still found.
  for (int i = 0; i < stave.GetStemCount(); ++i) {
    const CLocStem& other = stave.GetLocStem(i);
    // This stem is recognised by its stick and not by its address, so a copy of it in the stave is
    // passed over as well.
    if (other.m_rcStem == m_rcStem) continue;
    CRect reach = other.m_rcStem, common;
    // Widened sideways only, so the height shared with the box stays the stick's own.
    reach.InflateRect(hw / 2, 0);
    const bool through = common.IntersectRect(&reach, &g) && 2 * common.Height() >= g.Height();
    for (int n = 0; n < other.GetNoteCount(); ++n) {
      const CRect& head = other.GetLocNote(n).m_notehead;
      // Full size means at least three quarters of the half-note width: 15 columns for a width of
      // 20.
      if (4 * head.Width() < 3 * hw) continue;
      CRect meet;
      if (through || (meet.IntersectRect(&head, &g) && 3 * meet.Width() >= head.Width())) return true;
    }
  }
  return false;
}

// Builds a classifier for this one call; the other overload lets a caller reuse its own.
int CLocStem::RecognizeGraceNote(CLocMgrGraceNotes& mgr, CLocStaveParams& params) const {
  CGraceNoteRecognizer classifier;
  return RecognizeGraceNote(mgr, params, classifier);
}

// Cuts the box in front of the stem, narrows it with ImproveGraceNoteRect, rejects regular notes
// and asks the classifier last. A grace note goes into mgr as a small stem of its own; this stem
// is not changed. Returns 1 if one was recorded.
int CLocStem::RecognizeGraceNote(CLocMgrGraceNotes& mgr, CLocStaveParams& params,
                                 CSymbolLinearRecognizer& classifier) const {
  if (!m_pLocPage || !m_pLocPage->GetRLE() || !params.IsSet()) return 0;
  const CLocStave* stave = m_pLocPage->GetLocStave(params);
  if (!stave) return 0;
  const CRLE& rle = *m_pLocPage->GetRLE();
  const int hw = params.GetHalfNoteWidth();
  // The box in front of the stem's notes, at least as tall as the stave.
  CRect g(std::max(0, int(m_rcFull.left - 1.5 * hw)), m_rcFull.top, m_rcFull.left - 5, m_rcFull.bottom);
  // Close to the left page edge no columns may remain.
  if (g.Width() <= 0) return 0;
  const int mx = (g.left + g.right) / 2;
  const CPoint topLeft = params.GetTopLeft();
  g.top = std::min<LONG>(g.top, topLeft.y + int(params.GetSlope() * (mx - topLeft.x)));
  g.bottom = std::max<LONG>(g.bottom, params.GetBottom(mx));
  if (!ImproveGraceNoteRect(&g, params)) return 0;
  // The narrowed box is centred on the stem column and may stick out of the page, so it is clipped
  // again before pixels are read.
  params.CorrectToTiff(g);
  if (g.Width() <= 0 || g.Height() <= 0) return 0;
  if (IsRegularNoteInGraceBox(*stave, g, hw)) return 0;

  // The box cut out of the page with its ink as set bits.
  CImage cut(g.Width(), g.Height());
  // Only ink is written below, so the background has to be cleared first.
  cut.Erase(0);
  for (int y = 0; y < g.Height(); ++y)
    for (int16_t x = int16_t(g.left), end = 0; x < g.right; x = end) {
      int16_t s = x;
      const int colour = rle.GetXSectionForPoint(&s, &end, g.top + y);
      if (end <= s) break;
      if (colour == 0)
        for (int i = std::max<int>(s, g.left); i < std::min<int>(end, g.right); ++i) cut.SetAtXY(i - g.left, y, 1);
    }
  // The answer '0' stands for no grace note.
  if (classifier.Recognize(&cut) == '0') return 0;

  // The grace note's head lies at the bottom of the box.
  const int pitch = CalculatePitch(params, CRect(g.left, g.bottom - hw / 2, g.right, g.bottom));
  CLocMgrGraceNotes::TLocMgrGraceNoteData* record = mgr.Add(stave->GetIndex(), g);
  if (!record) return 0;
  CLocStem grace(m_pLocPage, true);
  grace.m_rcStem = g;
  grace.m_rcFull = g;
  // The note carries the whole box g as its head, stem included, while its pitch comes from the
  // bottom strip.
  grace.InsertNote(CLocNote(m_pLocPage, g, pitch, 255, 0), true);
  record->stems.push_back(grace);
  return 1;
}
