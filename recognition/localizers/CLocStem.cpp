#include "recognition/localizers/CLocStem.h"

#include <cmath>
#include <cstdlib>

#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocStaveParams.h"

void CLocNote::Clear() {
  const CLocPage* page = m_page;
  *this = CLocNote(page);
}

void CLocNote::SetWholeNoteHead(int step, const CRect& rect) {
  const uint8_t useNet = m_useNet, firstTry = m_firstTry;
  Clear();
  m_useNet = useNet;
  m_firstTry = firstTry;
  m_recognized = 1;
  m_step = step;
  m_notehead = rect;
}

CLocStem::CLocStem(const CLocPage* page, bool clear) : CLocStem() {
  if (clear) Clear();
  SetLocPage(page);
}

CLocStem::CLocStem(const CLocPage* page, int duration, TVertDirection dir) : CLocStem(page, true) {
  m_dir = dir;
  if (duration == 2) {
    m_wholeNote = true;
    m_bSolid = 0;
  } else if (duration == 3) {
    m_bSolid = 0;
  } else if (duration >= 5 && duration <= 9) {
    m_flags = duration - 4;
  }
}

CLocStem& CLocStem::operator=(const CLocStem& other) {
  if (this == &other) return *this;
  const Array<TNoteTry, kMaxNoteTries> net = m_netNoteTries;
  m_page = other.m_page;
  m_valid = other.m_valid;
  m_bDuplicated = other.m_bDuplicated;
  m_stem = other.m_stem;
  m_area = other.m_area;
  m_dir = other.m_dir;
  m_beamInfo[0] = other.m_beamInfo[0];
  m_beamInfo[1] = other.m_beamInfo[1];
  m_firstBeam[0] = other.m_firstBeam[0];
  m_firstBeam[1] = other.m_firstBeam[1];
  m_noteTries = other.m_noteTries;
  for (int i = 0; i < kMaxNotes; ++i) {
    m_notes[i] = other.m_notes[i];
    m_sorted[i] = nullptr;
  }
  // The pitch-ordered list points into this record's own slots, in the order
  // the source's list had.
  for (int i = 0; i < other.m_noteCount; ++i)
    for (int k = 0; k < other.m_noteCount; ++k)
      if (other.m_sorted[k] == &other.m_notes[i]) {
        m_sorted[k] = &m_notes[i];
        break;
      }
  m_noteCount = other.m_noteCount;
  m_notesRect = other.m_notesRect;
  m_notesRectExt = other.m_notesRectExt;
  m_bSolid = other.m_bSolid;
  m_wholeNote = other.m_wholeNote;
  m_sideNotes[0] = other.m_sideNotes[0];
  m_sideNotes[1] = other.m_sideNotes[1];
  m_ledgerLines = other.m_ledgerLines;
  m_ledgerRect = other.m_ledgerRect;
  m_dots = other.m_dots;
  m_dotsRight = other.m_dotsRight;
  for (int i = 0; i < 16; ++i) m_articulationRects[i] = other.m_articulationRects[i];
  m_articulation = other.m_articulation;
  m_flagKind = other.m_flagKind;
  m_flags = other.m_flags;
  m_flagRect = other.m_flagRect;
  m_bInserted = other.m_bInserted;
  m_quick = other.m_quick;
  m_netNoteTries = net;
  return *this;
}

void CLocStem::SetLocPage(const CLocPage* page) {
  m_page = page;
  for (CLocNote& n : m_notes) n.m_page = page;
  for (CLocBeam& b : m_firstBeam) b.m_pPage = page;
}

void CLocStem::Clear() {
  m_valid = 0;
  m_bDuplicated = false;
  m_bInserted = false;
  m_stem.SetRectEmpty();
  m_area.SetRectEmpty();
  m_dir = kUp;
  m_ledgerLines = 0;
  m_ledgerRect.SetRectEmpty();
  m_beamInfo[0] = m_beamInfo[1] = TBeamInfo();
  m_firstBeam[0].Clear();
  m_firstBeam[1].Clear();
  m_noteCount = 0;
  m_noteTries.clear();
  m_notesRect.SetRectEmpty();
  m_notesRectExt.SetRectEmpty();
  m_bSolid = 1;
  m_wholeNote = false;
  for (int i = 0; i < kMaxNotes; ++i) {
    m_notes[i].Clear();
    m_sorted[i] = nullptr;
  }
  m_sideNotes[0] = m_sideNotes[1] = 0;
  m_dots = 0;
  m_dotsRight = 0;
  for (CRect& r : m_articulationRects) r.SetRectEmpty();
  m_articulation = 0;
  m_flagKind = 1;
  m_flags = 0;
  m_flagRect.SetRectEmpty();
  m_quick = false;
}

CLocNote& CLocStem::GetLocNote(int n) {
  if (n < 0 || n >= kMaxNotes) throw CLocExc_BadNumNote(n);
  return m_notes[n];
}

const CLocNote& CLocStem::GetLocNote(int n) const {
  if (n < 0 || n >= kMaxNotes) throw CLocExc_BadNumNote(n);
  return m_notes[n];
}

