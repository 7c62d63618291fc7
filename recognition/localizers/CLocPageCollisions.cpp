// The page stages that settle double claims on the same ink: articulation
// marks claimed by two stems or taken for other symbols, accidentals and
// dots claimed twice, and regular notes under grace notes.
#include <algorithm>
#include <limits>
#include <vector>

#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocMgrBeam.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStem.h"

namespace {

// Gives the middle pixel column, taking the right edge as exclusive: a rectangle from 10 to 15
// gives (20 + 5 - 1) / 2 = 12. An even width rounds to the left one of the two middle columns, so
// 10 to 14 gives 11.
int CentreX(const CRect& r) { return (2 * int(r.left) + r.Width() - 1) / 2; }
int CentreY(const CRect& r) { return (2 * int(r.top) + r.Height() - 1) / 2; }

// Rectangles that merely touch along an edge do not meet, because their intersection is empty.
bool Meet(const CRect& a, const CRect& b) {
  CRect c;
  return c.IntersectRect(&a, &b) != 0;
}

int Squared(int dx, int dy) { return dx * dx + dy * dy; }

// Articulation bit 2^k keeps its rectangle in slot k.
bool Has(const CLocStem& stem, int bit) { return (stem.m_nArticulation & bit) != 0; }
// Clears the bit alone and leaves the rectangle in its slot, so a slot's content counts only while
// Has confirms its bit.
void Drop(CLocStem& stem, int bit) { stem.m_nArticulation &= ~bit; }

}  // namespace

// Goes through the stems once, first dropping marks that coincide with guitar frames, beams or
// eighth rests, then letting the stem contest its remaining marks with the later stems of its
// stave. Dropping first keeps a false mark in slots 0 to 2 from beating another stem's claim.
void CLocPage::CorrectArticulation() {
  // Each row is a bit and its slot. A row's contest reads and clears just its own bit, so the
  // order of the rows does not affect the result. Bits from 4096 up are not contested here but
  // between staves.
  static const int kPairs[][2] = {{16, 4},  {32, 5},  {1, 0},    {2, 1},     {4, 2},     {8, 3},
                                  {64, 6},  {128, 7}, {256, 8},  {512, 9},   {1024, 10}, {2048, 11}};
  for (int s = 0; s < m_staveCount; ++s) {
    CLocStave& stave = *GetLocStave(s);
    for (int i = 0; i < stave.GetStemCount(); ++i) {
      CLocStem& stem = stave.GetLocStem(i);
      if (stem.m_nArticulation == 0) continue;
      CRect r = stem.m_arcArticulation[1];
      if (Has(stem, 2)) {
        // The test gets a copy so that r still holds the stored mark.
        CRect beam = r;
        if (IsGuitar(r) || IsBeam(beam, 0)) Drop(stem, 2);
      }
      r = stem.m_arcArticulation[2];
      if (Has(stem, 4) && IsGuitar(r)) Drop(stem, 4);
      r = stem.m_arcArticulation[0];
      if (Has(stem, 1) && IsRest8(r)) Drop(stem, 1);
      for (const auto& pair : kPairs) CorrectArticulationBetweenStemsInVertical(stave, i, pair[0], pair[1]);
      r = stem.m_arcArticulation[7];
      // IsDynamic overwrites its argument with the matched symbol's rectangle, hence the copy.
      CRect mark = r;
      if (Has(stem, 128) && (IsRest8(r) || IsDynamic(mark))) Drop(stem, 128);
    }
  }
}

