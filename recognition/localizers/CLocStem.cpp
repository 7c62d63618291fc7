/*
 * Holds the working state of one stem: noteheads in fixed slots, a pointer list giving them in
 * pitch order, a count per side and the enclosing rectangles. It also converts between image rows
 * and staff positions. The insertions here take their slot from GetEmptyLocNote, which touches
 * neither the list nor the side counts, so a sort has to follow before either is read. The sorts
 * move pointers, not notes, so slot order is kept, and the merge and the removal by side both need
 * the left notes in the first slots. Rectangles build up from the heads to the notes' box and then
 * to the full box.
 */
#include "recognition/localizers/CLocStem.h"

#include <cmath>
#include <cstdlib>

#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocStaveParams.h"

void CLocNote::Clear() {
  // The assignment below overwrites m_page as well, so it is read out first.
  const CLocPage* page = m_page;
  *this = CLocNote(page);
}

void CLocNote::SetWholeNoteHead(int step, const CRect& rect) {
  // Clear resets these two switches too, so they are carried across it; a reused slot thus keeps
  // the settings it had.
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

// Any other code, 4 among them, keeps the cleared state: a solid head without flags. Code 6, for
// example, gives 6 - 4 = 2 flags.
CLocStem::CLocStem(const CLocPage* page, int duration, TVertDirection dir) : CLocStem(page, true) {
  m_eDir = dir;
  if (duration == 2) {
    m_bWhole = true;
    m_bSolid = 0;
  } else if (duration == 3) {
    m_bSolid = 0;
  } else if (duration >= 5 && duration <= 9) {
    m_nFlags = duration - 4;
  }
}

CLocStem& CLocStem::operator=(const CLocStem& other) {
  if (this == &other) return *this;
  const Array<TNoteTry, kMaxNoteTries> net = m_aNetNoteTries;
  m_pLocPage = other.m_pLocPage;
  m_bValid = other.m_bValid;
  m_bDuplicated = other.m_bDuplicated;
  m_rcStem = other.m_rcStem;
  m_rcFull = other.m_rcFull;
  m_eDir = other.m_eDir;
  m_aBeamInfo[0] = other.m_aBeamInfo[0];
  m_aBeamInfo[1] = other.m_aBeamInfo[1];
  m_aFirstBeam[0] = other.m_aFirstBeam[0];
  m_aFirstBeam[1] = other.m_aFirstBeam[1];
  m_aNoteTries = other.m_aNoteTries;
  // All 16 slots are copied, but the list starts out null, so positions the source had not sorted
  // stay null here.
  for (int i = 0; i < kMaxNotes; ++i) {
    m_aNotes[i] = other.m_aNotes[i];
    m_apNotes[i] = nullptr;
  }
  // The pitch-ordered list points into this record's own slots, in the order
  // the source's list had.
  for (int i = 0; i < other.m_nNotes; ++i)
    for (int k = 0; k < other.m_nNotes; ++k)
      if (other.m_apNotes[k] == &other.m_aNotes[i]) {
        // The pointer is translated by slot index: if the source's entry 0 points to its slot 2,
        // entry 0 here points to slot 2 of this record. Copying the pointer itself would tie this
        // stem to the lifetime of the other.
        m_apNotes[k] = &m_aNotes[i];
        break;
      }
  m_nNotes = other.m_nNotes;
  m_rcNotes = other.m_rcNotes;
  m_rcNotesExt = other.m_rcNotesExt;
  m_bSolid = other.m_bSolid;
  m_bWhole = other.m_bWhole;
  m_anSideNotes[0] = other.m_anSideNotes[0];
  m_anSideNotes[1] = other.m_anSideNotes[1];
  m_nLedgerLines = other.m_nLedgerLines;
  m_rcLedgerLines = other.m_rcLedgerLines;
  m_nDots = other.m_nDots;
  m_xDotsRight = other.m_xDotsRight;
  for (int i = 0; i < 16; ++i) m_arcArticulation[i] = other.m_arcArticulation[i];
  m_nArticulation = other.m_nArticulation;
  m_nFlagKind = other.m_nFlagKind;
  m_nFlags = other.m_nFlags;
  m_rcFlag = other.m_rcFlag;
  m_bInserted = other.m_bInserted;
  m_bQuick = other.m_bQuick;
  m_aNetNoteTries = net;
  return *this;
}

void CLocStem::SetLocPage(const CLocPage* page) {
  m_pLocPage = page;
  // Every slot is bound, not just those in use, so a slot handed out later already has its page;
  // CLocNote::Clear keeps it.
  for (CLocNote& n : m_aNotes) n.m_page = page;
  for (CLocBeam& b : m_aFirstBeam) b.m_pPage = page;
}

// The page binding survives. What remains is an up stem with a solid head kind, no notes and no
// flags.
void CLocStem::Clear() {
  m_bValid = 0;
  m_bDuplicated = false;
  m_bInserted = false;
  m_rcStem.SetRectEmpty();
  m_rcFull.SetRectEmpty();
  m_eDir = kUp;
  m_nLedgerLines = 0;
  m_rcLedgerLines.SetRectEmpty();
  m_aBeamInfo[0] = m_aBeamInfo[1] = TBeamInfo();
  m_aFirstBeam[0].Clear();
  m_aFirstBeam[1].Clear();
  m_nNotes = 0;
  m_aNoteTries.clear();
  m_rcNotes.SetRectEmpty();
  m_rcNotesExt.SetRectEmpty();
  m_bSolid = 1;
  m_bWhole = false;
  for (int i = 0; i < kMaxNotes; ++i) {
    m_aNotes[i].Clear();
    m_apNotes[i] = nullptr;
  }
  m_anSideNotes[0] = m_anSideNotes[1] = 0;
  m_nDots = 0;
  m_xDotsRight = 0;
  for (CRect& r : m_arcArticulation) r.SetRectEmpty();
  m_nArticulation = 0;
  m_nFlagKind = 1;
  m_nFlags = 0;
  m_rcFlag.SetRectEmpty();
  m_bQuick = false;
}

CLocNote& CLocStem::GetLocNote(int n) {
  if (n < 0 || n >= kMaxNotes) throw CLocExc_BadNumNote(n);
  return m_aNotes[n];
}

const CLocNote& CLocStem::GetLocNote(int n) const {
  if (n < 0 || n >= kMaxNotes) throw CLocExc_BadNumNote(n);
  return m_aNotes[n];
}

// The count goes up at once, so a caller that then rejects the note has to give the slot back with
// EmptyLocNote. The slot may still hold an earlier note's data; AddNote clears it and InsertNote
// overwrites it.
CLocNote& CLocStem::GetEmptyLocNote() {
  if (m_nNotes >= kNoteCapacity) throw CLocExc_NoEmptyNote();
  return m_aNotes[m_nNotes++];
}

void CLocStem::EmptyLocNote() {
  if (m_nNotes <= 0) throw CLocExc_NoTakenNote();
  --m_nNotes;
}

void CLocStem::InsertNote(const CLocNote& note, bool calcRect) {
  CLocNote& slot = GetEmptyLocNote();
  slot = note;
  // A caller adding several notes can pass false and compute the rectangles once at the end.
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
  if (i < 0 || i >= m_nNotes) throw CLocExc_BadNumNote(i);
  if (fixPointers) {
    for (int k = 0; k < m_nNotes; ++k)
      if (m_apNotes[k] == &m_aNotes[i]) {
        for (int j = k; j + 1 < kMaxNotes; ++j) m_apNotes[j] = m_apNotes[j + 1];
        m_apNotes[kMaxNotes - 1] = nullptr;
        m_apNotes[m_nNotes - 1] = nullptr;
        break;
      }
  }
  // The side is read before the shift below overwrites slot i. The count can lag behind the notes,
  // since insertion does not raise it, hence the stop at zero.
  int& side = m_anSideNotes[m_aNotes[i].m_left ? kLeft : kRight];
  if (side > 0) --side;
  for (int k = i; k + 1 < m_nNotes; ++k) m_aNotes[k] = m_aNotes[k + 1];
  --m_nNotes;
  m_aNotes[m_nNotes].Clear();
}

void CLocStem::InsertWholeNoteHead(int step, const CRect& rect) {
  // The same capacity as every other insertion: the sixteenth slot stays free.
  CLocNote& note = GetEmptyLocNote();
  note.SetWholeNoteHead(step, rect);
  m_bWhole = true;
  // The first head replaces the box instead of joining it: AddRectToFull compares plain edges, so
  // a cleared box at (0, 0) would stretch the result to the page origin.
  if (m_nNotes == 1)
    m_rcFull = rect;
  else
    AddRectToFull(rect);
  m_rcNotes = m_rcFull;
  m_rcStem = m_rcFull;
  m_bValid = 1;
}

// Works from the stored side counts, so they must be current. With 2 left and 3 right notes,
// removing the left gives first 0 and end 2: slots 2 to 4 move to 0 to 2, slots 3 and 4 are
// cleared and 3 notes remain.
void CLocStem::RemoveNotesFromDir(THorzDirection side) {
  const int n = m_anSideNotes[side];
  if (n <= 0) return;
  const int first = side == kLeft ? 0 : m_anSideNotes[kLeft];
  const int end = first + n > m_nNotes ? m_nNotes : first + n;
  const int removed = end - first;
  for (int k = first; k + removed < m_nNotes; ++k) m_aNotes[k] = m_aNotes[k + removed];
  for (int k = m_nNotes - removed; k < m_nNotes; ++k) m_aNotes[k].Clear();
  m_nNotes -= removed;
  m_anSideNotes[side] = 0;
  // The slots have shifted, so the list is rebuilt in slot order, which is pitch order when the
  // remaining side's run was already sorted.
  for (int k = 0; k < kMaxNotes; ++k) m_apNotes[k] = k < m_nNotes ? &m_aNotes[k] : nullptr;
  CalcFullRect(1);
}

void CLocStem::RemoveNotesOneKind(int kind) {
  const int solid = kind == 0 ? 1 : 0;
  bool removed = false;
  // Runs backwards because RemoveNote moves the later slots down; the indices still to be visited
  // stay valid.
  for (int i = m_nNotes - 1; i >= 0; --i)
    if ((m_aNotes[i].m_solid != 0) == (solid != 0)) {
      RemoveNote(i, false);
      removed = true;
    }
  if (removed) CalcFullRect(1);
}

// A merge, not a full sort: each side's run must already be in descending pitch. Left 134, 130 and
// right 134, 131 come out as right 134, left 134, right 131, left 130.
void CLocStem::SortNotesByPitch() {
  int left = 0;
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_left) ++left;
  m_anSideNotes[kLeft] = left;
  m_anSideNotes[kRight] = m_nNotes - left;
  int l = 0, r = left, k = 0;
  while (l < left || r < m_nNotes) {
    if (l < left && (r >= m_nNotes || m_aNotes[l].m_step > m_aNotes[r].m_step))
      m_apNotes[k++] = &m_aNotes[l++];
    else
      m_apNotes[k++] = &m_aNotes[r++];
  }
  for (; k < kMaxNotes; ++k) m_apNotes[k] = nullptr;
}

