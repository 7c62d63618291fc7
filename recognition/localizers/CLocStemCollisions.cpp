// Corrections of one stem after its heads were recognised, and the rules
// between two neighbouring stems whose heads, accidentals or flags collide.
#include <algorithm>
#include <cstdlib>

#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"

namespace {
// Edges that merely touch do not count, since right and bottom are exclusive.
bool CollisionMeets(const CRect& a, const CRect& b) {
  CRect c;
  return c.IntersectRect(&a, &b) != 0;
}
// Disjoint rectangles give an empty one with zero width and height, so callers can compare the
// size of the overlap without a separate test.
CRect Common(const CRect& a, const CRect& b) {
  CRect c(0, 0, 0, 0);
  if (!c.IntersectRect(&a, &b)) c.SetRectEmpty();
  return c;
}
// The side a note must lie on: left of an up stem, right of a down stem.
bool NormalSide(const CLocNote& n, CLocStem::TVertDirection dir) {
  return dir == CLocStem::kUp ? n.m_left != 0 : n.m_left == 0;
}
}  // namespace

// Walks the heads from the stem's note end, accepts those whose side of the stick fits, and
// removes the others. With `keep`, heads whose state is 0 stay even if rejected, so that only
// heads in a collision can go. Returns 1 if a head was removed; the stem may then have none left,
// which callers must test.
int CLocStem::CorrectNotes(const TCollisions* keep) {
  if (m_nNotes == 0) return 0;
  // A lone head has no neighbour to justify the wrong side, so `keep` is not consulted here and
  // the stem can end up empty.
  if (m_nNotes == 1) {
    if (NormalSide(m_aNotes[0], m_eDir)) return 0;
    RemoveNote(0, false);
    SortNotesByPitch();
    CalcFullRect(1);
    return 1;
  }
  SortNotesByPitch();
  int kept[kMaxNotes];
  for (int i = 0; i < kMaxNotes; ++i) kept[i] = 1;
  const CLocNote* last = nullptr;
  bool rejected = false;
  // From the stem's note end: an up stem from its lowest note upwards.
  for (int v = 0; v < m_nNotes; ++v) {
    const CLocNote* n = m_apNotes[m_eDir == kUp ? m_nNotes - 1 - v : v];
    // m_apNotes points into m_aNotes, so this difference is the storage slot. `kept`, `keep` and
    // RemoveNote use slots, not the pitch order of the walk.
    const int slot = int(n - m_aNotes);
    bool accept;
    if (!last) {
      accept = NormalSide(*n, m_eDir);
    } else {
      // Compared with the last accepted head, not the last one seen. On an up stem, heads one step
      // apart lying left, right, left all pass; if the second also lay left it would be rejected,
      // and the third, now two steps from the first, would be judged by its side alone.
      const int gap = std::abs(n->m_step - last->m_step);
      const bool sameSide = (n->m_left != 0) == (last->m_left != 0);
      if (gap == 0) accept = false;
      else if (gap == 1) accept = !sameSide;  // a second straddles the stick
      else accept = NormalSide(*n, m_eDir);
    }
    if (accept) last = n;
    else {
      kept[slot] = 0;
      rejected = true;
    }
  }
  // The rejections are undone only after the walk, so a head restored here did not serve as a
  // neighbour for the others.
  if (keep && rejected)
    for (int i = 0; i < m_nNotes; ++i)
      if (keep[i] == 0) kept[i] = 1;
  bool removed = false;
  // Runs downwards so that the slots still to be visited lie below the one removed.
  for (int i = m_nNotes - 1; i >= 0; --i)
    if (!kept[i]) {
      RemoveNote(i, false);
      removed = true;
    }
  SortNotesByPitch();
  if (removed) {
    CalcFullRect(1);
    // The heads that voted for the direction have changed. A new direction changes what NormalSide
    // accepts, which is why a further call can reject more heads.
    DecideStemDir();
  }
  return removed ? 1 : 0;
}

