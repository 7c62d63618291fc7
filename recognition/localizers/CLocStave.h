// A stave of the page model: its parameters and up to 256 stems in a fixed
// array, ordered by the left edge of the stem rectangle from right to left
// (stem 0 the rightmost). The per-stave stages are built with the page
// stages for stems and noteheads.
#pragma once

#include <vector>

#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocStick;
class CRecogPage;

class CLocStave {
 public:
  static constexpr int kMaxStems = 256;

  // What stands over the columns of one scanned notehead: the other scanned
  // heads and the stems (their indexes), how many of the stave's beams, and
  // the rectangle round them all.
  struct BrokenStemsBundle {
    std::vector<int> noteheads;
    std::vector<int> stems;
    int beams = 0;
    varnok::Rect rect{0, 0, 0, 0};
  };

  CLocStave(CLocPage* page, int index) : m_pLocPage(page), m_nStave(index) {}
  CLocStave(const CLocStave&) = delete;
  // A full copy of the other stave's parameters and stems; this stave keeps
  // its page and index.
  CLocStave& operator=(const CLocStave& other);

  int GetIndex() const { return m_nStave; }
  int GetStemCount() const { return m_nStems; }
  CLocStaveParams& GetParams() { return m_params; }
  const CLocStaveParams& GetParams() const { return m_params; }

  // Stem n of the 256 slots; CLocExc_BadNumStem outside them.
  CLocStem& GetLocStem(int n);
  const CLocStem& GetLocStem(int n) const;
  // Removes stem n of 0..count - 1, closing the gap; CLocExc_BadNumStem
  // otherwise.
  void RemoveStem(int n);
  // Inserts a copy at the position (0..count); CLocExc_BadNumStem(position)
  // when the stave is full or the position lies outside.
  void InsertStem(int position, const CLocStem& stem);
  // Appends a cleared slot; CLocExc_NoEmptyStem at 255 stems.
  CLocStem& GetEmptyLocStem();
  // Gives the last slot back; CLocExc_NoTakenStem without stems.
  void EmptyLocStem();
  // A new stem with that stick, at its place right to left; returns its
  // slot. CLocExc_BadNumStem(count) when all 256 slots are taken.
  int InsertStem(const CRect& stick);
  // A copy of a stem that reaches into this stave from its neighbour, at its
  // place; both are marked duplicated. Nothing at 255 stems or more.
  void InsertStemAsDuplication(CLocStem& stem);
  // A stem added from outside the stick search, kept apart in stick order.
  void InsertExternalStem(const CLocStem& stem);
  int GetExternalStemCount() const { return int(m_vExternalStems.size()); }
  // External stem i of 0..count - 1 (unchecked).
  CLocStem& GetExternalStem(int i) { return m_vExternalStems[size_t(i)]; }
  // Stems of both kinds, and the i-th of them right to left.
  int GetNAllStems();
  const CLocStem* GetSortedStemAll(int i);
  // The first stem whose full rectangle meets r, else null.
  CLocStem* GetLocStem(const CRect& r);
  // The slots keep the right-to-left order of their sticks.
  bool AreLocStemsSorted() const;

  // Stores the stave's sticks as stems: the wide finder's sticks as thick
  // sticks, the narrow finder's as stems, then the thick sticks no stem
  // covers that the stem-middle network takes for stems. CLocExc_BadStaveParams
  // without parameters.
  void StoreStems(int16_t* (*traces)[11], const CLocStick& thin, const CLocStick& thick);
  // The wide finder's sticks with width and height, up to 256.
  void StoreThickStems(const CLocStick& thick);
  // A stem on every stick of the narrow finder that is not empty, appended.
  void StoreThinStems(const CLocStick& thin);
  // The thick sticks no stem covers that the stem-middle network takes for
  // the middle of a stem, each at its sorted place.
  void StoreAdditionalStems();
  // A stem on the stick r at its sorted place, with the first beams traced
  // at its ends (no beam recogniser); returns its slot. CLocExc_BadStaveParams
  // without parameters.
  int StoreStem(const CRect& r);
  // The median stick width into the parameters; nothing without stems.
  void StoreSticksWidth();
  // The first beams at the ends of every stem; a stem that fails keeps what
  // it reached and the next one follows.
  void RecognizeFirstBeams(bool useRecognizer);
  // The network's notehead candidates of every stem, then the recognition of
  // every stem (heads, accidentals, dots, beams, flags); a stem that fails in
  // the recognition keeps what it reached and the next one follows.
  void RecognizeStems();
  // The thick sticks that no stem's stick covers by half or more.
  void RetrieveNotThinSticks(std::vector<varnok::Rect>& out) const;
  int GetThickStickCount() const { return m_nThickSticks; }
  const varnok::Rect& GetThickStick(int i) const { return m_aThickSticks[i]; }
  // The stems become the stored thick sticks.
  void ReplaceStemsWithThickSticks();

