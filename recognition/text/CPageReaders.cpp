/*
 * Serves one page's readings by building a small reader per call over the page's current bitmap.
 * The page's running text is handled differently: RecognizePageText reads it and keeps the result,
 * which the tuplet reader, the line list and the insertion into the score then draw on. Until that
 * text exists they give an empty list, null and no action.
 */
#include "recognition/text/CPageReaders.h"

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/recognizers/RecogImg.h"
#include "recognition/text/CQZOcr.h"
#include "recognition/text/CRectTextReader.h"
#include "recognition/text/TupletNumberReader.h"

namespace {
RecogImg PageImage(const RECOGNIZED_PAGE_INFO* info) {
  RecogImg image;
  if (info && info->pageImage) image.bitmap = info->pageImage->bitmapInfo;
  return image;
}

std::unique_ptr<IPageReaders> Make(CRecogRoutines& owner, RECOGNIZED_PAGE_INFO* info) {
  return std::make_unique<CPageReaders>(owner, info);
}
}  // namespace

CPageReaders::CPageReaders(CRecogRoutines& owner, RECOGNIZED_PAGE_INFO* info) : m_owner(owner), m_info(info) {
  // The nested readers reach the page and the library through this pointer, so it is set before
  // either can be handed out.
  m_text.readers = this;
  m_tuplets.readers = this;
}

// Defined here because unique_ptr can only delete a CQZOcr where that type is complete; the header
// merely declares it.
CPageReaders::~CPageReaders() = default;

void CPageReaders::RecognizePageText(PageDescr* page, CProgressInterface* progress) {
  // Dropping the old text first means that an early return below leaves no text behind.
  m_pageText.reset();
  if (m_info == nullptr || m_info->hidden515 == 0 || m_info->pageImage == nullptr || page == nullptr) return;
  m_pageText = std::make_unique<CQZOcr>(Library(), m_owner.m_pCreator);
  m_pageText->Recognize(m_info, page, progress);
}

void CPageReaders::InsertPageText(CLocPage& page) {
  if (m_pageText) m_pageText->InsertToQVF(&page);
}

const std::list<CLineResults>* CPageReaders::GetPageTextLines() const {
  return m_pageText ? &m_pageText->GetLinesResults() : nullptr;
}

void CPageReaders::TupletReader::GetPageCharacters(std::vector<TChar>& out) const {
  out.clear();
  if (!readers->m_pageText) return;
  for (const CLineResults& line : readers->m_pageText->GetLinesResults())
    for (const COCRInfo& c : line.words) {
      TChar t;
      t.rect = c.Rect;
      t.text = c.GetRecognized().GetString();
      out.push_back(t);
    }
}

varnok::Varnok& CPageReaders::Library() const {
  // The readers only ask the library for readings (its const operations);
  // the text recogniser merely takes it by reference.
  if (m_owner.m_facade) return const_cast<varnok::Varnok&>(*m_owner.m_facade);
  return m_empty;
}

void CPageReaders::TextReader::ReadRect(const CRect& rect, std::vector<TText>& out) const {
  RecogImg image = PageImage(readers->m_info);
  // Without a bitmap, out keeps what it held; the tuplet reader's version empties it first.
  if (!image.bitmap) return;
  CRectTextReader(readers->Library(), image).ReadRect(rect, out);
}

void CPageReaders::TupletReader::ReadRect(const CRect& r, std::vector<TChar>& out) const {
  out.clear();
  RecogImg image = PageImage(readers->m_info);
  if (!image.bitmap) return;
  TupletNumberReader(&readers->Library(), &image).ReadRect(r, out);
}

int CPageReaders::TupletReader::ReadDigit(const CRect& r) const {
  return TupletNumberReader(&readers->Library(), nullptr).ReadDigit(r);
}

void CPageReaders::Install() { InstallPageReaders(&Make); }
