/*
 * Collects vertical arpeggio strokes as rectangles and later attaches them to chords. Strokes come
 * in one at a time and either lengthen a held rectangle or open a new slot, and a changed
 * rectangle has its reach to the neighbouring staves worked out again. Insertion walks systems,
 * staves and events, looks for a held rectangle beside each chord, and empties the slots at the
 * end. The parallel arrays share one index, bounded by m_count.
 */
#include "recognition/localizers/CArpeggio.h"

#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/localizers/CLocPage.h"
#include "score-model/elements/CVerticalEventChunk.h"

int CArpeggio::AddArpeggio(const CRect& r, short stave) {
  const int n = m_count;
  // Both tolerances are the running mean of twice the stroke width, weighted by the arpeggios
  // held: with one held, a tolerance of 12 and a new stroke 8 wide, 12 * 0.5 + 16 / 2 gives 14.
  // With none held the old value drops out.
  const double keep = double(n) / (n + 1), add = 2.0 * (r.right - r.left) / (n + 1);
  m_horizontalTolerance = m_horizontalTolerance * keep + add;
  m_verticalTolerance = m_verticalTolerance * keep + add;
  for (int k = 0; k < n; ++k) {
    QZRECT& a = m_rects[k];
    if (std::abs(a.left - r.left) >= m_horizontalTolerance) continue;
    if (std::abs(a.top - r.bottom) < m_verticalTolerance) {
      a.top = int16_t(r.top);
      ImproveArpeggioLength(stave, k);
      return 1;
    }
    if (std::abs(a.bottom - r.top) < m_verticalTolerance) {
      a.bottom = int16_t(r.bottom);
      ImproveArpeggioLength(stave, k);
      return 1;
    }
  }
  if (n >= kMaxArpeggios) return 0;
  m_rects[n] = QZRECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
  ImproveArpeggioLength(stave, n);
  m_inserted[n] = 0;
  m_elements[n] = nullptr;
  ++m_count;
  return 1;
}

void CArpeggio::ImproveArpeggioLength(int s, int k) {
  const QZRECT& a = m_rects[k];
  const CLocStave* above = s >= 1 ? m_page->GetLocStave(s - 1) : nullptr;
  const CLocStave* below = s + 1 < m_page->GetStaveCount() ? m_page->GetLocStave(s + 1) : nullptr;
  CStaffCuts* cuts = m_page->GetStaffCuts();
  m_upper[k] = short(s);
  m_lower[k] = short(s);
  StaveVCut cut{};
  if (above && cuts && above->GetParams().GetStaveDescr()) {
    cut.x = a.left;
    cuts->GetStaveCutForDescr(cut, *above->GetParams().GetStaveDescr());
    // The cut is taken at the stroke's own x, so a sloping stave is followed; rising above the
    // lowest line of the upper stave is enough to count.
    if (cut.lineCount > 0 && cut.y[cut.lineCount - 1] > a.top) m_upper[k] = short(s - 1);
  }
  if (below && cuts && below->GetParams().GetStaveDescr()) {
    cut.x = a.left;
    cuts->GetStaveCutForDescr(cut, *below->GetParams().GetStaveDescr());
    if (cut.lineCount > 0 && cut.y[0] < a.bottom) m_lower[k] = short(s + 1);
  }
}

bool CArpeggio::IsArpeggio(short stave, const CRect& c, QZRECT& out, short& index) const {
  for (int k = 0; k < m_count; ++k) {
    if (m_inserted[k] || (m_upper[k] != stave && m_lower[k] != stave)) continue;
    const QZRECT& a = m_rects[k];
    // The tolerance is about two stroke widths, so the chord may start up to about three widths
    // from the stroke's right edge.
    if (1.5 * m_horizontalTolerance > std::abs(c.left - a.right) && c.right > a.right && c.top <= a.bottom &&
        c.bottom >= a.top) {
      out = a;
      index = short(k);
      return true;
    }
  }
  return false;
}

int CArpeggio::InsertArpeggioToVe(CLocScoreCreator& creator, int ctx, CVerticalEventChunk* ve, QZRECT rect,
                                  short index, int, int) {
  m_elements[index] =
      creator.InsertArpeggio(ctx, ve, CRect(rect.left, rect.top, rect.right, rect.bottom), m_elements[index]);
  m_inserted[index] = 1;
  return 1;
}

int CArpeggio::InsertToQVF(CLocScoreCreator& creator, int ctx) {
  const int systems = creator.GetNumberOfSystemsOnPage();
  if (systems <= 0) return 0;
  int pageStave = 0;
  for (int sys = 0; sys < systems; ++sys) {
    if (creator.SetCurrentSystem(ctx, sys) == 0) return 0;
    const int staves = creator.GetNumberOfStavesInSystem(ctx);
    if (staves <= 0) return 0;
    for (int st = 0; st < staves; ++st) {
      if (creator.SetCurrentStave(ctx, st) == 0) return 0;
      for (CVerticalEventChunk* ve : creator.GetVesFromCurrentStaff(ctx)) {
        const CRect chord(ve->GetRecogPosLeft(), ve->GetRecogPosTop(), ve->GetRecogPosRight(),
                          ve->GetRecogPosBottom());
        QZRECT rect{};
        short index = 0;
        if (IsArpeggio(short(pageStave + st), chord, rect, index))
          InsertArpeggioToVe(creator, ctx, ve, rect, index, 0, 0);
      }
      // The flags are cleared for the next stave so that a rectangle reaching two staves is found
      // again there, while m_elements still holds the part made earlier for linking.
      for (int k = 0; k < m_count; ++k) m_inserted[k] = 0;
    }
    pageStave += staves;
  }
  m_count = 0;
  return 1;
}