CLocNote& CLocStem::GetEmptyLocNote() {
  if (m_noteCount >= kNoteCapacity) throw CLocExc_NoEmptyNote();
  return m_notes[m_noteCount++];
}

void CLocStem::EmptyLocNote() {
  if (m_noteCount <= 0) throw CLocExc_NoTakenNote();
  --m_noteCount;
}

void CLocStem::InsertNote(const CLocNote& note, bool calcRect) {
  CLocNote& slot = GetEmptyLocNote();
  slot = note;
  if (calcRect) CalcNotesRect();
}

CLocNote& CLocStem::AddNote(const CRect& notehead, int step) {
  CLocNote& note = GetEmptyLocNote();
  note.Clear();
  note.m_notehead = notehead;
  note.m_step = step;
  return note;
}

void CLocStem::RemoveNote(int i, bool fixPointers) {
  if (i < 0 || i >= m_noteCount) throw CLocExc_BadNumNote(i);
  if (fixPointers) {
    for (int k = 0; k < m_noteCount; ++k)
      if (m_sorted[k] == &m_notes[i]) {
        for (int j = k; j + 1 < kMaxNotes; ++j) m_sorted[j] = m_sorted[j + 1];
        m_sorted[kMaxNotes - 1] = nullptr;
        m_sorted[m_noteCount - 1] = nullptr;
        break;
      }
  }
  int& side = m_sideNotes[m_notes[i].m_left ? kLeft : kRight];
  if (side > 0) --side;
  for (int k = i; k + 1 < m_noteCount; ++k) m_notes[k] = m_notes[k + 1];
  --m_noteCount;
  m_notes[m_noteCount].Clear();
}

void CLocStem::InsertWholeNoteHead(int step, const CRect& rect) {
  // The same capacity as every other insertion: the sixteenth slot stays free.
  CLocNote& note = GetEmptyLocNote();
  note.SetWholeNoteHead(step, rect);
  m_wholeNote = true;
  if (m_noteCount == 1)
    m_area = rect;
  else
    AddRectToFull(rect);
  m_notesRect = m_area;
  m_stem = m_area;
  m_valid = 1;
}

void CLocStem::RemoveNotesFromDir(THorzDirection side) {
  const int n = m_sideNotes[side];
  if (n <= 0) return;
  const int first = side == kLeft ? 0 : m_sideNotes[kLeft];
  const int end = first + n > m_noteCount ? m_noteCount : first + n;
  const int removed = end - first;
  for (int k = first; k + removed < m_noteCount; ++k) m_notes[k] = m_notes[k + removed];
  for (int k = m_noteCount - removed; k < m_noteCount; ++k) m_notes[k].Clear();
  m_noteCount -= removed;
  m_sideNotes[side] = 0;
  for (int k = 0; k < kMaxNotes; ++k) m_sorted[k] = k < m_noteCount ? &m_notes[k] : nullptr;
  CalcFullRect(1);
}

void CLocStem::RemoveNotesOneKind(int kind) {
  const int solid = kind == 0 ? 1 : 0;
  bool removed = false;
  for (int i = m_noteCount - 1; i >= 0; --i)
    if ((m_notes[i].m_solid != 0) == (solid != 0)) {
      RemoveNote(i, false);
      removed = true;
    }
  if (removed) CalcFullRect(1);
}

void CLocStem::SortNotesByPitch() {
  int left = 0;
  for (int i = 0; i < m_noteCount; ++i)
    if (m_notes[i].m_left) ++left;
  m_sideNotes[kLeft] = left;
  m_sideNotes[kRight] = m_noteCount - left;
  int l = 0, r = left, k = 0;
  while (l < left || r < m_noteCount) {
    if (l < left && (r >= m_noteCount || m_notes[l].m_step > m_notes[r].m_step))
      m_sorted[k++] = &m_notes[l++];
    else
      m_sorted[k++] = &m_notes[r++];
  }
  for (; k < kMaxNotes; ++k) m_sorted[k] = nullptr;
}

void CLocStem::SortWholeNotesByPitch() {
  for (int k = 0; k < kMaxNotes; ++k) m_sorted[k] = k < m_noteCount ? &m_notes[k] : nullptr;
  for (int i = 0; i + 1 < m_noteCount; ++i)
    for (int j = i; j < m_noteCount; ++j)
      if (m_sorted[i]->m_step > m_sorted[j]->m_step) {
        CLocNote* t = m_sorted[i];
        m_sorted[i] = m_sorted[j];
        m_sorted[j] = t;
      }
}

bool CLocStem::HasNote(int step) const {
  for (int i = 0; i < m_noteCount; ++i)
    if (m_notes[i].m_step == step) return true;
  return false;
}

