// Dividing a stick between two voices, and re-pitching the notes of a stem
// that stands on two staves.
#include <algorithm>
#include <vector>

#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"

namespace {
int CentreY(const CLocNote& n) { return (n.m_notehead.top + n.m_notehead.bottom) / 2; }
bool HasBeams(const CLocStem::TBeamInfo& b) { return b.m_nLeft > 0 || b.m_nRight > 0; }
}  // namespace

// Two signs mark a shared stick: beams at both of its ends, or heads on both sides with the stick
// running past the note group by at least 3/8 of the stave height at the top and at the bottom.
// With a stave 32 rows high that is 12 rows. A stem with one note or none has nothing to share
// out.
int CLocStem::IsToDivide(const CLocStaveParams& params) const {
  if (m_nNotes <= 1) return 0;
  if (HasBeams(m_aBeamInfo[kUp]) && HasBeams(m_aBeamInfo[kDown])) return 1;
  int left = 0;
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_left) ++left;
  const int h = params.GetStaveHeight();
  if (left > 0 && left < m_nNotes && m_rcStem.bottom - m_rcNotes.bottom >= 3 * h / 8 &&
      m_rcNotes.top - m_rcStem.top >= 3 * h / 8)
    return 1;
  return 0;
}

// The common last step of the divisions: this stem keeps the upper part, pointing up, and other
// becomes the lower part, pointing down. move is indexed like m_aNotes and needs an entry for each
// note. Whatever other held before is cleared.
void CLocStem::MoveLowerPart(CLocStem& other, int thisBottom, int otherTop, const bool* move) {
  other.Clear();
  other.SetLocPage(m_pLocPage);
  other.m_bValid = 1;
  other.m_bDuplicated = m_bDuplicated;
  other.m_rcFull = m_rcStem;
  other.m_rcStem = m_rcStem;
  // other takes the full stick first and is then cut at the top. Shortening this stem before the
  // copy would lose the lower end.
  other.m_rcStem.top = otherTop;
  m_rcStem.bottom = thisBottom;
  // The beams at the lower end belong to the lower stem.
  other.m_aBeamInfo[kDown] = m_aBeamInfo[kDown];
  // The counts are zeroed once copied, or both stems would claim the lower beams.
  m_aBeamInfo[kDown].m_nLeft = m_aBeamInfo[kDown].m_nRight = 0;
  other.m_aFirstBeam[kDown] = m_aFirstBeam[kDown];
  m_aFirstBeam[kDown].Clear();
  for (int i = 0; i < m_nNotes; ++i)
    if (move[i]) other.InsertNote(m_aNotes[i], false);
  // The copies are made before the removal, and the removal runs backwards so that the indexes
  // still to be tested keep matching move.
  for (int i = m_nNotes - 1; i >= 0; --i)
    if (move[i]) RemoveNote(i, false);
  CalcNotesRect();
  other.CalcNotesRect();
  m_eDir = kUp;
  other.m_eDir = kDown;
  SortNotesByPitch();
  other.SortNotesByPitch();
}

// Returns the row that parts the voices: heads centred at or above it stay, those below it go. It
// tries a shared pitch if unison is set, then a break in the stick, then the spacing of the heads.
// unisonPitch stays -1 unless a shared pitch decided.
int CLocStem::ChooseSplit(bool unison, int* unisonPitch) {
  *unisonPitch = -1;
  if (unison)
    for (int i = 1; i < m_nNotes; ++i)
      for (int j = 0; j < i; ++j)
        if (m_aNotes[i].m_step == m_aNotes[j].m_step) {
          *unisonPitch = m_aNotes[i].m_step;
          return (CentreY(m_aNotes[i]) + CentreY(m_aNotes[j]) + 1) / 2;
        }
  // A break in the stick between the heads: the two voices meet there. The
  // split keeps at least one head on each side.
  int yStart, yEnd;
  if (m_nNotes > 0 && FindBreak(1, m_rcNotes.top, m_rcNotes.bottom, m_rcStem.left, m_rcStem.right - 1, yStart, yEnd)) {
    int s = (yStart + yEnd) / 2;
    int top = CentreY(m_aNotes[0]), bottom = top;
    for (int i = 1; i < m_nNotes; ++i) {
      top = std::min(top, CentreY(m_aNotes[i]));
      bottom = std::max(bottom, CentreY(m_aNotes[i]));
    }
    // With centres at 40 and 60, a break at row 30 gives 41 and one at row 70 gives 59, so in both
    // cases 40 stays and 60 moves.
    if (top > s) s = top + 1;
    else if (bottom <= s) s = bottom - 1;
    return s;
  }
  // Halfway between the two centres, rounded up: 40 and 61 give 51.
  if (m_nNotes == 2) return (CentreY(m_aNotes[0]) + CentreY(m_aNotes[1]) + 1) / 2;
  std::vector<int> c;
  for (int i = 0; i < m_nNotes; ++i) c.push_back(CentreY(m_aNotes[i]));
  std::sort(c.begin(), c.end());
  size_t best = 0;
  for (size_t k = 1; k + 1 < c.size(); ++k)
    if (c[k + 1] - c[k] < c[best + 1] - c[best]) best = k;
  return c.size() >= 2 ? (c[best] + c[best + 1]) / 2 : m_rcStem.bottom;
}

