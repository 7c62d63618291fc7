// The notation stages of one page in their fixed order, on the recogniser's
// page model: the working buffers they share, fifteen progress steps and
// the cancel checks between stages. One per recogniser, made through the
// maker that InstallPageNotation gives the recognisers.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "framework/foundation/WinTypes.h"
#include "recognition/driver/IPageNotation.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/ILeftoverLocalizer.h"

#include <memory>

// The readers above the page model that one page's stages read through,
// made when a page's stages begin and dropped when they end.
class IPageReaders {
 public:
  virtual ~IPageReaders() = default;
  // Null for none.
  virtual const IRectTextReader* GetTextReader() const = 0;
  virtual const ITupletNumberReader* GetTupletNumberReader() const = 0;
  // The page's text (titles, musical words, lyrics, chord symbols): read
  // before the symbol stages, from the areas above, between and below the
  // staves, and written into the page's score after its symbols, where the
  // page model tells what was recognised there already. Nothing by default.
  virtual void RecognizePageText(PageDescr*, CProgressInterface*) {}
  virtual void InsertPageText(CLocPage&) {}
  // The lines of the page's text once read; null for none.
  virtual const std::list<CLineResults>* GetPageTextLines() const { return nullptr; }
};
using PageReadersMaker = std::unique_ptr<IPageReaders> (*)(CRecogRoutines& owner, RECOGNIZED_PAGE_INFO* info);

namespace orkenna {
class FloodFill;
}
namespace varnok {
class Image;
}
struct SignatureColumn;

// The page pair's images made ready for the recognition library, and the
// page's flood fill: defined with the recognisers above the page model,
// which convert the page pair and define the fill, and installed once.
class IPageLibraryImages {
 public:
  virtual ~IPageLibraryImages() = default;
  // A copy of the page pair's black-and-white image (ink 0, paper 255);
  // null without one.
  virtual std::unique_ptr<varnok::Image> BlackAndWhite(const RECOGNIZED_PAGE_INFO& info) const = 0;
  // The page pair's grey image with its bytes as they stand (the driver
  // keeps the grey copy inverted); null without one.
  virtual std::unique_ptr<varnok::Image> Grey(const RECOGNIZED_PAGE_INFO& info) const = 0;
  // A flood fill over the image, which must outlive it.
  virtual std::shared_ptr<orkenna::FloodFill> MakeFloodFill(const varnok::Image& image) const = 0;
};

class CPageNotation : public IPageNotation {
 public:
  explicit CPageNotation(CRecogRoutines& owner);

  int RecognizePageNotation(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info,
                            CProgressInterface* progress) override;
  void AddBarline(int stave, QZRECT* rect, bool flag, int type) override {
    m_page.AddBarline(stave, rect, flag, type);
  }
  void AddClef(int stave, const QZRECT& rect, int kind) override {
    CRect r(rect.left, rect.top, rect.right, rect.bottom);
    m_page.m_mgrClef.Add(stave, r, kind);
  }
  void AddGuitarChord(int stave, const QZRECT& frame, const CGuitarChunkData& chord) override {
    CRect r(frame.left, frame.top, frame.right, frame.bottom);
    m_page.m_mgrGuitarChord.Add(stave, r, chord);
  }
  bool FindOssias(StaveDescr** (*staves)[3], int16_t* (*traces)[11], QZRECT rect, int position, int* right,
                  PageDescr* page) override {
    return m_page.FindOssias(staves, traces, rect, position, right, page, true);
  }
  void StaveInsertedAt(int position) override { m_page.StaveInsertedAt(position); }
  void ReleaseTextRecognizer() override;
  // The recogniser's arpeggio test of a candidate barline piece.
  bool IsArpeggioTrace(const QZRECT& rect) override;
  void AddGuitarFrame(const QZRECT& rect) override {
    CRect r(rect.left, rect.top, rect.right, rect.bottom);
    m_page.AddGuitar(-1, r);
  }
  void LocalizePedalsAndDynamic(RECOGNIZED_PAGE_INFO* info, PageDescr* descr, CProgressInterface* progress) override;
  // rect is the first of the key's accidental boxes, the rest follow it.
  void AddKeySign(int stave, int flats, int count, const QZRECT& rect) override {
    m_page.m_mgrKeySign.Add(stave, flats, count, &rect);
  }
  void AddTimeSign(int first, int stave, const QZRECT& rect, int numerator, int denominator) override {
    m_page.m_mgrTimeSign.Add(first, stave, CRect(rect.left, rect.top, rect.right, rect.bottom), numerator,
                             denominator);
  }

  CLocPage& GetLocPage() { return m_page; }
  // The quarter (low byte) and half notehead widths (above) estimated from
  // the stave's first cut.
  static uint16_t EstimateNoteheadWidths(const StaveDescr& stave);

  // Hook for tests: the buffers of the page cannot be allocated.
  bool m_failBuffers = false;
  // The dynamics stage's localizer maker; null for none.
  LeftoverLocalizerMaker m_leftoverMaker = nullptr;
  PageReadersMaker m_readersMaker = nullptr;
  // The page pair's images for the library and the page's flood fill;
  // null for none.
  const IPageLibraryImages* m_pageImages = nullptr;

 private:
  // source: the library's page image, null when the page has no library.
  int RunStages(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info, CProgressInterface* progress,
                const std::shared_ptr<varnok::Image>& source);
  bool AllocateBuffers(PageDescr* page, BarlineRow* staveBars);
  // Chord diagrams above the first stave of every system go to the page
  // model's chord and frame managers.
  void SearchChordDiagrams(PageDescr* page, int staves);
  // The page for the recognition library (ink 0, paper 255); null without a
  // page.
  std::shared_ptr<varnok::Image> PageImageForLibrary() const;
  void FreeBuffers();
  // The signature table (one column per measure); null before the buffers.
  SignatureColumn* SignatureColumns() const;

  CRecogRoutines& m_owner;
  CLocPage m_page;
  std::unique_ptr<IPageReaders> m_readers;
  uint16_t m_noteheadWidths = 0;
  HLOCAL m_signatures = nullptr;
  int m_signatureColumns = 0;
  HLOCAL m_traceHandles[10] = {};
  int16_t* m_traces[11] = {};
};

// Makes every recogniser made from now on run the notation stages. The
// stem recognisers and the key-signature searches, when given, are installed
// on every page the stages run on; they must outlive the recognisers and
// answer from several threads.
void InstallPageNotation(const IStemRecognizers* stemRecognizers = nullptr,
                         const IKeySignRecognizers* keySignRecognizers = nullptr);

// Every page the stages run on from now on takes its library images and its
// flood fill from the page pair through these (null: the library's image is
// drawn from the page's row runs and the page has no flood fill); they must
// outlive the recognisers and answer from several threads.
void InstallPageLibraryImages(const IPageLibraryImages* images);

class ITabNumberReader;
// Every page the stages run on from now on reads its tablature fret numbers
// with the reader (null: none); it must outlive the recognisers and answer
// from several threads.
void InstallTabNumberReader(const ITabNumberReader* reader);

// Every page the stages run on from now on reads through readers made by
// the maker (null: none).
void InstallPageReaders(PageReadersMaker maker);
// Every page the stages run on from now on runs its dynamics stage and its
// leftover pass with localizers made by the maker (null: none).
void InstallLeftoverLocalizer(LeftoverLocalizerMaker maker);
// Every page the stages run on from now on runs the time-signature search
// (null: none); it must outlive the recognisers and answer from several
// threads.
void InstallTimeSignRecognizer(const ITimeSignRecognizer* search);