int CLocStem::GetNearestNote(int step) const {
  int best = -1, bestDistance = 0;
  for (int i = 0; i < m_noteCount; ++i) {
    const int d = std::abs(m_notes[i].m_step - step);
    if (best < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

bool CLocStem::HasLeftSolidNote() const {
  for (int i = 0; i < m_noteCount; ++i)
    if (m_notes[i].m_left && m_notes[i].m_solid) return true;
  return false;
}

bool CLocStem::HasRightSolidNote() const {
  for (int i = 0; i < m_noteCount; ++i)
    if (!m_notes[i].m_left && m_notes[i].m_solid) return true;
  return false;
}

int CLocStem::GetNumNotes(THorzDirection side) const {
  int n = 0;
  for (int i = 0; i < m_noteCount; ++i)
    if ((m_notes[i].m_left != 0) == (side == kLeft)) ++n;
  return n;
}

void CLocStem::AddRectToFull(const CRect& r) {
  if (r.left < m_area.left) m_area.left = r.left;
  if (r.top < m_area.top) m_area.top = r.top;
  if (r.right > m_area.right) m_area.right = r.right;
  if (r.bottom > m_area.bottom) m_area.bottom = r.bottom;
}

void CLocStem::CalcNotesRect() {
  // The stick turned inside out: any union with a real head replaces it.
  m_notesRect = CRect(m_stem.right, m_stem.bottom, m_stem.left, m_stem.top);
  m_notesRectExt = m_notesRect;
  for (int i = 0; i < m_noteCount; ++i) {
    m_notesRect.UnionRect(&m_notesRect, &m_notes[i].m_notehead);
    if (m_notes[i].HasAccidental()) m_notesRectExt.UnionRect(&m_notesRectExt, &m_notes[i].m_accidental);
  }
  m_notesRectExt.UnionRect(&m_notesRectExt, &m_notesRect);
  AddRectToFull(m_notesRectExt);
}

void CLocStem::CalcFullRect(int withNotes) {
  if (withNotes && m_noteCount > 0) CalcNotesRect();
  m_area = m_stem;
  m_area.UnionRect(&m_area, &m_notesRectExt);
  if (m_dots > 0 && m_dotsRight > m_area.right) m_area.right = m_dotsRight;
  if (m_articulation != -1) m_area.UnionRect(&m_area, &m_articulationRects[0]);
  if (m_flags > 0) m_area.UnionRect(&m_area, &m_flagRect);
}

void CLocStem::DecideStemDir() {
  if (m_beamInfo[kUp].m_left >= 1 || m_beamInfo[kUp].m_right >= 1) {
    m_dir = kUp;
  } else if (m_beamInfo[kDown].m_left >= 1 || m_beamInfo[kDown].m_right >= 1) {
    m_dir = kDown;
  } else if (GetNumNotes(kLeft) == 0) {
    m_dir = kDown;
  } else if (GetNumNotes(kRight) > 0) {
    // Both sides: the end with the longer free stick carries the beams.
    m_dir = m_notesRect.top - m_stem.top <= m_stem.bottom - m_notesRect.bottom ? kDown : kUp;
  } else {
    m_dir = kUp;
  }
}

bool CLocStem::IsAnyBeamRecognized() const {
  return m_beamInfo[0].m_left > 0 || m_beamInfo[0].m_right > 0 || m_beamInfo[1].m_left > 0 ||
         m_beamInfo[1].m_right > 0;
}

int CLocStem::CalculatePitch(const CLocStaveParams& params, const StaveVCut& cut, int y) {
  const int n = cut.lineCount;
  if (n <= 0 || n > kMaxCutLines) return 132;
  const float h = float(params.GetLineDistance()) * 0.5f;
  const float fy = float(y);
  const float top = float(cut.y[0]), bottom = float(cut.y[n - 1]);
  if (fy < top - h) return 130 + n + int((top + h - fy) / h);
  if (fy > bottom + h) return 132 - n - int((fy - bottom - h / 2) / h);
  // Walk up from the bottom line; equal distances move on upwards.
  int p = 132 - n;
  float D = std::fabs(fy - bottom);
  for (int k = n - 1; k >= 0; --k) {
    const float L = std::fabs(fy - float(cut.y[k]));
    if (D < L) return p;
    const float S = std::fabs(fy - float(cut.y[k]) + h);
    if (L < S) return p + 1;
    p += 2;
    D = S;
  }
  return p;
}

void CLocStem::CalculateNoteHeadSize(const CLocStaveParams& params, const StaveVCut& cut, CSize& size) {
  size.cx = params.GetQuarterNoteWidth() * 9 / 8;
  const int n = cut.lineCount;
  if (n >= 2 && n <= kMaxCutLines)
    size.cy = (cut.y[n - 1] - cut.y[0] + 2) / (n - 1) - 2;
  else
    size.cy = cut.spacing - 2;
}

int CLocStem::CalculatePitch(const CLocStaveParams& params, const CRect& r) {
  const StaveDescr* stave = params.GetStaveDescr();
  if (!stave) throw CLocExc_BadStaveParams();
  PageDescr* none = nullptr;
  StaveVCut cut{};
  cut.x = (r.left + r.right) / 2;
  cut.lineCount = 5;
  CStaffCuts(none).GetStaveCutForDescr(cut, *stave);
  return CalculatePitch(params, cut, (r.top + r.bottom) / 2);
}
