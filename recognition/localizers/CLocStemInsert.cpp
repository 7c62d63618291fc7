// A recognised stem leaves the page model: it is written into the page score
// as a stem chunk with its notes, and its marks are erased from the working
// page image so that the later symbol stages do not see them again.
#include <algorithm>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRemover.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"

namespace {

// The stave cut at column x, as five lines.
StaveVCut CutAt(const CLocStaveParams& params, int x) {
  // ExpandNotehead and RedrawLedgerLines pass through here, so both throw when the parameters
  // carry no stave.
  const StaveDescr* stave = params.GetStaveDescr();
  if (!stave) throw CLocExc_BadStaveParams();
  PageDescr* none = nullptr;
  StaveVCut cut{};
  cut.x = x;
  cut.lineCount = 5;
  CStaffCuts(none).GetStaveCutForDescr(cut, *stave);
  return cut;
}

// Stem parameter of the beam hooks: 0 the hooks point left, 1 right.
constexpr StemParamType kBeamHookParam = 5;

// The articulation flag bits of a stem and the byte each one sets.
struct ArticulationBits {
  int byte;
  // Masks in m_nArticulation. They equal 1 << slot of the slots RecognizeArticulation fills, so
  // the two must change together.
  int above, below;
};
constexpr ArticulationBits kArticulationBits[] = {
    {CStemArticulation::kStaccato, 0x400, 0x800},
    {CStemArticulation::kAccent, 0x10, 0x20},
    {CStemArticulation::kStrongAccent, 0x40, 0x80},
    {CStemArticulation::kTenuto, 0x100, 0x200},
    {CStemArticulation::kMordent, 0x1000, 0x2000},
    {CStemArticulation::kInvertedMordent, 0x4000, 0x8000},
};

}  // namespace

// Widens the stick by its own width on both sides, at least 2 columns, to catch ragged edges. A
// stick 3 wide becomes 9 wide; at line distance 16 it also gains 4 rows at either end.
CRect ExpandVerticalStick(const CRect& r, const CLocStaveParams& params) {
  const int dx = std::max(int(r.Width()), 2);
  const int dy = params.GetLineDistance() / 4;
  return CRect(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy);
}

// Adds a quarter of the head's height above and below, then draws an edge back to a stave line it
// has just crossed, so that erasing the head spares more of the line.
CRect ExpandNotehead(const CRect& r, const CLocStaveParams& params) {
  CRect box(r.left, r.top - r.Height() / 4, r.right, r.bottom + r.Height() / 4);
  const int q = params.GetLineDistance() / 4;
  const StaveVCut cut = CutAt(params, (box.left + box.right) / 2);
  const int lines = std::min<int>(5, std::max<int>(cut.lineCount, 0));
  for (int k = 0; k < lines; ++k) {
    const int above = box.bottom - cut.y[k];
    // At line distance 16, q is 4. A head from 100 to 116 grows to 96 to 120; a line at 118 is
    // overshot by 2 and draws the bottom back to 118, while one at 116 is overshot by 4 and
    // changes nothing.
    if (above > 0 && above < q) {
      box.bottom = cut.y[k];
      break;
    }
  }
  for (int k = 0; k < lines; ++k) {
    const int below = cut.y[k] - box.top;
    if (below > 0 && below < q) {
      box.top = cut.y[k];
      break;
    }
  }
  return box;
}

