// The page's beam manager: it groups the stems' first beams into beam groups
// (CLocBeamPage), adds the stems a beam crosses whose own first beam was
// missed, stretches beamed stems that stop short of their notehead, merges
// groups that are one beam, fits their lengths, drops implausible groups,
// unifies the beam thickness of the page, corrects the number of beam lines
// per stem and writes the beam into each stem. Later it keeps its stem
// references right when the page inserts or removes stems, erases the beams
// from the page image and inserts them with their stems into the page score.
//
// The beam array is ordered by the beams' start x between the steps.
#pragma once

#include <vector>

#include "framework/foundation/CArray.h"
#include "framework/foundation/CRect.h"
#include "recognition/localizers/CLocBeamPage.h"
#include "recognition/localizers/CLocMgr.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocRemover;
class CLocScoreCreator;
class CLocStave;
class CLocStaveParams;

class CLocMgrBeam : public CLocMgr {
 public:
  // Noteheads lying above one another on one stave, with the beam entries
  // that hold any of them.
  struct CommonNoteheads {
    struct Stem {
      int beam, entry, unused;
    };
    struct NoteIdVerticalComparator {
      const std::vector<varnok::Rect>* heads;
      bool operator()(int a, int b) const { return (*heads)[size_t(a)].y < (*heads)[size_t(b)].y; }
    };
    int stave = -1;
    std::vector<int> noteIds;
    std::vector<Stem> stems;
    void sortNoteheads(const CLocStave& stave);
  };

  explicit CLocMgrBeam(CLocPage& page) : CLocMgr(page), m_locPage(page) {}
  ~CLocMgrBeam() = default;

  void Clear() override;
  void Manage() override;
  void InsertToEMF(CLocScoreCreator& creator, int ctx) override;
  // Erases every beam between its stems from the page image.
  void RemoveFromImage(CLocRemover& remover);

  void CorrectFlippedStemsWithBeams();
  // The page removes a stem: references to it go, later stems of its stave
  // are renumbered, and beams left without stems go.
  void RemoveStem(int stave, int stem);
  void UpdateStemIds(int stave, int from, int delta);
  // A stem was inserted at `at`; with divided, the up entries of stem `at`
  // keep their number (the split-off down part follows at at + 1).
  void CorrectAfterStemInsert(int stave, int at, int divided);

  int GetSize() const { return m_beams.GetSize(); }
  int GetBeamStart(int i, CPoint& p) const;
  int GetBeamEnd(int i, CPoint& p) const;
  int GetBeamStave(int i) const;
  int GetBeamDir(int i, CLocStem::TVertDirection& dir) const;
  int GetStemNumber(int i) const;
  CLocBeamPage& GetBeam(int i) { return m_beams[i]; }
  const CLocBeamPage& GetBeam(int i) const { return m_beams[i]; }
  CLocStave* GetLocStave(int s);
  CLocStem& GetLocStem(int stave, int stem);
  const CLocStem& GetLocStem(int stave, int stem) const;
  // The parameters of the stave of beam i's first entry; those of stave 0
  // when that fails.
  CLocStaveParams& GetLocStaveParams(int i);

  // The steps of Manage, in their order.
  void AddBeam(const CLocStem& stem, CLocStaveParams& params, int stave, int stemNo);
  void FindStemsForBeams();
  void ExtendNoNotesBeamsStems();
  void JoinBeams();
  void CorrectBeamsLength();
  void RemoveBadBeams();
  void UnifyBeamsThickness();
  void CorrectNumBeams();
  void SetBeamsInStems();

  bool AreOneBeamTwoParts(const CLocBeamPage& a, const CLocBeamPage& b);
  // Whether a and b share stems; which set: b is the outer beam (a is
  // dropped), clear: a is.
  bool TheSameStemsInBeams(CLocBeamPage& a, CLocBeamPage& b, bool& which);
  void CorrectBeamEndings(CLocBeamPage& beam);
  int GetBeamMinimalLength(int stave) const;
  static int GetAverageThickness(const CLocBeam& beam, const CLocStaveParams& params);

  // Stems whose recognised stick stops short of its notehead.
  bool HasNoteFromGoodSide(CLocStem::TVertDirection d, const CLocStem& stem, const CLocStave& stave);
  varnok::Rect FindExtendedStem(int stave, int stem, CLocStem::TVertDirection look);
  bool CorrectStemAndRemoveOther(int stave, int stem, varnok::Rect& r, CLocStem::TVertDirection d);
  int FindColumnStems(const CRect& r, int stave, int* ids) const;
  void FindBrokenStemsForBeams();
  bool ExtendBrokenStem(int stave, int stem, int beam, int& restart);
  void FindSticksToRemove(const CRect& r, int stave, CLocStem::TVertDirection, int except, int* ids,
                          int& count) const;
  void ResolveOverlappingStems();
  bool RemoveIntersectedStem(int stave1, int stem1, int stave2, int stem2, int beamStave);
  void ShortenStemToFarthestNotehead(int beam, int entry);
  void DistributeCommonNoteheads();
  void FindStemsThatContainsNoteheads(CommonNoteheads& group) const;
  void RemoveEmptyNotes(CommonNoteheads& group) const;
  bool ContainsNotOverlappingStems(CommonNoteheads& group) const;
  bool AllNotesWithAllStems(CommonNoteheads& group) const;
  bool AllStemsInTwoStickColumns(CommonNoteheads& group) const;
  void Distribute(CommonNoteheads& group);
  // The stem of entry `entry` of beam `beam`: CLocExc_BadNumStave for a
  // stave number outside 0..63 or a missing stave, CLocExc_BadNumStem for a
  // stem number outside 0..255.
  const CLocStem& GetLocStemByNo(int beam, int entry) const;

 private:
  void SortBeam(int i);
  void InsertBeam(const CLocBeam& first, int stave, int stem, CLocStem::TVertDirection dir);
  void RemoveBeam(int i) { m_beams.RemoveAt(i); }
  int StaveLimit() const;
  // The page for lookups that must not create staves.
  const CLocPage& Page() const { return m_locPage; }

  CLocPage& m_locPage;
  CArray<CLocBeamPage, CLocBeamPage&> m_beams;
};