// Returns 1 as soon as a check fails the stem, 0 once all corrections have run. The direction is
// decided first because CorrectNotes judges the sides by it.
int CLocStem::Correct(CLocStaveParams& params) {
  DecideStemDir();
  CorrectNotes(nullptr);
  if (m_nNotes == 0) return 1;
  int filled = 0;
  for (int i = 0; i < m_nNotes; ++i)
    if (m_aNotes[i].m_solid) ++filled;
  // `filled` is not counted again after this call, so a stem that had both kinds goes on with
  // m_bSolid set to 1.
  if (filled > 0 && filled < m_nNotes) RemoveNotesOneKind(1);
  SortNotesByPitch();
  const int H = params.GetStaveHeight();
  const CLocNote& highest = *m_apNotes[0];
  const CLocNote& lowest = *m_apNotes[m_nNotes - 1];
  // A stick shorter than about three quarters of the stave height must point the way its free part
  // does. For a stave height of 40 the limit is 30 rows. With 4 rows free above the heads and 15
  // below, only a down stem passes; equal parts pass either way.
  if (m_rcStem.Height() < (3 * H + 2) / 4) {
    const int a = highest.m_notehead.top - m_rcStem.top, b = m_rcStem.bottom - lowest.m_notehead.bottom;
    if ((a < b && m_eDir != kDown) || (a > b && m_eDir != kUp)) return 1;
  }
  // A single head must leave a quarter of the stave height free at the stem's far end. With a
  // stave height of 40, the head of a down stem has to end at least 10 rows above the stick's
  // bottom.
  if (m_nNotes == 1) {
    const int q = (H + 2) / 4;
    const CRect& h = m_aNotes[0].m_notehead;
    if (m_eDir == kDown && h.bottom > m_rcStem.bottom - q) return 1;
    if (m_eDir == kUp && h.top < m_rcStem.top + q) return 1;
  }
  m_bSolid = filled > 0 ? 1 : 0;
  if (m_rcStem.Height() <= (3 * H + 4) / 8) return 1;
  UnifyDots();
  // Filled heads inside the flag are parts of the flag.
  int solid = 0;
  for (int i = 0; i < m_nNotes; ++i) solid += m_aNotes[i].m_solid != 0;
  if (solid >= 2 && m_nFlags >= 1) {
    // The bound on m_nNotes keeps the last head, even when it lies in the flag.
    for (int i = m_nNotes - 1; i >= 0 && m_nNotes > 1; --i) {
      const CRect& h = m_aNotes[i].m_notehead;
      // Only a filled head with more than half its height in the flag's rows is a candidate. The
      // next two tests spare heads far from the flag end: with a head 10 rows high and an up stick
      // starting at row 100, a head whose top is below row 115 stays.
      if (!m_aNotes[i].m_solid || Common(h, m_rcFlag).Height() * 2 <= h.Height()) continue;
      if (m_eDir == kUp && h.top > m_rcStem.top + 1.5 * h.Height()) continue;
      if (m_eDir == kDown && h.bottom < m_rcStem.bottom - 1.5 * h.Height()) continue;
      RemoveNote(i, false);
    }
    // The heads' rectangle must be renewed before it is used to stretch the stick below.
    CalcNotesRect();
    SortNotesByPitch();
  }
  // The stick reaches to its heads.
  bool changed = false;
  // Only the note end is stretched; the free end, where flags and beams sit, stays as it was
  // found.
  if (m_eDir == kUp && m_rcNotes.bottom > m_rcStem.bottom) {
    m_rcStem.bottom = m_rcNotes.bottom;
    changed = true;
  }
  if (m_eDir == kDown && m_rcNotes.top < m_rcStem.top) {
    m_rcStem.top = m_rcNotes.top;
    changed = true;
  }
  if (changed) CalcFullRect(0);
  RecognizeArticulation(params);
  if ((m_nArticulation & kPortatoBits) && m_nLedgerLines > 0) CorrectPortatoLedgerCollision(m_rcLedgerLines, params);
  return 0;
}

