/*
 * Paints a grey preview notehead at a pointer position, adding ledger lines on staves that are not
 * tablature. Drawing and erasing share Paint and differ in the position, the skip counter and
 * whether the pitch is stored. Paint needs the active flag, a drawing context and an open painting
 * pass, which the methods taking a CDC put around it.
 */
#include "layout/CShadowNote.h"

#include "layout/CQVFStaff.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CMeasure.h"

namespace {

// How far beyond the outer lines the preview follows the pointer (steps).
const int kReach = 11;
const int kOwnStaff = 0x80000;
// Exclusive-or with the screen (the class library draws it as plain copy).
const int kXorMode = 7;
const unsigned long kGrey = 0x808080;

}  // namespace

CShadowNote::CShadowNote() { Init(); }

void CShadowNote::Init() {
  m_nEraseSkip = 1;
  m_nDrawSkip = 0;
  m_bActive = false;
}

bool CShadowNote::Paint(const CPointEx& pos, int dx, CQVFStaff* staff, bool tablature, int& skip, bool storePitch) {
  if (!m_bActive || m_pScoreDC == nullptr || staff == nullptr) return false;
  CScoreDC* dc = m_pScoreDC;
  dc->SetCurrentStaff(staff);
  dc->SetupDrawingPositionForStaff();
  const int y = pos.m_zoomed.y;
  const int p = tablature ? dc->GetTabulaturePitchNumber(y) : dc->GetStaffPitchNumber(y, false, kOwnStaff);
  // Stored before the range and skip tests, so the pitch is updated even when nothing is painted.
  if (storePitch) m_nPitch = p;
  const int reach = tablature ? 0 : kReach;
  const int low = staff->GetLowestPos() - reach + kOwnStaff;
  const int high = staff->GetHighestPos() + reach + kOwnStaff;
  // A pending skip uses up one call: after Init the first erase paints nothing and lowers its
  // counter from 1 to 0, while the first draw can paint at once.
  if (skip >= 1 || p < low || p > high) {
    if (skip > 0) --skip;
    return false;
  }
  dc->SetROP2(kXorMode);
  dc->SetBrush(kGrey);
  dc->SetPen(kGrey, 0, 0);
  const int x = pos.m_normal.x - dx;
  if (!tablature) {
    CMeasure* measure = nullptr;
    int offset = 0;
    int bottom = 32768, top = 32768;
    if (staff->FindMeasureForScreenX(pos.m_normal.x, measure, offset, false)) {
      bottom = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
      // Neighbouring lines lie two steps apart, so five lines put the top 8 steps above the
      // bottom.
      top = bottom + 2 * (measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES) - 1);
    }
    // The mask removes the 0x80000 flag, leaving the step on the scale of bottom and top.
    const int step = p & 0xFFFF;
    dc->DrawLedgerLines(x, step, step, bottom, bottom, 0, bottom, top);
  }
  dc->DrawSimpleNotehead(x, p);
  dc->RestorePen(1);
  dc->RestoreBrush(1);
  dc->RestoreROP2(1);
  return true;
}

void CShadowNote::Draw(int dx, void* staff, bool tablature) {
  Paint(m_curPos, dx, static_cast<CQVFStaff*>(staff), tablature, m_nDrawSkip, true);
}

void CShadowNote::Erase(int dx, void* staff, bool tablature) {
  Paint(m_lastPos, dx, static_cast<CQVFStaff*>(staff), tablature, m_nEraseSkip, false);
}

void CShadowNote::EraseAndDraw(CDC* pDC, int dx, void* staff, bool tablature) {
  if (m_pScoreDC == nullptr) return;
  m_pScoreDC->BeginPainting(pDC, false, false);
  Draw(dx, staff, tablature);
  m_pScoreDC->EndPainting();
}

void CShadowNote::DrawOnCurrPos(CDC* pDC, int dx, void* staff, bool tablature) { EraseAndDraw(pDC, dx, staff, tablature); }

void CShadowNote::EraseFromLastPos(CDC* pDC, int dx, void* staff, bool tablature) {
  if (m_pScoreDC == nullptr) return;
  m_pScoreDC->BeginPainting(pDC, false, false);
  Erase(dx, staff, tablature);
  m_pScoreDC->EndPainting();
}
