// The library pass over a page: the rectangles of ink that no other stage
// explained are repaired so that each holds one whole symbol (staff lines
// that the clean-up erased are painted back around it while a flood fill
// grows it), sorted, checked for size, classified by the library's
// musical-symbol network, and the sure results that can be placed go into
// the page model: rests into the rest manager, accidentals onto the
// noteheads they stand before, pedal marks into the two pedal managers.
//
// One recognizer per page, on the page's worker; it owns none of what it
// points to. The pointer lists point into the input and corrected lists,
// which are filled before any pointer is taken into them.
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "varnok/Image.h"
#include "varnok/Point.h"
#include "varnok/Rect.h"
#include "varnok/SymbolData.h"

class CLocPage;
class CLocStave;
class CLocStaveParams;
class CQZOcr;
class StaffLinesLocalizer;
namespace varnok {
class Varnok;
}
namespace orkenna {
class FloodFill;
}

class VarnokRecognizer {
 public:
  // A whole or half rest that passed its test: stave, rectangle, duration
  // (2 whole, 3 half).
  struct RestInfo {
    int stave = -1;
    CRect rect{0, 0, 0, 0};
    int duration = 0;
  };
  // A note read from one box by the network: its stave, the head and stem
  // rectangles and the head's staff position.
  struct StemInfo {
    CLocStave* stave = nullptr;
    CRect head{0, 0, 0, 0};
    int pitch = 0;
    CRect stem{0, 0, 0, 0};
  };
  // An accidental waiting for its note: the result, the accidental code and
  // the point whose staff position names the note.
  using AccidentalRecord = std::tuple<const varnok::SymbolData*, unsigned long, CPoint>;

  explicit VarnokRecognizer(const varnok::Varnok* library);
  VarnokRecognizer(const varnok::Varnok* library, std::shared_ptr<varnok::Image> source,
                   const varnok::Image* symbols, CLocPage* page, const CQZOcr* ocr);
  VarnokRecognizer(const VarnokRecognizer&) = delete;
  VarnokRecognizer& operator=(const VarnokRecognizer&) = delete;
  ~VarnokRecognizer();

  // The outside, text, correction, size and network steps over a copy of
  // rects; previous (may be null) lends the results it already has for a
  // rectangle.
  void run(const std::vector<varnok::Rect>& rects, const VarnokRecognizer* previous);
  // The sure results of the last run into the page model.
  void insertSymbolsToLocPage();
  // Empties every list.
  void clear();

  // The steps of run.
  void removeOutside();
  void removeRecognizedAsText();
  void correct();
  void preprocess();
  void process(const VarnokRecognizer* previous);
  // The bounding rectangle of the symbol whose first ink pixel lies in rect,
  // grown over the staff lines painted back; (-1, -1, -1, -1) without ink.
  varnok::Rect findMbr(const varnok::Rect& rect, orkenna::FloodFill& floodFill, varnok::Image& image) const;
  // Paints the staff-line segments under the rectangle's columns (one row
  // more above and below) into the image; false when there are none.
  bool redrawAdjacentLines(const varnok::Rect& rect, varnok::Image& image) const;
  bool isTooSmallOrTooLarge(const varnok::Rect& rect) const;

  // The placement tests and insertions of insertSymbolsToLocPage.
  bool verifyRest1OrRest2(const varnok::SymbolData& symbol, RestInfo& info) const;
  bool insertRestToLocPage(const varnok::SymbolData& symbol);
  bool insertPedalDownToLocPage(const varnok::SymbolData& symbol);
  bool insertPedalUpToLocPage(const varnok::SymbolData& symbol);
  void insertAccidentals(const std::vector<AccidentalRecord>& records);

  // Note and time-signature operations that no stage of the page runs.
  bool checkIfAlreadyRecognized(const varnok::SymbolData& symbol, const StemInfo& info) const;
  static int toQvfDuration(varnok::SymbolType type);
  CLocStave* findStaveForSymbol(const varnok::SymbolData& symbol, int* index) const;
  bool gatherNoteInfo(const varnok::SymbolData& symbol, CRect& rect, CLocStave*& stave, StaveVCut& cut,
                      CSize& headSize) const;
  static bool checkHalfAndQuarterNoteDimensions(const CRect& rect, const CSize& headSize,
                                                const CLocStaveParams& params);
  bool verifyNote4Down(const varnok::SymbolData& symbol, StemInfo& info) const;
  bool verifyNote8Down(const varnok::SymbolData& symbol, StemInfo& info) const;
  bool verifyNote16Down(const varnok::SymbolData& symbol, StemInfo& info) const;
  bool verifyNote4Up(const varnok::SymbolData& symbol, StemInfo& info) const;
  bool verifyNote8Up(const varnok::SymbolData& symbol, StemInfo& info) const;
  bool verifyNote16Up(const varnok::SymbolData& symbol, StemInfo& info) const;
  bool insertNote1ToLocPage(const varnok::SymbolData& symbol);
  bool insertNote2UpToLocPage(const varnok::SymbolData& symbol);
  bool insertNote2DownToLocPage(const varnok::SymbolData& symbol);
  bool insertNote4UpToLocPage(const varnok::SymbolData& symbol);
  bool insertNote4DownToLocPage(const varnok::SymbolData& symbol);
  bool insertNote8UpToLocPage(const varnok::SymbolData& symbol);
  bool insertNote8DownToLocPage(const varnok::SymbolData& symbol);
  bool insertNote16UpToLocPage(const varnok::SymbolData& symbol);
  bool insertNote16DownToLocPage(const varnok::SymbolData& symbol);
  bool insertNote32UpToLocPage(const varnok::SymbolData& symbol);
  bool insertNote32DownToLocPage(const varnok::SymbolData& symbol);
  bool insertNote64UpToLocPage(const varnok::SymbolData& symbol);
  bool insertNote64DownToLocPage(const varnok::SymbolData& symbol);
  bool insertNote128UpToLocPage(const varnok::SymbolData& symbol);
  bool insertNote128DownToLocPage(const varnok::SymbolData& symbol);
  // A notehead on a stem of the duration and direction (0 up, 1 down) as an
  // external stem of the stave, unless a stem stands there already.
  bool insertNoteToLocPage(CLocStave* stave, const CRect& headRect, int pitch, int duration,
                           const CRect& symbolRect, int direction);
  // The sure quarter, eighth and sixteenth notes' stems onto their staves.
  void insertStemsToStaves();
  bool insertTimeSignature(const varnok::SymbolData& symbol, int numerator, int denominator);
  bool insertTimeSignature128(const varnok::SymbolData& symbol);
  // Outlines of the rectangles drawn into an image, for inspection.
  static void dumpRects(const std::vector<varnok::Rect>& rects, varnok::Image& image, unsigned colour,
                        varnok::Image::PenStyle style);
  static void dumpRects(const std::vector<const varnok::Rect*>& rects, varnok::Image& image, unsigned colour,
                        varnok::Image::PenStyle style);