  // The filled noteheads found by scanning the whole stave.
  const std::vector<varnok::Rect>& GetNoteheads() const { return m_vNoteheads; }
  std::vector<varnok::Rect>& GetNoteheads() { return m_vNoteheads; }
  // The column's black run through (x, y) is as tall as a notehead could be.
  bool IsPotencialNoteheadArea(int x, int y) const;
  // Scans every staff position of the stave for filled noteheads.
  void RecognizeNoteheads();
  // Scanned noteheads that meet each other are replaced by the heads a quick
  // stem recognition finds on a stick at the cluster's left edge (and at its
  // right edge when the cluster is wider than 1.75 line distances).
  void AdjustOverlappingNoteheads();
  void ResolveOverlappingNoteheads(const varnok::Rect& r, std::vector<varnok::Rect>& out);
  // Scanned noteheads that are pieces of a first beam at least two line
  // distances long go: those meeting its top or bottom edge, and those the
  // beam takes for a part joined to it by ink.
  void RemoveNoteheadsThatLieOnBeams();
  // Looks at the scanned noteheads against the stems and beams; changes
  // nothing and returns how many noteheads there are.
  int JoinBrokenStemsWithNoteheads(int stave) const;

  // The note right of the point (within 3 line distances) at the point's
  // staff position, else null.
  const CLocNote* FindNoteForAccidental(const CPoint& pt);
  // The rectangle lies within the stave's lines, widened by the margin, at
  // its centre column.
  bool Contains(const CRect& r, int margin) const;
  bool UsedVertStick(const CRect& r) const;
  // Some stem of the stave has a fermata round the rectangle.
  bool IsFermata(CRect& r);
  // The system of the page score's recognised page that holds this stave,
  // and the stave's place in it; -1 without a page score or for a stave the
  // page score does not have.
  int GetSystemNo() const;
  int GetNumberInSystem() const;
  bool IsPartOfStem(const CRect& stick, const CRect& head) const;
  bool IntersectsWithAnyStemsFullRect(const varnok::Rect& r) const;

  // The stem whose stick is nearest the point's column, among the slots and
  // the external stems; null without stems.
  const CLocStem* GetNearestLocStem(const CPoint& pt) const;
  // A stem stands where the stem would go: the nearest stem's note rectangle
  // overlaps the stem's by at least 55 % of the smaller of the two.
  bool IsPositionOccupied(const CLocStem& stem) const;

  // The rectangle meets the stave's band: between its left and right x, and
  // between its top and bottom line at the rectangle's centre column.
  bool Intersects(const varnok::Rect& r) const;
  // Rows between the rectangle and the stave's band at its centre column; 0
  // when they overlap.
  int VerticalDistance(const varnok::Rect& r) const;
  // The rows of the top and the bottom line at column x along the stave's
  // slope; false without stave parameters.
  bool GetCrossSection(int x, int& top, int& bottom) const { return BandAt(x, top, bottom); }

 private:
  bool BandAt(int x, int& top, int& bottom) const;
  const CRecogPage* GetRecogPage() const;
  void PrepareAllStemsSortedVector();
  // Walks down from the last slot, moving up every stem whose stick starts
  // left of x; returns the freed slot (count already includes it).
  int OpenSortedSlot(int x);

  CLocPage* m_pLocPage;
  int m_nStave;
  int m_nStems = 0;
  CLocStaveParams m_params;
  CLocStem m_aStems[kMaxStems];
  varnok::Rect m_aThickSticks[kMaxStems];
  int m_nThickSticks = 0;
  std::vector<varnok::Rect> m_vNoteheads;
  std::vector<CLocStem> m_vExternalStems;
  std::vector<const CLocStem*> m_vSortedStems;
};