// Rates the stem from 0 to 2: one point for a stick long enough, one for a shape that agrees with
// the sides of its heads. CorrectNoteNoteCollision compares the two ratings to choose the stem
// that gives way.
int CLocStem::StemQualityInCollision(const CLocStaveParams& params, const CLocStem& other) const {
  const int H = params.GetStaveHeight();
  const int base = m_rcStem.Height() > (4 * H + 6) / 7 ? 1 : 0;
  const int q = (H + 2) / 4;
  // The free stick above and below the heads. For a stave height of 40, q is 10: 30 rows free
  // above and 3 below make an up shape, while a part of exactly 10 rows makes neither shape.
  const int a = m_rcNotes.top - m_rcStem.top, b = m_rcStem.bottom - m_rcNotes.bottom;
  const bool upShape = b < q && a > q, downShape = a < q && b > q;
  int left = 0;
  for (int i = 0; i < m_nNotes; ++i) left += m_aNotes[i].m_left != 0;
  const int right = m_nNotes - left;
  // Equal numbers of heads on both sides satisfy either shape.
  if ((upShape && left >= right) || (downShape && right >= left)) return base + 1;
  // An up stem running into the flag of a down stem can have a long part below its heads, which
  // spoils the up shape; it still earns the point.
  if (m_eDir == kUp && other.m_eDir == kDown && other.m_nFlags >= 1 && CollisionMeets(other.m_rcFlag, m_rcStem) && b > q)
    return base + 1;
  return base;
}

// Fills one state per storage slot: 0 for no collision, 1 for a head at the same step as one of
// the other stem, 2 for an overlap at different steps. It also shares accidentals between equal
// heads, so it is not a pure query.
int CLocStem::IsNotesCollision(CLocStem& other, const CRect& area, TCollisions* mine, TCollisions* theirs,
                               int& nSame, int& nOverlap, int& minPitch, int& maxPitch) {
  nSame = nOverlap = 0;
  // Without a shared step these stay at 255 and 0, so the pitches mean something only when nSame
  // is above 0.
  minPitch = 255;
  maxPitch = 0;
  std::fill(mine, mine + kMaxNotes, 0);
  std::fill(theirs, theirs + kMaxNotes, 0);
  bool gotMine = false, gotTheirs = false;
  for (int i = 0; i < m_nNotes; ++i) {
    CLocNote& a = m_aNotes[i];
    if (!CollisionMeets(a.m_notehead, area)) continue;
    for (int j = 0; j < other.m_nNotes; ++j) {
      CLocNote& b = other.m_aNotes[j];
      const CRect c = Common(a.m_notehead, b.m_notehead);
      // Slight contact is ignored. For a head 20 wide and 12 high, the overlap must be at least 4
      // columns and 2 rows.
      if (c.IsRectEmpty() || c.Width() < a.m_notehead.Width() / 5 || c.Height() < a.m_notehead.Height() / 6) continue;
      if (a.m_step == b.m_step) {
        ++nSame;
        // May overwrite a 2 set by an earlier pair: a shared step outranks an overlap.
        mine[i] = theirs[j] = 1;
        minPitch = std::min(minPitch, a.m_step);
        maxPitch = std::max(maxPitch, a.m_step);
        // Both heads get the accidental, so it survives whichever stem later loses the shared
        // head.
        if (a.HasAccidental() && !b.HasAccidental()) {
          b.CopyAccidental(a);
          gotTheirs = true;
        } else if (b.HasAccidental() && !a.HasAccidental()) {
          a.CopyAccidental(b);
          gotMine = true;
        }
        break;
      }
      // nOverlap counts heads of this stem, not pairs: one head over two others adds one.
      if (mine[i] == 0) {
        mine[i] = 2;
        ++nOverlap;
      }
      if (theirs[j] == 0) theirs[j] = 2;
    }
  }
  if (gotMine) CalcFullRect(1);
  if (gotTheirs) other.CalcFullRect(1);
  return nSame > 0 || nOverlap > 0;
}