// Settles one kind of mark between stem i and the stems after it whose areas overlap it
// horizontally. Looking only forward examines each pair once, provided the caller runs i over the
// whole stave.
void CLocPage::CorrectArticulationBetweenStemsInVertical(CLocStave& stave, int i, int bit, int k) {
  CLocStem& a = stave.GetLocStem(i);
  if (!Has(a, bit)) return;
  // Marks under the stems are measured from the areas' bottoms.
  const bool under = (k % 2) == 1 && k > 1;
  // The distance is how far the mark's outer edge sticks out of the stem's area: with k = 4, an
  // area top of 100 and a mark top of 90 give 10; with k = 5, an area bottom of 200 and a mark
  // bottom of 212 give 12.
  const auto distance = [&](const CLocStem& s) {
    const CRect& mark = s.m_arcArticulation[k];
    return under ? int(mark.bottom - s.m_rcFull.bottom) : int(s.m_rcFull.top - mark.top);
  };
  for (int j = i + 1; j < stave.GetStemCount(); ++j) {
    CLocStem& b = stave.GetLocStem(j);
    // Stems are ordered by x, so the first one without horizontal overlap ends the search.
    if (b.m_rcFull.right <= a.m_rcFull.left || b.m_rcFull.left >= a.m_rcFull.right) break;
    if (!Has(b, bit) || !Meet(a.m_arcArticulation[k], b.m_arcArticulation[k])) continue;
    // The smaller distance keeps the mark, and a tie goes to stem a.
    if (distance(a) <= distance(b)) {
      Drop(b, bit);
    } else {
      // Stem a has nothing left to contest, so the later stems keep their claims.
      Drop(a, bit);
      return;
    }
  }
}

// Compares marks below the stems of one stave with marks above the stems of the next stave down.
// The last stave has no such neighbour, so the loop stops one short of it.
void CLocPage::CorrectArticulationBetweenStaves() {
  struct Claim {
    int under, underK, over, overK;
  };
  static const Claim kClaims[] = {{32, 5, 16, 4}, {128, 7, 1, 0}, {8192, 13, 4096, 12}, {32768, 15, 16384, 14}};
  for (int s = 0; s + 1 < m_staveCount; ++s) {
    CLocStave& stave = *GetLocStave(s);
    for (int i = 0; i < stave.GetStemCount(); ++i) {
      CLocStem& stem = stave.GetLocStem(i);
      if (stem.m_nArticulation == 0) continue;
      for (const Claim& c : kClaims)
        if (Has(stem, c.under) &&
            FindArticulationOnStave(stem.m_arcArticulation[c.underK], c.over, c.overK, s + 1, &stem) == 1)
          Drop(stem, c.under);
    }
  }
}

// Returns 1 when a stem on stave t has the better claim, and the caller must then drop its own
// bit. Otherwise it returns 0, having cleared the bit of each rival that lost. The asking stem
// must not be null, and t must be a valid stave index.
int CLocPage::FindArticulationOnStave(const CRect& mark, int bit, int k, int t, const CLocStem* asking) {
  CLocStave& stave = *GetLocStave(t);
  const int w = stave.GetParams().GetHalfNoteWidth();
  const int mx = CentreX(mark), my = CentreY(mark);
  for (int j = 0; j < stave.GetStemCount(); ++j) {
    CLocStem& rival = stave.GetLocStem(j);
    const CRect& own = rival.m_arcArticulation[k];
    if (std::abs(CentreX(rival.m_rcFull) - mx) >= w || !Has(rival, bit) || !Meet(own, mark)) continue;
    // Each stem is measured from its area's centre to its own mark, and a tie goes to the rival.
    // If the asking stem is 40 rows from the mark and the rival 28 from its own, the result is 1;
    // at 48 the rival loses its bit instead.
    const int d1 = std::abs(CentreY(asking->m_rcFull) - my);
    const int d2 = std::abs(CentreY(rival.m_rcFull) - CentreY(own));
    if (d1 >= d2) return 1;
    Drop(rival, bit);
    // Stems stand right to left: past this one the rest lie too far left.
    if (mx - CentreX(own) > 2 * w) break;
  }
  return 0;
}