void CLocStem::Divide(CLocStem& other) {
  int filled = 0;
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_solid) ++filled;
  // Solid and open heads on one stick cannot share a duration, so a mixture is parted by kind and
  // not by position.
  if (filled > 0 && filled < m_nNotes) {
    DivideByKind(other);
    return;
  }
  int pitch;
  const int s = ChooseSplit(true, &pitch);
  bool move[kMaxNotes] = {};
  // At a shared pitch the head right of the stick goes to the lower voice even if its centre is
  // not below the split.
  for (int i = 0; i < m_nNotes; ++i)
    move[i] = CentreY(m_aNotes[i]) > s || (m_aNotes[i].m_step == pitch && !m_aNotes[i].m_left);
  MoveLowerPart(other, s, s + 1, move);
}

void CLocStem::DivideByKind(CLocStem& other) {
  CRect filledRect(0, 0, 0, 0), openRect(0, 0, 0, 0);
  int filledLeft = 0, filledRight = 0, left = 0, right = 0, sum = 0;
  for (int i = 0; i < m_nNotes; ++i) {
    const CLocNote& n = m_aNotes[i];
    CRect& r = n.m_solid ? filledRect : openRect;
    // UnionRect ignores an empty rectangle, so the zero start does not stretch the result to the
    // page corner.
    r.UnionRect(&r, &n.m_notehead);
    (n.m_left ? left : right) += 1;
    if (n.m_solid) (n.m_left ? filledLeft : filledRight) += 1;
    sum += n.m_notehead.Height();
  }
  const int n = m_nNotes;
  // This leaves before MoveLowerPart, so both stems stay as they were.
  if (sum < 1 || n < 1 || filledRect.IsRectEmpty() || openRect.IsRectEmpty()) return;
  // Half the rounded mean head height: heights 10, 11 and 12 give 11, then 5.
  const int half = ((sum + n / 2) / n) / 2;
  // Heads of a stem pointing down hang right of the stick. The solid heads therefore need one on
  // the right and must not own all the left ones; then one further sign has to agree.
  const bool filledDown = filledRight > 0 && filledLeft < left &&
                          (filledLeft == 0 || filledRight == right || openRect.bottom <= filledRect.bottom);
  int thisBottom, otherTop;
  if (filledDown) {
    // Each stick ends about the centre of its own outermost head, so the two may overlap where the
    // voices cross.
    otherTop = filledRect.top + half;
    thisBottom = openRect.bottom - half;
  } else {
    thisBottom = filledRect.bottom - half;
    otherTop = openRect.top + half;
  }
  bool move[kMaxNotes] = {};
  for (int i = 0; i < m_nNotes; ++i) move[i] = (m_aNotes[i].m_solid != 0) == filledDown;
  MoveLowerPart(other, thisBottom, otherTop, move);
}