// Only shortens: a limit beyond the present end changes nothing. Returns 1 if heads were lost, not
// when the stick alone was cut.
int CLocStem::CutStem(int top, int bottom) {
  bool changed = false;
  if (m_rcStem.top < top) {
    m_rcStem.top = top;
    changed = true;
  }
  if (m_rcStem.bottom > bottom) {
    m_rcStem.bottom = bottom;
    changed = true;
  }
  if (!changed) return 0;
  bool removed = false;
  for (int i = m_nNotes - 1; i >= 0; --i) {
    const CRect& h = m_aNotes[i].m_notehead;
    // A head must reach into the stick by more than about a sixth of its height. One on rows 100
    // to 111 has a shrink of 2, so it is removed when the stick's bottom is 102 and stays when it
    // is 103.
    const int shrink = (h.Height() + 3) / 6;
    if (h.top + shrink < m_rcStem.bottom && h.bottom - shrink > m_rcStem.top) continue;
    RemoveNote(i, false);
    removed = true;
  }
  SortNotesByPitch();
  if (removed && m_nNotes > 0) CalcFullRect(1);
  return removed ? 1 : 0;
}

// Returns 1 when a whole stem has to go, with `which` 1 for this stem and 0 for the other; on 0
// `which` is not set. Heads on the wrong side go first, then the ratings decide, and last the
// sticks are cut and a shared head is assigned.
int CLocStem::CorrectNoteNoteCollision(CLocStem& other, int& which, const CLocStaveParams& params) {
  if (Common(m_rcNotes, other.m_rcNotes).IsRectEmpty()) return 0;
  // Held by value for the whole call, so later tests use the same area although the heads'
  // rectangles shrink.
  const CRect area = Common(m_rcNotes, other.m_rcNotes);
  TCollisions mine[kMaxNotes], theirs[kMaxNotes];
  int nSame, nOverlap, minPitch, maxPitch;
  for (;;) {
    if (!IsNotesCollision(other, area, mine, theirs, nSame, nOverlap, minPitch, maxPitch)) return 0;
    const int a = CorrectNotes(mine);
    if (m_nNotes == 0) {
      which = 1;
      return 1;
    }
    const int b = other.CorrectNotes(theirs);
    if (other.m_nNotes == 0) {
      which = 0;
      return 1;
    }
    // Another round is made only after a removal, so the loop ends. It also means the states and
    // slots still match below.
    if (!a && !b) break;
  }
  const int qa = StemQualityInCollision(params, other), qb = other.StemQualityInCollision(params, *this);
  if (m_eDir == other.m_eDir) {
    bool thisLoses;
    // At equal ratings the left one of two up stems and the right one of two down stems loses.
    if (qa != qb) thisLoses = qa < qb;
    else if (m_eDir == kUp) thisLoses = m_rcStem.left <= other.m_rcStem.left;
    else thisLoses = m_rcStem.left >= other.m_rcStem.left;
    CLocStem& loser = thisLoses ? *this : other;
    const THorzDirection wrong = m_eDir == kUp ? kRight : kLeft;
    const int onWrong = loser.GetNumNotes(wrong);
    // If the loser has heads on both sides, giving up those on the wrong side is enough and the
    // stem survives.
    if (onWrong > 0 && onWrong < loser.m_nNotes) {
      loser.SortNotesByPitch();
      loser.RemoveNotesFromDir(wrong);
      return 0;
    }
    which = thisLoses ? 1 : 0;
    return 1;
  }
  if (qa != qb) {
    const bool thisLoses = qa < qb;
    CLocStem& loser = thisLoses ? *this : other;
    const TCollisions* state = thisLoses ? mine : theirs;
    // The weaker of two opposite stems gives up its colliding heads, both shared and overlapping,
    // and goes altogether only if none remain.
    for (int i = loser.m_nNotes - 1; i >= 0; --i)
      if (state[i] != 0) loser.RemoveNote(i, false);
    loser.SortNotesByPitch();
    if (loser.m_nNotes == 0) {
      which = thisLoses ? 1 : 0;
      return 1;
    }
    loser.CalcFullRect(1);
    return 0;
  }
  if (m_nNotes == 1 && other.m_nNotes == 1) {
    if (nSame == 1) return 0;  // two voices on one head
    // The shorter stick loses; at equal heights it is the other stem.
    which = m_rcStem.Height() < other.m_rcStem.Height() ? 1 : 0;
    return 1;
  }
  if (nSame < 1) return 0;
  // An up and a down stem whose sticks overlap at a shared head: each stick
  // is cut back to a break towards the other, as long as breaks are found.
  CLocStem& U = m_eDir == kUp ? *this : other;
  CLocStem& D = m_eDir == kUp ? other : *this;
  auto named = [this](const CLocStem& s) { return &s == this ? 1 : 0; };
  const int q = (params.GetStaveHeight() + 2) / 4;
  const int pageBottom = m_pLocPage ? m_pLocPage->GetHeight() - 1 : 0;
  // Every cut shortens a stick by two rows or more.
  const int passes = U.m_rcStem.bottom > D.m_rcStem.top ? U.m_rcStem.Height() + D.m_rcStem.Height() + 1 : 0;
  for (int pass = 0; pass < passes; ++pass) {
    int yStart, yEnd;
    bool cut = false;
    // Searches upwards from the up stick's bottom. If row 199 is broken, rows 198 to 190 are whole
    // and 189 is broken, yEnd is 190 and the exclusive bottom becomes 191.
    if (U.FindBreak(0, U.m_rcStem.bottom, std::max<int>(D.m_rcStem.top - q, 0), U.m_rcStem.left, U.m_rcStem.right - 1,
                    yStart, yEnd)) {
      cut = true;
      U.CutStem(U.m_rcStem.top, yEnd + 1);
      if (U.m_nNotes == 0) {
        which = named(U);
        return 1;
      }
    }
    if (D.FindBreak(0, D.m_rcStem.top, std::min<int>(U.m_rcStem.bottom + q, pageBottom), D.m_rcStem.left,
                    D.m_rcStem.right - 1, yStart, yEnd)) {
      cut = true;
      // The top is inclusive, so yEnd itself is the new first row, with no offset as for the
      // bottom.
      D.CutStem(yEnd, D.m_rcStem.bottom);
      if (D.m_nNotes == 0) {
        which = named(D);
        return 1;
      }
    }
    if (!cut) break;
    if (!IsNotesCollision(other, area, mine, theirs, nSame, nOverlap, minPitch, maxPitch)) return 0;
    // No states are passed: after a cut every head is judged anew, not just those in the
    // collision.
    CorrectNotes(nullptr);
    if (m_nNotes == 0) {
      which = 1;
      return 1;
    }
    other.CorrectNotes(nullptr);
    if (other.m_nNotes == 0) {
      which = 0;
      return 1;
    }
    if (m_nNotes == 1 && other.m_nNotes == 1) {
      // CorrectNotes may have removed heads since the last count, so the shared step is checked
      // again.
      IsNotesCollision(other, area, mine, theirs, nSame, nOverlap, minPitch, maxPitch);
      if (nSame >= 1) return 0;
      which = m_rcStem.Height() < other.m_rcStem.Height() ? 1 : 0;
      return 1;
    }
  }
  if (nSame < 1) return 0;
  // The shared head is given to one of the two stems.
  CLocStem* B = this;
  // B is the stem that keeps the head at step p. A stem with a single head is B, since losing it
  // would leave that stem empty. If both have several, the other stem is B when it points down,
  // else this one.
  if ((m_nNotes > 1 && other.m_eDir == kDown) || other.m_nNotes == 1) B = &other;
  CLocStem* A = B == this ? &other : this;
  const TCollisions* stateA = A == this ? mine : theirs;
  const TCollisions* stateB = B == this ? mine : theirs;
  // With shared steps 3 and 5 and B pointing down, p is 5: A loses its head at 5 and B its head at
  // 3, so neither step is held twice.
  const int p = B->m_eDir == kDown ? maxPitch : minPitch;
  for (int i = A->m_nNotes - 1; i >= 0; --i)
    if (stateA[i] != 0 && A->m_aNotes[i].m_step == p) {
      A->RemoveNote(i, false);
      break;
    }
  for (int i = B->m_nNotes - 1; i >= 0; --i)
    if (stateB[i] != 0 && B->m_aNotes[i].m_step != p) B->RemoveNote(i, false);
  A->SortNotesByPitch();
  B->SortNotesByPitch();
  A->CalcFullRect(1);
  B->CalcFullRect(1);
  return 0;
}

