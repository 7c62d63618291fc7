// Open (half-note) noteheads along one stem that the stem's candidate search
// did not settle. Every staff position along the stem that no candidate
// covers is tried, on the stave and on the ledger lines above and below it:
// a notehead-sized box on each side of the stem (and, when that fails, the
// box moved onto the stem) goes through the notehead decision, and the
// library's stem-note networks (one for heads on a line, one for heads in a
// space) confirm an open head. The stem is not changed; the caller turns
// each find into a recognised open note.
#pragma once

#include "framework/foundation/CRect.h"
#include "recognition/localizers/Array.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/Rect.h"

class CLocStaveParams;
struct LedgerGroup;
struct StaveVCut;

class StemHalfNotesRecognizer {
 public:
  static constexpr int kMaxFound = 16;
  using Found = Array<CLocStem::TNoteTry, kMaxFound>;

  // What one run measures once: the median size of the stem's candidates,
  // the areas next to a beam at each end (empty without a beam) and the
  // stem widened by half a line distance above and below.
  struct Info {
    int medianWidth = 0;
    int medianHeight = 0;
    varnok::Rect beamAreas[2] = {varnok::Rect(0, 0, 0, 0), varnok::Rect(0, 0, 0, 0)};
    varnok::Rect stemArea{0, 0, 0, 0};
  };

  // The stem's existing candidates are [first, last).
  StemHalfNotesRecognizer(const CLocStem& stem, const CLocStem::TNoteTry* first, const CLocStem::TNoteTry* last,
                          CLocStaveParams& params);

  // Appends the confirmed open heads (at most 16; further finds are
  // dropped): on the stave, then on the ledger lines.
  void Recognize(Found& found);
  // The network's surety of each find, in the order of the list.
  const Array<double, kMaxFound>& Sureties() const { return m_sureties; }

  Info ComputeInfo() const;
  // The median width and height of the candidates (each the n/2-th of its
  // own order); zero without candidates.
  CSize ComputeMedianSize() const;
  void CalculateBeamExcludeAreas(varnok::Rect* areas) const;
  // False inside an area next to a beam; otherwise whether y lies in the
  // widened stem.
  bool CheckYCorrectness(int y, const Info& info) const;
  void RecognizeOnStaves(const Info& info, Found& found) const;
  void RecognizeOnLedgerLines(const Info& info, Found& found);
  // Walks a group outward from the stave: each ledger line's level at its
  // row, then the space beyond it.
  void RecognizeOnLedgerGroupArea(const LedgerGroup& group, const StaveVCut& cut, const Info& info, Found& found);
  // Boxes of the median size centred on row y left and right of the stem.
  void RecognizeOnLevel(int level, int y, const Info& info, Found& found) const;
  // One box: true when the tries on its side end here (the shape tests
  // took it, whatever the network then said).
  bool Recognize(const CLocStem::TNoteTry& candidate, CLocNote& note, Found& found) const;
  // The head narrowed to one line distance on its stem side.
  varnok::Rect AdjustRectWidth(const varnok::Rect& r) const;
  // Overlaps a note of the stem by more than 199 per mille of the smaller area.
  bool OverlapsOtherNote(const varnok::Rect& r) const;
  // True when the network for the head's position sees an open notehead in
  // the square; surety receives its surety.
  bool RecognizeUsingNet(const varnok::Rect& square, bool onLine, double* surety = nullptr) const;
  // True when the stem reaches more than a stave height beyond both outer
  // lines of its stave: a barline through the system, not a note's stem.
  bool CrossesTheStaveFarOnBothSides() const;

 private:
  int LineDistance() const;
  StaveVCut CutAt(int x) const;

  const CLocStem& m_stem;
  CLocStaveParams& m_params;
  const CLocStem::TNoteTry* m_first;
  const CLocStem::TNoteTry* m_last;
  mutable Array<double, kMaxFound> m_sureties;
};

// Orders of the candidate sizes: strictly smaller width, strictly smaller height.
bool CompareWidth(const CSize& a, const CSize& b);
bool CompareHeight(const CSize& a, const CSize& b);
