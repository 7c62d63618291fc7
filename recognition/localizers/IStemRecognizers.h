// The recognisers a stem asks that sit above the page model: the open
// notehead recogniser over the stem's notehead candidates and the first-beam
// recogniser. The recognizers implement them; a page without them (none
// installed) recognises its stems by the shape tests and the traced beams
// alone.
#pragma once

#include "recognition/localizers/Array.h"
#include "recognition/localizers/CLocStem.h"

class CLocBeam;
class CLocStaveParams;

class IStemRecognizers {
 public:
  // A candidate the open-notehead recogniser accepts, with its surety (0 to 1).
  struct TAcceptedHead {
    CLocStem::TNoteTry m_try;
    double m_surety = 0;
  };

  virtual ~IStemRecognizers() = default;
  // The open noteheads accepted among the candidates [begin, end) of the stem.
  virtual void RecognizeOpenNoteheads(const CLocStem& stem, const CLocStem::TNoteTry* begin,
                                      const CLocStem::TNoteTry* end, CLocStaveParams& params,
                                      Array<TAcceptedHead, 16>& accepted) const = 0;
  // The first-beam candidates at the up and the down end of the stem; a
  // candidate without a beam has m_bRecognized 0.
  virtual void RecognizeFirstBeams(const CLocStem& stem, CLocStaveParams& params, CLocBeam& up,
                                   CLocBeam& down) const = 0;
};