// pitch should be the step of a note in the cluster: the first such head and the heads centred no
// lower than its bottom edge stay here.
void CLocStem::DivideWholeNoteCluster(CLocStem& other, int pitch) {
  int s = 0;
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_step == pitch) {
      s = m_aNotes[i].m_notehead.bottom;
      break;
    }
  bool move[kMaxNotes] = {};
  for (int i = 0; i < m_nNotes; ++i) move[i] = CentreY(m_aNotes[i]) > s;
  // The lower notes go over as whole noteheads.
  CLocStem lower(m_pLocPage, true);
  for (int i = 0; i < m_nNotes; ++i)
    if (move[i]) lower.InsertWholeNoteHead(m_aNotes[i].m_step, m_aNotes[i].m_notehead);
  bool none[kMaxNotes] = {};
  for (int i = m_nNotes - 1; i >= 0; --i)
    if (move[i]) RemoveNote(i, false);
  // MoveLowerPart clears other and here shares out just the stick and beams, so the saved lower
  // notes can go in only afterwards.
  MoveLowerPart(other, s, s + 1, none);
  for (int i = 0; i < lower.m_nNotes; ++i) other.InsertNote(lower.m_aNotes[i], false);
  other.CalcNotesRect();
  other.SortNotesByPitch();
}

void CLocStem::DivideWholeNoteCluster(CLocStem& other) {
  int pitch;
  // No unison test here; the split comes from a break or the spacing.
  const int s = ChooseSplit(false, &pitch);
  bool move[kMaxNotes] = {};
  for (int i = 0; i < m_nNotes; ++i) move[i] = CentreY(m_aNotes[i]) > s;
  CLocStem lower(m_pLocPage, true);
  for (int i = 0; i < m_nNotes; ++i)
    if (move[i]) lower.InsertWholeNoteHead(m_aNotes[i].m_step, m_aNotes[i].m_notehead);
  bool none[kMaxNotes] = {};
  for (int i = m_nNotes - 1; i >= 0; --i)
    if (move[i]) RemoveNote(i, false);
  MoveLowerPart(other, s, s + 1, none);
  for (int i = 0; i < lower.m_nNotes; ++i) other.InsertNote(lower.m_aNotes[i], false);
  other.CalcNotesRect();
  other.SortNotesByPitch();
}

// Notes lying on the other stave take their pitch from duplicate, the reading made against that
// stave. upper tells that it is the upper one.
void CLocStem::JoinWithDuplication(const CLocStaveParams& params, const CLocStem& duplicate,
                                   const CLocStaveParams& duplicateParams, int upper) {
  (void)params;
  m_bDuplicated = false;
  if (m_nNotes < 2 || !duplicateParams.GetStaveDescr()) return;
  const CPoint tl = duplicateParams.GetTopLeft();
  const int height = duplicateParams.GetStaveHeight();
  const int top = tl.y + int(duplicateParams.GetSlope() * (m_rcStem.left - tl.x));
  const int bottom = top + height;
  // One pitch step is an eighth of the stave height, rounded: 66 rows give 8. The minimum of 1
  // keeps the division below from dividing by zero.
  const int step = std::max((height + 4) / 8, 1);
  SortNotesByPitch();
  // Every note is visited, and every note of the duplicate is a candidate:
  // a note left out would keep the pitch of the wrong stave.
  for (int v = 0; v < m_nNotes; ++v) {
    CLocNote& n = *m_apNotes[upper ? v : m_nNotes - 1 - v];
    const int c = CentreY(n);
    const int hh = n.m_notehead.Height() / 2;
    // Notes more than half a head outside the other stave keep their pitch and staff.
    if (c < top - hh || c > bottom + hh) continue;
    n.m_staffShift = upper ? -1 : 1;
    int best = -1, bestScore = 0;
    for (int k = 0; k < duplicate.m_nNotes; ++k) {
      CRect common;
      if (!common.IntersectRect(&duplicate.m_aNotes[k].m_notehead, &n.m_notehead)) continue;
      const int score = common.Width() + common.Height();
      if (best < 0 || score > bestScore) {
        best = k;
        bestScore = score;
      }
    }
    // Without an overlapping head the pitch is measured from the bottom line, step 128. With
    // bottom 200, step 8 and a centre at 184 it is 128 + (16 + 4) / 8 = 130.
    n.m_step = best >= 0 ? duplicate.m_aNotes[best].m_step : 128 + (bottom - c + step / 2) / step;
  }
}
