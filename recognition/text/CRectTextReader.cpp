/*
 * Reads one rectangle of the page image with a recogniser built for that call and appends its
 * characters to the caller's list.
 */
#include "recognition/text/CRectTextReader.h"

#include "recognition/recognizers/RecogImg.h"
#include "recognition/text/CQZOcr.h"

void CRectTextReader::ReadRect(const CRect& rect, std::vector<TText>& out) const {
  CQZOcr ocr(m_library, nullptr);
  ocr.RecognizeInRect(m_image, rect);
  for (const COCRInfo& c : ocr.GetResults())
    out.push_back(TText{c.Rect, std::string(c.Recognized.GetString()), std::string(c.Alternative.GetString())});
}