// Sorts each stem's notes by pitch before reading their accidentals again, and returns the sum of
// what the stems report.
int CLocPage::ReRecognizeAccidentals() {
  int found = 0;
  for (int s = 0; s < m_staveCount; ++s) {
    CLocStave& stave = *GetLocStave(s);
    for (int i = 0; i < stave.GetStemCount(); ++i) {
      CLocStem& stem = stave.GetLocStem(i);
      stem.SortNotesByPitch();
      found += stem.RecognizeNotesAccidentals(stave.GetParams(), 1);
    }
  }
  return found;
}

void CLocPage::CorrectCollisionsAccAcc() {
  for (int s = 0; s < m_staveCount; ++s) {
    CLocStave& stave = *GetLocStave(s);
    const int h = stave.GetParams().GetStaveHeight();
    for (int i = 0; i < stave.GetStemCount(); ++i)
      for (int j = i + 1; j < stave.GetStemCount(); ++j) {
        CLocStem& a = stave.GetLocStem(i);
        CLocStem& b = stave.GetLocStem(j);
        // The stave height is a margin that keeps the scan going past near neighbours that do not
        // reach a. With a.left = 500 and h = 40, a stem ending at 470 is passed over, while one
        // ending at 450 ends the scan.
        if (a.m_rcFull.left - h > b.m_rcFull.right) break;
        if (Meet(a.m_rcFull, b.m_rcFull)) a.CorrectAccAccCollision(b, stave.GetParams());
      }
  }
}

void CLocPage::CorrectCollisionsRestDot() {
  // A CLocExc ends this stage for the whole page, but corrections already made stay and the caller
  // sees no failure.
  try {
    int cursor = -1, h = 0;
    for (int r = 0; r < m_mgrRest.GetSize(); ++r) {
      const CLocMgrRest::TData* rest = m_mgrRest.Get(r);
      const int kind = rest->duration & 0xF;
      if (kind != 5 && kind != 6) continue;
      if (rest->stave < 0 || rest->stave >= m_staveCount) continue;
      // The stave height is fetched again only when the stave changes; h is half of it.
      if (rest->stave != cursor) {
        cursor = rest->stave;
        h = GetLocStave(cursor)->GetParams().GetStaveHeight() / 2;
      }
      CLocStave& stave = *GetLocStave(cursor);
      for (int i = 0; i < stave.GetStemCount(); ++i) {
        CLocStem& stem = stave.GetLocStem(i);
        // Only stems whose notes end within h to the left of the rest are corrected. For a rest at
        // 300 and h = 20, notes ending at 290 are handled, those ending at 305 are passed over,
        // and those ending at 270 end the scan.
        if (stem.m_rcNotes.right < rest->rect.left - h) break;
        if (stem.m_rcNotes.right < rest->rect.left) stem.CorrectDotCollisionWith(rest->rect);
      }
    }
  } catch (const CLocExc&) {
  }
}

// Weighs a staccato mark against augmentation dots on the same ink, on this stave and its direct
// neighbours. The staccato's distance to its stem's nearest notehead competes with the dot's
// distance to its own notehead.
void CLocPage::CorrectCollisionsStaccatoDot() {
  for (int s = 0; s < m_staveCount; ++s) {
    CLocStave& stave = *GetLocStave(s);
    for (int i = 0; i < stave.GetStemCount(); ++i) {
      CLocStem& a = stave.GetLocStem(i);
      const int bit = Has(a, 1024) ? 1024 : Has(a, 2048) ? 2048 : 0;
      if (bit == 0) continue;
      const CRect D = a.m_arcArticulation[bit == 1024 ? 10 : 11];
      const int dx = CentreX(D), dy = CentreY(D);
      // Stays at the maximum for a stem without notes, so practically any overlapping augmentation
      // dot then wins.
      int m = std::numeric_limits<int>::max();
      for (int n = 0; n < a.GetNoteCount(); ++n) {
        const CRect& head = a.GetLocNote(n).m_notehead;
        m = std::min(m, Squared(CentreX(head) - dx, CentreY(head) - dy));
      }
      bool dropped = false;
      for (int t = std::max(0, s - 1); t <= std::min(m_staveCount - 1, s + 1) && !dropped; ++t) {
        CLocStave& other = *GetLocStave(t);
        for (int j = 0; j < other.GetStemCount() && !dropped; ++j) {
          CLocStem& owner = other.GetLocStem(j);
          for (int n = 0; n < owner.GetNoteCount(); ++n) {
            const CLocNote& note = owner.GetLocNote(n);
            if (note.m_dots != 1) continue;
            const varnok::Rect dot = note.GetDotsRectP();
            if (dot.width <= 0 || dot.height <= 0 || !dot.intersects(ToVarnokRect(D))) continue;
            const varnok::Point c = dot.middlePoint();
            const int own = Squared(CentreX(note.m_notehead) - c.x, CentreY(note.m_notehead) - c.y);
            // If the staccato lies 16 rows from its nearest head, m is 256. A dot 12 columns from
            // its head gives 144 and removes the staccato; one 18 columns away gives 324, so the
            // dotted stem is corrected and the search goes on.
            if (own < m) {
              Drop(a, 1024 | 2048);
              dropped = true;
              break;
            }
            owner.CorrectDotCollisionWith(D);
          }
        }
      }
    }
  }
}

