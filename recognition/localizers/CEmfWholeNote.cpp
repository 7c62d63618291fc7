// The page's whole-note collector: collecting groups, ledger lines,
// cleaning, marks, insertion into the staves and the voice rule.
#include "recognition/localizers/CEmfWholeNote.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/CLocWholeNote.h"

// Counts staves up to the first missing one; without a page the list stays empty, and AddWholeNote
// and InsertStems then return 0.
CEmfWholeNote::CEmfWholeNote(const CStaffCuts* cuts, CLocPage* page) : m_cuts(cuts), m_page(page) {
  int n = 0;
  while (page && n < CLocPage::kMaxStaves && static_cast<const CLocPage*>(page)->GetLocStave(n)) ++n;
  m_stems.resize(size_t(n));
}

CEmfWholeNote::~CEmfWholeNote() { Clear(); }

// The collector owns the stems through raw pointers, so they are freed here before the lists are
// emptied.
void CEmfWholeNote::Clear() {
  for (auto& stave : m_stems) {
    for (Collected& c : stave) delete c.stem;
    stave.clear();
  }
}

int CEmfWholeNote::GetCollectedCount(int stave) const {
  return stave >= 0 && stave < GetStaveCount() ? int(m_stems[size_t(stave)].size()) : 0;
}

const CLocStem& CEmfWholeNote::GetCollected(int stave, int i) const { return *m_stems.at(size_t(stave)).at(size_t(i)).stem; }

int CEmfWholeNote::LedgerLinesToLookFor(int pitch) {
  if (pitch >= 128 && pitch <= 136) return 0;
  // Half the distance from the stave in steps, plus two: pitch 124 gives 4 / 2 + 2 = 4, and so
  // does pitch 140.
  const int n = pitch < 128 ? (128 - pitch) / 2 + 2 : (pitch - 136) / 2 + 2;
  return std::min(n, kMaxLedgerLines);
}

int CEmfWholeNote::CalculateLedderLine(int pitch, const CRect& rect, int stave) const {
  const int n = LedgerLinesToLookFor(pitch);
  if (n == 0 || !m_page || !m_cuts || !m_page->GetRLE()) return 0;
  const CLocStave* s = static_cast<const CLocPage*>(m_page)->GetLocStave(stave);
  if (!s || !s->GetParams().GetStaveDescr()) return 0;
  CLocStaveParams& params = const_cast<CLocStave*>(s)->GetParams();
  const int d = params.GetLineDistance();
  StaveVCut cut{};
  cut.x = (rect.left + rect.right) / 2;
  m_cuts->GetStaveCutForDescr(cut, *params.GetStaveDescr());
  // The clamp keeps lines - 1 from falling below 0 when the cut found no line.
  const int lines = std::clamp<int>(cut.lineCount, 1, kMaxCutLines);
  CRect area = rect;
  area.left -= rect.Width() / 10;
  area.right += rect.Width() / 10;
  // Below the stave the search runs from half a line distance under the lowest line to a little
  // above the head's bottom; above the stave it is mirrored. A head too close to the stave leaves
  // no height and gives 0.
  if (pitch < 128) {
    area.top = cut.y[lines - 1] + int(0.5 * d);
    area.bottom = area.bottom - int(0.3 * d);
  } else {
    area.bottom = cut.y[0] - int(0.5 * d);
    area.top = area.top + int(0.3 * d);
  }
  if (area.bottom <= area.top) return 0;
  int ys[kMaxLedgerLines + 12] = {};
  int count = 0, topPitch = -1;
  CRect ledger(0, 0, 0, 0), exclude(0, 0, 0, 0);
  try {
    return CLocStem::FindLinesForNotes(area, cut, ys, count, topPitch, ledger, n, exclude, params, *m_page->GetRLE());
  } catch (const CLocExc&) {
    return 0;
  }
}

