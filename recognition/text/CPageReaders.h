// The readers one page's stages read through, bound to the page in hand:
// the rectangle reader (ending numbers, rest counts, octave marks), the
// tuplet number reader and the page's text recogniser. The readers read the
// page bitmap the page record holds at the moment of the call, so a stage
// that swaps the untouched page back in (the arcs) reads that one. The page
// text is read once, before the symbol stages, when the page record asks for
// text (setting 515); its words are the page characters the tuplets and the
// dynamics check consult, and its lines go into the page's score at the end.
#pragma once

#include <memory>

#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/IRectTextReader.h"
#include "recognition/localizers/ITupletNumberReader.h"
#include "varnok/Varnok.h"

class CQZOcr;

class CPageReaders : public IPageReaders {
 public:
  CPageReaders(CRecogRoutines& owner, RECOGNIZED_PAGE_INFO* info);
  ~CPageReaders() override;

  const IRectTextReader* GetTextReader() const override { return &m_text; }
  const ITupletNumberReader* GetTupletNumberReader() const override { return &m_tuplets; }
  void RecognizePageText(PageDescr* page, CProgressInterface* progress) override;
  void InsertPageText(CLocPage& page) override;
  const std::list<CLineResults>* GetPageTextLines() const override;
  // The page's text recogniser once the text was read; null before, or when
  // the page asks for no text.
  const CQZOcr* GetPageText() const { return m_pageText.get(); }

  // Makes every page the notation stages run on from now on read through
  // readers of its own.
  static void Install();

 private:
  struct TextReader : IRectTextReader {
    const CPageReaders* readers;
    void ReadRect(const CRect& rect, std::vector<TText>& out) const override;
  };
  struct TupletReader : ITupletNumberReader {
    const CPageReaders* readers;
    void GetPageCharacters(std::vector<TChar>& out) const override;
    void GetSingleDigits(std::vector<TDigit>& out) const override { out.clear(); }
    void ReadRect(const CRect& r, std::vector<TChar>& out) const override;
    int ReadDigit(const CRect& r) const override;
  };
  // The recognition library the readers ask: the recogniser's facade when
  // it has one, else an empty one (no networks: nothing is read by them).
  varnok::Varnok& Library() const;

  CRecogRoutines& m_owner;
  RECOGNIZED_PAGE_INFO* m_info;
  mutable varnok::Varnok m_empty;
  TextReader m_text;
  TupletReader m_tuplets;
  std::unique_ptr<CQZOcr> m_pageText;
};
