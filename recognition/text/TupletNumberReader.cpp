/*
 * Gathers characters and digits from three sources: the page's finished text lines, a callback,
 * and new readings of a rectangle. The methods that fill a list clear it first, so a missing
 * source gives an empty list, not old entries.
 */
#include "recognition/text/TupletNumberReader.h"

#include "recognition/recognizers/RecogImg.h"
#include "recognition/recognizers/VarnokUtil.h"
#include "recognition/text/CQZOcr.h"
#include "varnok/SymbolTypeQuery.h"
#include "varnok/Varnok.h"

namespace {
ITupletNumberReader::TChar CharOf(const COCRInfo& c) {
  ITupletNumberReader::TChar out;
  out.rect = c.Rect;
  out.text = c.GetRecognized().GetString();
  return out;
}
}  // namespace

void TupletNumberReader::GetPageCharacters(std::vector<TChar>& out) const {
  out.clear();
  if (!m_pageText) return;
  // Entries are the words of the finished lines, so one TChar can carry several characters, and
  // nothing comes out before lines are built.
  for (const CLineResults& line : m_pageText->GetLinesResults())
    for (const COCRInfo& c : line.words) out.push_back(CharOf(c));
}

void TupletNumberReader::GetSingleDigits(std::vector<TDigit>& out) const {
  out.clear();
  if (m_digits) m_digits(out);
}

void TupletNumberReader::ReadRect(const CRect& r, std::vector<TChar>& out) const {
  out.clear();
  if (!m_library || !m_image) return;
  CQZOcr reader(*m_library, nullptr);
  reader.RecognizeInRectNoBlob(*m_image, r);
  for (const COCRInfo& c : reader.GetResults()) out.push_back(CharOf(c));
}

int TupletNumberReader::ReadDigit(const CRect& r) const {
  // An empty rectangle gets -1 without a call to the library.
  if (!m_library || r.Width() <= 0 || r.Height() <= 0) return -1;
  return varnok::SymbolTypeQuery::toDigit(m_library->recognizeDigit(VarnokUtil::toVarnokRect(r))->type);
}