  // What the driver sets after the first constructor.
  void setStaffLinesLocalizer(StaffLinesLocalizer* localizer) { m_staffLines = localizer; }
  void setSourceImage(std::shared_ptr<varnok::Image> image) { m_source = std::move(image); }
  void setSymbolsImage(const varnok::Image* image) { m_symbols = image; }
  void setLocPage(CLocPage* page) { m_page = page; }
  void setOcr(const CQZOcr* ocr) { m_ocr = ocr; }

  const std::vector<const varnok::Rect*>& insideRects() const { return m_inside; }
  const std::vector<const varnok::Rect*>& earlyTextRects() const { return m_earlyText; }
  const std::vector<const varnok::Rect*>& candidateRects() const { return m_candidates; }
  const std::vector<varnok::Rect>& correctedRects() const { return m_corrected; }
  const std::vector<const varnok::Rect*>& lateTextRects() const { return m_lateText; }
  const std::vector<const varnok::Rect*>& sizeRejectedRects() const { return m_sizeRejected; }
  const std::vector<const varnok::Rect*>& toRecogniseRects() const { return m_toRecognise; }
  const std::vector<std::shared_ptr<varnok::SymbolData>>& unsureSymbols() const { return m_unsure; }
  const std::vector<std::shared_ptr<varnok::SymbolData>>& sureSymbols() const { return m_sure; }
  const std::vector<const varnok::SymbolData*>& rejectedSymbols() const { return m_rejected; }
  const std::vector<const varnok::SymbolData*>& insertedSymbols() const { return m_inserted; }
  // How many rectangles the network was asked about in the last run.
  int networkCalls() const { return m_networkCalls; }

 private:
  // The stave the page model assigns to the rectangle, its index through
  // index; null without a page or a stave.
  CLocStave* staveOf(const CRect& rect, int* index) const;
  // The stave's cut at column x; false without a description.
  bool cutAt(const CLocStave& stave, int x, StaveVCut& cut) const;
  bool verifyNoteDown(const varnok::SymbolData& symbol, StemInfo& info) const;
  bool verifyNoteUp(const varnok::SymbolData& symbol, StemInfo& info, bool checkDimensions) const;
  bool insertVerifiedNote(const varnok::SymbolData& symbol, bool up, bool quarterLike, int duration);

  const varnok::Varnok* m_library = nullptr;
  StaffLinesLocalizer* m_staffLines = nullptr;
  std::shared_ptr<varnok::Image> m_source;
  const varnok::Image* m_symbols = nullptr;
  CLocPage* m_page = nullptr;
  const CQZOcr* m_ocr = nullptr;
  std::vector<varnok::Rect> m_input;
  std::vector<const varnok::Rect*> m_inside;
  std::vector<const varnok::Rect*> m_earlyText;
  std::vector<const varnok::Rect*> m_candidates;
  std::vector<varnok::Rect> m_corrected;
  std::vector<const varnok::Rect*> m_lateText;
  std::vector<const varnok::Rect*> m_sizeRejected;
  std::vector<const varnok::Rect*> m_toRecognise;
  std::vector<std::shared_ptr<varnok::SymbolData>> m_unsure;
  std::vector<std::shared_ptr<varnok::SymbolData>> m_sure;
  std::vector<const varnok::SymbolData*> m_rejected;
  std::vector<const varnok::SymbolData*> m_inserted;
  int m_networkCalls = 0;
};

#include "recognition/localizers/ILibraryPass.h"

// The pass as the page's stages run it: the staff-line segments followed in
// the run-length page, one recognizer over the leftovers, its sure results
// inserted. A localizer exception ends the pass with what it inserted.
class LibraryPass : public ILibraryPass {
 public:
  void Run(CLocPage& page, const varnok::Varnok& library, const std::shared_ptr<varnok::Image>& source,
           const varnok::Image& symbols, const CRLE& rle, const std::vector<varnok::Rect>& leftovers) const override;
};
