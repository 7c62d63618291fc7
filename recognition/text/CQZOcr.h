// CQZOcr: the text recogniser of one page. It finds the text above, between
// and below the staves (titles, tempo and expression words, lyrics, chord
// symbols, repeat words) with the own engine (COCR, fed with the text lines
// of a document area) and with the recognition library's text symbols, and
// combines both: the engine's characters are the result; the library's
// symbols confirm, replace or add characters by the per-character surety
// tables. The engine then groups the characters into lines and words.
//
// One object per page (with the page's score creator) or per single
// rectangle that a localizer reads (without one); used on one worker only.
#pragma once

#include <array>
#include <list>
#include <memory>
#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "recognition/ocr/COCR.h"
#include "varnok/Varnok.h"

class CLocPage;
class CLocScoreCreator;
class CVerticalEventChunk;
class CProgressInterface;
struct PageDescr;
struct RECOGNIZED_PAGE_INFO;
struct RecogImg;

// The library's text symbols of the page, in its order until sorted.
struct VarnokOCR {
  std::vector<std::shared_ptr<varnok::ComplexSymbolData>> symbols;
};

// The library's symbols ordered by x, then y.
struct VarnokCharacterComparator {
  bool operator()(const std::shared_ptr<varnok::ComplexSymbolData>& a,
                  const std::shared_ptr<varnok::ComplexSymbolData>& b) const;
};

class CQZOcr {
 public:
  // How far the library's answer is trusted, per text symbol type 0..95:
  // pairs of (best above, second below) and single minima. Types beyond the
  // tables take the default row.
  struct SuretyPair {
    float best;
    float second;
  };
  static constexpr int kTypes = 96;
  // The tables themselves, indexed by type 0..95.
  static const std::array<SuretyPair, kTypes>& suretyTableGood2;
  static const std::array<SuretyPair, kTypes>& suretyTableBadNoAlt2;
  static const std::array<float, kTypes>& suretyTableBadAlt1;
  static const std::array<float, kTypes>& suretyTableFalsePositive1;
  static const std::array<float, kTypes>& suretyTableNone1;
  // One entry of a table; a type beyond the tables reads the default row.
  static SuretyPair SuretyGood2(int type);
  static SuretyPair SuretyBadNoAlt2(int type);
  static float SuretyBadAlt1(int type);
  static float SuretyFalsePositive1(int type);
  static float SuretyNone1(int type);

  CQZOcr(varnok::Varnok& library, CLocScoreCreator* creator);
  ~CQZOcr();

  CQZOcr(const CQZOcr&) = delete;
  CQZOcr& operator=(const CQZOcr&) = delete;

  // Text recognition of the whole page: the rectangles between the staves
  // read by the engine and by the library, combined, then lines and words.
  void Recognize(RECOGNIZED_PAGE_INFO* page, PageDescr* staves, CProgressInterface* progress);
  // The engine alone on one page rectangle.
  void RecognizeInRect(RecogImg& image, CRect rect);
  // One rectangle read as one character by the engine, without separating
  // it into blobs; a digit the library is sure of (or that the engine did
  // not accept) replaces the engine's first character.
  void RecognizeInRectNoBlob(RecogImg& image, CRect rect);
  // The fret number written in the rectangle of the page (a tablature
  // number the tablature recogniser found): the ink is read piece by piece
  // (pieces are separated by columns free of ink) with the engine's digit
  // path, and the digits read as a decimal number; -1 when any piece is no
  // digit or the rectangle holds no ink.
  int RecognizeTABNumberInRect(RecogImg& image, CRect rect);
  // Its body: the page's packed bitmap converted to an image without
  // copying its bits, read with this recogniser's engine.
  int RecognizeTABNumberInRect_mlocr(RecogImg& image, CRect rect);
  // The library's own readings of a rectangle, which no stage asks for:
  // the text reads nothing, the fret number is 0.
  void RecognizeInRect_varnok(RecogImg&, CRect) {}
  int RecognizeTABNumberInRect_varnok(RecogImg&, const CRect&) { return 0; }
  // The same on a page image that holds paper as set bits, with the given
  // engine.
  static int RecognizeTABNumberInRect(const IMGSTRUCT* page, CRect rect, COCR& engine);

