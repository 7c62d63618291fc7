// The leftover-object localizer as the page stages see it: made for one run
// on the page in hand, it cuts the ink no stage explained into rectangles
// and offers them to its recognisers. Where it is built, a maker is
// installed (InstallLeftoverLocalizer); without one the dynamics stage and
// the leftover pass find nothing.
#pragma once

#include <memory>
#include <vector>

#include "recognition/localizers/ITupletNumberReader.h"
#include "varnok/Rect.h"

class CLocPage;
class CProgressInterface;
struct PageDescr;
struct RECOGNIZED_PAGE_INFO;

class ILeftoverLocalizer {
 public:
  // The stages the dynamics stage runs: the regions between and outside
  // the staves (0x2), the dynamics localizer (0x40), the joining pass
  // (0x4000) and 0x8000.
  static constexpr int kDynamicsOptions = 0xC042;
  // The options the leftover pass clears: 0x20, and the dynamics (0x40),
  // which the dynamics stage has run.
  static constexpr int kLeftoverPassCleared = 0x20 | 0x40;

  virtual ~ILeftoverLocalizer() = default;
  virtual int GetOptions() const = 0;
  virtual void SetOptions(int options) = 0;
  virtual void StartRecognition(CProgressInterface* progress) = 0;
  // The rectangles nobody recognised.
  virtual void FillWithFoundRects(std::vector<varnok::Rect>& out) const = 0;
  // The single digits the run read (when the page asks for text), in the
  // order found.
  virtual void GetSingleDigits(std::vector<ITupletNumberReader::TDigit>& out) const { out.clear(); }
};

// wholeNotes: the run hands its whole notes to a whole-note inserter and
// inserts their stems after the run (the leftover pass); false for the
// dynamics stage.
using LeftoverLocalizerMaker = std::unique_ptr<ILeftoverLocalizer> (*)(CLocPage& page, RECOGNIZED_PAGE_INFO* info,
                                                                        PageDescr* descr, bool wholeNotes);