void CLocStem::SortWholeNotesByPitch() {
  for (int k = 0; k < kMaxNotes; ++k) m_apNotes[k] = k < m_nNotes ? &m_aNotes[k] : nullptr;
  // An exchange sort on the pointers: after pass i, entry i holds the lowest remaining pitch. The
  // order is the reverse of SortNotesByPitch, so readers of the list must know which sort ran
  // last.
  for (int i = 0; i + 1 < m_nNotes; ++i)
    for (int j = i; j < m_nNotes; ++j)
      if (m_apNotes[i]->m_step > m_apNotes[j]->m_step) {
        CLocNote* t = m_apNotes[i];
        m_apNotes[i] = m_apNotes[j];
        m_apNotes[j] = t;
      }
}

bool CLocStem::HasNote(int step) const {
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_step == step) return true;
  return false;
}

// Returns a slot index, or -1 without notes. On a tie the lower slot wins: for step 132 with notes
// at 130 and 134, the one stored first.
int CLocStem::GetNearestNote(int step) const {
  int best = -1, bestDistance = 0;
  for (int i = 0; i < m_nNotes; ++i) {
    const int d = std::abs(m_aNotes[i].m_step - step);
    if (best < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

bool CLocStem::HasLeftSolidNote() const {
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_left && m_aNotes[i].m_solid) return true;
  return false;
}

bool CLocStem::HasRightSolidNote() const {
  for (int i = 0; i < m_nNotes; ++i)
    if (!m_aNotes[i].m_left && m_aNotes[i].m_solid) return true;
  return false;
}

// Counts from the notes' own flags rather than m_anSideNotes, so the answer is right even before a
// sort.
int CLocStem::GetNumNotes(THorzDirection side) const {
  int n = 0;
  for (int i = 0; i < m_nNotes; ++i)
    if ((m_aNotes[i].m_left != 0) == (side == kLeft)) ++n;
  return n;
}

int CLocStem::GetNumNotesRecognizedBySolidVarnokNet() const {
  int n = 0;
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_foundByNet) ++n;
  return n;
}

bool CLocStem::IsInMeasure(const QZRECT* measure) const {
  return measure && m_rcStem.left >= measure->left && m_rcStem.right <= measure->right;
}

int CLocStem::GetYForEMFPitch(int pitch, int yTop, int yBottom) {
  // With the top line at 100 and the bottom at 140, pitch 132 gives 140 - 40 * 0.125 * 4 = 120,
  // the middle line. The 0.5 rounds to the nearest row for non-negative results.
  return static_cast<int>(yBottom - (yBottom - yTop) * 0.125 * (pitch - 128) + 0.5);
}

void CLocStem::AddRectToFull(const CRect& r) {
  if (r.left < m_rcFull.left) m_rcFull.left = r.left;
  if (r.top < m_rcFull.top) m_rcFull.top = r.top;
  if (r.right > m_rcFull.right) m_rcFull.right = r.right;
  if (r.bottom > m_rcFull.bottom) m_rcFull.bottom = r.bottom;
}

void CLocStem::CalcNotesRect() {
  // The stick turned inside out: any union with a real head replaces it.
  m_rcNotes = CRect(m_rcStem.right, m_rcStem.bottom, m_rcStem.left, m_rcStem.top);
  m_rcNotesExt = m_rcNotes;
  for (int i = 0; i < m_nNotes; ++i) {
    m_rcNotes.UnionRect(&m_rcNotes, &m_aNotes[i].m_notehead);
    if (m_aNotes[i].HasAccidental()) m_rcNotesExt.UnionRect(&m_rcNotesExt, &m_aNotes[i].m_accidental);
  }
  // The accidentals were gathered separately, so m_rcNotes stays the heads alone, which
  // DecideStemDir measures the free stick against.
  m_rcNotesExt.UnionRect(&m_rcNotesExt, &m_rcNotes);
  AddRectToFull(m_rcNotesExt);
}

void CLocStem::CalcFullRect(int withNotes) {
  if (withNotes && m_nNotes > 0) CalcNotesRect();
  // Restarts from the stick so that the box can shrink after a removal; AddRectToFull can only
  // enlarge it.
  m_rcFull = m_rcStem;
  m_rcFull.UnionRect(&m_rcFull, &m_rcNotesExt);
  if (m_nDots > 0 && m_xDotsRight > m_rcFull.right) m_rcFull.right = m_xDotsRight;
  if (m_nArticulation != -1) m_rcFull.UnionRect(&m_rcFull, &m_arcArticulation[0]);
  if (m_nFlags > 0) m_rcFull.UnionRect(&m_rcFull, &m_rcFlag);
}

// Beams decide first, the up end before the down end; the head sides count only without them.
// Heads on both sides need a current m_rcNotes: a stick from 100 to 180 with heads from 150 to 175
// has 50 rows free above and 5 below, so it points up. Equal ends give down, as does a stem
// without notes.
void CLocStem::DecideStemDir() {
  if (m_aBeamInfo[kUp].m_nLeft >= 1 || m_aBeamInfo[kUp].m_nRight >= 1) {
    m_eDir = kUp;
  } else if (m_aBeamInfo[kDown].m_nLeft >= 1 || m_aBeamInfo[kDown].m_nRight >= 1) {
    m_eDir = kDown;
  } else if (GetNumNotes(kLeft) == 0) {
    m_eDir = kDown;
  } else if (GetNumNotes(kRight) > 0) {
    // Both sides: the end with the longer free stick carries the beams.
    m_eDir = m_rcNotes.top - m_rcStem.top <= m_rcStem.bottom - m_rcNotes.bottom ? kDown : kUp;
  } else {
    m_eDir = kUp;
  }
}

bool CLocStem::IsAnyBeamRecognized() const {
  return m_aBeamInfo[0].m_nLeft > 0 || m_aBeamInfo[0].m_nRight > 0 || m_aBeamInfo[1].m_nLeft > 0 ||
         m_aBeamInfo[1].m_nRight > 0;
}

// Positions are centred on 132 for any line count: n lines run from 133 - n to 131 + n, so five
// lines give 128 to 136. An unusable count returns that centre.
int CLocStem::CalculatePitch(const CLocStaveParams& params, const StaveVCut& cut, int y) {
  const int n = cut.lineCount;
  if (n <= 0 || n > kMaxCutLines) return 132;
  const float h = float(params.GetLineDistance()) * 0.5f;
  const float fy = float(y);
  const float top = float(cut.y[0]), bottom = float(cut.y[n - 1]);
  // For lines at 100 to 180 and h = 10, row 80 gives 130 + 5 + int(30 / 10) = 138, the first
  // ledger line above; row 200 below gives 132 - 5 - int(15 / 10) = 126.
  if (fy < top - h) return 130 + n + int((top + h - fy) / h);
  if (fy > bottom + h) return 132 - n - int((fy - bottom - h / 2) / h);
  // Walk up from the bottom line; equal distances move on upwards.
  int p = 132 - n;
  // D is the distance to the space p, L to line k and S to the space above that line. With the
  // same lines, row 168 passes the bottom line (L 12, S 2), then meets D 2 against L 8 at the next
  // line and returns 129.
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
  // The column and the line count are set before the cut is requested, and the resulting cut is
  // measured at the rectangle's middle row.
  cut.x = (r.left + r.right) / 2;
  cut.lineCount = 5;
  CStaffCuts(none).GetStaveCutForDescr(cut, *stave);
  return CalculatePitch(params, cut, (r.top + r.bottom) / 2);
}