// The first head stands for the whole group when a place is sought: with a head 20 wide, a centre
// 39 pixels from a collected group joins it, and one 40 away starts a new group. Pitches the
// collected group already holds are skipped, so a head handed in twice is kept once.
int CEmfWholeNote::AddWholeNote(int stave, CLocWholeNote& group) {
  if (m_stems.empty() || group.getCount() <= 0 || stave < 0 || stave >= GetStaveCount()) return 0;
  std::vector<Collected>& list = m_stems[size_t(stave)];
  const CRect first = group.GetNote(0);
  const int w = first.Width(), c = (first.left + first.right) / 2;
  for (Collected& e : list) {
    const int ec = (e.stem->m_rcNotes.left + e.stem->m_rcNotes.right) / 2;
    if (std::abs(ec - c) >= 2 * w) continue;
    for (int k = 0; k < group.getCount(); ++k) {
      if (e.stem->HasNote(group.GetPitch(k))) continue;
      e.stem->InsertWholeNoteHead(group.GetPitch(k), group.GetNote(k));
      e.stem->m_nLedgerLines =
          std::max(e.stem->m_nLedgerLines, CalculateLedderLine(group.GetPitch(k), group.GetNote(k), stave));
      if (e.head.IsRectEmpty()) e.head = group.GetNote(k);
    }
    return 1;
  }
  auto* stem = new CLocStem(m_page, true);
  CRect head(0, 0, 0, 0);
  int highest = -1;
  try {
    for (int k = 0; k < group.getCount(); ++k) {
      stem->InsertWholeNoteHead(group.GetPitch(k), group.GetNote(k));
      highest = std::max(highest, group.GetPitch(k));
      stem->m_nLedgerLines = CalculateLedderLine(highest, group.GetNote(k), stave);
      head = group.GetNote(k);
    }
  } catch (...) {
    // The list does not own the stem yet, so it must be freed here before the exception goes on.
    delete stem;
    throw;
  }
  list.push_back({stem, head});
  return 1;
}

// One head is removed per round and the search starts again, because a removal makes the indices
// and the references a and b stale. Steps on lines are even, so of 130 and 131 at the same x, 130
// goes.
void CEmfWholeNote::CorrectStem(CLocStem& stem) {
  stem.SortWholeNotesByPitch();
  for (bool removed = true; removed;) {
    removed = false;
    for (int i = 0; i < stem.GetNoteCount() && !removed; ++i)
      for (int j = i + 1; j < stem.GetNoteCount() && !removed; ++j) {
        const CLocNote& a = stem.GetLocNote(i);
        const CLocNote& b = stem.GetLocNote(j);
        if (std::abs(a.m_step - b.m_step) != 1) continue;
        if (std::abs(a.m_notehead.left - b.m_notehead.left) >= a.m_notehead.Width() / 4) continue;
        stem.RemoveNote((a.m_step & 1) == 0 ? i : j, true);
        removed = true;
      }
  }
  stem.SortWholeNotesByPitch();
}

void CEmfWholeNote::Dots(CLocStem& stem, int stave) const {
  const CRecogRoutines* rr = m_page->GetOwner();
  CLocStave* s = m_page->GetLocStave(stave);
  CLocStaveParams& params = s->GetParams();
  int16_t* proj = params.GetTrBuf(5);
  int16_t* edges = params.GetTrBuf(4);
  const int d = params.GetLineDistance();
  const CRect& r = stem.m_rcNotes;
  QZRECT area{int16_t(r.right + int(0.3 * d)), int16_t(r.top - int(0.3 * d)), int16_t(r.right + int(1.2 * d)),
              int16_t(r.bottom)};
  // The buffers belong to the stave's parameters and are limited in size, so an area too tall for
  // them is not searched; m_nDots then keeps its value.
  if (!rr || !proj || !edges || area.bottom <= area.top || (area.bottom - area.top) * 6 > params.GetTrBufEntries())
    return;
  int count = 0;
  while (count < 3 && area.left < area.right && area.left >= 0 && area.right <= m_page->GetWidth() &&
         area.top >= 0 && area.bottom <= m_page->GetHeight()) {
    QZRECT dot{};
    const int end = rr->IsDotInRect(&area, proj, edges, int16_t(0.2 * d), int16_t(0.7 * d), 0, &dot);
    if (end <= 0) break;
    const varnok::Rect vr(dot.left, dot.top, dot.right - dot.left, dot.bottom - dot.top);
    if (!rr->DotVerify(vr, params.GetStaveHeight())) break;
    ++count;
    // The next dot is sought from the end of this one, in a window 1.2 line distances wide, up to
    // three dots.
    area.left = int16_t(end);
    area.right = int16_t(end + int(1.2 * d));
  }
  stem.m_nDots = count;
}