  std::list<COCRInfo>& GetResults() { return m_engine->Characters(); }
  const std::list<COCRInfo>& GetResults() const { return m_engine->Characters(); }
  std::list<CLineResults>& GetLinesResults() { return m_engine->LineResults(); }
  const std::list<CLineResults>& GetLinesResults() const { return m_engine->LineResults(); }
  COCR& GetEngine() { return *m_engine; }
  CLocScoreCreator* GetScoreCreator() const { return m_pCreator; }

  // The rectangles in which text is sought: above the first stave, between
  // neighbouring staves and below the last; rectangles without height
  // (overlapping staves) are left out.
  void PrepareRecogRects(RECOGNIZED_PAGE_INFO* page, PageDescr* staves);
  const std::list<CRect>& GetRecogRects() const { return m_rects; }

  // The library pass over the rectangles (symbols appended) and the
  // combination of its symbols with the engine's characters.
  void Recognize_varnok(RECOGNIZED_PAGE_INFO* page, PageDescr* staves, CProgressInterface* progress);
  VarnokOCR& GetLibrarySymbols() { return *m_pVarnokOCR; }
  void CombineTextSymbols();
  bool FindMatchingTextSymbol(std::list<COCRInfo>::iterator& position, const varnok::ComplexSymbolData& s);
  static bool UpdateTextSymbol(COCRInfo& r, const varnok::ComplexSymbolData& s);
  static bool EncodeTextSymbol(COCRInfo& r, const varnok::ComplexSymbolData& s);
  static int DecodeTextSymbol(const CString& code);
  void RemoveRedundantDotsAndCommas();

  // Writes every recognised line into the page's score through the score
  // creator: as chord symbols, musical words, lyrics or plain text. The
  // page model, when given, tells where symbols were recognised already.
  void InsertToQVF(CLocPage* page);
  void InsertTextLine(CLineResults& line, CLocPage* page);
  // Every word of the line as a text of its own on the text staff of the
  // line's top, twice the line's height in size, upright. No stage calls it.
  void InsertTextLine_varnok(CLineResults& line, CLocPage& page);
  void InsertGuitarLine(CLineResults& line, int y, CLocPage* page);
  bool InsertSpecialStringsLine(CLineResults& line, int y, CLocPage* page);
  bool InsertLyricLine(CLineResults& line, int y, int size, CLocPage* page);
  bool TryToInsertSpecialString(const CString& text, const CRect& rect, CLocPage* page);
  void InsertTextPhrases(CLineResults& line, int y, int size, bool italic, CLocPage* page);
  // The word labels a chord diagram the page recognised (whose chord it then
  // names) or lies at one; false without a page.
  bool IsChordDiagramLabel(COCRInfo& word, CLocPage* page);
  // The event of the staff's events (from position on) under the anchor's
  // centre; position is left on it. Null for no events.
  static CVerticalEventChunk* FindVeForLyric(const std::list<CVerticalEventChunk*>& events,
                                             std::list<CVerticalEventChunk*>::const_iterator& position,
                                             const CRect& anchor);

  static bool IsValidTextLine(const CString& text);
  static bool HasLetters(const CString& text);
  static bool HasLetters(const CLineResults& line);
  static bool HasLettersOrDigitsOnly(const CString& text);

  // The one-character text of a library text type (1..95: code type + 31);
  // s stays for other types.
  static void VarnokSymbolToString(int type, CString& s);

 private:
  // Recognises every blob of the area's lines narrower than maxWidth.
  void RecognizeLines(class CDocArea& area, int maxWidth, CProgressInterface* progress);

  CLocScoreCreator* m_pCreator;
  varnok::Varnok& m_library;
  VarnokOCR* m_pVarnokOCR;
  COCR* m_engine;
  std::list<CRect> m_rects;
};