// Lets the accidentals of the right stem cut the stick and remove heads of the left one. `which`
// names the left stem even when 0 is returned, and is left alone if the sticks share columns.
int CLocStem::CorrectNoteAccCollision(CLocStem& other, int& which, const CLocStaveParams& params) {
  const bool thisLeft = m_rcStem.right <= other.m_rcStem.left, thisRight = other.m_rcStem.right <= m_rcStem.left;
  if (!thisLeft && !thisRight) return 0;
  CLocStem& A = thisRight ? *this : other;  // its accidentals point left
  CLocStem& B = thisRight ? other : *this;
  which = &B == this ? 1 : 0;
  const int H = params.GetStaveHeight();
  const int s = (H + 4) / 8;
  for (int i = 0; i < A.m_nNotes; ++i) {
    const CLocNote& n = A.m_aNotes[i];
    if (!n.HasAccidental()) continue;
    const CRect& acc = n.m_accidental;
    if (CollisionMeets(acc, B.m_rcStem)) {
      // An accidental reaching the stick's top takes off the upper part, any other one all from
      // its top downwards. For a stick on 100 to 180, an accidental on 90 to 115 leaves 115 to
      // 180, one on 140 to 165 leaves 100 to 140.
      if (acc.top <= B.m_rcStem.top) B.m_rcStem.top = acc.bottom;
      else B.m_rcStem.bottom = acc.top;
      // What is left must still be about three quarters of the stave height, 30 rows for a height
      // of 40.
      if (B.m_rcStem.Height() < (3 * H + 2) / 4) return 1;
      for (int k = B.m_nNotes - 1; k >= 0; --k) {
        const CRect& h = B.m_aNotes[k].m_notehead;
        if (h.bottom <= B.m_rcStem.top || h.top >= B.m_rcStem.bottom) B.RemoveNote(k, false);
      }
    }
    for (int k = B.m_nNotes - 1; k >= 0; --k) {
      const CRect c = Common(acc, B.m_aNotes[k].m_notehead);
      // The overlap must reach about an eighth of the stave height both ways, 5 pixels for a
      // height of 40.
      if (!c.IsRectEmpty() && c.Width() >= s && c.Height() >= s) B.RemoveNote(k, false);
    }
    B.SortNotesByPitch();
    if (B.m_nNotes == 0) return 1;
  }
  return 0;
}