// Removes regular notes lying largely under a grace note, then any stem left without notes. A stem
// that had no notes to begin with is removed too. Both loops advance only when nothing was
// removed, so the element that moves into the freed place is not skipped.
void CLocPage::ResolveGraceVsRegularCollisions(const CRect& grace, int s) {
  CLocStave& stave = *GetLocStave(s);
  const int graceArea = grace.Width() * grace.Height();
  for (int i = 0; i < stave.GetStemCount();) {
    CLocStem& stem = stave.GetLocStem(i);
    for (int n = 0; n < stem.GetNoteCount();) {
      const CRect& head = stem.GetLocNote(n).m_notehead;
      CRect common;
      // Measuring against the smaller rectangle catches a small head inside a large one. With
      // areas of 80 and 140, an overlap of 40 gives 500 and removes the note, while 39 gives 487
      // and keeps it. Empty rectangles never reach the division.
      const int smaller = std::min(graceArea, head.Width() * head.Height());
      const int overlap = common.IntersectRect(&head, &grace) ? common.Width() * common.Height() : 0;
      if (smaller > 0 && overlap * 1000 / smaller > 499) stem.RemoveNote(n, true);
      else ++n;
    }
    if (stem.GetNoteCount() == 0) RemoveStem(s, i);
    else ++i;
  }
}

void CLocPage::CorrectCollisionsKeySignAccidental() {
  int cursor = -1;
  for (int k = 0; k < m_mgrKeySign.GetSize();) {
    const CLocMgrKeySign::TLocMgrKeySignData& key = *m_mgrKeySign.Get(k);
    if (key.stave < 0 || key.stave >= m_staveCount) {
      ++k;
      continue;
    }
    // The cursor never moves back, so the key signatures must come in rising stave order.
    if (key.stave > cursor) cursor = key.stave;
    CLocStave& stave = *GetLocStave(cursor);
    bool removed = false;
    // Stems stand right to left: the first one ending left of the key
    // signature's right edge ends the scan.
    for (int i = 0; i < stave.GetStemCount(); ++i) {
      CLocStem& stem = stave.GetLocStem(i);
      if (stem.m_rcFull.right < key.rect.right) break;
      // Stems wholly right of the key signature are skipped, leaving those that straddle its right
      // edge: for an edge at 120, a stem from 110 to 140 is tested and one from 125 to 150 is not.
      if (stem.m_rcFull.left >= key.rect.right) continue;
      int wrong = 0;
      if (stem.CorrectAccKeySignCollision(key, wrong) != 0 && wrong != 0) {
        // The reference key belongs to the record removed here, so the scan must end at once; k
        // then stays for the next record.
        m_mgrKeySign.RemoveSymbol(k);
        removed = true;
        break;
      }
    }
    if (!removed) ++k;
  }
}

