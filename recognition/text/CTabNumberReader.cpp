/*
 * Hands a rectangle of the page image to the static fret number reading; -1 also answers a page
 * without an image.
 */
#include "recognition/text/CTabNumberReader.h"

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/ocr/COCR.h"
#include "recognition/text/CQZOcr.h"

int CTabNumberReader::ReadTABNumber(const RECOGNIZED_PAGE_INFO* info, const CRect& rect) const {
  if (info == nullptr || info->pageImage == nullptr) return -1;
  COCR engine;
  return CQZOcr::RecognizeTABNumberInRect(info->pageImage, rect, engine);
}

void CTabNumberReader::Install() {
  // Static, so the pointer handed over stays valid after Install returns.
  static const CTabNumberReader reader;
  InstallTabNumberReader(&reader);
}