// Tries both roles: F has the flag, N the heads. `which` names N and counts only when 1 is
// returned.
int CLocStem::CorrectNoteFlagCollision(CLocStem& other, int& which, const CLocStaveParams& params) {
  const int t = params.GetStaveHeight() / 3;
  for (int pass = 0; pass < 2; ++pass) {
    CLocStem& F = pass == 0 ? *this : other;
    CLocStem& N = pass == 0 ? other : *this;
    which = pass == 0 ? 0 : 1;
    if (F.m_nFlags < 1 || !CollisionMeets(F.m_rcStem, N.m_rcNotes)) continue;
    const bool sameWay = (F.m_eDir == kUp) == (N.m_eDir == kUp);
    // N stands less than a third of the stave height to the right of F, points the same way and
    // has no head on its right: the whole stem is given up.
    if (sameWay && N.m_rcStem.left > F.m_rcStem.left && N.m_rcStem.left - F.m_rcStem.left < t && N.GetNumNotes(kRight) == 0)
      return 1;
    // Only hollow heads go here; filled ones in the flag stay.
    for (int k = N.m_nNotes - 1; k >= 0; --k)
      if (!N.m_aNotes[k].m_solid && CollisionMeets(N.m_aNotes[k].m_notehead, F.m_rcFlag)) N.RemoveNote(k, false);
    N.SortNotesByPitch();
    if (N.m_nNotes == 0) return 1;
  }
  return 0;
}