void CLocStem::InsertToEMF(CLocScoreCreator& creator, int ctx, CLocStaveParams&, int staffShift, int,
                           TVertDirection, TVertDirection beamEnd, CLocBeam* beam) {
  // beamEnd picks the end of the stick whose beams set the duration. Flags count only when that
  // end has none: a solid head with two beams gives 4 + 2 = 6, a sixteenth.
  const TBeamInfo& beams = m_aBeamInfo[beamEnd];
  int duration;
  if (m_bWhole) duration = 2;
  else if (!m_bSolid) duration = 3;
  else if (beams.m_nLeft > 0 || beams.m_nRight > 0) duration = 4 + std::max(beams.m_nLeft, beams.m_nRight);
  else duration = 4 + m_nFlags;
  // The score knows durations down to the 128th.
  duration = std::min(duration, 9);

  // The notes are written through m_apNotes further down, so the sort has to come first.
  SortNotesByPitch();
  int x = m_rcStem.left - 1;
  for (int i = 0; i < m_nNotes; ++i) x = std::min(x, int(m_aNotes[i].m_notehead.left));

  const bool up = m_eDir == kUp;
  CStemChunk* chunk = creator.InsertStemWithVEToCurrentStaff(ctx, x, QVF_DURATION(duration), m_nDots, up,
                                                             beam ? beam->m_pScoreBeam : nullptr);
  // Without a chunk nothing is written and m_bInserted stays unset.
  if (!chunk) return;

  // Unequal counts mean a hook on the side with more beams; equal counts leave the parameter
  // alone.
  if (beams.m_nLeft > beams.m_nRight) chunk->SetParamDirect(kBeamHookParam, 0);
  else if (beams.m_nLeft < beams.m_nRight) chunk->SetParamDirect(kBeamHookParam, 1);

  CStemArticulation articulation;
  for (const ArticulationBits& a : kArticulationBits) {
    if (m_nArticulation & a.above) articulation.Set(a.byte, -1);
    if (m_nArticulation & a.below) articulation.Set(a.byte, 1);
  }
  if (m_nArticulation & 0x1) articulation.Set(CStemArticulation::kBowing, -2);
  if (m_nArticulation & 0x2) articulation.Set(CStemArticulation::kBowing, -1);
  chunk->SetArticulationDirect(articulation);
  if (m_nArticulation & 0x4) chunk->SetFermataDirect(-1);
  if (m_nArticulation & 0x8) chunk->SetFermataDirect(1);

  // The extent shrinks to the free part of the stick, up to the centre of the nearest head. An
  // upward stem from 20 to 100 with heads centred at 80 and 96 is passed on as 20 to 80.
  CRect extent = m_rcStem;
  for (int i = 0; i < m_nNotes; ++i) {
    const CLocNote* note = m_apNotes[i];
    if (!note) break;
    const CRect& head = note->m_notehead;
    CRect rect(std::min(head.left, m_rcStem.left), head.top, std::max(head.right, m_rcStem.right), head.bottom);
    creator.InsertNoteToCurrentStem(ctx, note->m_step, static_cast<unsigned char>(note->m_accidentalCode),
                                    staffShift ? staffShift : note->m_staffShift, rect);
    const int centre = (head.top + head.bottom) / 2;
    if (up) extent.bottom = std::min<int>(extent.bottom, centre);
    else extent.top = std::max<int>(extent.top, centre);
  }
  creator.SetupStemHeight(ctx, chunk, up, extent);
  m_bInserted = true;
}

// With accidentalsOnly set, the stick, flag and heads stay in the image, and accidentals go only
// if their note has m_accidentalFlag set.
void CLocStem::RemoveFromImage(CLocRemover& remover, int accidentalsOnly, const CLocStaveParams& params) const {
  if (!accidentalsOnly) {
    remover.RemoveRect(ExpandVerticalStick(m_rcStem, params));
    if (m_nFlags > 0) remover.RemoveRect(m_rcFlag);
  }
  for (int i = 0; i < m_nNotes; ++i) {
    const CLocNote& note = m_aNotes[i];
    if (!accidentalsOnly) {
      remover.RemoveRect(ExpandNotehead(note.m_notehead, params));
      if (note.HasAccidental()) remover.RemoveRect(note.m_accidental);
    } else if (note.HasAccidental() && note.m_accidentalFlag) {
      remover.RemoveRect(note.m_accidental);
    }
  }
}

// Copies the stored picture back into the boxes RemoveFromImage erases around the stick and heads,
// but only outside the stave. Both methods must use the same expanded boxes, or erased rows would
// stay blank.
void CLocStem::RedrawLedgerLines(CLocRemover& remover, const BITMAPINFO* stored,
                                 const CLocStaveParams& params) const {
  if (!stored) return;
  const auto copyOutside = [&](const CRect& box) {
    const StaveVCut cut = CutAt(params, (box.left + box.right) / 2);
    if (cut.lineCount <= 0) return;
    const int top = cut.y[0], bottom = cut.y[std::min<int>(cut.lineCount, 5) - 1];
    CRect above(box.left, box.top, box.right, std::min<int>(box.bottom, top));
    // Rows from the top line to the bottom line are left out of both parts. For a box from 80 to
    // 130 and lines from 100 to 164, above is 80 to 100 and below starts at 165, which makes it
    // empty and skipped.
    CRect below(box.left, std::max<int>(box.top, bottom + 1), box.right, box.bottom);
    for (CRect* part : {&above, &below}) {
      if (m_pLocPage) m_pLocPage->FitToBoundaries(*part);
      if (part->right > part->left && part->bottom > part->top) remover.CopyRect(*part, stored);
    }
  };
  copyOutside(ExpandVerticalStick(m_rcStem, params));
  for (int i = 0; i < m_nNotes; ++i) copyOutside(ExpandNotehead(m_aNotes[i].m_notehead, params));
}
