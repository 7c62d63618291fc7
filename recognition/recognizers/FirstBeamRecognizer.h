// The first beams of a stem found as slanted black parallelograms of beam
// thickness next to the stem's ends: for each of four thicknesses a starting
// band at the stem end, its slope fitted, grown to both sides while it stays
// mostly black, its ends trimmed and paper required beyond its outer edge;
// the best of the four per end. It is the second opinion beside the beams
// traced from the stem's sides.
#pragma once

#include <vector>

#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/IStemRecognizers.h"
#include "varnok/HorParlgrm.h"

class CLocBeam;
class CLocPage;
class CLocStaveParams;

class FirstBeamRecognizer {
 public:
  using TVertDirection = CLocStem::TVertDirection;

  // A candidate and its black ratio in thousandths; -1 = no candidate.
  struct RatioParlgrm : varnok::HorParlgrm {
    int m_nRatio = -1;
    RatioParlgrm() = default;
    RatioParlgrm(const varnok::HorParlgrm& p, int ratio) : varnok::HorParlgrm(p), m_nRatio(ratio) {}
  };
  // A finished candidate with the black ratio of the band just outside its
  // outer edge; -1 = not measured.
  struct DataParlgrm : RatioParlgrm {
    int m_nOuterRatio = -1;
    DataParlgrm() = default;
    explicit DataParlgrm(const RatioParlgrm& p) : RatioParlgrm(p) {}
    DataParlgrm(int x1, int y1, int x2, int y2, int h, int ratio, int outerRatio)
        : RatioParlgrm(varnok::HorParlgrm(x1, y1, x2, y2, h), ratio), m_nOuterRatio(outerRatio) {}
  };
  // Orders the candidates of one growth step: a ratio higher by more than
  // 10, else the one further out in the beam's direction.
  struct RatioParlgrmComparator {
    TVertDirection m_dir;
    bool operator()(const RatioParlgrm& a, const RatioParlgrm& b) const;
  };
  // Orders the finished candidates of the thicknesses: paper beyond the
  // outer edge, a ratio higher by more than 100, a length greater by more
  // than a line distance, then the thicker one.
  struct DataParlgrmComparator {
    int m_nLineDistance;
    bool operator()(const DataParlgrm& a, const DataParlgrm& b) const;
  };

  FirstBeamRecognizer(const CLocStem& stem, const CLocPage& page, CLocStaveParams& params);

  // Clears both beams, then fills up with the best beam at the top end and
  // down with the best at the bottom end; of two, only the longer stays (the
  // bottom one on equal lengths).
  void Recognize(CLocBeam& up, CLocBeam& down) const;

  // The steps, open to tests.
  RatioParlgrm FindDirectionBestBeam(TVertDirection dir) const;
  RatioParlgrm FindThicknessBestBeam(TVertDirection dir, int thickness) const;
  RatioParlgrm FindStartingParl(int thickness, TVertDirection dir) const;
  bool CalculateIfLine(const RatioParlgrm& p) const;
  RatioParlgrm AdjustStartingRect(const RatioParlgrm& p, TVertDirection dir) const;
  RatioParlgrm ExpandStartingRect(const RatioParlgrm& a, TVertDirection dir) const;
  RatioParlgrm ShortenStartingParl(const RatioParlgrm& p, int side) const;
  RatioParlgrm ExpandRectInDir(const RatioParlgrm& p, TVertDirection dir, int side) const;
  RatioParlgrm CorrectEnd(const RatioParlgrm& start, const RatioParlgrm& grown, const RatioParlgrm& extended) const;
  RatioParlgrm CorrectEndInDir(const RatioParlgrm& q, int referenceSum, int side) const;
  DataParlgrm GatherAdditionalInfo(const RatioParlgrm& r, TVertDirection dir) const;

  // The black pixels under the parallelogram (columns outside the image
  // count as paper) and its black ratio in thousandths.
  int BlackSum(const varnok::HorParlgrm& p) const;
  int Ratio(const varnok::HorParlgrm& p) const;
  bool InsidePage(const varnok::HorParlgrm& p) const;

 private:
  int16_t* Scratch(int n) const;

  const CLocStem& m_stem;
  CLocStaveParams& m_params;
  const CLocPage& m_page;
  mutable std::vector<int16_t> m_spare;
};

// The stem recognisers the page asks: the first beams through
// FirstBeamRecognizer, the open noteheads through StemHalfNotesRecognizer
// (each head with the stem-note network's surety).
class StemRecognizers : public IStemRecognizers {
 public:
  void RecognizeOpenNoteheads(const CLocStem& stem, const CLocStem::TNoteTry* begin, const CLocStem::TNoteTry* end,
                              CLocStaveParams& params, Array<TAcceptedHead, 16>& accepted) const override;
  void RecognizeFirstBeams(const CLocStem& stem, CLocStaveParams& params, CLocBeam& up,
                           CLocBeam& down) const override;
};
