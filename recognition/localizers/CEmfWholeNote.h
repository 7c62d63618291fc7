// The page's whole-note collector. Whole notes have no stem, so the stem
// stages never find them; the leftover scan and the page-wide whole-note
// search hand each group of whole noteheads here. The collector keeps them
// per stave as stemless note groups (CLocStem records without a stick),
// and at the end cleans them, finds their accidentals, articulation, dots
// and ledger lines, and inserts them into the page's staves beside the
// ordinary stems, from where they enter the page score as whole notes.
#pragma once

#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"

class CLocPage;
class CLocStave;
class CLocStem;
class CLocWholeNote;

class CEmfWholeNote {
 public:
  static constexpr int kMaxLedgerLines = 20;

  CEmfWholeNote(const CStaffCuts* cuts, CLocPage* page);
  ~CEmfWholeNote();
  CEmfWholeNote(const CEmfWholeNote&) = delete;
  CEmfWholeNote& operator=(const CEmfWholeNote&) = delete;

  // Joins the group's heads to the stave's collected group whose centre
  // lies within twice a head width, or starts a new one. 1 when taken, 0
  // for an empty group or a page without staves.
  int AddWholeNote(int stave, CLocWholeNote& group);
  // Ledger lines found for a head at the pitch (0 inside the stave).
  int CalculateLedderLine(int pitch, const CRect& rect, int stave) const;
  // How many ledger lines a head at the pitch looks for (0 inside the stave).
  static int LedgerLinesToLookFor(int pitch);
  // Cleans every collected group, gives it its marks and inserts it into
  // its stave. 1, or 0 for a page without staves.
  int InsertStems();
  // Two heads a step apart at nearly the same x: the one on the line goes.
  static void CorrectStem(CLocStem& stem);
  // The split codes of a cluster: every gap wider than a third between
  // neighbouring heads, the widest `limit` kept, ascending.
  static std::vector<int> SplitCodes(CLocStem& stem, int limit);
  // Every collected group split into voices at its widest gaps.
  void VoicesAnalize();
  // The group split into voices, each inserted into the stave at index
  // (the new ones first, the remainder last).
  void InsertWithVoicesSplit(CLocStave& stave, CLocStem stem, int index, bool limited);
  void Clear();

  int GetStaveCount() const { return int(m_stems.size()); }
  int GetCollectedCount(int stave) const;
  const CLocStem& GetCollected(int stave, int i) const;

 private:
  struct Collected {
    CLocStem* stem;
    CRect head;  // the notehead rectangle; empty until set
  };
  void Dots(CLocStem& stem, int stave) const;

  const CStaffCuts* m_cuts;
  CLocPage* m_page;
  std::vector<std::vector<Collected>> m_stems;
};