int CEmfWholeNote::InsertStems() {
  if (m_stems.empty()) return 0;
  // Nothing collected: no stave changes, and the stored image is not put
  // in place for nothing.
  bool any = false;
  for (const auto& stave : m_stems) any = any || !stave.empty();
  if (!any) return 1;
  {
    const CLocStoredImageInUse stored(m_page);
    for (int s = 0; s < GetStaveCount(); ++s) {
      for (Collected& c : m_stems[size_t(s)]) {
        // An exception gives up this one group, and the loop goes on with the next.
        try {
          CLocStem& stem = *c.stem;
          CorrectStem(stem);
          // Heads read on a time signature are its digits.
          if (stem.GetNoteCount() == 0 || m_page->IsTimeSignature(stem.m_rcFull)) continue;
          CLocStave* stave = m_page->GetLocStave(s);
          CLocStaveParams& params = stave->GetParams();
          if (params.IsSet()) {
            stem.RecognizeNotesAccidentals(params, 0);
            stem.RecognizeArticulation(params);
            Dots(stem, s);
            if (stem.m_nArticulation & CLocStem::kPortatoBits) stem.CorrectPortatoLedgerCollision(c.head, params);
          }
          stem.CalcFullRect(1);
          // A stave keeps its stems from right to left.
          int index = 0;
          while (index < stave->GetStemCount() && stave->GetLocStem(index).m_rcStem.left >= stem.m_rcStem.left) ++index;
          // The index has passed stems at the same x too: with lefts 900, 500 and 200, a new stem
          // at 500 gets index 2. The beam manager is told next, as the stems behind the index have
          // moved.
          stave->InsertStem(index, stem);
          m_page->m_mgrBeam.CorrectAfterStemInsert(s, index, 0);
        } catch (const CLocExc&) {
        }
      }
    }
    m_page->CorrectStemsCollisionsOnStave();
  }
  return 1;
}

// A code is the step of the upper head at a gap: steps 128, 130 and 137 have gaps 2 and 7, only 7
// exceeds 3, and the code is 137. Gaps between neighbours have meaning only because the notes are
// sorted first; fewer than two notes give no codes.
std::vector<int> CEmfWholeNote::SplitCodes(CLocStem& stem, int limit) {
  std::vector<int> codes;
  if (stem.GetNoteCount() < 2) return codes;
  stem.SortWholeNotesByPitch();
  struct Split {
    int gap = 0, code = 0;
  };
  std::vector<Split> table(size_t(std::max(limit, 0)));
  for (int i = 0; i + 1 < stem.GetNoteCount(); ++i) {
    const int lo = stem.GetSortedNote(i)->m_step, hi = stem.GetSortedNote(i + 1)->m_step;
    const int gap = hi - lo;
    if (gap <= 3) continue;
    for (Split& e : table)
      if (e.gap < gap) {
        e = {gap, hi};
        break;
      }
  }
  for (const Split& e : table)
    if (e.gap > 0) codes.push_back(e.code);
  std::sort(codes.begin(), codes.end());
  return codes;
}

void CEmfWholeNote::VoicesAnalize() {
  for (int s = 0; s < GetStaveCount(); ++s) {
    // The count is taken before any split, so the voices appended below are not split again.
    const size_t count = m_stems[size_t(s)].size();
    for (size_t i = 0; i < count; ++i) {
      CLocStem* stem = m_stems[size_t(s)][i].stem;
      for (int code : SplitCodes(*stem, 3)) {
        auto* voice = new CLocStem(m_page, true);
        stem->DivideWholeNoteCluster(*voice, code);
        m_stems[size_t(s)].push_back({voice, voice->m_rcNotes});
        stem = m_stems[size_t(s)][i].stem;
      }
    }
  }
}

// The stem is taken by value, so the division works on the function's own copy. New voices all go
// in at the same index, so a later one pushes an earlier one back: with two codes and index 5 the
// first voice ends at 6, the second at 5 and the remainder at 7.
void CEmfWholeNote::InsertWithVoicesSplit(CLocStave& stave, CLocStem stem, int index, bool limited) {
  if (stem.GetNoteCount() < 2) {
    stave.InsertStem(index, stem);
    return;
  }
  int made = 0;
  for (int code : SplitCodes(stem, limited ? 3 : 4)) {
    CLocStem voice(m_page, true);
    stem.DivideWholeNoteCluster(voice, code);
    stave.InsertStem(index, voice);
    ++made;
  }
  stave.InsertStem(index + made, stem);
}