void CLocPage::RecognizeGraceNotes() {
  if (!NetworkUseOn(kGraceNotesBeforeStems)) return;
  for (int s = 0; s < m_staveCount; ++s) {
    CLocStave& stave = *GetLocStave(s);
    for (int i = 0; i < stave.GetStemCount(); ++i) {
      const CLocStem stem = stave.GetLocStem(i);
      if (stem.RecognizeGraceNote(m_mgrGraceNotes, stave.GetParams()) != 1) continue;
      // Every grace note held so far is checked again, not just the new one. This can remove
      // stems, so the enclosing loop has to read the stem count afresh each round.
      for (int g = 0; g < m_mgrGraceNotes.GetSize(); ++g) {
        const CLocMgr::TLocMgrData& grace = *m_mgrGraceNotes.GetSymbol(g);
        if (grace.stave >= 0 && grace.stave < m_staveCount) ResolveGraceVsRegularCollisions(grace.rect, grace.stave);
      }
    }
  }
}

// Decides for each digit whether it is a fingering or a tuplet number. The steps depend on their
// order: owners is indexed like the fingering list, so nothing may be removed from that list until
// the beams have been judged.
void CLocPage::ResolveTupletFingeringsCollisions() {
  // The stem of the notehead nearest each fingering, over the whole page.
  struct Owner {
    int stave = -1, stem = -1;
  };
  // On a page without noteheads the entries keep -1 for both indices.
  std::vector<Owner> owners(size_t(m_mgrFingering.GetSize()));
  for (int f = 0; f < m_mgrFingering.GetSize(); ++f) {
    const CRect& r = m_mgrFingering.Get(f)->rect;
    long best = std::numeric_limits<long>::max();
    for (int s = 0; s < m_staveCount; ++s) {
      const CLocStave& stave = *GetLocStave(s);
      for (int i = 0; i < stave.GetStemCount(); ++i) {
        const CLocStem& stem = stave.GetLocStem(i);
        for (int n = 0; n < stem.GetNoteCount(); ++n) {
          const CRect& head = stem.GetLocNote(n).m_notehead;
          const long dx = CentreX(head) - CentreX(r), dy = CentreY(head) - CentreY(r), d = dx * dx + dy * dy;
          if (d < best) {
            best = d;
            owners[size_t(f)] = {s, i};
          }
        }
      }
    }
  }
  // Several digits under one beam group are fingerings, not its tuplet
  // number.
  CLocArches& arches = GetArches();
  // Three digits owned by one beam's stems all lose their beam tuplet reading and can remain
  // fingerings. A lone digit keeps its tuplet reading, if it has one, and the last loop then takes
  // it off the fingering list.
  for (int b = 0; b < m_mgrBeam.GetSize(); ++b) {
    const CLocBeamPage& beam = m_mgrBeam.GetBeam(b);
    std::vector<int> under;
    for (int f = 0; f < int(owners.size()); ++f)
      for (int k = 0; k < beam.GetStemCount(); ++k) {
        int stave = -1, stem = -1;
        CLocStem::TVertDirection dir;
        beam.GetStemInfo(k, stave, stem, dir);
        if (stave == owners[size_t(f)].stave && stem == owners[size_t(f)].stem) {
          under.push_back(f);
          // Leaving at the first match counts a digit once per beam, so a single digit cannot
          // reach the threshold of two.
          break;
        }
      }
    if (under.size() >= 2)
      for (int f : under) arches.RemoveBeamTuplet(m_mgrFingering.Get(f)->rect);
  }
  // A digit still read as a tuplet number is no fingering.
  for (int f = 0; f < m_mgrFingering.GetSize();) {
    if (arches.GetTuplet(m_mgrFingering.Get(f)->rect)) m_mgrFingering.RemoveSymbol(f);
    else ++f;
  }
  m_mgrFingering.Manage();
}
