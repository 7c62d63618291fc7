// Clefs and rests into the page score: a clef goes in as found; a rest takes
// the fermata over or under it and the augmentation dots right of it with it.
#include <algorithm>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "score-model/elements/CRestChunk.h"

void CLocMgrClef::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  creator.InsertClefToCurrentStaff(ctx, Get(i)->rect, Get(i)->code);
}

namespace {

// The record's stave when the page has it (never made here).
CLocStave* ExistingStave(CLocPage& page, int n) {
  if (n < 0 || n >= CLocPage::kMaxStaves) return nullptr;
  return static_cast<const CLocPage&>(page).GetLocStave(n) ? page.GetLocStave(n) : nullptr;
}

QZRECT ToQZRect(const CRect& r) {
  return QZRECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

CRect FromQZRect(const QZRECT& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

int CLocMgrRest::LookForFermata(int i) {
  TData* rest = Get(i);
  const CRecogRoutines* rr = m_page.GetOwner();
  CLocStave* stave = ExistingStave(m_page, rest->stave);
  if (!rr || !stave) return 0;
  CLocStaveParams& params = stave->GetParams();
  if (!params.IsSet() || params.GetTrBufEntries() == 0) return 0;
  // The stave's top and bottom line at the rest's centre column.
  const int mx = (rest->rect.left + rest->rect.right) / 2;
  int16_t* buffers[11];
  for (int k = 0; k < 11; ++k) buffers[k] = params.GetTrBuf(k);
  const CPoint topLeft = params.GetTopLeft();
  const int staffTop = topLeft.y + int(params.GetSlope() * (mx - topLeft.x));
  const int staffBottom = params.GetBottom(mx);
  QZRECT note = ToQZRect(rest->rect);
  QZRECT first{}, second{};
  const int bits =
      rr->LookForFermata(&note, int16_t(params.GetLineThickness()), int16_t(params.GetQuarterNoteWidth()), staffTop,
                         staffBottom, &buffers, params.GetStaveHeight(), &first, &second);
  if (bits & 4) {
    rest->fermata = FromQZRect(first);
    return 4;
  }
  if (bits & 8) {
    rest->fermata = FromQZRect(second);
    return 8;
  }
  return 0;
}

int CLocMgrRest::CountDots(int i) const {
  const TData* rest = Get(i);
  const CRecogRoutines* rr = m_page.GetOwner();
  CLocStave* stave = ExistingStave(m_page, rest->stave);
  if (!rr || !stave) return 0;
  CLocStaveParams& params = stave->GetParams();
  const int d = params.GetLineDistance();
  const CRect& r = rest->rect;
  int count = 0;
  try {
    int16_t* proj = params.GetTrBuf(5);
    int16_t* edges = params.GetTrBuf(4);
    QZRECT area{int16_t(r.right + int(0.3 * d)), int16_t(r.top - int(0.3 * d)), int16_t(r.right + int(1.2 * d)),
                int16_t(r.bottom)};
    // The detector scans six values a row of its buffers; areas off the page
    // or taller than the buffers hold are not searched.
    const bool fits = proj && edges && area.bottom > area.top && (area.bottom - area.top) * 6 <= params.GetTrBufEntries();
    while (fits && count < 3 && area.left < area.right && area.left >= 0 && area.right <= m_page.GetWidth() &&
           area.top >= 0 && area.bottom <= m_page.GetHeight()) {
      QZRECT dot{};
      const int end = rr->IsDotInRect(&area, proj, edges, int16_t(0.2 * d), int16_t(0.7 * d), 0, &dot);
      if (end <= 0) break;
      const varnok::Rect found(dot.left, dot.top, dot.right - dot.left, dot.bottom - dot.top);
      if (!rr->DotVerify(found, params.GetStaveHeight())) break;
      ++count;
      area.left = int16_t(end);
      area.right = int16_t(end + int(1.2 * d));
    }
  } catch (const CLocExc&) {
    count = 0;
  }
  if (count > 0) return count;
  // A second look: a dot right beside the rest, as high as the rest.
  varnok::Rect beside(r.right, r.top, 3 * d / 2, r.bottom - r.top);
  m_page.FitToBoundaries(beside);
  if (beside.width <= 0 || beside.height <= 0) return 0;
  try {
    const varnok::Rect dot = rr->IsDotInRect(beside, nullptr, 0, params);
    return dot.width != 0 && dot.height != 0 ? 1 : 0;
  } catch (const CLocExc&) {
    return 0;
  }
}

void CLocMgrRest::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  int fermata = 0;
  try {
    fermata = LookForFermata(i);
  } catch (const CLocExc&) {
    // A stave without its line cuts or trace buffers: no fermata is looked for.
  }
  const int dots = CountDots(i);
  const TData* rest = Get(i);
  CRestChunk* chunk = creator.InsertRestWithVEToCurrentStaff(ctx, rest->rect.left, QVF_DURATION(rest->duration & 15),
                                                             dots, rest->rect);
  if (chunk && fermata) chunk->SetFermataDirect(fermata == 4 ? -1 : 1);
}
