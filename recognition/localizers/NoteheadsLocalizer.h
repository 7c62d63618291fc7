// Where the noteheads of one stem lie: for each staff position along the
// stem, the blackest notehead-sized square touching the stem, kept when its
// centre is dense; overlapping squares then form clusters, and of each
// cluster the best set of squares that do not overlap much survives. All
// storage is inline; the column profiles go to trace buffer 4 of the stave.
#pragma once

#include "recognition/localizers/Array.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocStaveParams;

class NoteheadsLocalizer {
 public:
  // A staff position to examine and its row on the page.
  struct QvfHeight {
    int staffPosition = 0;
    int y = 0;
  };

  NoteheadsLocalizer(const varnok::Rect& stem, const CLocPage& page, CLocStaveParams& params);

  // Drops positions with a row already listed, then localises; the notes
  // are in m_notes afterwards.
  void run();

  Array<QvfHeight, 100> m_heights;
  Array<CLocNote, 100> m_notes;

  // Steps, open to tests.
  void RemoveDuplicatedQvfHeights();
  void LocalizePotentialNoteheads();
  // The best square for the position (empty when none) and its ink.
  varnok::Rect LocalizePitchBestNotehead(const QvfHeight& h, int& blackSum);
  varnok::Rect CreateSearchRect(const QvfHeight& h) const;
  varnok::Rect LimitSearchRect(const varnok::Rect& search);
  // 1 when the strip beside the stem on that side is closed by ink.
  int TestStemAdjacentArea(const varnok::Rect& search, bool left);
  int TestSpaceBetweenNoteHeadAndStem(const varnok::Rect& strip);
  void MakeVerticalProjection(const varnok::Rect& r);
  // The square of the range with the most ink (profile is the range's).
  varnok::Rect FindBestFrame(const varnok::Rect& range, const short* profile, int* blackSum) const;
  // The page column where a notehead and something beyond a gap meet in
  // the frame, or -1.
  int FindSuspiciousMinimum(const varnok::Rect& frame, const short* first, const short* last) const;
  bool TestFrameCenter(const varnok::Rect& frame);

 private:
  int Room() const;

  varnok::Rect m_stem;
  CLocStaveParams& m_params;
  const CLocPage& m_page;
};

// The leftmost window of width columns with the most ink among the n
// columns of the profile: its start, and its sum through sum.
int FindMostBlackFrame(const short* profile, int n, int width, int* sum);
// The overlap of a and b exceeds 149 per mille of a's area.
bool IntersectMuch(const CRect& a, const CRect& b);
// True when set b of notes is better than set a.
bool Compare(const Array<const CLocNote*, 100>& a, const Array<const CLocNote*, 100>& b);
int AverageRatio(const Array<const CLocNote*, 100>& notes);