// One-sided: this stem loses its accidental and the other keeps its own, so the stem on which it
// is called matters.
int CLocStem::CorrectAccAccCollision(CLocStem& other, const CLocStaveParams& params) {
  const int H = params.GetStaveHeight();
  bool removed = false;
  for (int i = 0; i < m_nNotes; ++i) {
    CLocNote& n = m_aNotes[i];
    if (!n.HasAccidental()) continue;
    for (int k = 0; k < other.m_nNotes; ++k) {
      const CLocNote& o = other.m_aNotes[k];
      if (!o.HasAccidental()) continue;
      const CRect c = Common(n.m_accidental, o.m_accidental);
      if (!c.IsRectEmpty() && c.Width() >= H / 8 && c.Height() >= H / 4) {
        n.RemoveAccidental();
        removed = true;
        break;
      }
    }
  }
  if (removed) CalcFullRect(1);
  return removed ? 1 : 0;
}

// Returns 1 if either side gave way. keySignWrong is set when the key signature loses but is not
// cleared otherwise, so the caller must initialise it.
int CLocStem::CorrectAccKeySignCollision(const CLocMgrKeySign::TLocMgrKeySignData& keySign, int& keySignWrong) {
  // A key signature of three or more symbols found by the library searches
  // outweighs the accidental of a lone note.
  const bool strongKey = keySign.accCount + keySign.naturalCount >= 3 && keySign.conditional != 0 && m_nNotes < 2;
  bool changed = false;
  for (int i = 0; i < m_nNotes; ++i) {
    CLocNote& n = m_aNotes[i];
    if (!n.HasAccidental() || !CollisionMeets(n.m_accidental, keySign.rect)) continue;
    // An accidental less than a head's width from its head belongs to the note: for a head 20
    // wide, a gap of 19 counts and one of 20 does not.
    if (n.m_notehead.left - n.m_accidental.right < n.m_notehead.Width() && !strongKey) {
      keySignWrong = 1;
      return 1;
    }
    n.RemoveAccidental();
    changed = true;
  }
  if (changed) CalcFullRect(1);
  return changed ? 1 : 0;
}

int CLocStem::CorrectDotCollisionWith(const CRect& r) {
  if (m_nDots == 0) return 0;
  bool changed = false;
  for (int i = 0; i < m_nNotes; ++i) {
    CLocNote& n = m_aNotes[i];
    if (n.m_dots <= 0 || !CollisionMeets(n.m_dotsRect, r)) continue;
    const CRect d = n.m_dotsRect;
    // A single dot goes on any contact, since no part of it could remain as a dot.
    if (n.m_dots == 1) {
      n.SetDots(0, CRect(0, 0, 0, 0));
      changed = true;
      continue;
    }
    const CRect c = Common(d, r);
    // Up to about three quarters of the width may be covered, 15 of 20 columns, for the rest to be
    // counted again.
    if (c.Width() <= (3 * d.Width() + 2) / 4) {
      CRect rest;
      rest.SubtractRect(&d, &r);
      // Estimates the dots from the shape of the rest, one per one and a half heights. A rest 8 by
      // 8 gives (10 / 4 + 2) / 3 = 1, one 14 wide and 8 high gives 2. The lower bound of 1
      // prevents division by zero, and the count is only ever reduced.
      const int k = ((rest.Width() + rest.Height() / 4) / std::max((rest.Height() + 1) / 2, 1) + 2) / 3;
      if (k < n.m_dots) {
        n.SetDots(k, rest);
        changed = true;
      }
    } else {
      n.SetDots(0, CRect(0, 0, 0, 0));
      changed = true;
    }
  }
  return changed ? 1 : 0;
}

int CLocStem::CorrectPortatoLedgerCollision(const CRect& ledger, const CLocStaveParams& params) {
  if (!(m_nArticulation & kPortatoBits)) return 0;
  CRect l = ledger;
  // Widens the ledger area by about a tenth of the stave height above and below, 4 rows for a
  // height of 40; the columns stay.
  l.InflateRect(0, (params.GetStaveHeight() + 5) / 10);
  bool cleared = false;
  // The two marks are tested separately, so one can be cleared while the other stays.
  for (int bit : {8, 9}) {
    if ((m_nArticulation & (1 << bit)) && CollisionMeets(m_arcArticulation[bit], l)) {
      m_nArticulation &= ~(1 << bit);
      cleared = true;
    }
  }
  return cleared ? 1 : 0;
}
